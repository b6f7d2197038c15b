#include "res/module_key.h"

#if __has_include("kernel/module.h")

#include "kernel/module.h"
#include "win/winbase.h"

namespace plat::res {

HINSTANCE ModuleOfAddress(const void* address) {
  return plat::kernel::ModuleFromAddress(address);
}

HINSTANCE ExecutableModule() { return GetModuleHandle(nullptr); }

}  // namespace plat::res

#else

// LOCAL FALLBACK until the kernel's module table is in the tree: modules
// are told apart by the loaded object (executable or shared library) whose
// segments hold the address, and get handle values of our own. Remove once
// kernel/module.h exists; the branch above then takes over.
#include <link.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat::res {
namespace {

struct Search {
  uintptr_t address;
  std::string name;  // "" for the executable, which dl_iterate_phdr lists first
  bool found = false;
  bool first = true;
};

int visit(struct dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<Search*>(data);
  bool is_exe = s->first;
  s->first = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
    if (s->address >= lo && s->address < lo + ph.p_memsz) {
      s->name = is_exe ? std::string() : std::string(info->dlpi_name);
      s->found = true;
      return 1;
    }
  }
  return 0;
}

HINSTANCE handle_for(const std::string& name) {
  static std::mutex mu;
  static std::vector<std::string> names{""};  // index 0: the executable
  std::lock_guard<std::mutex> lock(mu);
  size_t i = 0;
  while (i < names.size() && names[i] != name) ++i;
  if (i == names.size()) names.push_back(name);
  // Above 32, as valid module handles are.
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x1000 + 16 * i));
}

}  // namespace

HINSTANCE ModuleOfAddress(const void* address) {
  Search s{reinterpret_cast<uintptr_t>(address), {}};
  dl_iterate_phdr(visit, &s);
  return handle_for(s.found ? s.name : std::string("?"));
}

HINSTANCE ExecutableModule() { return handle_for(""); }

}  // namespace plat::res

#endif
