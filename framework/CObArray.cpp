#include "CObArray.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CObArray, CObject)

void CObArray::SetSize(int nNewSize) { m_data.resize(static_cast<size_t>(std::max(nNewSize, 0)), nullptr); }

CObject* CObArray::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return m_data[static_cast<size_t>(nIndex)];
}

void CObArray::SetAt(int nIndex, CObject* p) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_data[static_cast<size_t>(nIndex)] = p;
}

int CObArray::Add(CObject* p) {
  m_data.push_back(p);
  return GetSize() - 1;
}

void CObArray::InsertAt(int nIndex, CObject* p, int nCount) {
  if (nCount <= 0) return;
  size_t at = static_cast<size_t>(std::clamp(nIndex, 0, GetSize()));
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(nCount), p);
}

void CObArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
  int last = std::min(GetSize(), nIndex + nCount);
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
}
