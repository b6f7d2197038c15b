// Resources as plain data. The resource compiler turns a resource script
// into C++ initialisers of these structs; a module registers its set at
// load time and the loaders (LoadString, LoadMenu, dialogs, LoadIcon,
// LoadAccelerators) find them by module and number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/windef.h"

namespace plat::res {

// One control of a dialog template, in dialog units.
struct DialogItem {
  int id = 0;               // control id (-1 for IDC_STATIC)
  std::string class_name;   // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a registered class
  std::string text;         // window text; '&' marks the mnemonic. A resource named by
                            // number is "#<id>": an SS_ICON static's text names its icon so
  DWORD style = 0;          // WS_ and control styles, WS_CHILD | WS_VISIBLE included
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // an SS_ICON static of size 0 takes its icon's size
};

struct DialogTemplate {
  int id = 0;
  DWORD style = 0;          // DS_ and WS_ styles
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string caption;
  std::string font_name;    // empty: the system font
  int point_size = 0;       // with DS_SETFONT
  std::string class_name;   // empty: the dialog class
  std::string menu;         // empty: none; a menu named by number is "#<id>"
  std::vector<DialogItem> items;
};

// One entry of a menu: a command, a separator, or a pop-up with children.
struct MenuItem {
  std::string text;         // '&' mnemonic, '\t' before the accelerator text
  int id = 0;               // command id; 0 for pop-ups and separators
  UINT flags = 0;           // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_HELP ...
  std::vector<MenuItem> children;
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItem> items;
};

struct Accelerator {
  BYTE flags = 0;           // FVIRTKEY, FSHIFT, FCONTROL, FALT
  WORD key = 0;             // virtual key with FVIRTKEY, else a character
  WORD cmd = 0;
};

struct AcceleratorTable {
  int id = 0;
  std::vector<Accelerator> entries;
};

// An icon as 32-bit premultiplied ARGB pixels (Cairo's ARGB32), row-major.
struct IconImage {
  int id = 0;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct StringEntry {
  int id = 0;
  std::string text;         // UTF-8, escapes already resolved
};

// Everything one module carries.
struct ResourceSet {
  std::vector<DialogTemplate> dialogs;
  std::vector<MenuTemplate> menus;
  std::vector<AcceleratorTable> accelerators;
  std::vector<IconImage> icons;
  std::vector<StringEntry> strings;
};

// Registers the resources of the module that contains `anchor` (any address
// inside that shared object or executable). Called from a static
// initialiser that the resource compiler generates.
void RegisterModuleResources(const void* anchor, const ResourceSet* set);

// Forgets a set again, from the same generated object's static destructor,
// so that a library that is unloaded leaves no dangling set behind.
void UnregisterModuleResources(const ResourceSet* set);

// The resources of a module; null when it has none. A null module means
// the program's executable. A module linked from several scripts has one
// set per script: this gives the first registered, while the Find functions
// below search all of them in registration order.
const ResourceSet* ModuleResources(HINSTANCE module);

// The number of a resource named by number, MAKEINTRESOURCE(n) or "#n"
// (0 to 65535); -1 for a name given as text, which our numbered resources
// cannot have, and for a malformed number.
int ResourceNumber(LPCSTR name);

const DialogTemplate* FindDialog(HINSTANCE module, int id);
const MenuTemplate* FindMenu(HINSTANCE module, int id);
const AcceleratorTable* FindAccelerators(HINSTANCE module, int id);
const IconImage* FindIcon(HINSTANCE module, int id);
const StringEntry* FindString(HINSTANCE module, int id);

}  // namespace plat::res
