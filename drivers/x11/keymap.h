// Keysyms to the virtual-key codes of win/winuser.h, as the core's
// keyboard messages expect them.
#pragma once

namespace pb::x11 {

// The virtual key of a keysym, 0 for keys that have none. Letters give
// their upper-case code whatever the case of the keysym.
unsigned VkFromKeysym(unsigned long keysym);

// The modifier bit (plat::drv::Modifier) a modifier key's own keysym
// stands for, 0 for other keys.
unsigned ModifierOfKeysym(unsigned long keysym);

}  // namespace pb::x11
