/*
 * Decides how long a connection may still wait and whether the bytes it has received stay within
 * their limits. begin_connect or begin_command arms a deadline, wait_ms turns it into a poll
 * timeout, and take runs received chunks through a small line and literal reader whose state
 * carries over between chunks. Deadlines and counters belong to one LinkBudget, while the retry
 * delays sit in a process-wide table behind a mutex.
 */
#include "net/LinkBudget.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

namespace pbmapi {

namespace {

constexpr size_t kTailKept = 32;  // "{" + 20 digits + "+}\r" fits

// The announced size of a literal when the line (without its "\n") ends
// in "{N}" or "{N+}"; -1 otherwise. A number too long to be a size is
// reported as the largest size.
int64_t literal_size(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.back() != '}') return -1;
  line.remove_suffix(1);
  if (!line.empty() && line.back() == '+') line.remove_suffix(1);
  size_t digits = 0;
  while (digits < line.size() &&
         isdigit(static_cast<unsigned char>(line[line.size() - 1 - digits])))
    ++digits;
  if (digits == 0 || digits == line.size() || line[line.size() - 1 - digits] != '{') return -1;
  // Eighteen digits always fit in int64_t; a longer run could make stoll throw, so it is not
  // parsed.
  if (digits > 18) return INT64_MAX;
  return std::stoll(std::string(line.substr(line.size() - digits)));
}

struct RetryState {
  LinkBudget::Clock::time_point until{};
  int delay_ms = 0;
};

std::mutex g_retry_mutex;
// Never freed, so a call made while static objects are being destroyed still finds it.
std::map<std::string, RetryState>& retry_table() {
  static auto* t = new std::map<std::string, RetryState>;
  return *t;
}

}  // namespace

void LinkBudget::begin_call() {
  if (m_calls++ > 0) return;
  m_call_end = Clock::now() + std::chrono::milliseconds(m_times.call_ms);
  m_fault = LinkFault::None;
}

void LinkBudget::end_call() {
  if (m_calls > 0 && --m_calls == 0) m_wait_end = Clock::time_point{};
}

void LinkBudget::arm(int ms) {
  m_answer = 0;
  m_wait_end = Clock::now() + std::chrono::milliseconds(ms);
  // With 3000 ms of the call left, a 10000 ms command gets 3000 ms.
  if (m_calls > 0) m_wait_end = std::min(m_wait_end, m_call_end);
}

int LinkBudget::wait_ms() {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_wait_end - Clock::now());
  // Less than one millisecond left truncates to 0 and counts as passed, since 0 tells the caller
  // to stop waiting.
  if (left.count() <= 0) {
    m_fault = LinkFault::TimedOut;
    return 0;
  }
  return static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX));
}

void LinkBudget::restart_reader() {
  m_line = 0;
  m_literal_left = 0;
  m_tail.clear();
}

bool LinkBudget::take(const char* data, size_t size) {
  m_answer += size;
  if (m_answer > m_limits.max_answer) {
    m_fault = LinkFault::TooLarge;
    return false;
  }
  while (size > 0) {
    if (m_literal_left > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(m_literal_left, size));
      m_literal_left -= n;
      data += n;
      size -= n;
      continue;
    }
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', size));
    size_t n = lf ? static_cast<size_t>(lf - data) : size;
    m_line += n;
    if (m_line > m_limits.max_line) {
      m_fault = LinkFault::TooLarge;
      return false;
    }
    // The announcement may be split between reads: "{12" followed by "3}\r\n" still gives 123,
    // because the tail joins both pieces.
    m_tail.append(data + n - std::min(n, kTailKept), std::min(n, kTailKept));
    if (m_tail.size() > kTailKept) m_tail.erase(0, m_tail.size() - kTailKept);
    data += n;
    size -= n;
    if (lf == nullptr) break;
    ++data;
    --size;
    if (m_limits.literals) {
      int64_t announced = literal_size(m_tail);
      if (announced >= 0 && static_cast<uint64_t>(announced) > m_limits.max_literal) {
        m_fault = LinkFault::TooLarge;
        return false;
      }
      // After "{0}" no data follows, so the next byte already belongs to a line.
      if (announced > 0) m_literal_left = static_cast<uint64_t>(announced);
    }
    m_line = 0;
    m_tail.clear();
  }
  return true;
}

bool backing_off(const std::string& server) {
  std::lock_guard<std::mutex> lock(g_retry_mutex);
  auto it = retry_table().find(server);
  return it != retry_table().end() && LinkBudget::Clock::now() < it->second.until;
}

void note_timeout(const std::string& server, int retry_ms) {
  if (retry_ms <= 0) return;
  std::lock_guard<std::mutex> lock(g_retry_mutex);
  RetryState& s = retry_table()[server];
  // With retry_ms 5000 the delays run 5000, 10000, 20000 and so on to 160000, then 300000 instead
  // of 320000. An expired entry stays in the table, so the doubling goes on until note_answered
  // erases it.
  s.delay_ms = s.delay_ms == 0 ? retry_ms : std::min(s.delay_ms * 2, kMaxRetryDelayMs);
  s.delay_ms = std::max(s.delay_ms, retry_ms);
  s.until = LinkBudget::Clock::now() + std::chrono::milliseconds(s.delay_ms);
}

void note_answered(const std::string& server) {
  std::lock_guard<std::mutex> lock(g_retry_mutex);
  retry_table().erase(server);
}

}  // namespace pbmapi
