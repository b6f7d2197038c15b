// Changing the text of an edit: insertion with its checks, deletion,
// replacing everything, the selection.
#include <cctype>

#include "user/controls/edit_state.h"

namespace plat::user::ctl {
namespace {

// The longest prefix of `t` that ends between whole characters and is at
// most `n` bytes.
std::string whole_prefix(const std::string& t, size_t n) {
  if (n >= t.size()) return t;
  size_t cut = 0;
  for (size_t i = 0; i < t.size(); i = utf8_next(t, i)) {
    if (utf8_next(t, i) > n) break;
    cut = utf8_next(t, i);
  }
  return t.substr(0, cut);
}

size_t to_boundary(const std::string& t, size_t pos) {
  if (pos >= t.size()) return t.size();
  while (pos > 0 && (static_cast<unsigned char>(t[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// Keeps the text the window manager holds in step, so that whoever reads
// a window's text without asking us (another process, the automation)
// sees it; a password edit shows its dots there.
void publish(EditState* s) {
  std::string shown = s->password_char ? edit_shown(s, 0, s->text.size()) : s->text;
  DefWindowProc(s->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

}  // namespace

size_t edit_sel_min(EditState* s) { return s->anchor < s->caret ? s->anchor : s->caret; }
size_t edit_sel_max(EditState* s) { return s->anchor < s->caret ? s->caret : s->anchor; }

void edit_changed(EditState* s, bool notify) {
  edit_relayout(s);
  edit_scroll_to_caret(s);
  publish(s);
  if (notify) notify_parent(s->hwnd, EN_UPDATE);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  if (notify) notify_parent(s->hwnd, EN_CHANGE);
}

bool edit_insert(EditState* s, const std::string& in, bool user) {
  std::string t = in;
  if (user && s->read_only) {
    MessageBeep(0);
    return false;
  }
  if (s->number) {
    for (char c : t)
      if (c < '0' || c > '9') {
        MessageBeep(0);
        return false;
      }
  }
  if (s->upper)
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s->lower)
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t lo = edit_sel_min(s), hi = edit_sel_max(s);
  size_t kept = s->text.size() - (hi - lo);
  bool hit_limit = false;
  if (user && kept + t.size() > s->limit) {
    t = whole_prefix(t, s->limit > kept ? s->limit - kept : 0);
    hit_limit = true;
  }
  if (user && !s->multiline && !s->auto_hscroll) {
    // Without auto-scroll a single-line edit takes only what fits.
    RECT fr = edit_format_rect(s);
    std::string saved = s->text;
    while (!t.empty()) {
      s->text = saved.substr(0, lo) + t + saved.substr(hi);
      if (edit_width(s, 0, s->text.size()) <= fr.right - fr.left) break;
      t = whole_prefix(t, t.size() - 1);
      hit_limit = true;
    }
    s->text = saved;
  }
  if (hit_limit) notify_parent(s->hwnd, EN_MAXTEXT);
  if (t.empty()) {
    if (hit_limit) MessageBeep(0);
    if (hi > lo && !hit_limit) {
      // Replacing a selection by nothing still deletes it.
      edit_delete_selection(s, user);
      return true;
    }
    return false;
  }
  s->text = s->text.substr(0, lo) + t + s->text.substr(hi);
  s->anchor = s->caret = lo + t.size();
  s->modified = true;
  edit_changed(s, true);
  return true;
}

void edit_delete_selection(EditState* s, bool user) {
  if (user && s->read_only) {
    MessageBeep(0);
    return;
  }
  size_t lo = edit_sel_min(s), hi = edit_sel_max(s);
  if (lo == hi) return;
  s->text.erase(lo, hi - lo);
  s->anchor = s->caret = lo;
  s->modified = true;
  edit_changed(s, true);
}

void edit_set_text(EditState* s, const std::string& text) {
  s->text = text;
  s->anchor = s->caret = 0;
  s->scroll_x = 0;
  s->top_line = 0;
  s->modified = false;
  edit_changed(s, true);
}

void edit_set_sel(EditState* s, long start, long end) {
  size_t n = s->text.size();
  if (start == -1) {
    // -1 removes the selection and leaves the caret where it was.
    s->anchor = s->caret;
  } else {
    size_t a = start < 0 ? 0 : to_boundary(s->text, static_cast<size_t>(start));
    size_t c = end < 0 ? n : to_boundary(s->text, static_cast<size_t>(end));
    if (a > n) a = n;
    if (c > n) c = n;
    s->anchor = a;
    s->caret = c;
  }
  edit_scroll_to_caret(s);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

}  // namespace plat::user::ctl
