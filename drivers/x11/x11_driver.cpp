// The x11 driver: each top-level window of the core is an undecorated X
// window showing the pixels the core drew, input comes from the X server,
// and the other processes' windows are found on the same display. This
// file holds the connection, the atoms, the clocks and the table.
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11_state.h"

#include <X11/XKBlib.h>

namespace pb::x11 {
namespace {

int g_trapped = 0;
bool g_debug = false;

// Requests on other processes' windows fail when those windows close under
// us; Xlib's default handler would end the program for that.
int on_x_error(Display* dpy, XErrorEvent* e) {
  ++g_trapped;
  if (g_debug) {
    char text[128] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "postbell x11: %s (request %d, resource 0x%lx)\n", text, e->request_code,
                 e->resourceid);
  }
  return 0;
}

// Xlib cannot go on once the display has gone (the server ended or the
// session closed); it would end the process with a message of its own.
int on_io_error(Display* dpy) {
  std::fprintf(stderr, "postbell: the connection to display %s was lost; ending\n", DisplayString(dpy));
  std::_Exit(1);
}

Atom intern(const char* name) { return XInternAtom(S().dpy, name, False); }

void intern_atoms() {
  Atoms& a = S().atoms;
  a.wm_protocols = intern("WM_PROTOCOLS");
  a.wm_delete_window = intern("WM_DELETE_WINDOW");
  a.wm_state = intern("WM_STATE");
  a.wm_change_state = intern("WM_CHANGE_STATE");
  a.wm_transient_for = XA_WM_TRANSIENT_FOR;
  a.utf8_string = intern("UTF8_STRING");
  a.motif_wm_hints = intern("_MOTIF_WM_HINTS");
  a.net_wm_name = intern("_NET_WM_NAME");
  a.net_wm_pid = intern("_NET_WM_PID");
  a.net_wm_state = intern("_NET_WM_STATE");
  a.net_wm_state_above = intern("_NET_WM_STATE_ABOVE");
  a.net_active_window = intern("_NET_ACTIVE_WINDOW");
  a.net_wm_user_time = intern("_NET_WM_USER_TIME");
  a.net_supporting_wm_check = intern("_NET_SUPPORTING_WM_CHECK");
  a.pb_winid = intern("_POSTBELL_WINID");
  a.pb_state = intern("_POSTBELL_STATE");
  a.pb_popup = intern("_POSTBELL_POPUP");
  a.pb_msg = intern("_POSTBELL_MSG");
  a.pb_show = intern("_POSTBELL_SHOW");
  a.pb_raise = intern("_POSTBELL_RAISE");
}

// The core's pixels are 0x00RRGGBB words; they go to the server as they
// are, so the window needs a 24-bit TrueColor visual with exactly those
// masks (Xvfb's default, and every common X server's).
bool choose_visual() {
  State& st = S();
  XVisualInfo want{};
  want.screen = st.screen;
  want.depth = 24;
  want.c_class = TrueColor;
  int n = 0;
  XVisualInfo* found =
      XGetVisualInfo(st.dpy, VisualScreenMask | VisualDepthMask | VisualClassMask, &want, &n);
  Visual* chosen = nullptr;
  for (int i = 0; i < n && !chosen; ++i)
    if (found[i].red_mask == 0xff0000 && found[i].green_mask == 0xff00 && found[i].blue_mask == 0xff)
      chosen = found[i].visual;
  if (found) XFree(found);
  if (!chosen) return false;
  st.visual = chosen;
  if (chosen != DefaultVisual(st.dpy, st.screen))
    st.colormap = XCreateColormap(st.dpy, st.root, chosen, AllocNone);
  return true;
}

// The input method turns key presses into UTF-8 text. It takes the
// character set from the locale when it opens; a program still in the "C"
// locale gets UTF-8 for this alone, and keeps its own locale.
void open_input_method() {
  State& st = S();
  st.im_tried = true;
  std::string saved = setlocale(LC_CTYPE, nullptr) ? setlocale(LC_CTYPE, nullptr) : "C";
  bool switched = false;
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) switched = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    st.im = XOpenIM(st.dpy, nullptr, nullptr, nullptr);
    if (!st.im) {
      // A configured input method server that does not answer: the
      // built-in one still composes text.
      XSetLocaleModifiers("@im=none");
      st.im = XOpenIM(st.dpy, nullptr, nullptr, nullptr);
    }
  }
  if (switched) setlocale(LC_CTYPE, saved.c_str());
}

bool drv_open() {
  State& st = S();
  if (st.dpy) return true;
  g_debug = std::getenv("POSTBELL_X11_DEBUG") != nullptr;
  st.dpy = XOpenDisplay(nullptr);
  if (!st.dpy) return false;
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  st.screen = DefaultScreen(st.dpy);
  st.root = RootWindow(st.dpy, st.screen);
  if (!choose_visual()) {
    std::fprintf(stderr, "postbell: the display has no 24-bit TrueColor visual\n");
    XCloseDisplay(st.dpy);
    st.dpy = nullptr;
    return false;
  }
  intern_atoms();
  const char* no_shm = std::getenv("POSTBELL_X11_NOSHM");
  st.shm_available = !(no_shm && *no_shm && std::strcmp(no_shm, "0") != 0) && XShmQueryExtension(st.dpy);
  // Auto-repeat then sends presses only, as the core's keyboard expects.
  XkbSetDetectableAutoRepeat(st.dpy, True, nullptr);
  // The root tells when a window manager comes or goes, and, when none
  // runs, when another window restacks over our topmost ones.
  XSelectInput(st.dpy, st.root, PropertyChangeMask | SubstructureNotifyMask);
  XFlush(st.dpy);
  return true;
}

