// The display driver interface: the few things the windowing core cannot do
// by itself. A driver gives surfaces on screen, input, window-manager
// requests, time, and the directory of top-level windows shared by every
// process on the same desktop. Everything else (window state, messages,
// drawing, dialogs) belongs to the core.
//
// The table is versioned. Every entry has a harmless default; a driver fills
// only what it supports and RegisterDriver fills the gaps. No exception may
// leave a driver entry.
//
// The core draws each top-level window into a Cairo image surface of its own
// (CAIRO_FORMAT_RGB24, native-endian 32-bit pixels) and hands the pixels to
// Present; both drivers therefore show the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::drv {

constexpr int kDriverVersion = 2;

// The core's id of one of its own top-level windows (the HWND's value).
using WinId = uint64_t;

// A driver's id of a top-level window of another process on the desktop
// (ours or foreign). Stable while that window lives; never 0.
using RemoteId = uint64_t;

// Modifier bits of input events, also what GetKeyState reports.
enum Modifier : unsigned {
  kModShift = 1,
  kModControl = 2,
  kModAlt = 4,
};

// What the core publishes about each of its top-level windows.
struct TopLevelInfo {
  WinId id = 0;
  std::string class_name;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels, whole window
  bool visible = false;
  bool iconic = false;
  bool topmost = false;
  bool message_box = false;  // a MessageBox window, for "desktopctl answer"
  WinId owner = 0;           // owner top-level, 0 for none
  // A menu or a drop-down list: shown over its owner for a moment, never
  // activated; a window manager must neither frame nor focus it.
  bool popup = false;
};

// What the directory tells about a window of another process.
struct RemoteWindow {
  RemoteId id = 0;
  int pid = 0;                // 0 when not known (a foreign X client)
  bool ours = false;          // a window of one of our own programs
  std::string class_name;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  bool iconic = false;
  bool topmost = false;
  bool message_box = false;
};

enum class EventType {
  MouseDown,    // window, x, y (window-relative pixels), button (1 left, 2 middle, 3 right), mods
  MouseUp,      // same fields
  MouseMove,    // window, x, y, mods
  KeyDown,      // window, vk (virtual-key code), mods
  KeyUp,        // window, vk, mods
  Text,         // window, text (UTF-8 typed text, after the matching KeyDown)
  FocusIn,      // window became the active window
  FocusOut,     // window lost activation
  Expose,       // window, x, y, width, height: repaint this part
  Configure,    // window, x, y, width, height: moved or sized by the user or window manager
  CloseRequest, // window: the user or window manager asks it to close (WM_CLOSE)
  RemotePost,   // window, msg, wparam, lparam: PostMessage from another process
  RemoteShow,   // window, show_cmd: ShowWindow from another process
  RemoteRaise,  // window: BringWindowToTop from another process
  Automation,   // request, args: a desktopctl command; answer with AutomationReply
  KeyState,     // window, mods, keys: the keyboard as it is now. Sent when the keyboard
                // leaves our windows (nothing held: its releases will not reach us) and
                // when it comes back (what is held then); replaces what keys told so far
};

struct Event {
  EventType type = EventType::Expose;
  WinId window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int button = 0;
  unsigned vk = 0;
  unsigned mods = 0;
  std::string text;
  uint32_t msg = 0;
  uint32_t wparam = 0;  // cross-process messages carry 32-bit values
  int32_t lparam = 0;
  int show_cmd = 0;
  uint64_t request = 0;           // Automation: id to answer
  std::vector<std::string> args;  // Automation: e.g. {"click", "<window>", "104"}
  std::vector<unsigned> keys;     // KeyState: the virtual keys held
};

using EventSink = void (*)(const Event&);
using RemoteEnumFn = bool (*)(const RemoteWindow&, void* context);  // false stops

struct DriverTable {
  int version = kDriverVersion;
  const char* name = "none";

