// Prints how long a program takes from its start until its first window is
// mapped with its pixels on the screen, and how much memory (VmRSS) an idle
// program with one window holds, on a private Xvfb display:
//   driver only      pb_x11_peer: the x11 driver and nothing else
//   whole platform   pb_x11_dialog_app: a dialog through the window manager
//   the program      postbell on a Maildir of 0, 1,000 and 10,000 unread
//                    messages: to its main window's first frame, and to
//                    the first caption with a count
// The headless driver's memory is printed beside it for comparison, and
// the time the directory takes to list other programs' windows (what
// FindWindow and EnumWindows cost) with 10 and 100 windows on screen.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using pb::x11test::Child;

long vm_rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(4096, '\n');
  }
  return -1;
}

// Start to "mapped and presented": the window is viewable and shows a
// pixel the program drew (not black, which an unpainted window shows).
double time_to_window(Display* dpy, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cls, int px, int py, long* rss_kb) {
  auto t0 = Clock::now();
  Child app(argv, env);
  double ms = -1;
  auto deadline = t0 + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    Window w = pb::x11test::FindByClass(dpy, cls);
    if (w && pb::x11test::WindowViewable(dpy, w)) {
      XImage* img = XGetImage(dpy, w, px, py, 1, 1, AllPlanes, ZPixmap);
      unsigned long pixel = img ? XGetPixel(img, 0, 0) & 0xffffff : 0;
      if (img) XDestroyImage(img);
      if (pixel != 0) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // Idle: the program waits in its loop with nothing to do.
  app.WaitForLine("ready", 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  *rss_kb = vm_rss_kb(app.Pid());
  return ms;
}

// A viewable window named "Postbell..." below `w` (through frames).
Window FindNamed(Display* dpy, Window w, const std::string& prefix, std::string* name) {
  char* got = nullptr;
  if (XFetchName(dpy, w, &got) && got) {
    std::string n = got;
    XFree(got);
    if (n.rfind(prefix, 0) == 0 && pb::x11test::WindowViewable(dpy, w)) {
      *name = n;
      return w;
    }
  }
  Window root_ret, parent;
  Window* kids = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root_ret, &parent, &kids, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(dpy, kids[i], prefix, name);
  if (kids) XFree(kids);
  return found;
}

void write_store(const std::string& maildir, int unread) {
  for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(maildir + "/" + sub);
  for (int i = 0; i < unread; ++i) {
    std::ofstream out(maildir + "/new/1798000000.M" + std::to_string(i) + ".bench");
    out << "From: Sender <s@example.org>\nTo: r@example.org\nSubject: Message " << i
        << "\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n\nbody\n";
  }
}

// Start to the main window's first frame (viewable, a pixel drawn that is
// not black) and to the first caption that carries a count.
void time_program(Display* dpy, const std::string& bin, const std::string& root, int unread, double* frame_ms,
                  double* count_ms) {
  std::string maildir = root + "/Maildir" + std::to_string(unread);
  std::vector<std::string> env = pb::x11test::ProgramEnv(root, "x11");
  env.push_back("MAILDIR=" + maildir);
  env.push_back("LC_ALL=C.UTF-8");
  env.push_back("TZ=UTC");
  env.push_back("XDG_RUNTIME_DIR=" + root + "/run");
  *frame_ms = *count_ms = -1;
  auto t0 = Clock::now();
  Child app({bin}, env);
  auto deadline = t0 + std::chrono::seconds(60);
  while (Clock::now() < deadline && *count_ms < 0) {
    std::string name;
    Window w = FindNamed(dpy, DefaultRootWindow(dpy), "Postbell", &name);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (w && *frame_ms < 0) {
      XImage* img = XGetImage(dpy, w, 5, 5, 1, 1, AllPlanes, ZPixmap);
      unsigned long pixel = img ? XGetPixel(img, 0, 0) & 0xffffff : 0;
      if (img) XDestroyImage(img);
      if (pixel != 0) *frame_ms = ms;
    }
    if (w && name.find("Unread") != std::string::npos) *count_ms = ms;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void report(const char* what, std::vector<double> ms, const std::vector<long>& rss) {
  std::sort(ms.begin(), ms.end());
  long max_rss = *std::max_element(rss.begin(), rss.end());
  std::printf("%-34s first window: median %7.1f ms, min %7.1f ms, max %7.1f ms; idle VmRSS %ld kB\n", what,
              ms[ms.size() / 2], ms.front(), ms.back(), max_rss);
}

}  // namespace

int main() {
  std::string why;
  auto server = pb::x11test::XServer::Start(&why);
  if (!server) {
    std::printf("skipped: %s\n", why.c_str());
    return 0;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  std::string root = (std::filesystem::temp_directory_path() / ("pbx11bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(root + "/windows");
  auto with = [&](const char* driver) { return pb::x11test::ProgramEnv(root, driver); };
  const std::string tests = PB_TESTS_DIR;
  constexpr int kRuns = 7;

  std::vector<double> peer_ms, app_ms;
  std::vector<long> peer_rss, app_rss;
  for (int i = 0; i < kRuns; ++i) {
    long rss = 0;
    peer_ms.push_back(
        time_to_window(dpy, {tests + "/pb_x11_peer", "PbBench", "Bench"}, with("x11"), "PbBench", 5, 5, &rss));
    peer_rss.push_back(rss);
    app_ms.push_back(time_to_window(dpy, {tests + "/pb_x11_dialog_app", "dialog", "-"}, with("x11"), "#32770", 5, 5,
                                    &rss));
    app_rss.push_back(rss);
  }
  std::printf("x11 driver on Xvfb 1024x768x24, %d runs each\n", kRuns);
  report("driver only (pb_x11_peer)", peer_ms, peer_rss);
  report("whole platform (dialog)", app_ms, app_rss);

  // The program itself, on stores of three sizes.
  std::filesystem::create_directories(root + "/run");
  std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::ofstream(root + "/windows/POSTBELL.INI") << "[Post Bell]\nSetup=1\nWatch=0\n";
  for (int unread : {1, 1000, 10000}) {
    write_store(root + "/Maildir" + std::to_string(unread), unread);
    std::vector<double> frame, count;
    for (int i = 0; i < 5; ++i) {
      double f = -1, c = -1;
      time_program(dpy, std::string(PB_BIN_DIR) + "/postbell", root, unread, &f, &c);
      frame.push_back(f);
      count.push_back(c);
    }
    std::sort(frame.begin(), frame.end());
    std::sort(count.begin(), count.end());
    std::printf("postbell, %5d unread               first frame: median %7.1f ms, max %7.1f ms; "
                "first count: median %7.1f ms, max %7.1f ms\n",
                unread, frame[frame.size() / 2], frame.back(), count[count.size() / 2], count.back());
  }

  // The same dialog on the headless driver, for its memory alone.
  {
    Child app({tests + "/pb_x11_dialog_app", "dialog", "-"}, with("headless"));
    app.WaitForLine("ready", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%-34s idle VmRSS %ld kB\n", "whole platform (dialog), headless", vm_rss_kb(app.Pid()));
  }
  // The directory: foreign windows mapped by this connection, listed by
  // the driver in this process.
  setenv("POSTBELL_DRIVER", "x11", 1);
  const auto& d = plat::drv::Driver();
  std::vector<Window> made;
  for (int n : {10, 100}) {
    while (static_cast<int>(made.size()) < n) {
      Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 20, 20, 0, 0, 0);
      std::string name = "Foreign" + std::to_string(made.size());
      XClassHint hint{const_cast<char*>(name.c_str()), const_cast<char*>(name.c_str())};
      XSetClassHint(dpy, w, &hint);
      XStoreName(dpy, w, name.c_str());
      XMapWindow(dpy, w);
      made.push_back(w);
    }
    XSync(dpy, False);
    constexpr int kLists = 20;
    int listed = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < kLists; ++i)
      d.EnumRemote([](const plat::drv::RemoteWindow&, void* c) { return ++*static_cast<int*>(c) > 0; }, &listed);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kLists;
    std::printf("directory with %3d windows         one full listing: %7.2f ms (%d listed)\n", n, ms,
                listed / kLists);
  }
  plat::drv::ResetDriver();
  for (Window w : made) XDestroyWindow(dpy, w);
  XCloseDisplay(dpy);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
