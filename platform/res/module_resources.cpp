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

// The sets of `module`, in registration order.
std::vector<const ResourceSet*> sets_of(HINSTANCE module) {
  if (module == nullptr) module = ExecutableModule();
  std::lock_guard<std::mutex> lock(table_mutex());
  std::vector<const ResourceSet*> out;
  for (auto& r : table()) {
    if (!r.resolved) {
      r.module = ModuleOfAddress(r.anchor);
      r.resolved = true;
    }
    if (r.module == module) out.push_back(r.set);
  }
  return out;
}

template <typename T>
const T* find_in(HINSTANCE module, int id, const std::vector<T> ResourceSet::*member) {
  for (const ResourceSet* set : sets_of(module)) {
    for (const T& item : set->*member) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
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
  auto sets = sets_of(module);
  return sets.empty() ? nullptr : sets.front();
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
