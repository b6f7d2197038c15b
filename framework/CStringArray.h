// CStringArray, a growable array of CString values. Indexes outside the
// array are ignored by the changing calls and read as an empty string.
#pragma once

#include <vector>

#include "CObject.h"
#include "CString.h"

class CStringArray : public CObject {
  DECLARE_DYNAMIC(CStringArray)

 public:
  CStringArray() = default;
  ~CStringArray() override = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize);

  CString GetAt(int nIndex) const;
  void SetAt(int nIndex, const char* psz);
  CString& ElementAt(int nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
  CString operator[](int nIndex) const { return GetAt(nIndex); }

  int Add(const char* psz);
  void InsertAt(int nIndex, const char* psz, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void RemoveAll() { m_data.clear(); }

 private:
  std::vector<CString> m_data;
};
