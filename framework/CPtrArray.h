// CPtrArray, a growable array of untyped pointers (the read-window list is
// one). Indexes outside the array are ignored by the changing calls and
// read as null, so a stale index never writes into freed memory.
#pragma once

#include "BoundedArray.h"
#include "CObject.h"

class CPtrArray : public CObject {
  DECLARE_DYNAMIC(CPtrArray)

 public:
  CPtrArray() = default;
  ~CPtrArray() override = default;

  int GetSize() const { return m_data.size(); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize) { m_data.resize(nNewSize); }  // new slots are null

  void* GetAt(int nIndex) const { return m_data.get(nIndex); }
  void SetAt(int nIndex, void* p) { m_data.set(nIndex, p); }
  void*& ElementAt(int nIndex) { return m_data.at(nIndex); }
  void* operator[](int nIndex) const { return GetAt(nIndex); }
  void** GetData() { return m_data.items().data(); }

  int Add(void* p) { return m_data.add(p); }  // the new element's index
  // Beyond the end: appended.
  void InsertAt(int nIndex, void* p, int nCount = 1) { m_data.insert(nIndex, p, nCount); }
  void RemoveAt(int nIndex, int nCount = 1) { m_data.remove(nIndex, nCount); }
  void RemoveAll() { m_data.clear(); }

 private:
  BoundedArray<void*> m_data;
};
