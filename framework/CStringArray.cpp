#include "CStringArray.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStringArray, CObject)

void CStringArray::SetSize(int nNewSize) { m_data.resize(static_cast<size_t>(std::max(nNewSize, 0))); }

CString CStringArray::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return CString();
  return m_data[static_cast<size_t>(nIndex)];
}

void CStringArray::SetAt(int nIndex, const char* psz) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_data[static_cast<size_t>(nIndex)] = psz;
}

int CStringArray::Add(const char* psz) {
  m_data.emplace_back(psz);
  return GetSize() - 1;
}

void CStringArray::InsertAt(int nIndex, const char* psz, int nCount) {
  if (nCount <= 0) return;
  size_t at = static_cast<size_t>(std::clamp(nIndex, 0, GetSize()));
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(nCount), CString(psz));
}

void CStringArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
  int last = std::min(GetSize(), nIndex + nCount);
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
}
