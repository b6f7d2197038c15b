// The table of registered resource sets, and the lookups by module and id.
// Sets register from static initialisers, possibly before the kernel's
// module table is usable, so a registration keeps only its anchor and the
// module is worked out at the first lookup.
#include <mutex>
#include <vector>

#include "res/module_key.h"
#include "res/restypes.h"

namespace plat::res {
namespace {

struct Registration {
  const void* anchor = nullptr;
  const ResourceSet* set = nullptr;
  HINSTANCE module = nullptr;  // filled in at the first lookup
  bool resolved = false;
};

// Function-local statics: registrations run during static initialisation of
// other objects, in no defined order relative to this file's.
std::mutex& table_mutex() {
  static std::mutex mu;
  return mu;
}

std::vector<Registration>& table() {
  static std::vector<Registration> regs;
  return regs;
}

// Calls fn(set) for each set of `module` in registration order until it
// returns true. The table stays locked meanwhile; what fn finds stays valid
// after the lock is released, as long as its module stays loaded.
template <typename Fn>
void for_each_set(HINSTANCE module, Fn fn) {
  if (module == nullptr) module = ExecutableModule();
  std::lock_guard<std::mutex> lock(table_mutex());
  for (auto& r : table()) {
    if (!r.resolved) {
      r.module = ModuleOfAddress(r.anchor);
      r.resolved = true;
    }
    if (r.module == module && fn(r.set)) return;
  }
}

template <typename T>
const T* find_in(HINSTANCE module, int id, const std::vector<T> ResourceSet::*member) {
  const T* found = nullptr;
  for_each_set(module, [&](const ResourceSet* set) {
    for (const T& item : set->*member) {
      if (item.id == id) {
        found = &item;
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace

void RegisterModuleResources(const void* anchor, const ResourceSet* set) {
  if (set == nullptr) return;
  std::lock_guard<std::mutex> lock(table_mutex());
  table().push_back(Registration{anchor, set});
}

void UnregisterModuleResources(const ResourceSet* set) {
  std::lock_guard<std::mutex> lock(table_mutex());
  auto& regs = table();
  for (auto it = regs.begin(); it != regs.end();) {
    it = it->set == set ? regs.erase(it) : it + 1;
  }
}

const ResourceSet* ModuleResources(HINSTANCE module) {
  const ResourceSet* first = nullptr;
  for_each_set(module, [&](const ResourceSet* set) {
    first = set;
    return true;
  });
  return first;
}

const DialogTemplate* FindDialog(HINSTANCE module, int id) {
  return find_in(module, id, &ResourceSet::dialogs);
}

const MenuTemplate* FindMenu(HINSTANCE module, int id) {
  return find_in(module, id, &ResourceSet::menus);
}

const AcceleratorTable* FindAccelerators(HINSTANCE module, int id) {
  return find_in(module, id, &ResourceSet::accelerators);
}

const IconImage* FindIcon(HINSTANCE module, int id) {
  return find_in(module, id, &ResourceSet::icons);
}

const StringEntry* FindString(HINSTANCE module, int id) {
  return find_in(module, id, &ResourceSet::strings);
}

}  // namespace plat::res
