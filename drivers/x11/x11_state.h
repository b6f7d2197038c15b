// The x11 driver's state, shared by its parts: the connection and its atoms
// (x11_driver.cpp), our top-level windows and their pixels (x11_windows.cpp),
// input and the event loop (x11_events.cpp), and the other processes'
// windows (x11_remote.cpp). Everything runs on the thread of the message
// loop; nothing here is locked.
//
// Not done yet: a caption drag under a window manager is a series of moves
// the core asks for, not _NET_WM_MOVERESIZE (the table has no entry that
// says a drag begins); a window the manager minimises by itself is not
// told to the core; the X bell has no sound choice; there is no clipboard.
#pragma once

// The driver interface first: X.h names three event types as macros that
// are also names of the core's events (Expose, FocusIn, FocusOut).
#include "driver/driver.h"
#include "driver/real_clock.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The X event codes under names of their own, and the macros gone, so that
// plat::drv::EventType::Expose stays what it says.
constexpr int kXExpose = Expose;
constexpr int kXFocusIn = FocusIn;
constexpr int kXFocusOut = FocusOut;
#undef Expose
#undef FocusIn
#undef FocusOut

namespace pb::x11 {

// Bits of our _POSTBELL_STATE property, read by our other processes.
enum StateBit : unsigned long {
  kStateVisible = 1,
  kStateIconic = 2,
  kStateTopmost = 4,
  kStateMessageBox = 8,
};

// The client messages our processes send each other are all 32-bit
// ClientMessages on our own windows; each carries the target's core id in
// its last two longs, so a message for a window that died and whose X id
// came back cannot reach the wrong window.
struct Atoms {
  Atom wm_protocols, wm_delete_window, wm_state, wm_change_state, wm_transient_for;
  Atom utf8_string, motif_wm_hints;
  Atom net_wm_name, net_wm_pid, net_wm_state, net_wm_state_above, net_active_window, net_wm_user_time;
  Atom net_supporting_wm_check;
  Atom pb_winid, pb_state, pb_popup, pb_msg, pb_show, pb_raise;
};

// One of our top-level windows.
struct XWin {
  plat::drv::TopLevelInfo info;  // as the core last published it
  Window xid = 0;
  GC gc = nullptr;
  XIC ic = nullptr;              // text input context, null without an input method
  bool mapped = false;           // we asked for it to be mapped
  bool viewable = false;         // the server says it is mapped (MapNotify seen)
  bool activate_pending = false; // activated before it could take the focus
  bool hidden_with_focus = false; // our own unmap took its focus: no news for the core
  // The manager has taken the window over (it set WM_STATE since we mapped
  // it): from then on its _NET_WM_STATE is the manager's own account.
  bool managed = false;
  // Times the manager's state was found to disagree with ours and the
  // change asked for again since the core last changed it: bounded, so a
  // manager that refuses is not asked forever.
  int state_reasks = 0;
  int screen_x = 0, screen_y = 0;  // last place the server reported
  int width = 0, height = 0;       // last size the server reported
  // Places and sizes we asked for whose ConfigureNotify has not come yet:
  // while the core drags the window, the server's answers to older moves
  // must not be told to the core as moves of their own.
  std::vector<std::array<int, 4>> requested;

