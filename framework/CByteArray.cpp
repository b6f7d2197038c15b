#include "CByteArray.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CByteArray, CObject)

void CByteArray::SetSize(int nNewSize) { m_data.resize(static_cast<size_t>(std::max(nNewSize, 0)), 0); }

BYTE CByteArray::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return 0;
  return m_data[static_cast<size_t>(nIndex)];
}

void CByteArray::SetAt(int nIndex, BYTE b) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_data[static_cast<size_t>(nIndex)] = b;
}

int CByteArray::Add(BYTE b) {
  m_data.push_back(b);
  return GetSize() - 1;
}

void CByteArray::InsertAt(int nIndex, BYTE b, int nCount) {
  if (nCount <= 0) return;
  size_t at = static_cast<size_t>(std::clamp(nIndex, 0, GetSize()));
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(nCount), b);
}

void CByteArray::InsertAt(int nStartIndex, const CByteArray* pNewArray) {
  if (!pNewArray || pNewArray->m_data.empty()) return;
  // A copy first: the array may be inserted into itself.
  std::vector<BYTE> copy = pNewArray->m_data;
  size_t at = static_cast<size_t>(std::clamp(nStartIndex, 0, GetSize()));
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
}

void CByteArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
  int last = std::min(GetSize(), nIndex + nCount);
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
}
