// KERNEL of our Windows-style API: profile files, the Windows directory,
// modules, starting programs, files, global memory, strings, version and
// time.
//
// Texts are UTF-8. File names given to these calls may use '\' or '/' as
// the folder separator; a profile file named without a folder lives in the
// Windows directory. Profile file, section and key names match without
// regard to ASCII letter case.
#pragma once

#include "win/windef.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

// ---- Profile files -------------------------------------------------------
//
// A null section lists the names of all sections, a null key all keys of
// the section: each name ends with a zero and the list with one more zero.
// A buffer too small for the text gets as much as fits plus a terminating
// zero (a list ends with two); the result is the number of bytes copied
// without that zero (for a truncated list, size - 2).
UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                                   LPCSTR file);
// A null key deletes the whole section, a null value the key. The file is
// replaced atomically; every other line, comment and line end stays as it
// was. FALSE when the file could not be written.
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same on WIN.INI in the Windows directory.
UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def);
int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size);
BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- The Windows directory -----------------------------------------------
//
// POSTBELL_WINDIR, else $XDG_CONFIG_HOME/postbell/windows (default
// ~/.config/postbell/windows); created on first use. The system directory
// is its "system" subfolder. Both return the length, without a trailing
// separator, or the size needed (with the zero) when the buffer is too
// small.
UINT WINAPI GetWindowsDirectory(LPSTR buf, UINT size);
UINT WINAPI GetSystemDirectory(LPSTR buf, UINT size);

// ---- Modules ---------------------------------------------------------------
//
// LoadLibrary opens the shared-library file of that name (letter case
// ignored): a name with '/' or '\' as it is, else from the program's
// folder, the Windows directory, then its "system" folder. Failures return
// a handle of 32 or less: 2 file not found, 3 path not found, 11 not a
// library we can load. Loading a loaded module again counts it once more.
HINSTANCE WINAPI LoadLibrary(LPCSTR name);
BOOL WINAPI FreeLibrary(HINSTANCE module);
FARPROC WINAPI GetProcAddress(HINSTANCE module, LPCSTR name);
// NULL gives the program's own instance; a name ("MAPI.DLL", "MAPI") gives
// a loaded module or 0.
HINSTANCE WINAPI GetModuleHandle(LPCSTR name);
// The full path of the program (module NULL or the program's instance) or
// of a loaded module. Returns the length copied (truncated to size - 1), 0
// for an unknown module.
int WINAPI GetModuleFileName(HINSTANCE module, LPSTR buf, int size);

// ---- Starting programs -----------------------------------------------------

// The SW_ show codes WinExec takes are in windef.h, shared with ShowWindow.

// Starts a program directly, never through a shell. The command line is
// split at blanks; double quotes group blanks into one word and are
// removed, a backslash before a double quote makes it literal. The program
// (first word) with '/' or '\' is used as it is; otherwise it is looked for
// in the program's folder, the current folder, the Windows directory, its
// "system" folder, then PATH. Nothing is added to its name. Returns above
// 32 on success, 2 when the file is missing, 3 when its folder is missing,
// 5 when it may not be run, 11 when it cannot be started. The show command
// reaches the child as POSTBELL_SHOWCMD.
UINT WINAPI WinExec(LPCSTR cmdline, UINT show);

// ---- Files -----------------------------------------------------------------

#define OFS_MAXPATHNAME 128
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  BYTE reserved[4];
  char szPathName[MAX_PATH];
};
typedef OFSTRUCT* LPOFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_EXIST 0x4000

// Only OF_EXIST is supported: 1 when the file exists (its full path goes
// into the record), HFILE_ERROR (nErrCode 2) when not. A name without a
// folder is looked for in the current folder, the program's folder, the
// Windows directory and its "system" folder.
HFILE WINAPI OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style);

// ---- Global memory -------------------------------------------------------

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD size);
// Keeps the content; growth is zeroed with GMEM_ZEROINIT. A locked block
// keeps its place.
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags);
LPVOID WINAPI GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked.
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
// 0 on success, the handle on failure.
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
DWORD WINAPI GlobalSize(HGLOBAL mem);
// The handle of a block from the address GlobalLock gave, 0 if none.
HGLOBAL WINAPI GlobalHandle(LPCVOID pointer);
// Lock count in the low byte.
UINT WINAPI GlobalFlags(HGLOBAL mem);

// ---- Strings -------------------------------------------------------------
//
// Comparisons work on bytes; lstrcmpi folds ASCII letters only. Results are
// below, equal to or above 0. lstrcpyn copies at most size - 1 bytes and
// always ends with a zero.
int WINAPI lstrcmp(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b);
int WINAPI lstrlen(LPCSTR s);
LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src);
LPSTR WINAPI lstrcpyn(LPSTR dst, LPCSTR src, int size);
LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src);
// In place, ASCII letters only (bytes of UTF-8 sequences stay). Returns s.
LPSTR WINAPI AnsiLower(LPSTR s);
LPSTR WINAPI AnsiUpper(LPSTR s);
// printf-style formatting into a buffer of at most 1024 bytes; returns the
// length written.
int wsprintf(LPSTR buf, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

// ---- Version, error mode, time -------------------------------------------

// Low byte major, high byte minor version of the Windows we claim to be:
// POSTBELL_WINVER ("3.10", "3.95", "4.0"; default 3.10). The high word is
// the DOS version (5.0).
DWORD WINAPI GetVersion();

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_ENHANCED 0x0020
#define WF_80x87 0x0400
#define WF_WINNT 0x4000
// WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87, plus WF_WINNT when
// POSTBELL_WINNT=1.
DWORD WINAPI GetWinFlags();

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
// Returns the previous mode. We never show a system box; the mode is kept
// for whoever asks.
UINT WINAPI SetErrorMode(UINT mode);

// Milliseconds of the driver's clock (virtual in tests).
DWORD WINAPI GetTickCount();
DWORD WINAPI GetCurrentTime();

// ---- Named mutexes -------------------------------------------------------
//
// One process at a time owns a mutex of a given name on this desktop, as a
// program's single instance needs. The names live in the desktop's shared
// folder (else the Windows directory), so ownership is settled by the
// system, not by asking other processes, and ends with the owner's process
// however it ends. Only named mutexes exist; a process, not a thread, owns
// one, and WaitForSingleObject takes no other object. GetLastError does not
// tell whether the mutex existed before: wait on it instead. Two handles
// of one process on the same name exclude each other as two processes do.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

// Null when the name is missing or the folder cannot hold the mutex. With
// bInitialOwner, ownership is tried once (as a wait of 0 ms would).
HANDLE WINAPI CreateMutex(void* lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// Owns the mutex within `ms` milliseconds (0: try once; INFINITE), or
// WAIT_TIMEOUT; the owner may wait again and must release as often.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD ms);
// FALSE when this process does not own the mutex.
BOOL WINAPI ReleaseMutex(HANDLE hMutex);
// Releases what the handle owns and forgets it.
BOOL WINAPI CloseHandle(HANDLE hObject);
