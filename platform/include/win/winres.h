// Resources: strings and the raw resource calls.
//
// A module's resources are the plat::res structs (res/restypes.h) that the
// resource compiler generated for it. LoadString copies a string-table
// entry; FindResource / LoadResource / LockResource hand out the struct
// itself, read-only:
//   RT_DIALOG      -> const plat::res::DialogTemplate*
//   RT_MENU        -> const plat::res::MenuTemplate*
//   RT_ACCELERATOR -> const plat::res::AcceleratorTable*
//   RT_ICON        -> const plat::res::IconImage*  (RT_GROUP_ICON finds the same)
//   RT_STRING      -> const plat::res::StringEntry*
// For RT_STRING the name is the string's own id, not the number of a block
// of sixteen strings: our tables are not packed into blocks. SizeofResource
// gives the size of the struct (for strings, the text's bytes with its zero).
// A null module means the program's executable. Resource memory is never
// freed: it lives as long as the module.
#pragma once

#include "win/windef.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The id of controls nobody addresses (static texts, frames).
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Copies string `id` of `module` into buf, cutting it to size - 1 bytes
// (never inside a UTF-8 character) and ending it with a zero. Returns the
// number of bytes copied without the zero; 0 for a missing string, with
// buf set to "" when size > 0.
int LoadString(HINSTANCE module, UINT id, LPSTR buf, int size);

// `name` is MAKEINTRESOURCE(id) or "#id"; `type` one of the RT_ values.
// Null when the module has no such resource.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC res);
LPVOID LockResource(HGLOBAL res);
BOOL UnlockResource(HGLOBAL res);
BOOL FreeResource(HGLOBAL res);
DWORD SizeofResource(HINSTANCE module, HRSRC res);
