// CPtrArray, a growable array of untyped pointers (the read-window list is
// one). Indexes outside the array are ignored by the changing calls and
// read as null, so a stale index never writes into freed memory.
#pragma once

#include <vector>

#include "CObject.h"

class CPtrArray : public CObject {
  DECLARE_DYNAMIC(CPtrArray)

 public:
  CPtrArray() = default;
  ~CPtrArray() override = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int nNewSize);  // new slots are null

  void* GetAt(int nIndex) const;
  void SetAt(int nIndex, void* p);
  void*& ElementAt(int nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
  void* operator[](int nIndex) const { return GetAt(nIndex); }
  void** GetData() { return m_data.data(); }

  int Add(void* p);  // the new element's index
  void InsertAt(int nIndex, void* p, int nCount = 1);  // beyond the end: appended
  void RemoveAt(int nIndex, int nCount = 1);
  void RemoveAll() { m_data.clear(); }

 private:
  std::vector<void*> m_data;
};
