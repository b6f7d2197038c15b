// The registration database: a tree of keys under HKEY_CLASSES_ROOT, each
// with one text value, kept in the text file REG.DAT in the Windows
// directory. Key names match without regard to ASCII letter case and use
// '\' between their parts.
#pragma once

#include "win/windef.h"

typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)1)

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_ACCESS_DENIED 8L

#define REG_SZ 1

// Opens an existing key below key (a null or empty sub key opens key again).
LONG WINAPI RegOpenKey(HKEY key, LPCSTR sub_key, HKEY* result);
// Opens the key, creating it and the keys on its way when missing.
LONG WINAPI RegCreateKey(HKEY key, LPCSTR sub_key, HKEY* result);
LONG WINAPI RegCloseKey(HKEY key);
// The value of key\sub_key (sub_key null or empty: of key itself). *size is
// the buffer size on entry and the length with its zero on return; a value
// too long is cut with a terminating zero. A key without a value gives "".
LONG WINAPI RegQueryValue(HKEY key, LPCSTR sub_key, LPSTR value, LONG* size);
// Sets the value of key\sub_key, creating the key when missing; type REG_SZ.
LONG WINAPI RegSetValue(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR value, DWORD length);
// Deletes key\sub_key and everything below it.
LONG WINAPI RegDeleteKey(HKEY key, LPCSTR sub_key);
