/*
 * Runs a throwaway Xvfb display for tests, optionally with openbox on it, starts programs there,
 * and reads back windows, pixels and PNG files. XServer::Start puts the new display's name in
 * DISPLAY, so programs spawned afterwards inherit it. RunTool takes a program to its end and
 * collects its output, while Child keeps one running and hands over its stdout line by line. Waits
 * are bounded by steady-clock deadlines, so a stuck program ends in a failure result rather than a
 * hang. The window helpers take the caller's own Display connection.
 */
#include "x_server.h"

#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>

#include "../../support/launch.h"

namespace pb::x11test {
namespace {

using Clock = std::chrono::steady_clock;

// Starts argv with stdout (and stderr, when err_fd >= 0) going to the given
// pipes, else to /dev/null; the child's environment is ours plus `env`.
// Only the standard streams and keep_fd reach the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd, int err_fd,
            int keep_fd = -1) {
  pb::test::LaunchSpec spec;
  spec.argv = argv;
  spec.env = env;
  spec.stdin_fd = pb::test::kDevNull;
  spec.stdout_fd = out_fd >= 0 ? out_fd : pb::test::kDevNull;
  spec.stderr_fd = err_fd >= 0 ? err_fd : pb::test::kDevNull;
  spec.close_others = true;
  // Xvfb is told a descriptor number on its command line, so that descriptor has to stay open in
  // the child under the same number.
  spec.keep_fd = keep_fd;
  return pb::test::Launch(spec);
}

// Gives the process about two seconds (100 polls of 20 ms) to end after SIGTERM, then kills it.
// The pid becomes -1 once reaped, so a second call does nothing; ~XServer relies on that after an
// earlier StopWindowManager.
void stop(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
      *pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(*pid, SIGKILL);
  waitpid(*pid, nullptr, 0);
  *pid = -1;
}

// Appends what arrives on fd to *into until done() holds. done() is asked before each read, so
// text buffered by an earlier call can satisfy it without waiting. A poll that times out or is
// interrupted goes back to the deadline check; end of file or a read error leaves the answer to a
// last done().
bool read_until(int fd, std::string* into, const std::function<bool()>& done, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return done();
    into->append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Asks for zero bytes of the value, since existence is the whole question. XGetWindowProperty also
// reports Success for a missing property, and then sets the type to None, hence both tests.
bool has_property(Display* dpy, Window w, Atom a) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool ok = XGetWindowProperty(dpy, w, a, 0, 0, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
                Success &&
            type != None;
  if (data) XFree(data);
  return ok;
}

// Through a manager's frame to the window with WM_STATE; without a
// manager the top-level itself.
Window client_below(Display* dpy, Window top) {
  Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
  // Breadth first, so the window nearest the top wins. The top is depth 0 and windows down to
  // depth 3 are tested, but the children of those are not fetched.
  std::deque<std::pair<Window, int>> queue{{top, 0}};
  while (!queue.empty()) {
    auto [w, depth] = queue.front();
    queue.pop_front();
    if (has_property(dpy, w, wm_state)) return w;
    if (depth >= 3) continue;
    Window r = 0, p = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &r, &p, &kids, &n)) continue;
    for (unsigned i = 0; i < n; ++i) queue.emplace_back(kids[i], depth + 1);
    if (kids) XFree(kids);
  }
  return top;
}

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, and with this handler the query just returns failure.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<XServer> XServer::Start(std::string* why) {
  if (!HaveTool("Xvfb")) {
    *why = "Xvfb is not installed";
    return nullptr;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return nullptr;
  }
  std::unique_ptr<XServer> s(new XServer);
  // -noreset: the server keeps its atoms and state while the test's
  // clients come and go.
  s->m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset"},
                    {}, -1, -1, fds[1]);
  // With our copy of the write end closed, an Xvfb that dies early gives end of file at once
  // instead of using up the 30 seconds.
  close(fds[1]);
  std::string number;
  bool got = read_until(fds[0], &number, [&] { return number.find('\n') != std::string::npos; }, 30);
  close(fds[0]);
  if (!got || number.empty()) {
    *why = "Xvfb did not report a display";
    return nullptr;
  }
  // Xvfb writes the number and a newline, so "99\n" becomes ":99".
  s->m_display = ":" + number.substr(0, number.find('\n'));
  const char* old = std::getenv("DISPLAY");
  // "\x01" records that DISPLAY was not set at all, which differs from being set to an empty
  // string; the destructor then unsets it again.
  s->m_old_display = old ? old : "\x01";
  setenv("DISPLAY", s->m_display.c_str(), 1);
  XSetErrorHandler(ignore_errors);
  return s;
}

