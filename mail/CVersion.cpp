/*
 * Reads a file's version resource into numbers and dotted text. The constructor taking a name runs
 * ReadVersionInfo at once, which copies the raw block into temporary global memory, picks four
 * DWORDs at fixed offsets, splits them into words and formats them. The object keeps only these
 * copies, since the block is freed before returning.
 */
#include "mail/CVersion.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNCREATE(CVersion, CObject)

namespace {

// The fixed file information of a 16-bit version block: the block header
// and its "VS_VERSION_INFO" key take the first 20 bytes.
constexpr DWORD kFileVersionMS = 28;
constexpr DWORD kFileVersionLS = 32;
constexpr DWORD kProductVersionMS = 36;
constexpr DWORD kProductVersionLS = 40;

// Copies bytes rather than casting, so the offset needs no alignment; the caller must ensure that
// offset + 4 lies within the block.
DWORD dword_at(const BYTE* block, DWORD offset) {
  DWORD v;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

// Four WORDs need at most 4 * 5 digits, 3 dots and the terminator, 24 bytes, so 32 suffice.
std::string four_numbers(WORD a, WORD b, WORD c, WORD d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", a, b, c, d);
  return buf;
}

}  // namespace

CVersion::CVersion()
    : m_bValid(0),
      m_dwFileVersionMS(0),
      m_dwFileVersionLS(0),
      m_dwProductVersionMS(0),
      m_dwProductVersionLS(0),
      m_nFileMajor(0),
      m_nFileMinor(0),
      m_nFileBuild(0),
      m_nFileRevision(0),
      m_nProductMajor(0),
      m_nProductMinor(0),
      m_nProductBuild(0),
      m_nProductRevision(0) {}

// The result of the read is dropped; after a failure m_bValid and the numbers keep the zeros from
// the delegated constructor.
CVersion::CVersion(const char* lpszFileName) : CVersion() {
  m_strFileName = lpszFileName ? lpszFileName : "";
  ReadVersionInfo();
}

CVersion::~CVersion() = default;

void CVersion::Serialize(CArchive&) {}

BOOL CVersion::ReadVersionInfo() {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(m_strFileName.c_str(), &handle);
  // A block too short to hold the product version counts as none, rather
  // than being read past its end.
  if (size < kProductVersionLS + sizeof(DWORD)) return FALSE;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  if (mem == 0) return FALSE;
  BYTE* block = static_cast<BYTE*>(GlobalLock(mem));
  // A movable block has no address until locked, and from here each exit must unlock before
  // freeing.
  if (block == nullptr) {
    GlobalFree(mem);
    return FALSE;
  }
  if (!GetFileVersionInfo(m_strFileName.c_str(), 0, size, block)) {
    GlobalUnlock(mem);
    GlobalFree(mem);
    return FALSE;
  }
  m_dwFileVersionMS = dword_at(block, kFileVersionMS);
  m_dwFileVersionLS = dword_at(block, kFileVersionLS);
  m_dwProductVersionMS = dword_at(block, kProductVersionMS);
  m_dwProductVersionLS = dword_at(block, kProductVersionLS);
  // For example, an MS value of 0x0003000A gives major 3 and minor 10.
  m_nFileMajor = HIWORD(m_dwFileVersionMS);
  m_nFileMinor = LOWORD(m_dwFileVersionMS);
  m_nFileBuild = HIWORD(m_dwFileVersionLS);
  m_nFileRevision = LOWORD(m_dwFileVersionLS);
  m_nProductMajor = HIWORD(m_dwProductVersionMS);
  m_nProductMinor = LOWORD(m_dwProductVersionMS);
  m_nProductBuild = HIWORD(m_dwProductVersionLS);
  m_nProductRevision = LOWORD(m_dwProductVersionLS);
  m_strFileVersion = four_numbers(m_nFileMajor, m_nFileMinor, m_nFileBuild, m_nFileRevision);
  m_strProductVersion =
      four_numbers(m_nProductMajor, m_nProductMinor, m_nProductBuild, m_nProductRevision);
  m_bValid = 1;
  GlobalUnlock(mem);
  GlobalFree(mem);
  return TRUE;
}
