// The help window's frame: its creation, the button bar, the search and the
// topic history.
#include "user/help/help_window.h"

#include <strings.h>

#include <algorithm>
#include <memory>

#include "user/core/wm_state.h"
#include "user/help/help_viewer.h"
#include "win/winctl.h"

namespace plat::user::help {
namespace {

// Keeps a single help window and decides which topic it shows. The show functions call
// open_viewer, which makes or reuses the window and swaps in the parsed file, then choose between
// the pane and the search controls. go_to replaces the shown topic: it can save the old one in the
// history, and it has the pane lay out the new one. g_viewer owns the state, normally until
// WM_NCDESTROY, and the window procedures reach it through viewer(). Topics are held by value, so
// history entries do not depend on the file they came from.
constexpr const char* kPaneClass = "PbHelpTopic";
constexpr int kBarHeight = 30;
constexpr int kButtonWidth = 80;

std::unique_ptr<Viewer> g_viewer;

struct ButtonRow {
  int id;
  const char* text;
};
// The order matters: place_children and open_viewer treat the first three as the bar and the
// fourth as part of the search.
const ButtonRow kButtons[] = {
    {kIdContents, "&Contents"}, {kIdSearch, "&Search"}, {kIdBack, "&Back"}, {kIdShow, "Show &Topics"}};

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

bool register_classes() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, kHelpWindowClass, &existing)) return true;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = frame_proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kHelpWindowClass;
  if (!RegisterClass(&wc)) return false;
  WNDCLASS pane{};
  // CS_DBLCLKS turns the second press of a double click into WM_LBUTTONDBLCLK, which pane_proc
  // does not handle, so a double click follows one link and not also one that lands under the
  // pointer in the new topic.
  pane.style = CS_GLOBALCLASS | CS_DBLCLKS;
  pane.lpfnWndProc = pane_proc;
  pane.hCursor = LoadCursor(nullptr, IDC_ARROW);
  pane.lpszClassName = kPaneClass;
  return RegisterClass(&pane) != 0;
}

