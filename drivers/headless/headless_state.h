// The headless driver's state, shared by its table (headless_driver.cpp),
// the control API for tests (headless_control.cpp) and the desktop sharing
// (desktop_share.cpp). The driver runs on the thread of the message loop;
// nothing here is locked.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "headless_control.h"

namespace pb::headless {

class DesktopShare;

struct WindowImage {
  plat::drv::TopLevelInfo info;  // as the core last published it
  uint32_t serial = 0;           // our number for it on the desktop
  int64_t created_ns = 0;        // CLOCK_MONOTONIC, orders message boxes across processes
  uint64_t activated = 0;        // activation order, 0 never activated
  std::vector<uint32_t> pixels;  // the last presented image, width * height
  int width = 0, height = 0;
};

struct MessageBoxScriptEntry {
  std::string text_part;
  int answer = 0;
};

struct State {
  // The clock.
  bool clock_chosen = false;     // set by the control API: the environment no longer decides
  bool virtual_clock = false;
  uint64_t tick = 0;             // virtual tick
  int64_t wall_offset = 0;       // virtual wall = wall_offset + tick

  int screen_w = 1024, screen_h = 768;
  bool screen_chosen = false;

  // Windows in creation order.
  std::vector<std::unique_ptr<WindowImage>> windows;
  uint32_t next_serial = 1;
  uint64_t activations = 0;

  // Input and requests waiting for the next WaitEvents/PollEvents.
  std::deque<plat::drv::Event> queue;
  unsigned held_mods = 0;

  std::deque<MessageBoxScriptEntry> box_script;
  int box_default = 0;
  bool box_default_chosen = false;
  std::vector<MessageBoxRecord> boxes;

  std::vector<AutomationAnswer> answers;
  std::vector<std::string> echoed;
  bool controlled = false;       // the control API was used: in-process tests, no echo on stderr

  bool open = false;
  std::unique_ptr<DesktopShare> share;
  int wake_fd = -1;              // the core's wake-up, watched by every wait
};

State& S();

// Marks the process as driven by tests; every control entry calls it.
void MarkControlled();

WindowImage* FindWindow(plat::drv::WinId id);
WindowImage* FindSerial(uint32_t serial);

uint64_t Tick();
void Enqueue(const plat::drv::Event& e);
void EchoLine(const std::string& line);
// Queues the events of one key press, as a keyboard gives them.
void QueueKeyPress(plat::drv::WinId window, unsigned vk, unsigned mods);
bool SaveWindowPng(plat::drv::WinId window, const std::string& path, std::string* error);

// Forgets everything: the driver is closed (tests reset it between cases).
void ResetState();

}  // namespace pb::headless
