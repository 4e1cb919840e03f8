#include "sharedkit/ZRString.h"

#include <algorithm>

#include "Printf.h"
#include "winapi/com.h"

namespace {

std::u16string_view ViewOf(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

char16_t FoldLower(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? ch + (u'a' - u'A') : ch; }
char16_t FoldUpper(char16_t ch) { return ch >= u'a' && ch <= u'z' ? ch - (u'a' - u'A') : ch; }

bool IsSpace(char16_t ch) {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
         ch == 0x205F || ch == 0x3000;
}

template <class Pred>
void TrimLeftIf(std::u16string& text, Pred pred) {
  size_t i = 0;
  while (i < text.size() && pred(text[i])) ++i;
  text.erase(0, i);
}

template <class Pred>
void TrimRightIf(std::u16string& text, Pred pred) {
  size_t n = text.size();
  while (n > 0 && pred(text[n - 1])) --n;
  text.resize(n);
}

auto InSet(LPCWSTR chars) {
  std::u16string_view set = ViewOf(chars);
  return [set](char16_t ch) { return set.find(ch) != std::u16string_view::npos; };
}

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

CZRStringW::CZRStringW(LPCWSTR text) : m_text(ViewOf(text)) {}

CZRStringW::CZRStringW(LPCWSTR text, int length) {
  if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CZRStringW::CZRStringW(WCHAR ch, int repeat) {
  if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

CZRStringW::CZRStringW(std::u16string_view text) : m_text(text) {}

CZRStringW::CZRStringW(std::u16string text) : m_text(std::move(text)) {}

CZRStringW& CZRStringW::operator=(LPCWSTR text) {
  // The text may point into this string.
  std::u16string copy(ViewOf(text));
  m_text.swap(copy);
  return *this;
}

CZRStringW& CZRStringW::operator=(WCHAR ch) {
  m_text.assign(1, ch);
  return *this;
}

WCHAR CZRStringW::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : WCHAR(0);
}

void CZRStringW::SetAt(int index, WCHAR ch) {
  if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

CZRStringW& CZRStringW::operator+=(const CZRStringW& text) {
  m_text += text.m_text;
  return *this;
}

CZRStringW& CZRStringW::operator+=(LPCWSTR text) {
  Append(text);
  return *this;
}

CZRStringW& CZRStringW::operator+=(WCHAR ch) {
  m_text.push_back(ch);
  return *this;
}

void CZRStringW::Append(LPCWSTR text) {
  // append(string_view) copes with a text that points into this string.
  m_text.append(std::u16string(ViewOf(text)));
}

void CZRStringW::Append(LPCWSTR text, int length) {
  if (!text || length <= 0) return;
  std::u16string_view view = ViewOf(text);
  m_text.append(std::u16string(view.substr(0, static_cast<size_t>(length))));
}

void CZRStringW::AppendChar(WCHAR ch) { m_text.push_back(ch); }

int CZRStringW::Compare(LPCWSTR text) const {
  return Sign(std::u16string_view(m_text).compare(ViewOf(text)));
}

int CZRStringW::CompareNoCase(LPCWSTR text) const {
  std::u16string_view other = ViewOf(text);
  size_t n = std::min(m_text.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t a = FoldLower(m_text[i]);
    char16_t b = FoldLower(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return m_text.size() == other.size() ? 0 : (m_text.size() < other.size() ? -1 : 1);
}

int CZRStringW::Find(WCHAR ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t pos = m_text.find(ch, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CZRStringW::Find(LPCWSTR sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t pos = m_text.find(ViewOf(sub), static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CZRStringW::ReverseFind(WCHAR ch) const {
  size_t pos = m_text.rfind(ch);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CZRStringW::FindOneOf(LPCWSTR chars) const {
  std::u16string_view set = ViewOf(chars);
  if (set.empty()) return -1;
  size_t pos = m_text.find_first_of(set);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CZRStringW CZRStringW::Left(int count) const {
  return CZRStringW(
      std::u16string_view(m_text).substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CZRStringW CZRStringW::Right(int count) const {
  int n = Clamp(count, 0, GetLength());
  return CZRStringW(std::u16string_view(m_text).substr(static_cast<size_t>(GetLength() - n)));
}

CZRStringW CZRStringW::Mid(int first) const { return Mid(first, GetLength()); }

CZRStringW CZRStringW::Mid(int first, int count) const {
  int from = Clamp(first, 0, GetLength());
  int n = Clamp(count, 0, GetLength() - from);
  return CZRStringW(
      std::u16string_view(m_text).substr(static_cast<size_t>(from), static_cast<size_t>(n)));
}

CZRStringW CZRStringW::Tokenize(LPCWSTR delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CZRStringW();
  }
  std::u16string_view set = ViewOf(delimiters);
  size_t from = set.empty() ? static_cast<size_t>(start)
                            : m_text.find_first_not_of(set, static_cast<size_t>(start));
  if (from == std::u16string::npos) {
    start = -1;
    return CZRStringW();
  }
  size_t to = set.empty() ? std::u16string::npos : m_text.find_first_of(set, from);
  if (to == std::u16string::npos) to = m_text.size();
  // Past the delimiter that ended the token, as the Windows class does.
  start = static_cast<int>(to == m_text.size() ? to : to + 1);
  return CZRStringW(std::u16string_view(m_text).substr(from, to - from));
}

CZRStringW& CZRStringW::Trim() { return TrimRight().TrimLeft(); }
CZRStringW& CZRStringW::Trim(WCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CZRStringW& CZRStringW::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CZRStringW& CZRStringW::TrimLeft() {
  TrimLeftIf(m_text, IsSpace);
  return *this;
}

CZRStringW& CZRStringW::TrimLeft(WCHAR ch) {
  TrimLeftIf(m_text, [ch](char16_t c) { return c == ch; });
  return *this;
}

CZRStringW& CZRStringW::TrimLeft(LPCWSTR chars) {
  TrimLeftIf(m_text, InSet(chars));
  return *this;
}

CZRStringW& CZRStringW::TrimRight() {
  TrimRightIf(m_text, IsSpace);
  return *this;
}

CZRStringW& CZRStringW::TrimRight(WCHAR ch) {
  TrimRightIf(m_text, [ch](char16_t c) { return c == ch; });
  return *this;
}

CZRStringW& CZRStringW::TrimRight(LPCWSTR chars) {
  TrimRightIf(m_text, InSet(chars));
  return *this;
}

CZRStringW& CZRStringW::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldLower);
  return *this;
}

CZRStringW& CZRStringW::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldUpper);
  return *this;
}

CZRStringW& CZRStringW::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

int CZRStringW::Replace(WCHAR oldCh, WCHAR newCh) {
  if (oldCh == newCh) return 0;
  int count = 0;
  for (char16_t& c : m_text) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CZRStringW::Replace(LPCWSTR oldText, LPCWSTR newText) {
  std::u16string_view from = ViewOf(oldText);
  if (from.empty()) return 0;
  // Copies: either text may point into this string.
  std::u16string pattern(from);
  std::u16string replacement(ViewOf(newText));
  std::u16string out;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_text.find(pattern, pos);
    if (hit == std::u16string::npos) break;
    out.append(m_text, pos, hit - pos);
    out += replacement;
    pos = hit + pattern.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_text, pos, std::u16string::npos);
  m_text.swap(out);
  return count;
}

int CZRStringW::Remove(WCHAR ch) {
  size_t before = m_text.size();
  std::erase(m_text, ch);
  return static_cast<int>(before - m_text.size());
}

int CZRStringW::Insert(int index, WCHAR ch) {
  m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
  return GetLength();
}

int CZRStringW::Insert(int index, LPCWSTR text) {
  std::u16string copy(ViewOf(text));
  m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), copy);
  return GetLength();
}

int CZRStringW::Delete(int index, int count) {
  if (index < 0 || index >= GetLength() || count <= 0) return GetLength();
  m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

void CZRStringW::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_text.resize(static_cast<size_t>(length));
}

void CZRStringW::FormatV(LPCWSTR format, va_list args) {
  std::u16string out;
  if (format) out = sharedkit::detail::FormatWideV(format, args);
  m_text.swap(out);
}

void CZRStringW::AppendFormatV(LPCWSTR format, va_list args) {
  if (!format) return;
  m_text += sharedkit::detail::FormatWideV(format, args);
}

void CZRStringW::FormatImpl(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CZRStringW::AppendFormatImpl(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

LPWSTR CZRStringW::GetBuffer() { return m_text.data(); }

LPWSTR CZRStringW::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength), u'\0');
  return m_text.data();
}

LPWSTR CZRStringW::GetBufferSetLength(int length) {
  m_text.resize(static_cast<size_t>(std::max(length, 0)), u'\0');
  return m_text.data();
}

void CZRStringW::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    size_t end = m_text.find(u'\0');
    if (end != std::u16string::npos) m_text.resize(end);
  } else if (newLength < GetLength()) {
    m_text.resize(static_cast<size_t>(newLength));
  }
}

BSTR CZRStringW::AllocSysString() const {
  return SysAllocStringLen(m_text.c_str(), static_cast<UINT>(m_text.size()));
}

CZRStringW operator+(const CZRStringW& a, const CZRStringW& b) {
  CZRStringW out(a);
  out += b;
  return out;
}

CZRStringW operator+(const CZRStringW& a, LPCWSTR b) {
  CZRStringW out(a);
  out += b;
  return out;
}

CZRStringW operator+(LPCWSTR a, const CZRStringW& b) {
  CZRStringW out(a);
  out += b;
  return out;
}

CZRStringW operator+(const CZRStringW& a, WCHAR b) {
  CZRStringW out(a);
  out += b;
  return out;
}

CZRStringW operator+(WCHAR a, const CZRStringW& b) {
  CZRStringW out(a);
  out += b;
  return out;
}
