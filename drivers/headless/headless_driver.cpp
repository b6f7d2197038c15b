// The headless driver: a real renderer into memory images with no screen.
// Each top-level window keeps the pixels it last presented; input comes
// from a script; time is real or virtual; message boxes may be answered by
// a script; and every process on the same desktop folder sees the others'
// windows through the folder's sockets (desktop_share.cpp).
#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "desktop_share.h"
#include "driver/real_clock.h"
#include "headless_state.h"

namespace pb::headless {
namespace {

using plat::drv::Event;
using plat::drv::EventSink;
using plat::drv::EventType;
using plat::drv::TopLevelInfo;
using plat::drv::WinId;

// Reads the system's monotonic clock even when the driver's clock is virtual, because creation
// times are compared with those of other processes.
int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Case does not matter. An unknown name gives 0, which is also the answer for showing the box, so
// a misspelt setting falls back to real boxes.
int answer_from_name(const char* name) {
  struct Named {
    const char* name;
    int id;
  };
  // IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO.
  static const Named kAnswers[] = {{"ok", 1},    {"cancel", 2}, {"abort", 3}, {"retry", 4},
                                   {"ignore", 5}, {"yes", 6},   {"no", 7}};
  for (const auto& a : kAnswers)
    if (strcasecmp(a.name, name) == 0) return a.id;
  return 0;
}

// The index is the answer itself, so the order must follow the ids: 2 gives Cancel and 7 gives No.
const char* answer_name(int id) {
  static const char* const kNames[] = {"show", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  return id >= 0 && id <= 7 ? kNames[id] : "?";
}

// Keeps an echoed box on a single line: "a\r\nb" becomes "a / b", since the carriage return is
// dropped and the newline replaced.
std::string one_line(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += " / ";
    else out += c;
  }
  return out;
}

// Decided afresh for each line, so the first control call silences the lines after it. Only the
// exact value "0" turns the echo off.
bool echo_to_stderr() {
  if (S().controlled) return false;
  const char* e = std::getenv("POSTBELL_ECHO");
  return !(e && std::strcmp(e, "0") == 0);
}

// ---- table entries ----

bool drv_open() {
  State& st = S();
  // A second open changes nothing, so the environment is read and the socket opened once until
  // ResetState clears the flag.
  if (st.open) return true;
  st.open = true;
  // Each of the three settings below gives way to a choice already made through the control API,
  // which may be called before the driver opens.
  if (!st.clock_chosen) {
    const char* c = std::getenv("POSTBELL_CLOCK");
    if (c && std::strcmp(c, "virtual") == 0) {
      st.virtual_clock = true;
      st.tick = 0;
      st.wall_offset = plat::drv::RealWallMs();
    }
  }
  if (!st.screen_chosen) {
    if (const char* s = std::getenv("POSTBELL_SCREEN")) {
      int w = 0, h = 0;
      char extra;
      // The extra %c catches trailing text: "800x600" converts two items and is accepted, while
      // "800x600px" converts three and is refused. The upper limit is 16384 a side.
      if (std::sscanf(s, "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        st.screen_w = w;
        st.screen_h = h;
      } else {
        std::fprintf(stderr, "postbell: POSTBELL_SCREEN=%s is not WIDTHxHEIGHT; using %dx%d\n", s, st.screen_w,
                     st.screen_h);
      }
    }
  }
  if (!st.box_default_chosen) {
    if (const char* d = std::getenv("POSTBELL_MSGBOX_DEFAULT"); d && *d) {
      st.box_default = answer_from_name(d);
      if (!st.box_default)
        std::fprintf(stderr, "postbell: POSTBELL_MSGBOX_DEFAULT=%s is not ok, cancel, yes or no; boxes are shown\n",
                     d);
    }
  }
  std::string error;
  static bool cleanup_registered = false;
  // The flag is static rather than part of State, because ResetState would clear it and each
  // reopening would then register one more handler.
  if (!cleanup_registered) {
    // A process that ends without closing the driver still removes its
    // socket, so peers need not find it stale.
    cleanup_registered = true;
    std::atexit([] { S().share.reset(); });
  }
  // Failing to share is not fatal: the driver still opens, and the table entries that use the
  // share test it for null.
  st.share = DesktopShare::Open(&error);
  if (!st.share) std::fprintf(stderr, "postbell: %s; windows are not shared with other processes\n", error.c_str());
  return true;
}

void drv_close() { ResetState(); }

void drv_screen_size(int* w, int* h) {
  *w = S().screen_w;
  *h = S().screen_h;
}

int64_t drv_wall() {
  State& st = S();
  // The sum moves with the tick, so advancing the virtual clock by 500 ms also advances the wall
  // time by 500 ms.
  return st.virtual_clock ? st.wall_offset + static_cast<int64_t>(st.tick) : plat::drv::RealWallMs();
}

void drv_window_created(const TopLevelInfo& info) {
  State& st = S();
  auto w = std::make_unique<WindowImage>();
  w->info = info;
  // Serials count up from 1 and are not reused until ResetState, so a number a peer still holds
  // cannot come to mean a newer window. ParseRows refuses 0.
  w->serial = st.next_serial++;
  w->created_ns = monotonic_ns();
  st.windows.push_back(std::move(w));
}

void drv_window_changed(const TopLevelInfo& info) {
  WindowImage* w = FindWindow(info.id);
  // A change to an unknown window is taken as its creation. For a known one only the info is
  // replaced; serial, creation time, activation order and pixels stay.
  if (!w) {
    drv_window_created(info);
    return;
  }
  w->info = info;
}

void drv_window_destroyed(WinId id) {
  auto& ws = S().windows;
  ws.erase(std::remove_if(ws.begin(), ws.end(), [id](const auto& w) { return w->info.id == id; }), ws.end());
}

void drv_window_activate(WinId id) {
  // The counter is raised before it is stored, so the first activation gets 1 and 0 keeps meaning
  // never activated. The largest number belongs to the window activated last.
  if (WindowImage* w = FindWindow(id)) w->activated = ++S().activations;
}

void drv_present(WinId id, const uint8_t* pixels, int stride, int width, int height, int dx, int dy, int dw,
                 int dh) {
  WindowImage* w = FindWindow(id);
  // The stride is in bytes and must hold a full row of 4-byte pixels: a width of 100 needs at
  // least 400.
  if (!w || !pixels || width <= 0 || height <= 0 || stride < width * 4) return;
  if (w->width != width || w->height != height) {
    // Keep what overlaps, so a partial present after a resize still holds
    // the old picture around the damage.
    std::vector<uint32_t> grown(static_cast<size_t>(width) * height, 0);
    // Rows are copied one by one because old and new images have different row lengths. Growing
    // from 100x50 to 120x40 copies 40 rows of 100 pixels and leaves the 20 new columns zero. A
    // window's first present has height 0 here, so nothing is copied.
    for (int y = 0; y < std::min(height, w->height); ++y)
      std::memcpy(&grown[static_cast<size_t>(y) * width], &w->pixels[static_cast<size_t>(y) * w->width],
                  static_cast<size_t>(std::min(width, w->width)) * 4);
    w->pixels = std::move(grown);
    w->width = width;
    w->height = height;
  }
  int x0 = std::max(dx, 0), y0 = std::max(dy, 0);
  int x1 = std::min(dx + dw, width), y1 = std::min(dy + dh, height);
  for (int y = y0; y < y1; ++y)
    std::memcpy(&w->pixels[static_cast<size_t>(y) * width + x0], pixels + static_cast<size_t>(y) * stride + x0 * 4,
                static_cast<size_t>(x1 - x0) * 4);
}

// Hands every event queued so far to the sink, one at a time, so the sink
// may queue more (those wait for the next call).
bool deliver(EventSink sink) {
  State& st = S();
  size_t n = st.queue.size();
  // The count taken above is the limit, so events queued by the sink cannot keep this loop going.
  // The queue is tested as well because the sink may close the driver, which empties it.
  for (size_t i = 0; i < n && !st.queue.empty(); ++i) {
    // The event leaves the queue before the sink runs, so a nested poll or wait inside the sink
    // does not deliver it twice.
    Event e = std::move(st.queue.front());
    st.queue.pop_front();
    if (sink) sink(e);
  }
  return n > 0;
}

void drv_poll(EventSink sink) {
  State& st = S();
  // A zero timeout takes in only what peers have already sent; their requests join the queue and
  // are delivered in the same call.
  if (st.share) st.share->Serve(0);
  deliver(sink);
}

bool drv_wait(uint64_t deadline, EventSink sink) {
  State& st = S();
  // Peers are served first even when the wait will end at once, so a process that is always busy
  // or on a virtual clock still answers them.
  if (st.share) st.share->Serve(0);
  if (deliver(sink)) return true;
  // A virtual clock never sleeps towards a deadline: at tick 1200 with a deadline of 5000, the
  // tick becomes 5000 and the caller can run its timers. A deadline already past leaves the tick
  // alone, so time does not go back. Without a deadline the real wait below is used.
  if (st.virtual_clock && deadline != UINT64_MAX) {
    // Nothing pending: time moves to the deadline at once.
    if (deadline > st.tick) st.tick = deadline;
    return true;
  }
  // With no deadline, no peers and no wake descriptor nothing could end the wait, so false tells
  // the caller instead of blocking forever.
  if (deadline == UINT64_MAX && !st.share && st.wake_fd < 0) return false;
  int timeout = -1;
  if (deadline != UINT64_MAX) {
    uint64_t now = Tick();
    // The milliseconds left, 0 when the deadline has passed. Longer waits are cut to INT_MAX
    // because poll takes an int; the wait then ends early, so a return of true does not promise
    // that the deadline was reached.
    timeout = deadline > now ? static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX)) : 0;
  }
  if (st.share) {
    st.share->Serve(timeout, st.wake_fd);
  } else if (st.wake_fd >= 0) {
    pollfd p{st.wake_fd, POLLIN, 0};
    poll(&p, 1, timeout);
  } else if (timeout > 0) {
    poll(nullptr, 0, timeout);
  }
  // The wait may have ended through the wake descriptor or the timeout with nothing queued, and
  // the result is still true.
  deliver(sink);
  return true;
}

void drv_enum_remote(plat::drv::RemoteEnumFn fn, void* context) {
  if (S().share) S().share->Enum(fn, context);
}

bool drv_remote_post(plat::drv::RemoteId id, uint32_t msg, uint32_t wparam, int32_t lparam) {
  return S().share && S().share->Post(id, msg, wparam, lparam);
}

bool drv_remote_show(plat::drv::RemoteId id, int cmd) { return S().share && S().share->Show(id, cmd); }

bool drv_remote_raise(plat::drv::RemoteId id) { return S().share && S().share->Raise(id); }

// Without a share the window is reported as its own last active popup, so the caller gets a usable
// id back.
plat::drv::RemoteId drv_remote_popup(plat::drv::RemoteId id) {
  return S().share ? S().share->LastActivePopup(id) : id;
}

void drv_automation_reply(uint64_t request, int status, const std::string& text) {
  // Recorded before the share is asked, so answers to injected events, which no peer is waiting
  // for, are kept too.
  S().answers.push_back({request, status, text});
  if (S().share) S().share->Reply(request, status, text);
}

int drv_message_box(const char* text, const char* caption, unsigned flags) {
  State& st = S();
  MessageBoxRecord rec;
  rec.text = text ? text : "";
  rec.caption = caption ? caption : "";
  rec.flags = flags;
  rec.answer = st.box_default;
  // The oldest matching entry wins and is used up, so two scripts with the same text answer two
  // boxes in turn. A scripted answer overrides the default, even when it is 0.
  for (auto it = st.box_script.begin(); it != st.box_script.end(); ++it)
    if (rec.text.find(it->text_part) != std::string::npos) {
      rec.answer = it->answer;
      st.box_script.erase(it);
      break;
    }
  // A box shown for real is told by the dialog code that shows it; one
  // answered here is never shown, so the driver tells it, with its answer.
  if (rec.answer)
    EchoLine("message box \"" + rec.caption + "\": " + one_line(rec.text) + " -> " + answer_name(rec.answer));
  // Boxes left for the dialog code are recorded as well, with answer 0.
  st.boxes.push_back(rec);
  return rec.answer;
}

void drv_echo(const std::string& line) { EchoLine(line); }

// There is no speaker: every beep is told, so that a user without a
// display hears it in the terminal and tests can count them.
void drv_beep() { EchoLine("beep"); }

plat::drv::DriverTable make_table() {
  plat::drv::DriverTable t;
  t.name = "headless";
  t.Open = drv_open;
  t.Close = drv_close;
  t.ScreenSize = drv_screen_size;
  t.TickMs = Tick;
  t.WallMs = drv_wall;
  t.WindowCreated = drv_window_created;
  t.WindowChanged = drv_window_changed;
  t.WindowDestroyed = drv_window_destroyed;
  t.WindowActivate = drv_window_activate;
  t.Present = drv_present;
  t.WaitEvents = drv_wait;
  t.PollEvents = drv_poll;
  t.EnumRemote = drv_enum_remote;
  t.RemotePost = drv_remote_post;
  t.RemoteShow = drv_remote_show;
  t.RemoteRaise = drv_remote_raise;
  t.RemoteLastActivePopup = drv_remote_popup;
  t.AutomationReply = drv_automation_reply;
  t.MessageBoxScript = drv_message_box;
  t.Echo = drv_echo;
  t.Beep = drv_beep;
  // A new descriptor replaces the old one, and -1 stops the watching.
  t.WatchWakeFd = [](int fd) { S().wake_fd = fd; };
  t.SharedFolder = [] { return S().share ? S().share->Folder() : std::string(); };
  return t;
}

}  // namespace

