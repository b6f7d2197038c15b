// CByteArray, a growable array of bytes (the read window's body text with
// its attachment markers is one). Indexes outside the array are ignored by
// the changing calls and read as 0.
#pragma once

#include <vector>

#include "CObject.h"

class CByteArray : public CObject {
  DECLARE_DYNAMIC(CByteArray)

 public:
  CByteArray() = default;
  ~CByteArray() override = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize);  // new bytes are 0

  BYTE GetAt(int nIndex) const;
  void SetAt(int nIndex, BYTE b);
  BYTE& ElementAt(int nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
  BYTE operator[](int nIndex) const { return GetAt(nIndex); }
  // The bytes themselves; null while the array is empty.
  BYTE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const BYTE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  int Add(BYTE b);
  // nCount copies of b before nIndex; beyond the end: appended.
  void InsertAt(int nIndex, BYTE b, int nCount = 1);
  // The whole of pNewArray before nStartIndex; beyond the end: appended.
  void InsertAt(int nStartIndex, const CByteArray* pNewArray);
  void RemoveAt(int nIndex, int nCount = 1);
  void RemoveAll() { m_data.clear(); }

 private:
  std::vector<BYTE> m_data;
};
