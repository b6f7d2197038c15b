// Global memory blocks. A fixed block's handle is its address; a moveable
// block has a handle of its own and an address only while locked, as on
// the original platform. Our blocks never actually move while locked: a
// locked block that would have to grow in place fails instead, unless the
// caller allows it to move.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "win/winbase.h"

namespace {

struct Block {
  char* data = nullptr;  // the memory (at least one byte, so a size of 0 has an address)
  DWORD size = 0;        // bytes asked for
  UINT flags = 0;        // GMEM_* given at allocation
  unsigned locks = 0;    // GlobalLock calls not yet undone (moveable blocks)
};

struct Heap {
  std::mutex lock;
  std::map<uintptr_t, Block> blocks;        // handle -> block
  std::map<const void*, uintptr_t> owners;  // address -> handle
  uintptr_t next_moveable = 0x10002;        // never an aligned address
};

Heap& heap() {
  static Heap* h = new Heap;
  return *h;
}

constexpr DWORD kMaxBlock = 0x40000000;  // 1 GiB: anything larger is a caller's mistake

Block* find(HGLOBAL mem) {
  auto it = heap().blocks.find(reinterpret_cast<uintptr_t>(mem));
  return it == heap().blocks.end() ? nullptr : &it->second;
}

bool moveable(const Block& b) { return (b.flags & GMEM_MOVEABLE) != 0; }

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD size) {
  if (size > kMaxBlock) return nullptr;
  char* data = static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1)
                                                          : std::malloc(size ? size : 1));
  if (!data) return nullptr;
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  uintptr_t handle;
  if (flags & GMEM_MOVEABLE) {
    handle = h.next_moveable;
    h.next_moveable += 4;
  } else {
    handle = reinterpret_cast<uintptr_t>(data);
  }
  h.blocks[handle] = Block{data, size, flags, 0};
  h.owners[data] = handle;
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(mem);
  if (!b) return nullptr;
  if (flags & GMEM_MODIFY) {
    // Only the discardable attribute can change; the size stays.
    b->flags = (b->flags & ~UINT(GMEM_DISCARDABLE)) | (flags & GMEM_DISCARDABLE);
    return mem;
  }
  if (size > kMaxBlock) return nullptr;
  if (size <= b->size) {
    b->size = size;  // shrinking keeps the place and the content
    return mem;
  }
  // Growing may move the memory: allowed for an unlocked moveable block, or
  // when the caller says GMEM_MOVEABLE.
  bool may_move = (moveable(*b) && b->locks == 0) || (flags & GMEM_MOVEABLE);
  if (!may_move) return nullptr;
  char* data = static_cast<char*>(std::realloc(b->data, size));
  if (!data) return nullptr;
  if (flags & GMEM_ZEROINIT) std::memset(data + b->size, 0, size - b->size);
  Block moved = *b;
  h.owners.erase(b->data);
  moved.data = data;
  moved.size = size;
  uintptr_t handle = reinterpret_cast<uintptr_t>(mem);
  if (!moveable(moved)) {
    // A fixed block's handle is its address, so it changes with it.
    h.blocks.erase(handle);
    handle = reinterpret_cast<uintptr_t>(data);
  }
  h.blocks[handle] = moved;
  h.owners[data] = handle;
  return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID WINAPI GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(heap().lock);
  Block* b = find(mem);
  if (!b) return nullptr;
  if (moveable(*b) && b->locks < 0xff) ++b->locks;
  return b->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(heap().lock);
  Block* b = find(mem);
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(mem);
  if (!b) return mem;
  std::free(b->data);
  h.owners.erase(b->data);
  h.blocks.erase(reinterpret_cast<uintptr_t>(mem));
  return nullptr;
}

DWORD WINAPI GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(heap().lock);
  Block* b = find(mem);
  return b ? b->size : 0;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID pointer) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  auto it = h.owners.find(pointer);
  return it == h.owners.end() ? nullptr : reinterpret_cast<HGLOBAL>(it->second);
}

UINT WINAPI GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(heap().lock);
  Block* b = find(mem);
  if (!b) return 0;
  return (b->locks & 0xff) | (b->flags & GMEM_DISCARDABLE);
}