State& S() {
  static State* state = new State;  // never destroyed: atexit order must not matter
  return *state;
}

void MarkControlled() { S().controlled = true; }

WindowImage* FindWindow(WinId id) {
  for (auto& w : S().windows)
    if (w->info.id == id) return w.get();
  return nullptr;
}

// Looks up by the number other processes know a window by; FindWindow uses the core's own id. Both
// give null for a window already destroyed, and their pointers last only as long as the window's
// entry.
WindowImage* FindSerial(uint32_t serial) {
  for (auto& w : S().windows)
    if (w->serial == serial) return w.get();
  return nullptr;
}

uint64_t Tick() { return S().virtual_clock ? S().tick : plat::drv::RealTickMs(); }

void Enqueue(const Event& e) { S().queue.push_back(e); }

void EchoLine(const std::string& line) {
  S().echoed.push_back(line);
  if (echo_to_stderr()) std::fprintf(stderr, "[desktop] %s\n", line.c_str());
}

// The order is KeyDown, Text, KeyUp. Modifiers held through KeyHold are added to those asked for,
// so they also decide whether text is typed.
void QueueKeyPress(WinId window, unsigned vk, unsigned mods) {
  mods |= S().held_mods;
  Event e;
  e.window = window;
  e.vk = vk;
  e.mods = mods;
  e.type = EventType::KeyDown;
  Enqueue(e);
  // A keyboard types the character of a printable key unless Ctrl or Alt
  // turns it into a command.
  if (!(mods & (plat::drv::kModControl | plat::drv::kModAlt))) {
    bool shift = mods & plat::drv::kModShift;
    std::string text;
    // Letter key codes equal the capital letters, so 'A' without Shift types "a". For digits the
    // string is indexed by the digit, as on a US keyboard: Shift and 1 give "!". Other keys, Space
    // aside, type nothing.
    if (vk >= 'A' && vk <= 'Z') text = static_cast<char>(shift ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9') text = shift ? std::string(1, ")!@#$%^&*("[vk - '0']) : std::string(1, static_cast<char>(vk));
    else if (vk == 0x20) text = " ";
    if (!text.empty()) {
      Event t;
      t.type = EventType::Text;
      t.window = window;
      t.mods = mods;
      t.text = text;
      Enqueue(t);
    }
  }
  e.type = EventType::KeyUp;
  Enqueue(e);
}

bool SaveWindowPng(WinId window, const std::string& path, std::string* error) {
  WindowImage* w = FindWindow(window);
  if (!w) {
    *error = "no such window";
    return false;
  }
  if (w->width <= 0 || w->height <= 0) {
    *error = "the window has not been drawn yet";
    return false;
  }
  // Cairo draws from our pixel vector without copying it, so the vector must not change or move
  // until the surface is destroyed. A surface that could not be made carries its error into the
  // write status below.
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(w->pixels.data()),
                                                           CAIRO_FORMAT_RGB24, w->width, w->height, w->width * 4);
  cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

void ResetState() {
  State& st = S();
  // Whether tests drive this process outlives the reset; otherwise a fixture that resets between
  // cases would turn the echo on stderr back on.
  bool controlled = st.controlled;
  // The share is closed on its own first, while the windows and queue it serves still exist. The
  // assignment that follows keeps the State object in place, so references from S() stay valid.
  st.share.reset();
  st = State();
  st.controlled = controlled;
}

}  // namespace pb::headless

// C linkage gives the entry a plain name that can be looked up in a loaded library. The table is
// built on the first call and the same pointer is returned afterwards.
extern "C" __attribute__((visibility("default"))) const plat::drv::DriverTable* pb_driver_entry() {
  static const plat::drv::DriverTable table = pb::headless::make_table();
  return &table;
}
