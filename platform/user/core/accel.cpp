// Accelerator tables: loaded from resources or made from entries, and
// TranslateAccelerator, which turns a matching key into WM_COMMAND (high
// word 1) for the window.
#include <map>
#include <vector>

#include "res/restypes.h"
#include "user/core/menu_state.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

std::map<uintptr_t, std::vector<ACCEL>>& tables() {
  static auto* m = new std::map<uintptr_t, std::vector<ACCEL>>;
  return *m;
}

HACCEL add_table(std::vector<ACCEL> entries) {
  // Handles are map keys, not pointers. They count up and aren't reused, so the handle of a
  // destroyed table finds nothing.
  static uintptr_t next = 0x2000;
  HACCEL h = reinterpret_cast<HACCEL>(next++);
  tables()[reinterpret_cast<uintptr_t>(h)] = std::move(entries);
  return h;
}

bool down(int vk) { return GetKeyState(vk) < 0; }

// A command whose menu item is greyed is not sent, as on the original
// platform.
bool command_disabled(HWND hwnd, WORD cmd) {
  Window* w = top_level_of(get(hwnd));
  if (!w || !w->menu) return false;
  UINT st = GetMenuState(w->menu, cmd, MF_BYCOMMAND);
  // The value -1 means the menu has no such command, which leaves the key working. It has to be
  // ruled out first, since with all its bits set it would pass for greyed.
  return st != static_cast<UINT>(-1) && (st & (MF_GRAYED | MF_DISABLED));
}

}  // namespace
}  // namespace plat::user::detail

using namespace plat::user::detail;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  int id = plat::res::ResourceNumber(name);
  if (id < 0) return nullptr;
  const plat::res::AcceleratorTable* t = plat::res::FindAccelerators(instance, id);
  if (!t) return nullptr;
  std::vector<ACCEL> entries;
  for (const auto& a : t->entries) entries.push_back({a.flags, a.key, a.cmd});
  return add_table(std::move(entries));
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  // The entries are copied, so the caller may release its array afterwards.
  return add_table(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) { return tables().erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE; }

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!msg || !get(hwnd)) return 0;
  auto it = tables().find(reinterpret_cast<uintptr_t>(table));
  if (it == tables().end()) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  for (const ACCEL& a : it->second) {
    bool virt = (a.fVirt & FVIRTKEY) != 0;
    // Virtual-key entries match only key-down messages, and character entries only character
    // messages.
    if (virt != key) continue;
    if (virt) {
      if (a.key != msg->wParam) continue;
      // Modifiers must match exactly, both ways: an entry for Ctrl+S isn't triggered by
      // Ctrl+Shift+S.
      if (((a.fVirt & FSHIFT) != 0) != down(VK_SHIFT)) continue;
      if (((a.fVirt & FCONTROL) != 0) != down(VK_CONTROL)) continue;
      if (((a.fVirt & FALT) != 0) != down(VK_MENU)) continue;
    } else {
      if (a.key != msg->wParam) continue;
      // Only Alt is compared here, told by the message type. Shift is already part of the
      // character itself.
      if (((a.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) continue;
    }
    if (!command_disabled(hwnd, a.cmd)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    // The first match ends the search. A greyed command also returns 1, so its key is used up and
    // isn't passed on as ordinary input.
    return 1;
  }
  return 0;
}
