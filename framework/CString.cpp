/*
 * Implements the string on top of one std::string, with int lengths and positions and -1 for "not
 * found". Null text pointers are treated as empty text, and the extraction methods check or clamp
 * their arguments before converting them to size_t, where a negative number would become huge.
 * Mid(nFirst), SpanIncluding and SpanExcluding are built on the counted Mid and Left. GetBuffer
 * and ReleaseBuffer form a pair: the first exposes the bytes for writing, the second sets the
 * length again.
 */
#include "CString.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "AfxGlobals.h"
#include "win/winres.h"

namespace {

// Bytes outside a to z pass through, so the bytes of multi-byte UTF-8 characters are not altered.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int sign_of(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

CString::CString(const char* psz) : m_str(psz ? psz : "") {}

// The source needs no terminating zero, and zeros within nLength are kept as content.
CString::CString(const char* pch, int nLength) {
  if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
  if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(const char* psz) {
  // psz may point into this very string (s = s.Mid(1) style code passes
  // temporaries, but s = (const char*)s + 1 does not).
  std::string copy(psz ? psz : "");
  m_str.swap(copy);
  return *this;
}

CString& CString::operator=(char ch) {
  m_str.assign(1, ch);
  return *this;
}

char CString::GetAt(int nIndex) const {
  // The position just past the last byte also gives 0, so a loop may run until it reads 0.
  if (nIndex < 0 || nIndex >= GetLength()) return 0;
  return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex < 0 || nIndex >= GetLength()) return;
  m_str[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& s) {
  m_str += s.m_str;
  return *this;
}

CString& CString::operator+=(const char* psz) {
  // The text is copied into a temporary before appending, so psz may point into this string.
  if (psz) m_str.append(std::string(psz));
  return *this;
}

CString& CString::operator+=(char ch) {
  m_str += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
CString operator+(const CString& a, const char* b) { return CString(a.m_str + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString(std::string(a ? a : "") + b.m_str); }
CString operator+(const CString& a, char b) { return CString(a.m_str + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_str); }

// Comparison stops at the first zero byte, even if the string holds more after it; sign_of reduces
// the result to -1, 0 or 1.
int CString::Compare(const char* psz) const { return sign_of(std::strcmp(m_str.c_str(), psz ? psz : "")); }

int CString::CompareNoCase(const char* psz) const {
  const char* a = m_str.c_str();
  const char* b = psz ? psz : "";
  for (;; ++a, ++b) {
    // Compared as unsigned, bytes from 0x80 up sort after ASCII whether or not plain char is
    // signed.
    unsigned char ca = static_cast<unsigned char>(ascii_lower(*a));
    unsigned char cb = static_cast<unsigned char>(ascii_lower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Left(int nCount) const {
  if (nCount <= 0) return CString();
  return CString(m_str.substr(0, static_cast<size_t>(nCount)));
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  // A negative start moves to 0 without shortening the count: for "abcdef", Mid(-2, 3) is "abc"
  // and Mid(4, 9) is "ef".
  if (nFirst < 0) nFirst = 0;
  if (nCount <= 0 || nFirst >= GetLength()) return CString();
  return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const {
  if (nCount <= 0) return CString();
  // Handled first because the subtraction below is unsigned and would wrap for a count above the
  // length.
  if (nCount >= GetLength()) return *this;
  return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const {
  // Counts the leading bytes found in the set: "123abc" with "0123456789" gives 3, so the result
  // is "123".
  size_t n = std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
  return Left(static_cast<int>(n));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
  size_t n = std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
  return Left(static_cast<int>(n));
}

void CString::MakeUpper() {
  for (char& c : m_str) c = ascii_upper(c);
}

void CString::MakeLower() {
  for (char& c : m_str) c = ascii_lower(c);
}

void CString::MakeReverse() { m_str.assign(m_str.rbegin(), m_str.rend()); }

void CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && is_blank(m_str[i])) ++i;
  m_str.erase(0, i);
}

void CString::TrimRight() {
  // Scans back to the last byte to keep; an all-blank string ends at 0.
  size_t n = m_str.size();
  while (n > 0 && is_blank(m_str[n - 1])) --n;
  m_str.resize(n);
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  // A start equal to the length has no byte to match, while the substring form below accepts it,
  // so an empty substring is found there.
  if (nStart >= GetLength()) return -1;
  size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* pszSub, int nStart) const {
  if (!pszSub) return -1;
  if (nStart < 0) nStart = 0;
  if (nStart > GetLength()) return -1;
  size_t pos = m_str.find(pszSub, static_cast<size_t>(nStart));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  size_t pos = m_str.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* pszCharSet) const {
  size_t pos = m_str.find_first_of(pszCharSet ? pszCharSet : "");
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  if (!pszFormat) {
    m_str.clear();
    return;
  }
  // The arguments may be this string itself (s.Format("%s!", (const char*)s)),
  // so the result is built aside and swapped in at the end.
  va_list measure;
  // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
  // the second pass.
  va_copy(measure, args);
  // Given no buffer, vsnprintf returns the length without the terminating zero: "%d" with 1234
  // gives 4, so 5 bytes are allocated below.
  int n = std::vsnprintf(nullptr, 0, pszFormat, measure);
  va_end(measure);
  // A formatting error leaves an empty string.
  if (n < 0) {
    m_str.clear();
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
  m_str.assign(buf.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT nID) {
  // String-table entries are short; 1024 bytes covers the longest the
  // program quotes and a cut one still ends inside a whole character.
  char buf[1024];
  int n = ::LoadString(AfxGetResourceHandle(), nID, buf, sizeof buf);
  // A failed load empties the string, so old text does not remain.
  m_str.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return n > 0;
}

char* CString::GetBuffer(int nMinBufLength) {
  // The grown part is zeros, so the old text still ends where it did for a
  // caller that reads the buffer before filling it.
  if (nMinBufLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufLength), '\0');
  return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  m_str.resize(static_cast<size_t>(nNewLength), '\0');
  return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  if (nNewLength < 0) {
    // After GetBuffer(10) on "abc" the size is 10; once a caller writes "hello" and a zero, this
    // finds 5 and the padding is cut off.
    nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
  }
  // A length beyond the buffer is limited to its size, so the resize cannot extend the string.
  if (static_cast<size_t>(nNewLength) > m_str.size()) nNewLength = GetLength();
  m_str.resize(static_cast<size_t>(nNewLength));
}
