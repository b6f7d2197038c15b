// A process on the headless desktop that uses the driver alone, without the
// window manager: it publishes one window, prints each request that reaches
// it on stdout, and answers automation requests by echoing their words.
//   driver_peer CLASS TITLE [popup]
// With "popup" it also has an active pop-up owned by the window.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver_window.h"

namespace {

void on_event(const plat::drv::Event& e) {
  using plat::drv::EventType;
  switch (e.type) {
    case EventType::RemotePost:
      std::printf("post %llu %u %u %d\n", static_cast<unsigned long long>(e.window), e.msg, e.wparam, e.lparam);
      break;
    case EventType::RemoteShow:
      std::printf("show %d\n", e.show_cmd);
      break;
    case EventType::RemoteRaise:
      std::printf("raise\n");
      break;
    case EventType::KeyDown:
      std::printf("keydown %u %u\n", e.vk, e.mods);
      break;
    case EventType::Automation: {
      std::string words;
      for (const auto& a : e.args) words += (words.empty() ? "" : " ") + a;
      std::printf("automation %llu %s\n", static_cast<unsigned long long>(e.window), words.c_str());
      plat::drv::Driver().AutomationReply(e.request, e.args[0] == "fail" ? 1 : 0, "peer did: " + words);
      break;
    }
    default:
      break;
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const auto& d = plat::drv::Driver();
  plat::drv::TopLevelInfo info = pb::test::VisibleTopLevel(0x77, argv[1], argv[2], 10, 20, 30, 40);
  d.WindowCreated(info);
  // A small picture, so that "shot" has something to write.
  pb::test::PresentWhole(info.id, std::vector<uint32_t>(30 * 40, 0x00ff0000), 30, 40);
  if (argc == 4) {
    plat::drv::TopLevelInfo popup = info;
    popup.id = 0x78;
    popup.owner = info.id;
    popup.title = "Popup";
    d.WindowCreated(popup);
    d.WindowActivate(popup.id);
  }
  d.Echo("peer " + info.title + " ready");
  std::printf("ready\n");
  std::fflush(stdout);
  while (d.WaitEvents(UINT64_MAX, on_event)) {
  }
  return 0;
}