HFONT font(int height, int weight, BYTE underline) {
  return CreateFont(-height, 0, 0, 0, weight, 0, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

void make_fonts(Viewer* v) {
  v->fonts.title = font(18, FW_BOLD, 0);
  v->fonts.heading = font(14, FW_BOLD, 0);
  v->fonts.body = font(13, FW_NORMAL, 0);
  v->fonts.link = font(13, FW_NORMAL, 1);
}

void delete_fonts(Viewer* v) {
  for (HFONT f : {v->fonts.title, v->fonts.heading, v->fonts.body, v->fonts.link})
    if (f) DeleteObject(f);
  v->fonts = Fonts{};
}

void place_children(Viewer* v) {
  RECT r;
  GetClientRect(v->frame, &r);
  int w = r.right, h = r.bottom;
  for (int i = 0; i < 3; ++i) MoveWindow(v->buttons[i], 4 + i * (kButtonWidth + 4), 4, kButtonWidth, 22, TRUE);
  MoveWindow(v->pane, 0, kBarHeight, w, std::max(1, h - kBarHeight), TRUE);
  MoveWindow(v->search_label, 8, kBarHeight + 8, std::max(1, w - 16), 16, TRUE);
  // At a client width of 500 the edit runs from 8 to 384 and the button from 392 to 492. The lower
  // bounds of 1 keep sizes positive in a tiny or minimised window.
  MoveWindow(v->search_edit, 8, kBarHeight + 28, std::max(1, w - 16 - 108), 22, TRUE);
  MoveWindow(v->buttons[3], std::max(8, w - 108), kBarHeight + 28, 100, 22, TRUE);
  MoveWindow(v->keyword_list, 8, kBarHeight + 56, std::max(1, w - 16), std::max(1, h - kBarHeight - 64), TRUE);
}

void show_search_controls(Viewer* v, bool on) {
  v->searching = on;
  int show = on ? SW_SHOW : SW_HIDE;
  for (HWND h : {v->search_label, v->search_edit, v->buttons[3], v->keyword_list}) ShowWindow(h, show);
  ShowWindow(v->pane, on ? SW_HIDE : SW_SHOW);
  // Focus moves last, once its new owner is shown. `searching` is set first, since the frame's
  // WM_SETFOCUS handler reads it to pass the focus on.
  SetFocus(on ? v->search_edit : v->pane);
}

void fill_keywords(Viewer* v) {
  SendMessage(v->keyword_list, LB_RESETCONTENT, 0, 0);
  // The list box is made without LBS_SORT, so it keeps the case-blind order that all_keywords
  // gives.
  for (const std::string& k : v->file.all_keywords())
    SendMessage(v->keyword_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k.c_str()));
}

// A page of links, one per topic: what a keyword that several topics carry
// shows.
Topic link_page(const std::string& title, const std::vector<const Topic*>& topics) {
  Topic page;
  page.title = title;
  // The page copies titles and ids and keeps no pointer into the file, so it can stay in the
  // history after the file is replaced.
  for (const Topic* t : topics) page.blocks.push_back(Block{BlockKind::Item, {Run{t->title, t->id}}});
  return page;
}

void show_keyword_topics(Viewer* v, const std::string& keyword) {
  std::vector<const Topic*> found = v->file.by_keyword(keyword);
  if (found.empty()) {
    MessageBeep(0);  // nothing to show: the search stays as it is
    return;
  }
  show_search_controls(v, false);
  if (found.size() == 1) go_to(v, *found.front(), true);
  else go_to(v, link_page("Topics for \"" + keyword + "\"", found), true);
}

// The chosen keyword: the list's selection, else what is typed.
void on_show_topics(Viewer* v) {
  LRESULT sel = SendMessage(v->keyword_list, LB_GETCURSEL, 0, 0);
  char text[512] = "";
  if (sel != LB_ERR) SendMessage(v->keyword_list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  else GetWindowText(v->search_edit, text, sizeof text);
  show_keyword_topics(v, text);
}

// Typing picks the first keyword that starts with the text.
void on_search_typed(Viewer* v) {
  char text[512] = "";
  GetWindowText(v->search_edit, text, sizeof text);
  LRESULT at = text[0] ? SendMessage(v->keyword_list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text))
                       : LB_ERR;
  // Clearing the selection when nothing matches makes on_show_topics fall back to the typed text.
  // With a match the selection wins: typing "ab" may select "About", and Enter then shows the
  // topics for About.
  SendMessage(v->keyword_list, LB_SETCURSEL, at == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at), 0);
}

// Up and Down in the edit move through the keywords without leaving it.
void step_keyword(Viewer* v, bool up) {
  LRESULT n = SendMessage(v->keyword_list, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  LRESULT sel = SendMessage(v->keyword_list, LB_GETCURSEL, 0, 0);
  // With no selection, either key starts at the first entry. At the ends the selection stays put:
  // Up from 0 gives -1, clamped to 0. The edit's text does not change, so on_search_typed does not
  // run and undo the step.
  LRESULT next = sel == LB_ERR ? 0 : std::clamp<LRESULT>(sel + (up ? -1 : 1), 0, n - 1);
  SendMessage(v->keyword_list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
}

// Enter in the search's edit shows the topics, Escape returns to the topic.
LRESULT CALLBACK search_edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Viewer* v = viewer();
  if (!v) return DefWindowProc(hwnd, msg, wparam, lparam);
  if (msg == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN)) {
    step_keyword(v, wparam == VK_UP);
    return 0;
  }
  if (msg == WM_KEYDOWN && wparam == VK_RETURN) {
    on_show_topics(v);
    return 0;
  }
  if (msg == WM_KEYDOWN && wparam == VK_ESCAPE) {
    show_search_controls(v, false);
    return 0;
  }
  // The key press also yields a WM_CHAR, which a single-line edit answers with a beep; it is
  // dropped here, as the WM_KEYDOWN above did the work.
  if (msg == WM_CHAR && (wparam == '\r' || wparam == 27)) return 0;
  return CallWindowProc(v->edit_proc, hwnd, msg, wparam, lparam);
}

