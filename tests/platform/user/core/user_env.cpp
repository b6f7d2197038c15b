/*
 * Gives the tests a private headless desktop and checks the messages their windows receive. An
 * environment registered before main chooses driver, folders, clock and screen size ahead of the
 * first test, and the fixture then resets the window manager around each test. A Recorder puts
 * itself into one global pointer and installs the message hook, which filters messages into a list
 * that SequenceIs compares with a table. With one pointer and one hook, only one Recorder can work
 * at a time: a second takes over, and its end silences the first.
 */
#include "user_env.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "driver/driver.h"

namespace pbtest {
namespace {

// The hook is a static function without a `this`, so it finds the live recorder here; null when
// there is none.
Recorder* g_recorder = nullptr;

std::string name_of(UINT msg) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"},
      {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"}, {WM_TIMER, "WM_TIMER"},
      {WM_QUERYOPEN, "WM_QUERYOPEN"}, {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_INITMENU, "WM_INITMENU"}, {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_MENUSELECT, "WM_MENUSELECT"},
      {WM_NCPAINT, "WM_NCPAINT"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_USER, "WM_USER"},
  };
  auto it = names.find(msg);
  if (it != names.end()) return it->second;
  // Messages missing from the table print as hex of at least four digits, so WM_USER + 5 becomes
  // 0x0405. Even eight digits fit in the 16 bytes.
  char buf[16];
  snprintf(buf, sizeof buf, "0x%04x", msg);
  return buf;
}

class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place and returns a pointer to this
    // same buffer; m_dir keeps a copy past the end of the function.
    char tmpl[] = "/tmp/pb_user_core_XXXXXX";
    char* dir = mkdtemp(tmpl);
    ASSERT_NE(dir, nullptr);
    m_dir = dir;
    // The variables, clock and screen size are set before the Driver() call at the end, so that
    // they are in place when it runs.
    setenv("POSTBELL_DRIVER", "headless", 1);
    setenv("POSTBELL_DESKTOP", (m_dir + "/desktop").c_str(), 1);
    setenv("POSTBELL_WINDIR", (m_dir + "/windows").c_str(), 1);
    pb::headless::UseVirtualClock(1000, 1700000000000);
    pb::headless::SetScreenSize(640, 480);
    (void)plat::drv::Driver();
  }
  void TearDown() override {
    plat::user::ResetForTests();
    // The single quotes are enough, as the path comes from the fixed template above and holds no
    // quote itself. A failed removal is only reported and fails no test.
    std::string cmd = "rm -rf '" + m_dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", m_dir.c_str());
  }

 private:
  std::string m_dir;
};

// The variable exists only so that the call runs during static initialisation, before the tests
// start. Google Test takes ownership of the Env and deletes it.
[[maybe_unused]] auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);

}  // namespace

Recorder::Recorder() {
  g_recorder = this;
  plat::user::SetMessageHook(&Recorder::Hook);
}

Recorder::~Recorder() {
  // Unhooked first, so no message can arrive while the pointer is being cleared.
  plat::user::SetMessageHook(nullptr);
  g_recorder = nullptr;
}

void Recorder::Hook(HWND h, UINT m, WPARAM w, LPARAM l) {
  Recorder* r = g_recorder;
  if (!r) return;
  // An empty list filters nothing, and a message has to pass both lists: with Watch(a) and
  // Only({WM_DESTROY}), only a's WM_DESTROY is kept.
  if (!r->m_watch.empty() && std::find(r->m_watch.begin(), r->m_watch.end(), h) == r->m_watch.end()) return;
  if (!r->m_only.empty() && std::find(r->m_only.begin(), r->m_only.end(), m) == r->m_only.end()) return;
  r->m_seen.push_back({h, m, w, l});
}

std::vector<UINT> Recorder::Messages(HWND hwnd) const {
  std::vector<UINT> out;
  for (auto& s : m_seen)
    if (!hwnd || s.hwnd == hwnd) out.push_back(s.msg);
  return out;
}

::testing::AssertionResult SequenceIs(const std::vector<Seen>& seen, const std::vector<Expect>& want) {
  // `i` moves only when a row matches, while `row` always moves. Seen A, C against A, B
  // (optional), C: A matches, B is passed over without using up C, and C matches. The matching is
  // greedy, so an optional row takes a message that a later, equal row may have needed.
  size_t i = 0;
  for (size_t row = 0; row < want.size(); ++row) {
    const Expect& e = want[row];
    if (i < seen.size() && seen[i].hwnd == e.hwnd && seen[i].msg == e.msg) {
      ++i;
      continue;
    }
    if (e.optional) continue;
    std::string got = i < seen.size() ? name_of(seen[i].msg) + " to window " +
                                            std::to_string(reinterpret_cast<uintptr_t>(seen[i].hwnd))
                                      : "the end of the sequence";
    return ::testing::AssertionFailure() << "row " << row << ": expected " << name_of(e.msg) << " to window "
                                         << reinterpret_cast<uintptr_t>(e.hwnd) << ", got " << got
                                         << " (message " << i << ")";
  }
  // Messages left over after the last row fail too, so an empty table matches only an empty
  // record.
  if (i < seen.size())
    return ::testing::AssertionFailure() << "unexpected " << name_of(seen[i].msg) << " to window "
                                         << reinterpret_cast<uintptr_t>(seen[i].hwnd) << " after the last row";
  return ::testing::AssertionSuccess();
}

const char* PlainClass() {
  // Outlives ResetForTests, so the class is registered once per process and later tests count on
  // it surviving the reset.
  static bool done = false;
  if (!done) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));  // COLOR_WINDOW + 1
    wc.lpszClassName = "PbTestPlain";
    RegisterClass(&wc);
    done = true;
  }
  return "PbTestPlain";
}

void Pump() { plat::user::PumpUntilIdle(); }

void Advance(uint64_t ms) { pb::headless::AdvanceClock(ms); }

void UserTest::SetUp() {
  plat::user::ResetForTests();
  PlainClass();
}

void UserTest::TearDown() { plat::user::ResetForTests(); }

HWND UserTest::Top(const char* title, DWORD style, HWND owner, int x, int y, int cx, int cy) {
  return CreateWindow(PlainClass(), title, style, x, y, cx, cy, owner, nullptr, nullptr, nullptr);
}

// For a WS_CHILD window the menu argument carries the control id, so a `style` without that bit
// would turn `id` into a menu handle.
HWND UserTest::Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style) {
  return CreateWindow(PlainClass(), "", style, x, y, cx, cy, parent,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

}  // namespace pbtest
