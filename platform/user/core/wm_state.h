// The window manager's state: one per process, used from the single GUI
// thread only, as on the original platform. Every file of core/ works on
// this state; nothing outside core/ sees it (they use user_internal.h).
//
// Handles: our windows get small integers from one counter (never reused
// while the process runs, so a stale handle never names a new window);
// windows of other processes get values from kRemoteBase on, mapped to the
// driver's RemoteId.
//
// Not done yet: update regions beyond one rectangle per window;
// WM_NCCALCSIZE and WM_GETMINMAXINFO are not sent; menus have no bitmap or
// owner-drawn items; SendMessage to another process's window answers 0.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/driver.h"
#include "gdi/Surface.h"
#include "win/winuser.h"

namespace plat::user::detail {

constexpr uintptr_t kRemoteBase = 0x40000000;

// Metrics of the classic look at 96 dpi; GetSystemMetrics reports these.
constexpr int kCaptionHeight = 20;   // SM_CYCAPTION: caption bar and the line under it
constexpr int kCaptionButton = 18;   // SM_CXSIZE / SM_CYSIZE: system-menu and min/max boxes
constexpr int kFrameWidth = 4;       // SM_CXFRAME: sizing border
constexpr int kDlgFrameWidth = 4;    // SM_CXDLGFRAME: dialog frame
constexpr int kMenuHeight = 18;      // SM_CYMENU: one menu bar row, without its bottom line
constexpr int kIconSpacing = 72;     // SM_CXICONSPACING / SM_CYICONSPACING
constexpr int kScrollBarSize = 17;   // SM_CXVSCROLL / SM_CYHSCROLL

struct WndClass {
  std::string name;         // as registered; looked up case-insensitively
  WNDCLASS wc{};            // lpszClassName and lpszMenuName point into our strings
  std::string menu_name;    // copy of a string menu name (empty for a numeric one)
  uintptr_t menu_id = 0;    // numeric menu name
  bool global = false;      // CS_GLOBALCLASS: found whatever instance asks
  std::map<int, LONG_PTR> slots;  // class extra bytes, by offset
};

struct Window {
  HWND hwnd = nullptr;
  WndClass* cls = nullptr;   // classes live until UnregisterClass/reset; a window keeps its copy below
  std::string class_name;    // kept so GetClassName works whatever happens to the class
  WNDPROC proc = nullptr;    // current procedure (subclassing replaces it)
  DWORD style = 0;
  DWORD ex_style = 0;
  int id = 0;                // child id (GWL_ID)
  HINSTANCE instance = nullptr;
  std::string text;
  Window* parent = nullptr;  // null for a top-level window
  HWND owner = nullptr;      // top-level owner, for pop-ups and owned windows
  std::vector<std::unique_ptr<Window>> children;  // front (top of z-order) first

  RECT rect{};               // whole window: parent's client coordinates, screen for top-levels
  RECT normal_rect{};        // the restored rectangle while iconic or zoomed
  POINT icon_pos{0, 0};      // top-left of the 32x32 icon while iconic
  bool icon_pos_set = false; // icon_pos chosen (by the system or MoveWindow)
  bool iconic = false;
  bool zoomed = false;
  bool topmost = false;
  bool message_box = false;
  bool flash_inverted = false;  // FlashWindow toggled the caption's look
  bool destroying = false;      // DestroyWindow has begun on this window
  bool destroy_sent = false;    // WM_DESTROY delivered (once, even when re-entered)
  bool ncdestroy_sent = false;  // WM_NCDESTROY delivered
  bool published = false;       // the driver knows it (top-levels)
  bool created = false;         // WM_CREATE has been answered

  HMENU menu = nullptr;      // menu bar of a top-level window
  HMENU sys_menu = nullptr;  // the window's own copy of the system menu
  HWND last_active_popup = nullptr;
  HICON icon = nullptr;      // WM_SETICON-style override; else the class icon

  // Window extra bytes, kept as slots by offset: a long or a pointer stored
  // at an offset reads back whole, whatever its size on this platform.
  int extra_size = 0;
  std::map<int, LONG_PTR> slots;
  LONG_PTR user_data = 0;
  std::map<std::string, HANDLE> props;

