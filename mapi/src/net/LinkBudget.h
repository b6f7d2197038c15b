// What one connection to a mail server may cost: time and memory.
//
// Time: connecting, each command and each whole Simple MAPI call have a
// deadline of their own; a wait on the connection ends at the nearest of
// those that applies (a command never outlives its call). A wait outside
// any command ends at once. A server that has let a deadline pass is
// not tried again until its retry delay has run (doubling with each
// timed-out try in a row, up to kMaxRetryDelayMs), so a stalled server
// costs one deadline per delay, not one per call.
//
// Memory: every byte received is counted. A line (outside literals) may
// be at most max_line bytes long; with literals on (IMAP), a line that
// ends in "{N}" announces N bytes of data, at most max_literal; and the
// whole answer to one command at most max_answer (many literals within
// their limit still add up). Past a limit the connection fails rather
// than keep buffering what the server sends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pbmapi {

struct LinkTimes {
  int connect_ms = 5000;
  int command_ms = 10000;
  int call_ms = 20000;
  int retry_ms = 5000;  // 0: no delay after a timed-out try
};

struct LinkLimits {
  size_t max_line = size_t{2} << 20;
  size_t max_literal = size_t{64} << 20;
  size_t max_answer = size_t{256} << 20;
  bool literals = false;
};

enum class LinkFault { None, TimedOut, TooLarge };

constexpr int kMaxRetryDelayMs = 300000;

class LinkBudget {
 public:
  using Clock = std::chrono::steady_clock;

  LinkBudget(LinkTimes times, LinkLimits limits) : m_times(times), m_limits(limits) {}

  const LinkTimes& times() const { return m_times; }

  // A Simple MAPI call begins or ends; calls may nest (the outermost
  // counts) so that a call made of several store operations has one total.
  // The outermost begins with no fault recorded.
  void begin_call();
  void end_call();

  // The waits (and the answer) that follow belong to a connection attempt
  // or a command.
  void begin_connect() { arm(m_times.connect_ms); }
  void begin_command() { arm(m_times.command_ms); }

  // Milliseconds left for the current wait; 0 when its deadline has passed
  // (which is then recorded as the fault).
  int wait_ms();

  // Counts received bytes; false, with the fault recorded, past a limit.
  bool take(const char* data, size_t size);
  // The reader starts again at a line's beginning (a new connection, or
  // the start of TLS).
  void restart_reader();

  LinkFault fault() const { return m_fault; }
  void clear_fault() { m_fault = LinkFault::None; }

 private:
  void arm(int ms);

  LinkTimes m_times;
  LinkLimits m_limits;
  int m_calls = 0;                 // nesting depth of begin_call
  Clock::time_point m_call_end{};  // the outermost call's deadline
  Clock::time_point m_wait_end{};  // the current connect's or command's
  LinkFault m_fault = LinkFault::None;
  // The reader: bytes of the current line, the data of a literal still
  // to come, and the end of the line so far (enough for "{N}\r").
  size_t m_line = 0;
  uint64_t m_literal_left = 0;
  size_t m_answer = 0;  // bytes since the connect or command began
  std::string m_tail;
};

// The retry delays of servers that let a deadline pass, for the whole
// process (a new logon must not walk into the same wait); keyed by
// scheme, host and port.
bool backing_off(const std::string& server);
void note_timeout(const std::string& server, int retry_ms);
void note_answered(const std::string& server);

// RAII for LinkBudget::begin_call / end_call.
class LinkCall {
 public:
  explicit LinkCall(LinkBudget& budget) : m_budget(budget) { m_budget.begin_call(); }
  ~LinkCall() { m_budget.end_call(); }
  LinkCall(const LinkCall&) = delete;
  LinkCall& operator=(const LinkCall&) = delete;

 private:
  LinkBudget& m_budget;
};

}  // namespace pbmapi
