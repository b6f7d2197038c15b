// desktopctl: works the windows of the processes on a headless desktop, as
// a user at a screen would. It speaks the desktop's socket protocol; the
// commands that act inside a window are answered by that window's process.
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "protocol/desktop_protocol.h"

namespace {

using pb::desktop::Fields;
using pb::desktop::WindowRow;

constexpr int kListTimeoutMs = 2000;
// A process answers automation from its message loop; a modal loop still
// answers, but a busy one may take a while.
constexpr int kAutomationTimeoutMs = 15000;
constexpr int kDefaultWaitSeconds = 30;

const char kUsage[] =
    "usage: desktopctl list\n"
    "       desktopctl shot WINDOW FILE.png\n"
    "       desktopctl click WINDOW CONTROL-ID\n"
    "       desktopctl type WINDOW TEXT\n"
    "       desktopctl key WINDOW KEYS\n"
    "       desktopctl text WINDOW CONTROL-ID\n"
    "       desktopctl menu WINDOW\n"
    "       desktopctl answer BUTTON\n"
    "       desktopctl wait WINDOW [SECONDS]\n"
    "WINDOW is a handle, a class name or a title.\n";

struct Found {
  int pid = 0;
  WindowRow row;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "desktopctl: %s\n", message.c_str());
  return 1;
}

int usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// The windows of every process that answered; the pids of those that did
// not (stopped, or busy for longer than the list may take) go to `silent`.
std::vector<Found> all_windows(const std::string& dir, std::vector<int>* silent = nullptr) {
  std::vector<Found> out;
  for (int pid : pb::desktop::PeerPids(dir, getpid())) {
    std::vector<WindowRow> rows;
    if (!pb::desktop::ListPeer(dir, pid, kListTimeoutMs, &rows)) {
      if (silent) silent->push_back(pid);
      continue;
    }
    for (auto& r : rows) out.push_back({pid, std::move(r)});
  }
  return out;
}

// "process 12 did not answer" for each, joined; empty when all answered.
std::string silent_text(const std::vector<int>& silent) {
  std::string text;
  for (int pid : silent) text += (text.empty() ? "" : "; ") + ("process " + std::to_string(pid) + " did not answer");
  return text;
}

// A handle first, then a class name (any case, as window classes match),
// then a title; a visible window wins over a hidden one.
bool resolve(const std::vector<Found>& windows, const std::string& name, Found* out) {
  uint64_t handle = 0;
  if (pb::desktop::ParseU64(name, &handle))
    for (const auto& f : windows)
      if (pb::desktop::MakeRemoteId(f.pid, f.row.serial) == handle) {
        *out = f;
        return true;
      }
  for (int pass = 0; pass < 2; ++pass) {
    for (bool want_visible : {true, false})
      for (const auto& f : windows) {
        if (f.row.visible != want_visible) continue;
        bool match = pass == 0 ? strcasecmp(f.row.class_name.c_str(), name.c_str()) == 0 : f.row.title == name;
        if (match) {
          *out = f;
          return true;
        }
      }
  }
  return false;
}

bool open_desktop(std::string* dir, std::string* error) {
  *dir = pb::desktop::DesktopFolder();
  return pb::desktop::PrepareFolder(*dir, false, error);
}

// The windows of a process that does not answer are unknown, not absent:
// the list says so and fails.
int cmd_list(const std::string& dir) {
  std::vector<int> silent;
  for (const auto& f : all_windows(dir, &silent)) {
    const WindowRow& r = f.row;
    std::printf("0x%llx\t%d\t%s\t\"%s\"\t%s\t%s\t%d %d %d %d\t%s\n",
                static_cast<unsigned long long>(pb::desktop::MakeRemoteId(f.pid, r.serial)), f.pid,
                r.class_name.c_str(), r.title.c_str(), r.visible ? "visible" : "hidden",
                r.iconic ? "iconic" : "not-iconic", r.x, r.y, r.width, r.height,
                r.topmost ? "topmost" : "not-topmost");
  }
  std::fflush(stdout);
  for (int pid : silent) fail("process " + std::to_string(pid) + " did not answer");
  return silent.empty() ? 0 : 1;
}

// Sends one automation request to the process of the window and prints its
// answer.
int automate(const std::string& dir, const Found& target, Fields args) {
  Fields req = {"auto", std::to_string(target.row.serial)};
  req.insert(req.end(), args.begin(), args.end());
  Fields reply;
  if (!pb::desktop::Request(dir, target.pid, req, kAutomationTimeoutMs, &reply))
    return fail("process " + std::to_string(target.pid) + " did not answer");
  std::string text = reply.size() > 1 ? reply[1] : "";
  if (reply[0] != "0") return fail(text.empty() ? "the request failed" : text);
  if (!text.empty()) std::printf("%s\n", text.c_str());
  return 0;
}