  // Painting. The update area is one rectangle in client coordinates.
  std::unique_ptr<plat::gdi::Surface> surface;  // top-levels: the whole window (or icon tile)
  RECT update{};                                // empty when valid
  bool erase = false;                           // WM_ERASEBKGND owed for the update area
  bool nc_dirty = false;                        // WM_NCPAINT owed
};

struct Timer {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;          // tick of the next WM_TIMER
};

// One queued message; input messages may carry the text the driver typed
// with a key, for TranslateMessage.
struct QueuedMsg {
  MSG msg{};
  std::string text;
  unsigned mods = 0;  // modifier bits when the input arrived
};

struct State {
  std::vector<std::unique_ptr<WndClass>> classes;
  std::vector<std::unique_ptr<Window>> top_levels;  // z-order, front first
  std::unordered_map<uintptr_t, Window*> handles;
  uintptr_t next_handle = 0x20;
  std::vector<std::unique_ptr<Window>> graveyard;   // freed when no destroy is running
  int destroy_depth = 0;

  std::deque<QueuedMsg> posted;
  std::deque<QueuedMsg> input;
  std::deque<QueuedMsg> translated;  // WM_CHAR made by TranslateMessage, taken first
  std::deque<plat::drv::Event> events;  // delivered by the driver, not handled yet
  std::vector<Timer> timers;
  UINT next_timer_id = 0x100;
  bool quit_posted = false;
  int quit_code = 0;
  QueuedMsg last_key;        // the key message last retrieved, with its text
  // Alt went down and no other key has been taken from the queue since:
  // releasing Alt then enters menu mode. Kept here, where keys are taken,
  // because a key may never reach DefWindowProc (the dialog keyboard takes
  // an Alt+mnemonic), and it must still count.
  bool alt_alone = false;
  DWORD message_time = 0;
  POINT message_pos{0, 0};

  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  POINT cursor{0, 0};        // screen position of the mouse
  unsigned mods = 0;         // modifier bits from the last input event
  std::vector<bool> keys = std::vector<bool>(256, false);  // as the driver last told: GetAsyncKeyState
  // The keys as of the input message last taken from the queue: what
  // GetKeyState tells, so that a handler sees the keyboard as it was at
  // its own message even when later key events have already arrived.
  std::vector<bool> sync_keys = std::vector<bool>(256, false);
  unsigned sync_mods = 0;
  std::vector<bool> toggles = std::vector<bool>(256, false);
  uint64_t last_click_tick = 0;
  POINT last_click_pos{-100, -100};
  HWND last_click_hwnd = nullptr;

  std::unordered_map<uintptr_t, plat::drv::RemoteId> remote_by_handle;
  std::unordered_map<plat::drv::RemoteId, uintptr_t> handle_by_remote;
  uintptr_t next_remote = kRemoteBase;