// The manager is a client of the server, so it is stopped while its display still exists.
XServer::~XServer() {
  StopWindowManager();
  stop(&m_xvfb);
  if (m_old_display == "\x01") unsetenv("DISPLAY");
  else setenv("DISPLAY", m_old_display.c_str(), 1);
}

// Waits in two stages under one 30-second deadline: first for the root window's check property,
// then for a probe window to be managed. After a failure m_wm still holds the pid, so
// StopWindowManager or the destructor ends the process.
bool XServer::StartWindowManager(std::string* why) {
  if (!HaveTool("openbox")) {
    *why = "openbox is not installed";
    return false;
  }
  m_wm = spawn({"openbox", "--sm-disable"}, {}, -1, -1);
  Display* dpy = XOpenDisplay(m_display.c_str());
  if (!dpy) {
    *why = "cannot open " + m_display;
    return false;
  }
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  auto deadline = Clock::now() + std::chrono::seconds(30);
  bool up = false;
  while (!up && Clock::now() < deadline) {
    up = has_property(dpy, DefaultRootWindow(dpy), check);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The check window comes early in the manager's start, and a window
  // mapped during the rest of it may be passed over: the manager is ready
  // once it manages a probe window, mapped again until it does.
  Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
  bool managed = false;
  while (up && !managed && Clock::now() < deadline) {
    // Mapping a window that is already mapped does nothing, so it is unmapped first to make each
    // round a new map request. Each round then gets 500 ms to succeed.
    XUnmapWindow(dpy, probe);
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    auto retry = Clock::now() + std::chrono::milliseconds(500);
    while (!managed && Clock::now() < retry) {
      managed = has_property(dpy, probe, wm_state) && WindowViewable(dpy, probe);
      if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  XDestroyWindow(dpy, probe);
  XCloseDisplay(dpy);
  if (!up || !managed) *why = "openbox did not start managing the screen";
  return up && managed;
}

void XServer::StopWindowManager() { stop(&m_wm); }

bool HaveTool(const char* name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin" (13 characters) the entries start at 0 and 9; the last one ends at 13,
  // which moves start to 14 and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Reads both pipes side by side, because a tool blocked on a full stderr pipe would never finish
// its stdout. One deadline covers reading and exiting; a tool that overruns it is killed. The
// status is -1 for that, for death by a signal, and where WEXITSTATUS does not apply.
ToolRun RunTool(const std::vector<std::string>& argv, int seconds) {
  ToolRun run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  // xdotool decodes typed text by the locale; machines without a UTF-8
  // default (most CI) would turn "René" into garbage.
  pid_t pid = spawn(argv, {"LC_ALL=C.UTF-8"}, out[1], err[1]);
  // End of file arrives only when no write end is left open, ours included.
  close(out[1]);
  close(err[1]);
  bool ended = false;
  int status = 0;
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  bool out_open = true, err_open = true;
  while ((out_open || err_open) && Clock::now() < deadline) {
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (poll(p, 2, 100) <= 0) continue;
    char buf[4096];
    // Tests for any event, not just POLLIN: a hang-up without data also needs the read, whose 0
    // marks the stream as ended.
    if (p[0].revents) {
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n > 0) run.out.append(buf, static_cast<size_t>(n));
      else out_open = false;
    }
    if (p[1].revents) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n > 0) run.err.append(buf, static_cast<size_t>(n));
      else err_open = false;
    }
  }
  // Closed output does not mean the process has exited, so the exit is awaited separately.
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  close(err[0]);
  run.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) return;
  // Descriptor 2 sends the child's error output to the test's own stderr; only stdout is captured.
  m_pid = spawn(argv, env, out[1], 2);
  close(out[1]);
  m_fd = out[0];
}

// Wait sets m_pid to -1 after reaping, which keeps this from signalling a pid the system may have
// reused.
Child::~Child() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_fd >= 0) close(m_fd);
}

// Looks for text anywhere in a complete line and resumes after the last line examined, so lines
// passed over are not seen by later calls. With "ready\ncheck 1\n", waiting for "check" skips to
// offset 6, matches, and leaves m_scanned at 14. An unfinished line stays buffered until its
// newline comes.
bool Child::WaitForLine(const std::string& text, int seconds, std::string* line) {
  auto found = [&] {
    for (;;) {
      size_t end = m_out.find('\n', m_scanned);
      if (end == std::string::npos) return false;
      std::string l = m_out.substr(m_scanned, end - m_scanned);
      m_scanned = end + 1;
      if (l.find(text) != std::string::npos) {
        if (line) *line = l;
        return true;
      }
    }
  };
  return m_fd >= 0 && read_until(m_fd, &m_out, found, seconds);
}

