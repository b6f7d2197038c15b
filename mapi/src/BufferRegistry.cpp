/*
 * Keeps each arena alive in one process-wide map, behind a mutex, until its message address comes
 * back. An arena is filled first; register_arena then takes ownership, and free_buffer ends it.
 */
#include "BufferRegistry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pbmapi {

namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<const void*, std::unique_ptr<MessageArena>> live;
};

Registry& registry() {
  // Never destroyed: a program that frees a message from a static
  // destructor after our library's own statics are gone must not crash.
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

// m_pool is declared before m_message, so it is ready when the zeroed record is taken from it.
MessageArena::MessageArena() : m_pool(4096), m_message(array<MapiMessage>(1)) {}

char* MessageArena::copy(const std::string& s) {
  char* p = static_cast<char*>(m_pool.allocate(s.size() + 1, 1));
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

void* MessageArena::bytes(const void* data, size_t n) {
  if (n == 0) return nullptr;
  void* p = m_pool.allocate(n, alignof(std::max_align_t));
  std::memcpy(p, data, n);
  return p;
}

MapiMessage* register_arena(std::unique_ptr<MessageArena> arena) {
  // Read first: the move below leaves arena null.
  MapiMessage* m = arena->message();
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.live.emplace(m, std::move(arena));
  return m;
}

uint32_t free_buffer(void* p) {
  if (p == nullptr) return SUCCESS_SUCCESS;
  // Outlives the locked block, so the arena's memory is released after the mutex, not under it.
  std::unique_ptr<MessageArena> gone;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.live.find(p);
    if (it == r.live.end()) return MAPI_E_FAILURE;
    gone = std::move(it->second);
    r.live.erase(it);
  }
  return SUCCESS_SUCCESS;
}

}  // namespace pbmapi