  void (*automation)(const plat::drv::Event&) = nullptr;
  void (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  HCURSOR cursor_shape = nullptr;
  int send_depth = 0;
};

State& S();

// Lookups. get() gives null for dead, dying-and-gone or remote handles.
Window* get(HWND hwnd);
Window* top_level_of(Window* w);
bool is_visible_chain(Window* w);  // the window and all its ancestors visible

// Calls the window's procedure through the hook. Safe when the procedure
// destroys the window.
LRESULT call_proc(Window* w, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Geometry (position.cpp).
struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;  // non-client thickness per side
  int frame = 0;                                 // border/frame thickness
  int caption = 0;                               // caption height (0: none)
  int menu = 0;                                  // menu bar height (0: none)
};
Insets insets_of(const Window* w);
RECT client_rect_in_window(const Window* w);  // client area in window coordinates
POINT window_origin_on_screen(const Window* w);
POINT client_origin_on_screen(const Window* w);
POINT client_origin_in_top(const Window* w);  // in the top-level surface's coordinates
int rect_w(const RECT& r);
int rect_h(const RECT& r);
bool rect_empty(const RECT& r);
RECT rect_union(const RECT& a, const RECT& b);
RECT rect_intersect(const RECT& a, const RECT& b);
bool rect_has(const RECT& r, int x, int y);

// The icon tile of an iconic top-level window: the surface's size and its
// place on the screen.
RECT icon_tile_rect(const Window* w);
constexpr int kIconTileWidth = 72;
constexpr int kIconSize = 32;

// Publishing to the driver (remote.cpp).
plat::drv::TopLevelInfo info_of(const Window* w);
void publish_changed(Window* w);
void echo_line(const std::string& line);

// Painting (paint.cpp).
void invalidate_all(Window* w, bool erase);  // window, frame and every child
void invalidate_client(Window* w, const RECT* r, bool erase);
bool ensure_surface(Window* top);
void present(Window* top, const RECT& damage);
void paint_nc(Window* w);
void default_nc_paint(Window* w);
Window* find_paint_window(HWND filter);
void forget_surface(Window* w);

// Non-client and icon drawing (ncpaint.cpp).
// Both draw through a DC whose logical space is the window's (or the tile's).
void draw_frame_and_caption(Window* w, HDC window_dc);
void draw_icon_tile(Window* w, HDC tile_dc);
// The icon at (x, y), scaled to kIconSize; false for an unknown icon or DC.
bool draw_icon_image(HDC dc, HICON icon, int x, int y);
int hit_test_nc(Window* w, int wx, int wy);  // window coordinates

// Menus (menu.cpp).
int menu_bar_height(HMENU menu, int width);
void draw_menu_bar(Window* w, HDC window_dc, const RECT& bar, int hilite);
int menu_bar_item_at(Window* w, int wx, int wy, RECT* item_rect);  // window coordinates, -1 none
int menu_bar_item_for_mnemonic(Window* w, unsigned ch);
void destroy_menus_of(Window* w);
UINT track_menu(HWND owner, HMENU menu, int x, int y, int bar_item, UINT flags);
void init_system_menu_states(Window* w, HMENU sys);
bool is_menu_window(HWND hwnd);

// Queue internals (queue.cpp).
void event_sink(const plat::drv::Event& e);
void handle_event(const plat::drv::Event& e);
void drain_events();
// GetKeyState follows the input taken from the queue; once none waits, it
// is the driver's state again (keys whose messages were dropped included).
void sync_key_state_when_idle();
void kill_timers_of(HWND hwnd);

// The end of the session on a signal (session_end.cpp): the descriptor the
// driver's wait watches (-1 before EndSessionOnSignals), and the asking of
// the top-level windows once a signal came, run where the queue is looked at.
int session_wake_fd();
void run_pending_session_end();
std::vector<unsigned> code_points(const std::string& utf8);
void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, const std::string& text = {});

// Activation and focus (activate.cpp).
void on_window_gone(Window* w);  // clears active, focus, capture that point at w
void activate(Window* w, int how);
void set_z_front(Window* top);
void set_window_state(Window* w, int state);  // 0 restored, 1 iconic, 2 zoomed
// The iconic state itself (the restored rectangle kept, an icon slot, the
// WS_MINIMIZE bit) without any message: set_window_state adds those, and a
// window created with WS_MINIMIZE is already an icon during its WM_CREATE.
void become_iconic(Window* w);
void send_size_move(Window* w);  // WM_SIZE for the window's state, then WM_MOVE
void default_pos_changed(HWND hwnd, const WINDOWPOS* wp);

// Icons (icons.cpp).
HICON class_or_window_icon(const Window* w);

// Remote windows (remote.cpp).
HWND remote_handle(plat::drv::RemoteId id);
bool remote_of(HWND hwnd, plat::drv::RemoteId* id, plat::drv::RemoteWindow* out);

// Drawing through gdi (gdi_bridge.cpp).
COLORREF sys_color(int index);
void free_dc(HDC dc);
void fill_with_brush(HDC dc, const RECT& r, HBRUSH brush);
void average_char_size(int* cx, int* cy);

// The system colour indexes we need ourselves, with the original values.
enum SysColor {
  kColorScrollbar = 0, kColorBackground = 1, kColorActiveCaption = 2, kColorInactiveCaption = 3,
  kColorMenu = 4, kColorWindow = 5, kColorWindowFrame = 6, kColorMenuText = 7,
  kColorWindowText = 8, kColorCaptionText = 9, kColorActiveBorder = 10,
  kColorInactiveBorder = 11, kColorAppWorkspace = 12, kColorHighlight = 13,
  kColorHighlightText = 14, kColorBtnFace = 15, kColorBtnShadow = 16, kColorGrayText = 17,
  kColorBtnText = 18, kColorInactiveCaptionText = 19, kColorBtnHighlight = 20,
};

}  // namespace plat::user::detail