// Returns the exit code, or -1 on a timeout or death by signal. After a timeout the child is still
// running and the destructor deals with it.
int Child::Wait(int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Compares the class part of WM_CLASS, not the instance name. The search runs from the bottom of
// the stack, so the lowest of several matches is returned, and 0 means none.
Window FindByClass(Display* dpy, const std::string& class_name) {
  for (Window top : StackingOrder(dpy)) {
    XClassHint hint{};
    if (!XGetClassHint(dpy, top, &hint)) continue;
    bool match = hint.res_class && class_name == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (match) return top;
  }
  return 0;
}

// XQueryTree lists children bottom to top, so the last entry is the topmost. Frames are replaced
// by their client windows, which makes the order comparable with and without a manager.
std::vector<Window> StackingOrder(Display* dpy) {
  std::vector<Window> order;
  Window r = 0, p = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &r, &p, &kids, &n)) return order;
  for (unsigned i = 0; i < n; ++i) order.push_back(client_below(dpy, kids[i]));
  if (kids) XFree(kids);
  return order;
}

// Pixels come row by row with the top byte cleared. The result is empty when XGetImage fails, as
// it does for a window that is not viewable or an area reaching outside it.
std::vector<uint32_t> ReadWindow(Display* dpy, Window w, int width, int height) {
  std::vector<uint32_t> out;
  XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                          ZPixmap);
  if (!img) return out;
  out.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = XGetPixel(img, x, y) & 0xffffff;
  XDestroyImage(img);
  return out;
}

// IsViewable needs the ancestors mapped too, so a client inside an unmapped frame does not count.
bool WindowViewable(Display* dpy, Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

std::string FirstPixelDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      char buf[96];
      // The index is turned back into a position: with width 100, index 250 is pixel (50,2).
      std::snprintf(buf, sizeof buf, "pixel (%zu,%zu): got %06x, want %06x", i % width, i / width, got[i], want[i]);
      return buf;
    }
  return "";
}

// These entries are added to the inherited environment, so the DISPLAY set by XServer::Start still
// reaches the program.
std::vector<std::string> ProgramEnv(const std::string& root, const char* driver) {
  return {"POSTBELL_WINDIR=" + root + "/windows", "POSTBELL_DESKTOP=" + root + "/desktop", "POSTBELL_ECHO=0",
          std::string("POSTBELL_DRIVER=") + driver};
}

}  // namespace pb::x11test

namespace pb::x11test {

bool AddKeysym(Display* dpy, unsigned long keysym, unsigned long shifted) {
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(dpy, &min, &max);
  KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
  if (!map) return false;
  int free_code = 0;
  for (int code = max; code >= min && !free_code; --code) {
    bool empty = true;
    // Each keycode owns per consecutive slots, counted from min: with min 8 and per 7, code 10 has
    // slots 14 to 20. It is free only if they are all NoSymbol.
    for (int i = 0; i < per; ++i) empty = empty && map[(code - min) * per + i] == NoSymbol;
    if (empty) free_code = code;
  }
  XFree(map);
  if (!free_code) return false;
  KeySym syms[2] = {keysym, shifted};
  XChangeKeyboardMapping(dpy, free_code, 2, syms, 1);
  // Makes sure the server has handled the new mapping before the caller goes on to use the key.
  XSync(dpy, False);
  return true;
}

// done() is not asked again after the deadline, so with seconds at 0 the answer is false without a
// call.
bool WaitFor(const std::function<bool()>& done, int seconds, int poll_ms) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
  return false;
}

// Gives pixels in the same layout as ReadWindow, ready for FirstPixelDifference. If the file
// cannot be loaded the result is empty and *width and *height are left untouched; cairo still
// returns an error surface then, which may be destroyed as usual.
std::vector<uint32_t> ReadPng(const std::string& path, int* width, int* height) {
  std::vector<uint32_t> out;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    *width = cairo_image_surface_get_width(s);
    *height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < *height; ++y)
      for (int x = 0; x < *width; ++x)
        out.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xffffff);
  }
  cairo_surface_destroy(s);
  return out;
}

void WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
  // cairo wants writable memory and does not copy it, so this copy has to outlive the surface.
  // pixels must hold width * height entries.
  std::vector<uint32_t> copy = pixels;
  cairo_surface_t* png = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                             CAIRO_FORMAT_RGB24, width, height, width * 4);
  cairo_surface_write_to_png(png, path.c_str());
  cairo_surface_destroy(png);
}

}  // namespace pb::x11test