  // The whole picture last presented: Expose is answered from here, so the
  // core does not repaint because another window passed over ours.
  int img_w = 0, img_h = 0;
  uint32_t* pixels = nullptr;    // img_w * img_h, in the shared segment or `own`
  std::vector<uint32_t> own;     // pixels when the segment is not used
  XShmSegmentInfo shm{};         // shmid -1 when not used
  XImage* image = nullptr;       // over `pixels`, for XPutImage or XShmPutImage
  bool shm_used = false;
  bool shm_busy = false;         // the server may still read the segment
};

struct State {
  Display* dpy = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;      // 24-bit TrueColor
  Colormap colormap = 0;         // 0: the default one serves
  bool shm_available = false;
  Atoms atoms{};
  XIM im = nullptr;              // opened at the first key press (see InputContext)
  bool im_tried = false;         // XOpenIM was called, whatever it gave
  std::map<Window, std::unique_ptr<XWin>> windows;  // by X id
  Window focused = 0;            // our window that has the input focus, 0 none
  plat::drv::WinId core_active = 0;  // the window the core last activated
  bool focus_elsewhere = false;      // ours were active and none is now: the user is in another program
  Time last_time = CurrentTime;  // time of the newest user event, for EWMH requests
  unsigned mods = 0;             // modifier keys held, after the last key event
  // Whether a window manager runs: computed when asked, forgotten when the
  // root's _NET_SUPPORTING_WM_CHECK changes.
  int wm_known = -1;             // -1 not checked, 0 no, 1 yes
  Window wm_check = 0;           // the manager's check window (never listed)
  bool restack_pending = false;  // our topmost windows must be checked again
};

State& S();

// Errors from requests on windows that may be gone (another process's
// window that just closed) are expected: they are counted, never fatal.
// Trap() starts counting, Untrapped() syncs and says how many came.
void Trap();
int Untrapped();

bool WmRunning();
XWin* Find(plat::drv::WinId id);
XWin* FindX(Window xid);

// Window management (x11_windows.cpp).
void WindowCreated(const plat::drv::TopLevelInfo& info);
void WindowChanged(const plat::drv::TopLevelInfo& info);
void WindowDestroyed(plat::drv::WinId id);
void WindowRaise(plat::drv::WinId id);
void WindowActivate(plat::drv::WinId id);
void Present(plat::drv::WinId id, const uint8_t* pixels, int stride, int width, int height, int dx, int dy,
             int dw, int dh);
void RepaintFromImage(XWin& w, int x, int y, int width, int height);
// The window's text input context, made with the input method on the
// first key press that comes to one of our windows rather than at start:
// opening the method reads the locale's compose table (several
// milliseconds and most of a megabyte), and most runs type nothing. Null
// without an input method.
XIC InputContext(XWin& w);
void OpenInputMethod();  // once; InputContext calls it
void DestroyAllWindows();
// Without a window manager our topmost windows must stay above every
// window that is not topmost; called after anything restacked the screen.
void KeepTopmostAbove();
// Activation as a window manager would do it, or through one.
void ActivateX(Window xid, bool ours);
// A property of one of our windows changed: WM_STATE tells that the
// manager took it over or let it go, and the manager's _NET_WM_STATE is
// checked against the state the core asked for.
void OwnPropertyChanged(XWin& w, const XPropertyEvent& e);

// Events (x11_events.cpp).
bool WaitEvents(uint64_t deadline, plat::drv::EventSink sink);
void PollEvents(plat::drv::EventSink sink);
// The core's wake-up descriptor, which WaitEvents watches beside the display.
void WatchWakeFd(int fd);

// Other processes' windows (x11_remote.cpp).
void EnumRemote(plat::drv::RemoteEnumFn fn, void* context);
bool RemotePost(plat::drv::RemoteId id, uint32_t msg, uint32_t wparam, int32_t lparam);
bool RemoteShow(plat::drv::RemoteId id, int show_cmd);
bool RemoteRaise(plat::drv::RemoteId id);
plat::drv::RemoteId RemoteLastActivePopup(plat::drv::RemoteId id);
// A ClientMessage of ours: turns it into the core's event; false when it
// is not one of ours.
bool TranslateOwnMessage(const XClientMessageEvent& e, plat::drv::Event* out);

// Property helpers.
// The children of w, bottom to top; false when X refuses (w is gone).
bool ChildrenOf(Window w, std::vector<Window>* out);
bool GetCardinals(Window w, Atom property, Atom type, std::vector<unsigned long>* out);
std::string GetText(Window w, Atom property, Atom type);
// A 32-bit ClientMessage about a window, ready for XSendEvent.
XEvent ClientMessage32(Window about, Atom type, long l0, long l1, long l2, long l3, long l4);
// Asks the window manager (through the root window) about a window.
void SendToRoot(Window about, Atom type, long l0, long l1, long l2, long l3 = 0, long l4 = 0);

}  // namespace pb::x11
