// CStringArray, a growable array of CString values. Indexes outside the
// array are ignored by the changing calls and read as an empty string.
#pragma once

#include "BoundedArray.h"
#include "CObject.h"
#include "CString.h"

class CStringArray : public CObject {
  DECLARE_DYNAMIC(CStringArray)

 public:
  CStringArray() = default;
  ~CStringArray() override = default;

  int GetSize() const { return m_data.size(); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize) { m_data.resize(nNewSize); }

  CString GetAt(int nIndex) const { return m_data.get(nIndex); }
  void SetAt(int nIndex, const char* psz) { m_data.set(nIndex, CString(psz)); }
  CString& ElementAt(int nIndex) { return m_data.at(nIndex); }
  CString operator[](int nIndex) const { return GetAt(nIndex); }

  int Add(const char* psz) { return m_data.add(CString(psz)); }
  void InsertAt(int nIndex, const char* psz, int nCount = 1) { m_data.insert(nIndex, CString(psz), nCount); }
  void RemoveAt(int nIndex, int nCount = 1) { m_data.remove(nIndex, nCount); }
  void RemoveAll() { m_data.clear(); }

 private:
  BoundedArray<CString> m_data;
};
