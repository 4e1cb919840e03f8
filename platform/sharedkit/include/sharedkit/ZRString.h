// CZRStringW: the platform's wide-string class, UTF-16 as on Windows, with the
// operations of a Windows-style string class. Indexes and lengths are in
// UTF-16 code units (int, as the Windows class counts them).
//
// Case rules (CompareNoCase, MakeLower, MakeUpper) fold ASCII letters only, as
// the C runtime does in its default locale; other characters compare by code
// unit.
#pragma once

#include <compare>
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "winapi/types.h"

class CZRStringW;

namespace sharedkit::detail {

// What a value becomes when it is handed to the wide printf of Format. A
// CZRStringW passes its text, as the Windows class allows; any other class
// type would be passed by hidden reference and print garbage, so it is
// rejected at compile time.
template <class T>
const T& FormatArg(const T& value) {
  static_assert(std::is_trivially_copyable_v<T>,
                "pass a text to Format as LPCWSTR (GetString()), not as a class object");
  return value;
}
inline LPCWSTR FormatArg(const CZRStringW& value);

}  // namespace sharedkit::detail

class CZRStringW {
 public:
  CZRStringW() = default;
  // A null text makes an empty string.
  CZRStringW(LPCWSTR text);  // NOLINT: implicit, as the Windows class
  CZRStringW(LPCWSTR text, int length);
  CZRStringW(WCHAR ch, int repeat = 1);
  explicit CZRStringW(std::u16string_view text);
  explicit CZRStringW(std::u16string text);
  CZRStringW(const CZRStringW&) = default;
  CZRStringW(CZRStringW&&) noexcept = default;
  ~CZRStringW() = default;

  CZRStringW& operator=(const CZRStringW&) = default;
  CZRStringW& operator=(CZRStringW&&) noexcept = default;
  CZRStringW& operator=(LPCWSTR text);
  CZRStringW& operator=(WCHAR ch);

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }

  // Always a zero-terminated text, never null. Valid until the string changes.
  LPCWSTR GetString() const { return m_text.c_str(); }
  operator LPCWSTR() const { return m_text.c_str(); }  // NOLINT: implicit, as the Windows class

  // The code unit at an index; 0 outside the string.
  WCHAR GetAt(int index) const;
  WCHAR operator[](int index) const { return GetAt(index); }
  // Ignored outside the string.
  void SetAt(int index, WCHAR ch);

  CZRStringW& operator+=(const CZRStringW& text);
  CZRStringW& operator+=(LPCWSTR text);
  CZRStringW& operator+=(WCHAR ch);
  void Append(LPCWSTR text);
  void Append(LPCWSTR text, int length);
  void AppendChar(WCHAR ch);

  // Ordinal comparison by UTF-16 code unit: < 0, 0 or > 0. A null text is empty.
  int Compare(LPCWSTR text) const;
  int CompareNoCase(LPCWSTR text) const;

  // Index of the first match at or after start, -1 when none or when start is
  // outside 0..length. An empty substring matches at start.
  int Find(WCHAR ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  // Index of the last occurrence, -1 when none.
  int ReverseFind(WCHAR ch) const;
  // Index of the first character that is in chars, -1 when none.
  int FindOneOf(LPCWSTR chars) const;

  // Substrings; counts are clamped to the string, negative counts are 0.
  CZRStringW Left(int count) const;
  CZRStringW Right(int count) const;
  CZRStringW Mid(int first) const;
  CZRStringW Mid(int first, int count) const;
  // The next token after start, skipping leading delimiters; start moves past
  // it. At the end: an empty string and start = -1.
  CZRStringW Tokenize(LPCWSTR delimiters, int& start) const;

  // Trim white space (space, tab, line breaks and the Unicode spaces), one
  // character, or any of a set of characters.
  CZRStringW& Trim();
  CZRStringW& Trim(WCHAR ch);
  CZRStringW& Trim(LPCWSTR chars);
  CZRStringW& TrimLeft();
  CZRStringW& TrimLeft(WCHAR ch);
  CZRStringW& TrimLeft(LPCWSTR chars);
  CZRStringW& TrimRight();
  CZRStringW& TrimRight(WCHAR ch);
  CZRStringW& TrimRight(LPCWSTR chars);

  CZRStringW& MakeLower();
  CZRStringW& MakeUpper();
  CZRStringW& MakeReverse();

  // Replace every occurrence; returns how many were replaced. An empty or null
  // old text replaces nothing; a null new text removes.
  int Replace(WCHAR oldCh, WCHAR newCh);
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  // Removes every occurrence of ch; returns how many.
  int Remove(WCHAR ch);
  // Insert before index (clamped to 0..length); returns the new length.
  int Insert(int index, WCHAR ch);
  int Insert(int index, LPCWSTR text);
  // Deletes count characters from index; returns the new length.
  int Delete(int index, int count = 1);
  // Keeps the first length characters.
  void Truncate(int length);

  // Windows wide printf: "%s" takes a wide text, "%d", "%u", "%lu", "%x" ...
  // A CZRStringW argument passes its text; other class objects do not compile.
  // A null format empties the string. The arguments may point into this string.
  template <class... Args>
  void Format(LPCWSTR format, const Args&... args) {
    FormatImpl(format, sharedkit::detail::FormatArg(args)...);
  }
  template <class... Args>
  void AppendFormat(LPCWSTR format, const Args&... args) {
    AppendFormatImpl(format, sharedkit::detail::FormatArg(args)...);
  }
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormatV(LPCWSTR format, va_list args);

  // A writable buffer of at least minLength characters plus the terminator;
  // the content up to the current length is kept. After writing, call
  // ReleaseBuffer: with -1 the length is up to the first zero, else newLength
  // (clamped to the buffer).
  LPWSTR GetBuffer();
  LPWSTR GetBuffer(int minLength);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // A new BSTR with the text (the caller frees it with SysFreeString).
  BSTR AllocSysString() const;

  // For the platform's own code.
  const std::u16string& Str() const { return m_text; }
  std::u16string_view View() const { return m_text; }

  friend bool operator==(const CZRStringW& a, const CZRStringW& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CZRStringW& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(const CZRStringW& a, WCHAR b) {
    return a.m_text.size() == 1 && a.m_text[0] == b;
  }
  friend std::strong_ordering operator<=>(const CZRStringW& a, const CZRStringW& b) {
    return a.m_text <=> b.m_text;
  }
  friend std::strong_ordering operator<=>(const CZRStringW& a, LPCWSTR b) {
    return a.Compare(b) <=> 0;
  }

 private:
  void FormatImpl(LPCWSTR format, ...);
  void AppendFormatImpl(LPCWSTR format, ...);

  std::u16string m_text;
};

CZRStringW operator+(const CZRStringW& a, const CZRStringW& b);
CZRStringW operator+(const CZRStringW& a, LPCWSTR b);
CZRStringW operator+(LPCWSTR a, const CZRStringW& b);
CZRStringW operator+(const CZRStringW& a, WCHAR b);
CZRStringW operator+(WCHAR a, const CZRStringW& b);

namespace sharedkit::detail {
inline LPCWSTR FormatArg(const CZRStringW& value) { return value.GetString(); }
}  // namespace sharedkit::detail

template <>
struct std::hash<CZRStringW> {
  size_t operator()(const CZRStringW& text) const noexcept {
    return std::hash<std::u16string>{}(text.Str());
  }
};
