// The items of a list box: adding (sorted or not), removing, finding, and
// the folder listing of LB_DIR.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "user/controls/listbox_state.h"

namespace plat::user::ctl {
namespace {

// The size is cast to int so that a negative index is compared as signed and rejected.
bool valid(ListBoxState* s, int index) {
  return index >= 0 && index < static_cast<int>(s->items.size());
}

// Called after the items change: clamping first keeps top valid for the repaint that follows.
void changed(ListBoxState* s) {
  clamp_top(s);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

}  // namespace

// The binary search needs the items already in compare_nocase order. Adding "BETA" to apple, Beta,
// beta, cat gives index 3. Null text is added as an empty item.
LRESULT lb_add_string(ListBoxState* s, const char* text) {
  std::string t = text ? text : "";
  int index = static_cast<int>(s->items.size());
  if (s->sorted) {
    // After every item that sorts equal, so equal names keep their order.
    auto it = std::upper_bound(s->items.begin(), s->items.end(), t,
                               [](const std::string& v, const ListItem& item) {
                                 // upper_bound passes the searched value first and the element
                                 // second, hence the two different parameter types.
                                 return compare_nocase(v, item.text) < 0;
                               });
    index = static_cast<int>(it - s->items.begin());
  }
  return lb_insert_string(s, index, t.c_str());
}

// An index of -1 appends, and an index equal to the count is also valid. The position is taken as
// given, even in a sorted list.
LRESULT lb_insert_string(ListBoxState* s, int index, const char* text) {
  int count = static_cast<int>(s->items.size());
  if (index == -1) index = count;
  if (index < 0 || index > count) return LB_ERR;
  ListItem item;
  item.text = text ? text : "";
  s->items.insert(s->items.begin() + index, item);
  // Keeps the selection on the same item: with item 2 selected, inserting at 1 makes it 3. No
  // selection (-1) is unaffected, as index is at least 0 here.
  if (s->sel >= index) ++s->sel;
  // In an empty list the caret is already 0, which is where the first item lands, so it must not
  // move.
  if (s->caret >= index && count > 0) ++s->caret;
  changed(s);
  return index;
}

LRESULT lb_delete_string(ListBoxState* s, int index) {
  if (!valid(s, index)) return LB_ERR;
  s->items.erase(s->items.begin() + index);
  // Deleting the selected item leaves nothing selected, and a later selection moves down one with
  // its item. Nobody is notified.
  if (s->sel == index) s->sel = -1;
  else if (s->sel > index) --s->sel;
  // The caret may have stood on the last item; it moves to the new last one, or to 0 when the list
  // is now empty.
  if (s->caret >= static_cast<int>(s->items.size())) s->caret = std::max(0, static_cast<int>(s->items.size()) - 1);
  changed(s);
  return static_cast<LRESULT>(s->items.size());
}

LRESULT lb_reset_content(ListBoxState* s) {
  s->items.clear();
  s->sel = -1;
  s->caret = 0;
  s->top = 0;
  changed(s);
  return 0;
}

// Shared by the LB_ messages and user_select. It sends no notification itself; user_select adds
// that for the user's own actions.
LRESULT lb_set_cur_sel(ListBoxState* s, int index) {
  if (!valid(s, index)) {
    if (s->sel != -1) {
      s->sel = -1;
      InvalidateRect(s->hwnd, nullptr, TRUE);
    }
    return LB_ERR;  // also for -1, which clears the selection
  }
  s->sel = index;
  s->caret = index;
  ensure_visible(s, index);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return index;
}

// The buffer must hold the length from lb_get_text_len plus one byte for the terminator. With a
// null buffer only the length is returned.
LRESULT lb_get_text(ListBoxState* s, int index, char* out) {
  if (!valid(s, index)) return LB_ERR;
  const std::string& t = s->items[static_cast<size_t>(index)].text;
  if (out) {
    std::memcpy(out, t.c_str(), t.size() + 1);
  }
  return static_cast<LRESULT>(t.size());
}

LRESULT lb_get_text_len(ListBoxState* s, int index) {
  if (!valid(s, index)) return LB_ERR;
  return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size());
}

LRESULT lb_find_string(ListBoxState* s, int start, const char* text, bool exact) {
  int count = static_cast<int>(s->items.size());
  if (count == 0 || !text) return LB_ERR;
  std::string t = text;
  // The search begins after `start` and wraps round to it; -1 (or any
  // index outside the list) searches from the top.
  int first = valid(s, start) ? start + 1 : 0;
  // With 5 items and start 3 the order is 4, 0, 1, 2, 3. The start item comes last, so it is found
  // again if it is the only match.
  for (int n = 0; n < count; ++n) {
    int i = (first + n) % count;
    const std::string& item = s->items[static_cast<size_t>(i)].text;
    if (exact ? compare_nocase(item, t) == 0 : starts_with_nocase(item, t)) return i;
  }
  return LB_ERR;
}

LRESULT lb_dir(ListBoxState* s, UINT attributes, const char* pattern) {
  std::string pat = pattern && *pattern ? pattern : "*";
  std::string dir = ".";
  size_t slash = pat.find_last_of('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : pat.substr(0, slash);
    pat = pat.substr(slash + 1);
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return LB_ERR;
  // Names are gathered first so that an unsorted list shows files before folders.
  std::vector<std::string> files, dirs;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    struct stat sb;
    std::string full = dir + "/" + name;
    // stat follows links, so a link to a folder counts as a folder; entries that cannot be
    // examined are left out.
    if (stat(full.c_str(), &sb) != 0) continue;
    if (S_ISDIR(sb.st_mode)) {
      // Folders are not matched against the pattern, and ".." passes through here to appear as
      // "[..]".
      if (attributes & DDL_DIRECTORY) dirs.push_back("[" + name + "]");
    } else if (!(attributes & DDL_EXCLUSIVE) && name != ".." &&
               fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      files.push_back(name);
    }
  }
  closedir(d);
  LRESULT last = LB_ERR;
  for (auto& f : files) last = lb_add_string(s, f.c_str());
  for (auto& f : dirs) last = lb_add_string(s, f.c_str());
  return last;
}

}  // namespace plat::user::ctl
