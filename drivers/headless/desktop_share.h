// Sharing the desktop with the other processes in its folder: our socket,
// the requests peers send us (turned into events for the core), and our
// requests to them. Every wait is bounded, so a peer that hangs or dies
// costs us at most a timeout, and while we wait for a peer we keep
// answering the others, so that two processes asking each other at once do
// not stall.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "protocol/desktop_protocol.h"

namespace pb::headless {

class DesktopShare {
 public:
  // Opens our socket in the desktop folder, or returns null with the reason.
  static std::unique_ptr<DesktopShare> Open(std::string* error);
  ~DesktopShare();
  DesktopShare(const DesktopShare&) = delete;
  DesktopShare& operator=(const DesktopShare&) = delete;

  // Serves what peers sent. Waits up to timeout_ms (-1: no limit) for the
  // first thing to arrive, then takes whatever else is ready; a readable
  // wake_fd (when not -1) ends the wait too, unread. True when something
  // reached the event queue.
  bool Serve(int timeout_ms, int wake_fd = -1);

  void Enum(plat::drv::RemoteEnumFn fn, void* context);
  bool Post(plat::drv::RemoteId id, uint32_t msg, uint32_t wparam, int32_t lparam);
  bool Show(plat::drv::RemoteId id, int cmd);
  bool Raise(plat::drv::RemoteId id);
  plat::drv::RemoteId LastActivePopup(plat::drv::RemoteId id);
  void Reply(uint64_t request, int status, const std::string& text);

  const std::string& Folder() const { return m_dir; }

 private:
  DesktopShare() = default;

  struct Conn {
    int fd = -1;
    std::string in;          // bytes of an incomplete request
    uint64_t request = 0;    // an automation request waiting for the core's answer
    int64_t opened_ms = 0;   // a silent peer is dropped after a while
    // Keys asked for: typed once the core has made their window the
    // active one and said so, dropped when it could not.
    plat::drv::WinId key_window = 0;
    std::vector<desktop::KeyStroke> keys;
  };

  void accept_all();
  // Reads from a connection; false when it is finished and must be closed.
  bool read_conn(Conn& c);
  // Handles one request; false when the connection is done.
  bool handle(Conn& c, const desktop::Fields& req);
  void close_conn(int fd);
  void drop_stale();
  // One request to a peer, answering our own peers while we wait.
  bool ask(int pid, const desktop::Fields& req, desktop::Fields* reply);
  bool ask_status(plat::drv::RemoteId id, desktop::Fields req);

  std::string m_dir;
  std::string m_path;
  int m_listen = -1;
  int m_owner_pid = 0;       // a forked child must not remove its parent's socket
  std::map<int, Conn> m_conns;
  uint64_t m_next_request = 1;
  bool m_queued = false;     // set by handle() when an event was queued
};

}  // namespace pb::headless
