// Named mutexes: a lock file per name in the desktop's shared folder, owned
// through flock. The kernel drops a flock with the last descriptor of its
// open file, so a process that ends in any way gives up what it owned, and
// a started program never inherits it (the descriptor closes on exec).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "driver/driver.h"
#include "kernel/kernel_internal.h"
#include "win/winbase.h"

namespace {

struct Mutex {
  int fd = -1;
  int owned = 0;  // times this process waited for it successfully, less its releases
};

// The live mutexes by handle; a handle of anything else is refused.
std::map<HANDLE, std::unique_ptr<Mutex>>& mutexes() {
  static std::map<HANDLE, std::unique_ptr<Mutex>> all;
  return all;
}

Mutex* find(HANDLE h) {
  auto it = mutexes().find(h);
  return it == mutexes().end() ? nullptr : it->second.get();
}

// A file name of the mutex name: letters, digits, '.', '-' and '_' stay,
// anything else (a '/' first of all) becomes '_'.
std::string file_name(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || (c == '.' && p != name);
    out += plain ? c : '_';
  }
  return out + ".mutex";
}

bool try_lock(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

HANDLE WINAPI CreateMutex(void*, BOOL bInitialOwner, LPCSTR lpName) {
  if (!lpName || !*lpName) return nullptr;
  std::string folder = plat::drv::Driver().SharedFolder();
  if (folder.empty()) folder = plat::kernel::WindowsDir();
  if (folder.empty()) return nullptr;
  std::string path = folder + "/" + file_name(lpName);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  auto m = std::make_unique<Mutex>();
  m->fd = fd;
  HANDLE h = reinterpret_cast<HANDLE>(m.get());
  mutexes()[h] = std::move(m);
  if (bInitialOwner) WaitForSingleObject(h, 0);
  return h;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD ms) {
  Mutex* m = find(hHandle);
  if (!m) return WAIT_FAILED;
  if (m->owned > 0) {
    ++m->owned;
    return WAIT_OBJECT_0;
  }
  // Real time, whatever the desktop's clock: the owner is another process.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (try_lock(m->fd)) {
      m->owned = 1;
      return WAIT_OBJECT_0;
    }
    if (errno != EWOULDBLOCK) return WAIT_FAILED;
    if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  Mutex* m = find(hMutex);
  if (!m || m->owned == 0) return FALSE;
  if (--m->owned == 0) flock(m->fd, LOCK_UN);
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  auto it = mutexes().find(hObject);
  if (it == mutexes().end()) return FALSE;
  ::close(it->second->fd);
  mutexes().erase(it);
  return TRUE;
}