void on_command(Viewer* v, int id, int code) {
  switch (id) {
    case kIdContents:
      show_search_controls(v, false);
      if (const Topic* t = v->file.contents()) go_to(v, *t, true);
      break;
    case kIdSearch:
      show_search_controls(v, true);
      break;
    case kIdBack:
      show_search_controls(v, false);
      go_back(v);
      break;
    case kIdShow:
      on_show_topics(v);
      break;
    case kIdSearchEdit:
      if (code == EN_CHANGE) on_search_typed(v);
      break;
    case kIdKeywordList:
      if (code == LBN_DBLCLK) on_show_topics(v);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Viewer* v = viewer();
  // Until CreateWindow returns, v->frame is null and the frame's early messages, WM_SIZE among
  // them, get default handling; open_viewer therefore places the children itself.
  if (!v || v->frame != hwnd) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_SIZE: place_children(v); return 0;
    case WM_SETFOCUS: SetFocus(v->searching ? v->search_edit : v->pane); return 0;
    case WM_COMMAND: on_command(v, LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_SYSCOMMAND:
      // Alt and a button's letter presses the button, as in a dialog.
      if ((wparam & 0xFFF0) == SC_KEYMENU) {
        // lparam holds the character, and setting bit 0x20 lowers a letter: 'C' (0x43) becomes 'c'
        // (0x63). Alt on its own gives 0, which becomes a blank, matches no button and goes on to
        // the default handling.
        unsigned ch = static_cast<unsigned>(lparam) | 0x20;
        int id = ch == 'c' ? kIdContents : ch == 's' ? kIdSearch : ch == 'b' ? kIdBack : ch == 't' ? kIdShow : 0;
        if (id == kIdShow && !v->searching) id = 0;
        if (id) {
          on_command(v, id, BN_CLICKED);
          return 0;
        }
      }
      break;
    case WM_NCDESTROY: {
      // This is the last message a window gets: the children are already destroyed, so the pane no
      // longer draws with these fonts. `v` dangles after the reset, hence the immediate return.
      delete_fonts(v);
      g_viewer.reset();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

// For a child window the menu argument carries the id that WM_COMMAND brings back to on_command.
HWND child(Viewer* v, const char* cls, const char* text, DWORD style, int id) {
  return CreateWindow(cls, text, WS_CHILD | style, 0, 0, 10, 10, v->frame,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

// The help window for `path`, made when there is none; its file replaced.
Viewer* open_viewer(const std::string& path, HelpFile file) {
  if (!register_classes()) return nullptr;
  // A window manager reset under us (between tests) leaves a viewer whose
  // window is gone.
  if (g_viewer && !IsWindow(g_viewer->frame)) g_viewer.reset();
  if (!g_viewer) {
    auto v = std::make_unique<Viewer>();
    Viewer* raw = v.get();
    g_viewer = std::move(v);
    std::string caption = file.title.empty() ? "Help" : file.title;
    raw->frame = CreateWindow(kHelpWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              500, 420, nullptr, nullptr, nullptr, nullptr);
    if (!raw->frame) {
      g_viewer.reset();
      return nullptr;
    }
    // The fonts must exist before place_children: resizing the pane there sends WM_SIZE, which
    // measures text with them.
    make_fonts(raw);
    for (int i = 0; i < 4; ++i)
      raw->buttons[i] = child(raw, "BUTTON", kButtons[i].text, (i < 3 ? WS_VISIBLE : 0) | BS_PUSHBUTTON, kButtons[i].id);
    raw->pane = child(raw, kPaneClass, "", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, kIdTopicPane);
    raw->search_label = child(raw, "STATIC", "Type a word, or choose one from the list:", SS_LEFT, kIdSearchLabel);
    raw->search_edit = child(raw, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kIdSearchEdit);
    raw->keyword_list =
        child(raw, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kIdKeywordList);
    raw->edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(raw->search_edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&search_edit_proc)));
    place_children(raw);
  }
  Viewer* v = g_viewer.get();
  if (v->path != path) {
    // Another file's topics and links mean nothing in this one.
    v->history.clear();
    // The empty title tells go_to that there is no topic to remember, and show_search that it must
    // show the contents first.
    v->topic = Topic{};
  }
  v->path = path;
  v->file = std::move(file);
  SetWindowText(v->frame, v->file.title.empty() ? "Help" : v->file.title.c_str());
  fill_keywords(v);
  ShowWindow(v->frame, IsIconic(v->frame) ? SW_RESTORE : SW_SHOWNORMAL);
  SetActiveWindow(v->frame);
  return v;
}

}  // namespace

Viewer* viewer() { return g_viewer.get(); }

void go_to(Viewer* v, Topic topic, bool remember) {
  if (remember && !v->topic.title.empty()) v->history.push_back(std::move(v->topic));
  v->topic = std::move(topic);
  pane_topic_changed(v);
  plat::user::detail::echo_line("help \"" + v->file.title + "\" shows \"" + v->topic.title + "\"");
}

void go_back(Viewer* v) {
  if (v->history.empty()) return;
  Topic last = std::move(v->history.back());
  v->history.pop_back();
  // Not remembering the topic being left keeps Back moving one way: with A and B in the history
  // and C shown, it gives B, then A. Otherwise B and C would alternate.
  go_to(v, std::move(last), false);
}

HWND show_contents(const std::string& path, HelpFile file) {
  Viewer* v = open_viewer(path, std::move(file));
  if (!v) return nullptr;
  show_search_controls(v, false);
  // contents() is null for a file without topics, so callers must pass at least one; show_context
  // and show_search can depend on it too.
  go_to(v, *v->file.contents(), true);
  return v->frame;
}

HWND show_context(const std::string& path, HelpFile file, uint32_t context) {
  Viewer* v = open_viewer(path, std::move(file));
  if (!v) return nullptr;
  show_search_controls(v, false);
  if (const Topic* t = v->file.by_context(context)) {
    go_to(v, *t, true);
  } else {
    Topic missing = link_page("Topic not found", {v->file.contents()});
    missing.blocks.insert(missing.blocks.begin(),
                          Block{BlockKind::Paragraph, {Run{"This help file has no topic for that request.", ""}}});
    go_to(v, std::move(missing), true);
  }
  return v->frame;
}

HWND show_keyword(const std::string& path, HelpFile file, const std::string& keyword) {
  std::vector<const Topic*> found = file.by_keyword(keyword);
  // The lookup runs before the file is moved away. A word that no topic carries opens the search
  // with that word filled in.
  if (found.empty()) return show_search(path, std::move(file), keyword);
  Viewer* v = open_viewer(path, std::move(file));
  if (!v) return nullptr;
  show_search_controls(v, false);
  show_keyword_topics(v, keyword);
  return v->frame;
}

HWND show_search(const std::string& path, HelpFile file, const std::string& text) {
  Viewer* v = open_viewer(path, std::move(file));
  if (!v) return nullptr;
  // Something to go back to when the search is left.
  if (v->topic.title.empty()) go_to(v, *v->file.contents(), false);
  show_search_controls(v, true);
  SetWindowText(v->search_edit, text.c_str());
  on_search_typed(v);
  return v->frame;
}

bool close_help_window() {
  if (!g_viewer) return false;
  if (!IsWindow(g_viewer->frame)) {
    g_viewer.reset();
    return false;
  }
  // DestroyWindow sends WM_NCDESTROY before it returns, and frame_proc drops g_viewer there, so no
  // reset follows here.
  DestroyWindow(g_viewer->frame);
  return true;
}

HWND help_window() { return g_viewer && IsWindow(g_viewer->frame) ? g_viewer->frame : nullptr; }

}  // namespace plat::user::help
