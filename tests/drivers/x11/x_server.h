// An X server of the test's own (Xvfb on a free display), an optional
// window manager (openbox), and the X tools the tests act through
// (xdotool), all started and stopped by pid.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Xlib's own names, declared without Xlib.h: its macros (None, Status,
// FocusIn...) would clash with GoogleTest and the driver interface.
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace pb::x11test {

class XServer {
 public:
  // Starts Xvfb and sets DISPLAY for this process and its children; null
  // with the reason in `why` when Xvfb is missing or does not start.
  static std::unique_ptr<XServer> Start(std::string* why);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& DisplayName() const { return m_display; }
  // Starts openbox and waits until it manages the screen.
  bool StartWindowManager(std::string* why);
  void StopWindowManager();

 private:
  XServer() = default;
  pid_t m_xvfb = -1, m_wm = -1;
  std::string m_display;
  std::string m_old_display;  // "\x01" when DISPLAY was unset
};

// A program that runs to its end: its exit status (-1 when it did not end
// within `seconds`, then killed) and what it printed.
struct ToolRun {
  int status = -1;
  std::string out, err;
};
ToolRun RunTool(const std::vector<std::string>& argv, int seconds = 20);
bool HaveTool(const char* name);

// A program that keeps running; its stdout is read line by line.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~Child();  // kills and reaps
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t Pid() const { return m_pid; }
  // Reads until a line containing `text` came; false after `seconds`.
  bool WaitForLine(const std::string& text, int seconds, std::string* line = nullptr);
  const std::string& Output() const { return m_out; }
  int Wait(int seconds);  // exit status, -1 on timeout

 private:
  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_out;       // everything read so far
  size_t m_scanned = 0;    // lines before this offset were looked at
};

// The X window that carries WM_CLASS `class_name` (searched below the
// root, through frames), 0 when none.
Window FindByClass(Display* dpy, const std::string& class_name);
// Client windows bottom to top, through a manager's frames.
std::vector<Window> StackingOrder(Display* dpy);
// The pixels of a window, 0x00RRGGBB, width * height; empty on failure.
std::vector<uint32_t> ReadWindow(Display* dpy, Window w, int width, int height);
bool WindowViewable(Display* dpy, Window w);
// "" when two pictures of `width` pixels a row are equal, else where the
// first difference is (or that their sizes differ), for a failure message.
std::string FirstPixelDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width);

// Asks `done` every `poll_ms` until it says yes (true) or `seconds` have
// passed (false).
bool WaitFor(const std::function<bool()>& done, int seconds, int poll_ms = 50);
// A PNG's pixels as 0x00RRGGBB, width * height; empty when it cannot be
// read.
std::vector<uint32_t> ReadPng(const std::string& path, int* width, int* height);
void WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path);

// The environment of a program of ours on a private folder `root`:
// windows/ as its Windows directory, desktop/ as its desktop, on `driver`,
// without the echo channel.
std::vector<std::string> ProgramEnv(const std::string& root, const char* driver);
// Puts a keysym (and its shifted form) on a key that has none.
bool AddKeysym(Display* dpy, unsigned long keysym, unsigned long shifted);

}  // namespace pb::x11test
