// The memory the provider hands out. Every message MAPIReadMail returns
// lives in one arena of its own, found again by the address of its
// MapiMessage, so MAPIFreeBuffer frees all of it at once and exactly once;
// an address we did not hand out (or one already freed) is refused.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string>

#include "mapi.h"

namespace pbmapi {

class MessageArena {
 public:
  MessageArena();
  MessageArena(const MessageArena&) = delete;
  MessageArena& operator=(const MessageArena&) = delete;

  MapiMessage* message() { return m_message; }
  // A NUL-terminated copy of s.
  char* copy(const std::string& s);
  // Zeroed room for n records of type T.
  template <typename T>
  T* array(size_t n) {
    if (n == 0) return nullptr;
    void* p = m_pool.allocate(sizeof(T) * n, alignof(T));
    return static_cast<T*>(std::memset(p, 0, sizeof(T) * n));
  }
  void* bytes(const void* data, size_t n);

 private:
  std::pmr::monotonic_buffer_resource m_pool;
  MapiMessage* m_message;
};

// Hands the arena over to the registry; the result is the address the
// caller receives.
MapiMessage* register_arena(std::unique_ptr<MessageArena> arena);

// SUCCESS_SUCCESS when p was a live arena (now freed), MAPI_E_FAILURE when
// it is unknown. A null pointer is accepted and ignored.
uint32_t free_buffer(void* p);

}  // namespace pbmapi
