#include "app/NestedLoop.h"

#include <algorithm>
#include <vector>

#include "app/AppGlobals.h"
#include "resources/resource.h"

namespace {

struct LoopState {
  int depth = 0;          // logons and waits on the stack
  int logons = 0;         // of which logons
  bool close = false;     // a WM_CLOSE arrived meanwhile
  bool check_now = false; // a check-now arrived meanwhile
  std::vector<void (*)()> releases;  // to call once the last loop has ended
};

LoopState& L() {
  static LoopState s;
  return s;
}

// The outermost loop has returned: what waited is carried out through the
// main window's queue, so that it takes the normal path (the close question,
// the check's own guards) from the main message loop or the next loop.
void carry_out() {
  LoopState& s = L();
  bool close = s.close, check = s.check_now;
  s.close = s.check_now = false;
  std::vector<void (*)()> releases;
  releases.swap(s.releases);
  if (hMainWnd && IsWindow(hMainWnd)) {
    if (check) PostMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0);
    if (close) PostMessage(hMainWnd, WM_CLOSE, 0, 0);
  }
  for (auto release : releases) release();
}

}  // namespace

NestedLoop::NestedLoop(LoopKind kind) : m_kind(kind) {
  ++L().depth;
  if (kind == LoopKind::Logon) ++L().logons;
}

NestedLoop::~NestedLoop() {
  LoopState& s = L();
  if (m_kind == LoopKind::Logon) --s.logons;
  if (--s.depth == 0) carry_out();
}

bool NestedLoop::Running() { return L().depth > 0; }

bool NestedLoop::LogonRunning() { return L().logons > 0; }

bool NestedLoop::DeferClose() {
  if (!Running()) return false;
  L().close = true;
  return true;
}

bool NestedLoop::DeferCheckNow() {
  if (!Running()) return false;
  L().check_now = true;
  return true;
}

bool NestedLoop::ClosePending() { return L().close; }

void NestedLoop::ReleaseWhenIdle(void (*release)()) {
  if (!release) return;
  if (!Running()) {
    release();
    return;
  }
  auto& list = L().releases;
  if (std::find(list.begin(), list.end(), release) == list.end()) list.push_back(release);
}

void NestedLoop::Reset() { L() = LoopState{}; }
