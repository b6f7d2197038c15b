/*
 * Translates X keysyms into the core's virtual-key codes and modifier bits. VkFromKeysym computes
 * codes for the consecutive blocks and looks up the rest in a table; ModifierOfKeysym is a
 * separate switch. The event loop asks both for each key press or release, and again for each key
 * held when the focus returns. Neither keeps state, so they can be called in any order.
 */
#include "keymap.h"

#include "driver/driver.h"
#include "win/winuser.h"

#include <X11/keysym.h>

namespace pb::x11 {
namespace {

// Several keysyms may share one code, as both Shift keys do, so a row can't be read backwards to
// find which key was pressed.
struct KeyRow {
  unsigned long keysym;
  unsigned vk;
};

// Codes the header does not name: the punctuation keys of a US keyboard
// and the application key, with the values the original platform gives.
constexpr unsigned kVkApps = 0x5D;
// Only unshifted keysyms of these keys have rows. That is enough because on_key looks up shift
// level 0: Shift with the semicolon key still arrives as XK_semicolon, while XK_colon would give
// 0.
constexpr unsigned kVkOem1 = 0xBA;       // ;:
constexpr unsigned kVkOemPlus = 0xBB;    // =+
constexpr unsigned kVkOemComma = 0xBC;   // ,<
constexpr unsigned kVkOemMinus = 0xBD;   // -_
constexpr unsigned kVkOemPeriod = 0xBE;  // .>
constexpr unsigned kVkOem2 = 0xBF;       // /?
constexpr unsigned kVkOem3 = 0xC0;       // `~
constexpr unsigned kVkOem4 = 0xDB;       // [{
constexpr unsigned kVkOem5 = 0xDC;       // \|
constexpr unsigned kVkOem6 = 0xDD;       // ]}
constexpr unsigned kVkOem7 = 0xDE;       // '"

// Keys whose code is not a range of letters, digits, function keys or
// keypad digits (those are computed below).
constexpr KeyRow kKeys[] = {
    {XK_BackSpace, VK_BACK},      {XK_Tab, VK_TAB},          {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},         {XK_Return, VK_RETURN},    {XK_KP_Enter, VK_RETURN},
    {XK_Pause, VK_PAUSE},         {XK_Caps_Lock, VK_CAPITAL}, {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},         {XK_KP_Space, VK_SPACE},
    {XK_Prior, VK_PRIOR},         {XK_Next, VK_NEXT},        {XK_End, VK_END},
    {XK_Home, VK_HOME},           {XK_Left, VK_LEFT},        {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},         {XK_Down, VK_DOWN},        {XK_Select, VK_SELECT},
    {XK_Print, VK_SNAPSHOT},      {XK_Execute, VK_EXECUTE},  {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},       {XK_Help, VK_HELP},        {XK_Menu, kVkApps},
    {XK_KP_Prior, VK_PRIOR},      {XK_KP_Next, VK_NEXT},     {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},        {XK_KP_Left, VK_LEFT},     {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},      {XK_KP_Down, VK_DOWN},     {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},    {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},      {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_SHIFT},       {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},   {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},          {XK_Alt_R, VK_MENU},       {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},         {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Num_Lock, VK_NUMLOCK},    {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, kVkOem1},      {XK_equal, kVkOemPlus},    {XK_comma, kVkOemComma},
    {XK_minus, kVkOemMinus},      {XK_period, kVkOemPeriod}, {XK_slash, kVkOem2},
    {XK_grave, kVkOem3},          {XK_bracketleft, kVkOem4}, {XK_backslash, kVkOem5},
    {XK_bracketright, kVkOem6},   {XK_apostrophe, kVkOem7},
};

}  // namespace

unsigned VkFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>(keysym - XK_a + 'A');
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>(keysym - XK_A + 'A');
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>(keysym - XK_0 + '0');
  // Reached for keypad digits once on_key has swapped in the Num Lock keysym: XK_KP_7 gives
  // VK_NUMPAD0 + 7. Without Num Lock the same key comes as XK_KP_Home and the table gives VK_HOME.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<unsigned>(keysym - XK_KP_0 + VK_NUMPAD0);
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<unsigned>(keysym - XK_F1 + VK_F1);
  for (const KeyRow& row : kKeys)
    if (row.keysym == keysym) return row.vk;
  // on_key sends no KeyDown or KeyUp for 0, but a press may still produce text.
  return 0;
}

// XK_ISO_Level3_Shift gives no bit here, though the table maps it to VK_MENU; likewise mods_of
// counts only Mod1Mask as Alt.
unsigned ModifierOfKeysym(unsigned long keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
      return plat::drv::kModShift;
    case XK_Control_L:
    case XK_Control_R:
      return plat::drv::kModControl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return plat::drv::kModAlt;
    default:
      return 0;
  }
}

}  // namespace pb::x11
