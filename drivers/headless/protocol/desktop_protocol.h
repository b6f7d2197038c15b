// What processes on one headless desktop say to each other, shared by the
// headless driver and desktopctl.
//
// The desktop is a private folder holding one Unix-domain socket per
// process, named <pid>.sock. A frame is a 32-bit length (host order; both
// ends are on one machine) followed by that many bytes: a count of fields,
// then each field as a 32-bit length and its bytes. The first field of a
// request names it; the first field of a reply is its status, "0" for done.
//
//   list                      -> 0, then per window: serial, class, title,
//                                x, y, width, height, visible, iconic,
//                                topmost, message_box, created (ns)
//   post SERIAL MSG WP LP     -> 0 | 1 why
//   show SERIAL CMD           -> 0 | 1 why
//   raise SERIAL              -> 0 | 1 why
//   popup SERIAL              -> 0 SERIAL' (its last active pop-up)
//   auto SERIAL ARGS...       -> STATUS TEXT (SERIAL 0: no window named)
//
// A request's SERIAL is the process's own number for its window; with the
// pid it makes the RemoteId every other process sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pb::desktop {

using Fields = std::vector<std::string>;

// Larger frames are refused: a window's pixels never travel, so this is
// only a guard against a peer that sends garbage.
constexpr uint32_t kMaxFrame = 4u << 20;

std::string EncodeFrame(const Fields& fields);

enum class Take { NeedMore, Frame, Bad };
// Takes one whole frame from the front of `buffer` when it holds one.
Take TakeFrame(std::string* buffer, Fields* out);

// Blocking exchange on a connected socket, each bounded by timeout_ms.
bool SendFrame(int fd, const Fields& fields, int timeout_ms);
bool RecvFrame(int fd, Fields* out, int timeout_ms);

// The desktop folder: POSTBELL_DESKTOP, else $XDG_RUNTIME_DIR/postbell-desktop,
// else ~/.cache/postbell-desktop ("" when there is no home folder either).
std::string DesktopFolder();
// Creates the folder (mode 0700) when missing and checks that it is a real
// directory of ours that nobody else may enter. On refusal, `error` says why
// in words a user understands.
bool PrepareFolder(const std::string& dir, bool create, std::string* error);

std::string SocketPath(const std::string& dir, int pid);
// The pids of the sockets in the folder, other than `self_pid`, ascending.
std::vector<int> PeerPids(const std::string& dir, int self_pid);
// Connects to a peer's socket within timeout_ms and checks that the peer
// runs as our user. A socket nobody listens on any more is removed.
// Returns the connected descriptor, or -1.
int ConnectPeer(const std::string& dir, int pid, int timeout_ms);
// True when the other end of a connected Unix socket runs as our user.
bool PeerIsOurUser(int fd);

// RemoteId = pid in the high 32 bits, the owner's serial in the low ones.
inline uint64_t MakeRemoteId(int pid, uint32_t serial) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(pid)) << 32) | serial;
}
inline int RemotePid(uint64_t id) { return static_cast<int>(id >> 32); }
inline uint32_t RemoteSerial(uint64_t id) { return static_cast<uint32_t>(id); }

// One window of a "list" reply.
struct WindowRow {
  uint32_t serial = 0;
  std::string class_name, title;
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false, iconic = false, topmost = false, message_box = false;
  int64_t created_ns = 0;  // CLOCK_MONOTONIC at creation: orders boxes across processes
};
constexpr size_t kRowFields = 12;
void AppendRow(const WindowRow& row, Fields* out);
// Rows of a "list" reply (fields after the status); false when malformed.
bool ParseRows(const Fields& reply, std::vector<WindowRow>* rows);

// Asks one peer for its windows; false when it does not answer in time.
bool ListPeer(const std::string& dir, int pid, int timeout_ms, std::vector<WindowRow>* rows);
// One request, one reply. False when the peer cannot be reached or does not
// answer in time.
bool Request(const std::string& dir, int pid, const Fields& request, int timeout_ms, Fields* reply);

// Keys as desktopctl names them: "alt+n", "shift+tab", "escape", "f1";
// several separated by spaces or commas. Modifier bits as plat::drv::Modifier.
struct KeyStroke {
  unsigned vk = 0;
  unsigned mods = 0;
};
bool ParseKeys(const std::string& text, std::vector<KeyStroke>* out, std::string* error);

bool ParseInt(const std::string& s, int64_t* out);
bool ParseU64(const std::string& s, uint64_t* out);  // decimal or 0x hex

}  // namespace pb::desktop
