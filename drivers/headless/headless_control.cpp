// The control API of headless_control.h over the driver's state.
#include "headless_control.h"

#include <poll.h>

#include "desktop_share.h"
#include "headless_state.h"

namespace pb::headless {

using plat::drv::Event;
using plat::drv::EventType;
using plat::drv::WinId;

namespace {

// Gives the modifier bit a key stands for, or 0 for an ordinary key, so KeyHold can use the result
// as its test. The generic, left and right codes share one bit, so releasing either side clears
// it.
unsigned modifier_of(unsigned vk) {
  switch (vk) {
    case 0x10: case 0xA0: case 0xA1: return plat::drv::kModShift;    // VK_SHIFT, left, right
    case 0x11: case 0xA2: case 0xA3: return plat::drv::kModControl;  // VK_CONTROL
    case 0x12: case 0xA4: case 0xA5: return plat::drv::kModAlt;      // VK_MENU
    default: return 0;
  }
}

// Only these types take the held modifiers in Inject; other events are queued with their mods as
// given.
bool is_input(EventType t) {
  return t == EventType::MouseDown || t == EventType::MouseUp || t == EventType::MouseMove ||
         t == EventType::KeyDown || t == EventType::KeyUp || t == EventType::Text;
}

}  // namespace

void UseVirtualClock(uint64_t start_tick_ms, int64_t start_wall_ms) {
  MarkControlled();
  State& st = S();
  // Keeps drv_open from reading the clock setting in the environment and overwriting this choice.
  st.clock_chosen = true;
  st.virtual_clock = true;
  st.tick = start_tick_ms;
  // drv_wall adds the tick back: a start tick of 1000 and a wall time of 50000 store 49000, so the
  // wall clock first reads 50000 and then moves with the tick.
  st.wall_offset = start_wall_ms - static_cast<int64_t>(start_tick_ms);
}

// Moves only the stored virtual tick, which Tick() does not read while the real clock is in use.
void AdvanceClock(uint64_t ms) {
  MarkControlled();
  S().tick += ms;
}

void SetWallClock(int64_t wall_ms) {
  MarkControlled();
  State& st = S();
  // On the real clock this switches to a virtual one that starts at the current tick, so running
  // timers see no jump.
  if (!st.virtual_clock) UseVirtualClock(Tick(), wall_ms);
  st.wall_offset = wall_ms - static_cast<int64_t>(st.tick);
}

void SetScreenSize(int width, int height) {
  MarkControlled();
  S().screen_w = width;
  S().screen_h = height;
  S().screen_chosen = true;
}

void Inject(const Event& e) {
  MarkControlled();
  Event copy = e;
  if (is_input(copy.type)) copy.mods |= S().held_mods;
  Enqueue(copy);
}

// Both events carry the same position and modifiers, and no MouseMove is queued before them.
void Click(WinId window, int x, int y, unsigned mods) {
  MarkControlled();
  Event e;
  e.window = window;
  e.x = x;
  e.y = y;
  e.button = 1;
  e.mods = mods | S().held_mods;
  e.type = EventType::MouseDown;
  Enqueue(e);
  e.type = EventType::MouseUp;
  Enqueue(e);
}

void KeyPress(WinId window, unsigned vk, unsigned mods) {
  MarkControlled();
  QueueKeyPress(window, vk, mods);
}

void KeyHold(WinId window, unsigned vk, bool down) {
  MarkControlled();
  State& st = S();
  // The held set changes before the event is built: the KeyDown of Shift already carries Shift,
  // and its KeyUp no longer does.
  if (unsigned m = modifier_of(vk)) {
    if (down) st.held_mods |= m;
    else st.held_mods &= ~m;
  }
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.window = window;
  e.vk = vk;
  e.mods = st.held_mods;
  Enqueue(e);
}

void TypeText(WinId window, const std::string& utf8) {
  MarkControlled();
  Event e;
  e.type = EventType::Text;
  e.window = window;
  e.text = utf8;
  e.mods = S().held_mods;
  Enqueue(e);
}

void ScriptMessageBox(const std::string& text_part, int answer) {
  MarkControlled();
  S().box_script.push_back({text_part, answer});
}

void SetDefaultMessageBoxAnswer(int answer) {
  MarkControlled();
  S().box_default = answer;
  S().box_default_chosen = true;
}

std::vector<MessageBoxRecord> MessageBoxes() {
  MarkControlled();
  return S().boxes;
}

void ClearMessageBoxes() {
  MarkControlled();
  S().boxes.clear();
}

std::vector<plat::drv::TopLevelInfo> Windows() {
  MarkControlled();
  std::vector<plat::drv::TopLevelInfo> out;
  for (const auto& w : S().windows) out.push_back(w->info);
  return out;
}

bool Pixels(WinId window, std::vector<uint32_t>* out, int* width, int* height) {
  MarkControlled();
  // An unknown window, or one that has presented nothing yet, gives false and leaves the outputs
  // untouched.
  WindowImage* w = FindWindow(window);
  if (!w || w->width <= 0) return false;
  *out = w->pixels;
  *width = w->width;
  *height = w->height;
  return true;
}

bool SavePng(WinId window, const std::string& path) {
  MarkControlled();
  std::string error;
  return SaveWindowPng(window, path, &error);
}

std::vector<std::string> EchoedLines() {
  MarkControlled();
  return S().echoed;
}

std::vector<AutomationAnswer> AutomationAnswers() {
  MarkControlled();
  return S().answers;
}

void Reset() {
  MarkControlled();
  ResetState();
}

void ServeDesktop(int timeout_ms) {
  MarkControlled();
  // With no shared desktop there is nobody to answer, so a positive timeout is simply slept
  // through and the caller keeps its pace.
  if (S().share) S().share->Serve(timeout_ms);
  else if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
}

std::string DesktopFolderInUse() {
  MarkControlled();
  return S().share ? S().share->Folder() : std::string();
}

}  // namespace pb::headless
