// CObArray, a growable array of framework objects (CObject pointers). It
// owns nothing: RemoveAll forgets the pointers. Indexes outside the array
// are ignored by the changing calls and read as null, so a stale index
// never writes into freed memory.
#pragma once

#include "BoundedArray.h"
#include "CObject.h"

class CObArray : public CObject {
  DECLARE_DYNAMIC(CObArray)

 public:
  CObArray() = default;
  ~CObArray() override = default;

  int GetSize() const { return m_data.size(); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize) { m_data.resize(nNewSize); }  // new slots are null

  CObject* GetAt(int nIndex) const { return m_data.get(nIndex); }
  void SetAt(int nIndex, CObject* p) { m_data.set(nIndex, p); }
  CObject*& ElementAt(int nIndex) { return m_data.at(nIndex); }
  CObject* operator[](int nIndex) const { return GetAt(nIndex); }
  CObject** GetData() { return m_data.items().data(); }

  int Add(CObject* p) { return m_data.add(p); }  // the new element's index
  // Beyond the end: appended.
  void InsertAt(int nIndex, CObject* p, int nCount = 1) { m_data.insert(nIndex, p, nCount); }
  void RemoveAt(int nIndex, int nCount = 1) { m_data.remove(nIndex, nCount); }
  void RemoveAll() { m_data.clear(); }

 private:
  BoundedArray<CObject*> m_data;
};
