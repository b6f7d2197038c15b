// File version blocks (VER). Our shared libraries and programs carry a
// 16-bit style version block in their ELF section ".pbver" (see
// kernel/version_block.h); these calls read it back from the file without
// loading it.
#pragma once

#include "win/windef.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

#define VOS_DOS_WINDOWS16 0x00010001u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

// The size of the file's version block, 0 when the file is missing or
// carries none. *handle is set to 0. A bare name is looked for like
// LoadLibrary does.
DWORD WINAPI GetFileVersionInfoSize(LPCSTR file, LPDWORD handle);
// Copies the block (at most size bytes). FALSE when there is none.
BOOL WINAPI GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
// "\" gives the VS_FIXEDFILEINFO inside the block.
BOOL WINAPI VerQueryValue(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);
