// Another process of ours on the display, using the x11 driver alone: it
// shows one window, prints what reaches it from other processes, raises
// itself when asked to, and ends on WM_CLOSE.
//   x11_peer CLASS TITLE [topmost]
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/driver.h"
#include "driver_window.h"

namespace {

constexpr plat::drv::WinId kId = 0x1234567890ull;
bool g_done = false;

void on_event(const plat::drv::Event& e) {
  using plat::drv::EventType;
  switch (e.type) {
    case EventType::RemotePost:
      std::printf("post %llx %u %u %d\n", static_cast<unsigned long long>(e.window), e.msg, e.wparam, e.lparam);
      if (e.msg == 0x0010) g_done = true;  // WM_CLOSE
      break;
    case EventType::RemoteShow:
      std::printf("show %d\n", e.show_cmd);
      break;
    case EventType::RemoteRaise:
      plat::drv::Driver().WindowRaise(e.window);
      std::printf("raise\n");
      break;
    default:
      return;
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const auto& d = plat::drv::Driver();
  if (std::strcmp(d.name, "x11") != 0) {
    std::printf("driver %s\n", d.name);
    return 3;
  }
  plat::drv::TopLevelInfo info = pb::test::VisibleTopLevel(kId, argv[1], argv[2], 100, 100, 120, 90);
  info.topmost = argc > 3 && std::strcmp(argv[3], "topmost") == 0;
  d.WindowCreated(info);
  pb::test::PresentWhole(kId, std::vector<uint32_t>(120 * 90, 0x000080ff), 120, 90);
  d.WindowRaise(kId);
  std::printf("ready %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  while (!g_done) d.WaitEvents(d.TickMs() + 1000, on_event);
  d.WindowDestroyed(kId);
  d.Close();
  return 0;
}