void drv_close() {
  State& st = S();
  if (!st.dpy) return;
  DestroyAllWindows();
  if (st.im) XCloseIM(st.im);
  if (st.colormap) XFreeColormap(st.dpy, st.colormap);
  XCloseDisplay(st.dpy);
  st = State();
}

void drv_screen_size(int* w, int* h) {
  State& st = S();
  *w = st.dpy ? DisplayWidth(st.dpy, st.screen) : 1024;
  *h = st.dpy ? DisplayHeight(st.dpy, st.screen) : 768;
}

void drv_beep() {
  if (S().dpy) {
    XBell(S().dpy, 0);
    XFlush(S().dpy);
  }
}

void drv_echo(const std::string& line) {
  const char* e = std::getenv("POSTBELL_ECHO");
  if (e && std::strcmp(e, "1") == 0) std::fprintf(stderr, "[desktop] %s\n", line.c_str());
}

// One folder per display in the user's runtime folder, which only the user
// may enter: the display is the desktop that the X server shares. Without
// a runtime folder there is none, and the core uses the Windows directory.
std::string drv_shared_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/' || !S().dpy) return "";
  std::string name = DisplayString(S().dpy);
  for (char& c : name)
    if (c == '/') c = '_';
  std::string dir = std::string(runtime) + "/postbell-x11-" + name;
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077)) return "";
  return dir;
}

plat::drv::DriverTable make_table() {
  plat::drv::DriverTable t;
  t.name = "x11";
  t.Open = drv_open;
  t.Close = drv_close;
  t.ScreenSize = drv_screen_size;
  t.TickMs = plat::drv::RealTickMs;
  t.WallMs = plat::drv::RealWallMs;
  t.WindowCreated = WindowCreated;
  t.WindowChanged = WindowChanged;
  t.WindowDestroyed = WindowDestroyed;
  t.WindowRaise = WindowRaise;
  t.WindowActivate = WindowActivate;
  t.Present = Present;
  t.Beep = drv_beep;
  t.WaitEvents = WaitEvents;
  t.WatchWakeFd = WatchWakeFd;
  t.PollEvents = PollEvents;
  t.EnumRemote = EnumRemote;
  t.RemotePost = RemotePost;
  t.RemoteShow = RemoteShow;
  t.RemoteRaise = RemoteRaise;
  t.RemoteLastActivePopup = RemoteLastActivePopup;
  t.MessageBoxScript = [](const char*, const char*, unsigned) { return 0; };
  t.Echo = drv_echo;
  t.SharedFolder = drv_shared_folder;
  return t;
}

}  // namespace

void OpenInputMethod() { open_input_method(); }

State& S() {
  static State* state = new State;  // never destroyed: atexit order must not matter
  return *state;
}

void Trap() {
  XSync(S().dpy, False);
  g_trapped = 0;
}

int Untrapped() {
  XSync(S().dpy, False);
  int n = g_trapped;
  g_trapped = 0;
  return n;
}

XWin* FindX(Window xid) {
  auto it = S().windows.find(xid);
  return it == S().windows.end() ? nullptr : it->second.get();
}

XWin* Find(plat::drv::WinId id) {
  for (auto& [xid, w] : S().windows)
    if (w->info.id == id) return w.get();
  return nullptr;
}

// A manager that died leaves its _NET_SUPPORTING_WM_CHECK on the root; the
// check window it names must still exist and name itself.
bool WmRunning() {
  State& st = S();
  if (st.wm_known >= 0) return st.wm_known == 1;
  st.wm_known = 0;
  st.wm_check = 0;
  std::vector<unsigned long> on_root, on_check;
  Trap();
  if (GetCardinals(st.root, st.atoms.net_supporting_wm_check, XA_WINDOW, &on_root) && !on_root.empty() &&
      GetCardinals(on_root[0], st.atoms.net_supporting_wm_check, XA_WINDOW, &on_check) && !on_check.empty() &&
      on_check[0] == on_root[0]) {
    st.wm_known = 1;
    st.wm_check = on_root[0];
  }
  if (Untrapped()) st.wm_known = 0;
  return st.wm_known == 1;
}

bool GetCardinals(Window w, Atom property, Atom type, std::vector<unsigned long>* out) {
  out->clear();
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(S().dpy, w, property, 0, 1024, False, type, &actual, &format, &n, &after, &data) !=
      Success)
    return false;
  bool ok = actual == type && format == 32;
  if (ok) {
    // Format-32 data comes as longs whatever the size of a long.
    auto* longs = reinterpret_cast<unsigned long*>(data);
    out->assign(longs, longs + n);
  }
  if (data) XFree(data);
  return ok;
}

bool ChildrenOf(Window w, std::vector<Window>* out) {
  out->clear();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(S().dpy, w, &root, &parent, &children, &n)) return false;
  out->assign(children, children + n);
  if (children) XFree(children);
  return true;
}

std::string GetText(Window w, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(S().dpy, w, property, 0, 4096, False, type, &actual, &format, &n, &after, &data) ==
          Success &&
      data && format == 8 && (type == AnyPropertyType || actual == type))
    text.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return text;
}

XEvent ClientMessage32(Window about, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = about;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  return ev;
}

void SendToRoot(Window about, Atom type, long l0, long l1, long l2, long l3, long l4) {
  State& st = S();
  XEvent ev = ClientMessage32(about, type, l0, l1, l2, l3, l4);
  XSendEvent(st.dpy, st.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

}  // namespace pb::x11

extern "C" __attribute__((visibility("default"))) const plat::drv::DriverTable* pb_driver_entry() {
  static const plat::drv::DriverTable table = pb::x11::make_table();
  return &table;
}
