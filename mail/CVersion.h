// CVersion: the version resource of one file, read without loading it.
// The binding to Simple MAPI measures MAPI.DLL and MAPI32.DLL with it.
#pragma once

#include <cstdint>
#include <string>

#include "CObject.h"
#include "win/windows.h"

class CVersion : public CObject {
  DECLARE_DYNCREATE(CVersion)

 public:
  CVersion();
  // Stores the name and reads the file's version at once.
  explicit CVersion(const char* lpszFileName);
  ~CVersion() override;
  void Serialize(CArchive& ar) override;

  // TRUE when the version resource was read; also sets m_bValid.
  BOOL ReadVersionInfo();

  std::string m_strFileName;  // the file asked about
  int16_t m_bValid;           // 1 when the version resource was read
  DWORD m_dwFileVersionMS;
  DWORD m_dwFileVersionLS;
  DWORD m_dwProductVersionMS;
  DWORD m_dwProductVersionLS;
  // High and low word of the MS value, then of the LS value.
  WORD m_nFileMajor;
  WORD m_nFileMinor;
  WORD m_nFileBuild;
  WORD m_nFileRevision;
  WORD m_nProductMajor;
  WORD m_nProductMinor;
  WORD m_nProductBuild;
  WORD m_nProductRevision;
  std::string m_strFileVersion;     // "%d.%d.%d.%d" of the file version
  std::string m_strProductVersion;  // the same of the product version
};
