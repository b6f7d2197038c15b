// Modules: the program and the shared libraries it loads by file name.
//
// A module is known by the dynamic linker's link map of its object, so the
// handle of a library is the same whether it was first seen through an
// address (a static initialiser registering resources while dlopen runs)
// or through LoadLibrary.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "kernel/kernel_internal.h"
#include "kernel/module.h"
#include "win/winbase.h"

namespace plat::kernel {
namespace {

struct Module {
  HINSTANCE handle = nullptr;
  std::string path;        // full path of the file
  void* dl = nullptr;      // our dlopen handle while LoadLibrary counts hold it
  int refs = 0;            // LoadLibrary calls not yet freed
};

struct ModuleTable {
  std::mutex lock;
  std::map<const link_map*, Module> by_map;
  uintptr_t next_handle = 0x100;  // above 32: small values mean failure
  const link_map* program = nullptr;
};

ModuleTable& table() {
  static ModuleTable* t = new ModuleTable;  // never destroyed: used from other destructors
  return *t;
}

std::string program_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return buf;
}

const link_map* program_map() {
  ModuleTable& t = table();
  if (!t.program) {
    void* self = ::dlopen(nullptr, RTLD_NOW);
    link_map* lm = nullptr;
    if (self && ::dlinfo(self, RTLD_DI_LINKMAP, &lm) == 0) t.program = lm;
  }
  return t.program;
}

// The entry of a link map, made on first sight. Caller holds the lock.
Module& entry_for(const link_map* lm) {
  ModuleTable& t = table();
  auto it = t.by_map.find(lm);
  if (it != t.by_map.end()) return it->second;
  Module m;
  m.handle = reinterpret_cast<HINSTANCE>(t.next_handle);
  t.next_handle += 0x10;
  if (lm == program_map()) {
    m.path = program_path();
  } else {
    char real[PATH_MAX];
    m.path = (lm->l_name && ::realpath(lm->l_name, real)) ? real : (lm->l_name ? lm->l_name : "");
  }
  return t.by_map.emplace(lm, m).first->second;
}

Module* find_handle(HINSTANCE h) {
  for (auto& [lm, m] : table().by_map)
    if (m.handle == h) return &m;
  return nullptr;
}

HINSTANCE failure(int code) { return reinterpret_cast<HINSTANCE>(uintptr_t(code)); }

}  // namespace

HINSTANCE ModuleFromAddress(const void* address) {
  Dl_info info;
  link_map* lm = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) || !lm)
    return nullptr;
  std::lock_guard<std::mutex> g(table().lock);
  program_map();
  return entry_for(lm).handle;
}

std::string ModulePath(HINSTANCE module) {
  std::lock_guard<std::mutex> g(table().lock);
  if (!module) return entry_for(program_map()).path;
  Module* m = find_handle(module);
  return m ? m->path : "";
}

std::string ProgramFolder() {
  std::string p = program_path();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace plat::kernel

using plat::kernel::table;

HINSTANCE WINAPI LoadLibrary(LPCSTR name) {
  using namespace plat::kernel;
  int error = 0;
  std::string path = FindLibraryFile(name, &error);
  if (path.empty()) return failure(error);
  // Not under our lock: the library's static initialisers may ask for
  // their own module handle while dlopen runs.
  void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return failure(11);
  link_map* lm = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) {
    ::dlclose(dl);
    return failure(11);
  }
  std::lock_guard<std::mutex> g(table().lock);
  program_map();
  Module& m = entry_for(lm);
  if (m.refs > 0) ::dlclose(dl);  // one dlopen reference stands for all our counts
  else m.dl = dl;
  ++m.refs;
  return m.handle;
}

BOOL WINAPI FreeLibrary(HINSTANCE module) {
  using namespace plat::kernel;
  void* to_close = nullptr;
  std::string path;
  {
    std::lock_guard<std::mutex> g(table().lock);
    Module* m = find_handle(module);
    if (!m || m->refs <= 0) return FALSE;
    if (--m->refs > 0) return TRUE;
    to_close = m->dl;
    m->dl = nullptr;
    path = m->path;
  }
  ::dlclose(to_close);
  // A library that is gone may leave its link map to the next one loaded;
  // forget its entry unless it stays loaded for another reason.
  void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  std::lock_guard<std::mutex> g(table().lock);
  if (still) {
    ::dlclose(still);
    return TRUE;
  }
  auto& map = table().by_map;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it->second.handle == module && it->second.refs == 0) {
      map.erase(it);
      break;
    }
  }
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HINSTANCE module, LPCSTR name) {
  using namespace plat::kernel;
  if (!name || IS_INTRESOURCE(name)) return nullptr;  // no ordinals in ELF
  void* dl = nullptr;
  bool close_after = false;
  {
    std::lock_guard<std::mutex> g(table().lock);
    const link_map* prog = program_map();
    Module* m = module ? find_handle(module) : &entry_for(prog);
    if (!m) return nullptr;
    if (m->dl) {
      dl = m->dl;
    } else if (m->handle == entry_for(prog).handle) {
      dl = ::dlopen(nullptr, RTLD_NOW);
      close_after = true;
    } else {
      dl = ::dlopen(m->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      close_after = true;
    }
  }
  if (!dl) return nullptr;
  void* sym = ::dlsym(dl, name);
  if (close_after) ::dlclose(dl);
  return reinterpret_cast<FARPROC>(sym);
}

HINSTANCE WINAPI GetModuleHandle(LPCSTR name) {
  using namespace plat::kernel;
  std::lock_guard<std::mutex> g(table().lock);
  const link_map* prog = program_map();
  if (!name) return entry_for(prog).handle;
  std::string want = NativePath(name);
  if (size_t s = want.rfind('/'); s != std::string::npos) want = want.substr(s + 1);
  for (auto& [lm, m] : table().by_map) {
    std::string base = m.path.substr(m.path.rfind('/') + 1);
    std::string stem = base.substr(0, base.rfind('.'));
    if (EqualNoCase(base, want) || EqualNoCase(stem, want)) return m.handle;
  }
  return nullptr;
}

int WINAPI GetModuleFileName(HINSTANCE module, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  std::string path = plat::kernel::ModulePath(module);
  if (path.empty()) {
    buf[0] = '\0';
    return 0;
  }
  lstrcpyn(buf, path.c_str(), size);
  return lstrlen(buf);
}
