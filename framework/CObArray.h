// CObArray, a growable array of framework objects (CObject pointers). It
// owns nothing: RemoveAll forgets the pointers. Indexes outside the array
// are ignored by the changing calls and read as null, so a stale index
// never writes into freed memory.
#pragma once

#include <vector>

#include "CObject.h"

class CObArray : public CObject {
  DECLARE_DYNAMIC(CObArray)

 public:
  CObArray() = default;
  ~CObArray() override = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize);  // new slots are null

  CObject* GetAt(int nIndex) const;
  void SetAt(int nIndex, CObject* p);
  CObject*& ElementAt(int nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
  CObject* operator[](int nIndex) const { return GetAt(nIndex); }
  CObject** GetData() { return m_data.data(); }

  int Add(CObject* p);  // the new element's index
  void InsertAt(int nIndex, CObject* p, int nCount = 1);  // beyond the end: appended
  void RemoveAt(int nIndex, int nCount = 1);
  void RemoveAll() { m_data.clear(); }

 private:
  std::vector<CObject*> m_data;
};
