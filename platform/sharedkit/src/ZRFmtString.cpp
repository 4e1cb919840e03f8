#include "sharedkit/ZRFmtString.h"

#include <string_view>

namespace {

constexpr char16_t kMark = u'$';
constexpr LPCWSTR kDefaultNumberFormat = u"%lu";

bool ValidName(LPCWSTR name) {
  if (name == nullptr || name[0] == 0) return false;
  return std::u16string_view(name).find(kMark) == std::u16string_view::npos;
}

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

bool CFmtString::IsNumberFormat(LPCWSTR format) {
  if (format == nullptr) return false;
  const std::u16string_view text(format);
  int conversions = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      ++i;
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == u'%') {
      ++i;
      continue;
    }
    while (i < text.size() && std::u16string_view(u"-+ #0").find(text[i]) != std::u16string_view::npos) ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i < text.size() && text[i] == u'.') {
      ++i;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
    // Widths of 32 bits or less: none, "h", "hh", "l", "I32". Everything
    // else ("ll", "I64", "I", "z", "j", "t", "L") reads more than a DWORD.
    if (text.substr(i, 3) == u"I32") {
      i += 3;
    } else if (text.substr(i, 2) == u"hh") {
      i += 2;
    } else if (i < text.size() && (text[i] == u'h' || (text[i] == u'l' && text.substr(i, 2) != u"ll"))) {
      ++i;
    }
    if (i >= text.size()) return false;
    if (std::u16string_view(u"diuxXoc").find(text[i]) == std::u16string_view::npos) return false;
    ++i;
    ++conversions;
  }
  return conversions == 1;
}

void CFmtString::PropertyDWord(LPCWSTR name, DWORD value, LPCWSTR format) {
  if (!ValidName(name)) return;
  CZRStringW text;
  text.Format(IsNumberFormat(format) ? format : kDefaultNumberFormat, value);
  Set(name, text.Str());
}

void CFmtString::PropertyStr(LPCWSTR name, LPCWSTR value) {
  if (!ValidName(name)) return;
  Set(name, value ? std::u16string(value) : std::u16string());
}

void CFmtString::Set(LPCWSTR name, std::u16string value) {
  for (auto& [key, text] : m_properties) {
    if (key == name) {
      text = std::move(value);
      return;
    }
  }
  m_properties.emplace_back(name, std::move(value));
}

LPCWSTR CFmtString::GetProperty(LPCWSTR name) const {
  if (name == nullptr) return nullptr;
  for (const auto& [key, text] : m_properties) {
    if (key == name) return text.c_str();
  }
  return nullptr;
}

CZRStringW CFmtString::DoFormat(LPCWSTR templateText) const {
  if (templateText == nullptr) return CZRStringW();
  const std::u16string_view text(templateText);
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(kMark, i);
    if (open == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const size_t close = text.find(kMark, open + 1);
    if (close == std::u16string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    const std::u16string name(text.substr(open + 1, close - open - 1));
    LPCWSTR value = name.empty() ? nullptr : GetProperty(name.c_str());
    if (value != nullptr) {
      out.append(value);
      i = close + 1;
    } else {
      // Not a placeholder of ours: keep the '$' and look for one from the
      // next character, so that the closing mark may open the next one
      // ("$5 and $NUM$").
      out.push_back(kMark);
      i = open + 1;
    }
  }
  return CZRStringW(std::move(out));
}
