// CByteArray, a growable array of bytes (the read window's body text with
// its attachment markers is one). Indexes outside the array are ignored by
// the changing calls and read as 0.
#pragma once

#include "BoundedArray.h"
#include "CObject.h"

class CByteArray : public CObject {
  DECLARE_DYNAMIC(CByteArray)

 public:
  CByteArray() = default;
  ~CByteArray() override = default;

  int GetSize() const { return m_data.size(); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize) { m_data.resize(nNewSize); }  // new bytes are 0

  BYTE GetAt(int nIndex) const { return m_data.get(nIndex); }
  void SetAt(int nIndex, BYTE b) { m_data.set(nIndex, b); }
  BYTE& ElementAt(int nIndex) { return m_data.at(nIndex); }
  BYTE operator[](int nIndex) const { return GetAt(nIndex); }
  // The bytes themselves; null while the array is empty.
  BYTE* GetData() { return m_data.items().empty() ? nullptr : m_data.items().data(); }
  const BYTE* GetData() const { return m_data.items().empty() ? nullptr : m_data.items().data(); }

  int Add(BYTE b) { return m_data.add(b); }
  // nCount copies of b before nIndex; beyond the end: appended.
  void InsertAt(int nIndex, BYTE b, int nCount = 1) { m_data.insert(nIndex, b, nCount); }
  // The whole of pNewArray (which may be this one) before nStartIndex;
  // beyond the end: appended.
  void InsertAt(int nStartIndex, const CByteArray* pNewArray) {
    if (pNewArray) m_data.insert_all(nStartIndex, pNewArray->m_data.items());
  }
  void RemoveAt(int nIndex, int nCount = 1) { m_data.remove(nIndex, nCount); }
  void RemoveAll() { m_data.clear(); }

 private:
  BoundedArray<BYTE> m_data;
};