int cmd_window(const std::string& dir, const std::string& command, const std::vector<std::string>& rest) {
  std::vector<int> silent;
  std::vector<Found> windows = all_windows(dir, &silent);
  Found target;
  if (!resolve(windows, rest[0], &target)) {
    std::string why = silent.empty() ? "" : " (" + silent_text(silent) + ")";
    return fail("no window \"" + rest[0] + "\" on the desktop" + why);
  }
  Fields args = {command, rest[0]};
  if (command == "shot") {
    std::string path = rest[1];
    // The window's process writes the file; it must not depend on its
    // working folder.
    if (path.empty() || path[0] != '/') {
      char cwd[PATH_MAX];
      if (!getcwd(cwd, sizeof cwd)) return fail("cannot tell the current folder");
      path = std::string(cwd) + "/" + path;
    }
    args.push_back(path);
  } else if (command == "menu") {
    // The open menu is named by its window alone.
  } else if (command == "type" || command == "key") {
    std::string joined;
    for (size_t i = 1; i < rest.size(); ++i) joined += (i > 1 ? " " : "") + rest[i];
    args.push_back(joined);
  } else {
    int64_t id;
    if (!pb::desktop::ParseInt(rest[1], &id)) return fail("\"" + rest[1] + "\" is not a control id");
    args.push_back(rest[1]);
  }
  return automate(dir, target, args);
}

int cmd_answer(const std::string& dir, const std::string& button) {
  static const char* const kButtons[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore"};
  bool known = false;
  for (const char* b : kButtons) known |= strcasecmp(b, button.c_str()) == 0;
  if (!known) return fail("\"" + button + "\" is not a button: ok, cancel, yes, no, retry, abort or ignore");
  const Found* newest = nullptr;
  std::vector<int> silent;
  std::vector<Found> windows = all_windows(dir, &silent);
  for (const auto& f : windows)
    if (f.row.message_box && f.row.visible && (!newest || f.row.created_ns > newest->row.created_ns)) newest = &f;
  if (!newest)
    return fail("no message box on the desktop" + (silent.empty() ? "" : " (" + silent_text(silent) + ")"));
  return automate(dir, *newest, {"answer", button});
}

int cmd_wait(const std::string& name, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string dir = pb::desktop::DesktopFolder();
  for (;;) {
    std::string error;
    Found f;
    std::vector<int> silent;
    // The desktop itself may not exist yet when the program is still starting.
    if (pb::desktop::PrepareFolder(dir, false, &error) && resolve(all_windows(dir, &silent), name, &f)) return 0;
    if (std::chrono::steady_clock::now() >= deadline) {
      if (error.find("no desktop") == std::string::npos && !error.empty()) return fail(error);
      std::string why = silent.empty() ? "" : " (" + silent_text(silent) + ")";
      return fail("no window \"" + name + "\" after " + std::to_string(seconds) + " seconds" + why);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  const std::string cmd = a[0];
  std::vector<std::string> rest(a.begin() + 1, a.end());
  if (cmd == "wait") {
    if (rest.empty() || rest.size() > 2) return usage();
    int64_t seconds = kDefaultWaitSeconds;
    if (rest.size() == 2 && (!pb::desktop::ParseInt(rest[1], &seconds) || seconds < 0 || seconds > 86400))
      return fail("\"" + rest[1] + "\" is not a number of seconds");
    return cmd_wait(rest[0], static_cast<int>(seconds));
  }
  bool known = cmd == "list" || cmd == "answer" || cmd == "shot" || cmd == "click" || cmd == "type" ||
               cmd == "key" || cmd == "text" || cmd == "menu";
  if (!known) return usage();
  if ((cmd == "list" && !rest.empty()) || (cmd == "answer" && rest.size() != 1) ||
      (cmd == "menu" && rest.size() != 1) ||
      ((cmd == "shot" || cmd == "click" || cmd == "text") && rest.size() != 2) ||
      ((cmd == "type" || cmd == "key") && rest.size() < 2))
    return usage();
  std::string dir, error;
  if (!open_desktop(&dir, &error)) return fail(error);
  if (cmd == "list") return cmd_list(dir);
  if (cmd == "answer") return cmd_answer(dir, rest[0]);
  return cmd_window(dir, cmd, rest);
}
