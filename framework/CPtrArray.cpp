#include "CPtrArray.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

void CPtrArray::SetSize(int nNewSize) { m_data.resize(static_cast<size_t>(std::max(nNewSize, 0)), nullptr); }

void* CPtrArray::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return m_data[static_cast<size_t>(nIndex)];
}

void CPtrArray::SetAt(int nIndex, void* p) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_data[static_cast<size_t>(nIndex)] = p;
}

int CPtrArray::Add(void* p) {
  m_data.push_back(p);
  return GetSize() - 1;
}

void CPtrArray::InsertAt(int nIndex, void* p, int nCount) {
  if (nCount <= 0) return;
  size_t at = static_cast<size_t>(std::clamp(nIndex, 0, GetSize()));
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(nCount), p);
}

void CPtrArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
  int last = std::min(GetSize(), nIndex + nCount);
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
}
