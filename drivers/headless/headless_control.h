// In-process control of the headless driver, for tests: the virtual clock,
// scripted input, scripted message-box answers, and the pixels each window
// last presented. Only tests and tools include this; the core never does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace pb::headless {

// The clock. The driver starts on the real clock unless POSTBELL_CLOCK=virtual
// is set or UseVirtualClock is called; a virtual clock moves only when told
// to, or when the message loop waits for a timer deadline (it jumps there).
void UseVirtualClock(uint64_t start_tick_ms, int64_t start_wall_ms);
void AdvanceClock(uint64_t ms);
void SetWallClock(int64_t wall_ms);  // tick unchanged

void SetScreenSize(int width, int height);

// Input, queued for the next WaitEvents/PollEvents, as a user would give it.
void Inject(const plat::drv::Event& e);
void Click(plat::drv::WinId window, int x, int y, unsigned mods = 0);  // down + up, left button
void KeyPress(plat::drv::WinId window, unsigned vk, unsigned mods = 0);  // down + up
void KeyHold(plat::drv::WinId window, unsigned vk, bool down);        // for GetKeyState
void TypeText(plat::drv::WinId window, const std::string& utf8);

// Message boxes: the next box whose text contains `text_part` is answered
// with `answer` (IDOK, IDYES, ...) without being shown; boxes with no
// matching script get the default answer, 0 meaning "show it for real".
void ScriptMessageBox(const std::string& text_part, int answer);
void SetDefaultMessageBoxAnswer(int answer);
struct MessageBoxRecord {
  std::string text, caption;
  unsigned flags = 0;
  int answer = 0;  // 0 when it was shown for real
};
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();

// The windows this process published, and the pixels each last presented
// (RGB24 in 32-bit native words, stride = width * 4).
std::vector<plat::drv::TopLevelInfo> Windows();
bool Pixels(plat::drv::WinId window, std::vector<uint32_t>* out, int* width, int* height);
bool SavePng(plat::drv::WinId window, const std::string& path);

// Lines the driver echoed (caption changes, message boxes, "beep" for each
// MessageBeep), newest last.
// Outside tests (no call of this API) each line also goes to stderr as
// "[desktop] LINE" unless POSTBELL_ECHO=0.
std::vector<std::string> EchoedLines();

// Every answer the core gave to an Automation event (AutomationReply),
// oldest first, including those of events injected here.
struct AutomationAnswer {
  uint64_t request = 0;
  int status = 0;
  std::string text;
};
std::vector<AutomationAnswer> AutomationAnswers();

// Forgets everything (windows, queued input, scripts, records, the clock
// choice) and leaves the desktop, as closing the driver does; for fixtures
// that reset between cases even when the driver was never opened.
void Reset();

// Answers the other processes of the desktop for up to timeout_ms without
// delivering anything: their requests to our windows stay queued for the
// next WaitEvents. For tests that wait on other processes without running
// a message loop, so that those processes need not wait for us.
void ServeDesktop(int timeout_ms);

// The desktop folder this process shares, empty when it shares none (the
// folder was refused, or the driver is not open).
std::string DesktopFolderInUse();

}  // namespace pb::headless