  // Connects to the display. False: this driver cannot run here.
  bool (*Open)() = nullptr;
  void (*Close)() = nullptr;
  void (*ScreenSize)(int* width, int* height) = nullptr;

  // Time. Tick is monotonic milliseconds; wall is milliseconds since the
  // epoch. A driver with a virtual clock answers both from it.
  uint64_t (*TickMs)() = nullptr;
  int64_t (*WallMs)() = nullptr;

  // Top-level windows of this process.
  void (*WindowCreated)(const TopLevelInfo&) = nullptr;
  void (*WindowChanged)(const TopLevelInfo&) = nullptr;  // title, geometry, visibility, state
  void (*WindowDestroyed)(WinId) = nullptr;
  void (*WindowRaise)(WinId) = nullptr;
  void (*WindowActivate)(WinId) = nullptr;  // 0: none of ours is active any more
  // Copies the damaged part of the window's pixels to the screen.
  void (*Present)(WinId, const uint8_t* pixels, int stride, int width, int height,
                  int damage_x, int damage_y, int damage_w, int damage_h) = nullptr;
  void (*Beep)() = nullptr;

  // Waits until an event arrives or the tick reaches deadline_tick
  // (UINT64_MAX: no deadline), delivering every pending event to sink.
  // Returns false only when waiting can never end (no deadline and no
  // source of events). A virtual clock jumps to the deadline instead of
  // sleeping.
  bool (*WaitEvents)(uint64_t deadline_tick, EventSink sink) = nullptr;
  // Delivers pending events without waiting.
  void (*PollEvents)(EventSink sink) = nullptr;

  // The desktop's directory: windows of other processes, never our own.
  void (*EnumRemote)(RemoteEnumFn fn, void* context) = nullptr;
  bool (*RemotePost)(RemoteId, uint32_t msg, uint32_t wparam, int32_t lparam) = nullptr;
  bool (*RemoteShow)(RemoteId, int show_cmd) = nullptr;
  bool (*RemoteRaise)(RemoteId) = nullptr;
  // The remote window's last active pop-up, or the window itself.
  RemoteId (*RemoteLastActivePopup)(RemoteId) = nullptr;

  // Answer to an Automation event: status 0 = done, else an error; text is
  // what desktopctl prints.
  void (*AutomationReply)(uint64_t request, int status, const std::string& text) = nullptr;

  // Asked before a message box is shown: a scripted answer (IDOK, IDYES...)
  // or 0 to show the box for real. Drivers may record every box here.
  int (*MessageBoxScript)(const char* text, const char* caption, unsigned flags) = nullptr;

  // Tells the user what the desktop shows, where a driver has no screen
  // (caption changes, message boxes). May be a no-op.
  void (*Echo)(const std::string& line) = nullptr;

  // A descriptor WaitEvents must watch as well (-1: none): the core's
  // wake-up for a signal. While it is readable WaitEvents returns at once,
  // without reading it; the core empties it. Added in version 2.
  void (*WatchWakeFd)(int fd) = nullptr;

  // A private folder of this user that every process on this desktop sees
  // (locks taken before any window exists, such as a program's single
  // instance). Empty when the driver has none: the core then uses the
  // Windows directory. Added in version 2.
  std::string (*SharedFolder)() = nullptr;
};

// Installs a driver; entries left null get harmless defaults.
void RegisterDriver(const DriverTable& table);

// A factory a driver registers by name at static-initialisation time.
using DriverFactory = const DriverTable* (*)();
void AddDriverFactory(const char* name, DriverFactory factory);

// The driver in use, chosen at first use: POSTBELL_DRIVER names one; else
// x11 when a display can be opened, else headless. The choice (and a display
// that failed to open) is reported once on stderr.
const DriverTable& Driver();

// Forgets the current driver so the next Driver() chooses again (tests).
void ResetDriver();

}  // namespace plat::drv

// Every driver library exports this, unmangled.
extern "C" const plat::drv::DriverTable* pb_driver_entry();
