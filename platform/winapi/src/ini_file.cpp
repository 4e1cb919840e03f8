/*
 * Turns the bytes of an INI file into a list of lines and back, and finds and edits sections and
 * keys in that list. Decode picks the encoding, splits the text and settles on one line end;
 * Encode joins the lines again by the same settings. No parsed index is kept: lookups and edits
 * run Classify over the lines each time, so an edit has only the list to change. Lookups go
 * through FindSection and SectionEnd, which makes the first section of a name the one that counts.
 * An edited line is stored without bytes, which tells Encode to convert its text afresh.
 */
#include "ini_file.h"

#include "fs_common.h"
#include "winapi/codepage.h"
#include "winapi/text.h"

namespace winapi::detail {

namespace {

constexpr UINT kAnsiCodePage = 936;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The result is a view into the given text and must not outlive it. Only spaces and tabs go, so a
// stray '\r' stays.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes, bool* ascii) {
  *ascii = true;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    *ascii = false;
    // The number of continuation bytes that must follow, and the code point built up from the
    // payload bits.
    size_t extra = 0;
    uint32_t cp = 0;
    // The lead bytes C0 and C1 could only start overlong forms, so the range begins at C2. A
    // continuation byte in lead position ends up in the last branch.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the last byte of the sequence, so a sequence cut off by the end of
    // the file is refused before it is read.
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      // E4 B8 AD starts with 4, becomes 0x138 after the second byte and 0x4E2D after the third.
      cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 would give 0, ED A0 80 gives the
    // surrogate D800, and F4 90 80 80 gives 0x110000.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Expects the bytes after the BOM. An odd byte at the end is dropped.
std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the unsigned type a byte from 0x80 up could widen to a negative number and fill the
    // high half of the character.
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    text += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return text;
}

// The BOM goes first, since Decode recognises UTF-16 by nothing else.
std::string ToUtf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF);
    const char hi = static_cast<char>(c >> 8);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

std::u16string FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  // With a null buffer the call only returns the number of characters needed; the second call
  // fills a string of that size. Empty input returns earlier because the function treats a length
  // of 0 as an error.
  const int n = MultiByteToWideChar(kAnsiCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string text(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(kAnsiCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

// The text in code page 936, or nothing when it cannot hold every character.
std::optional<std::string> ToAnsi(std::u16string_view text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(kAnsiCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kAnsiCodePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                      nullptr);
  // A character the code page lacks may be replaced by a substitute without an error, so only
  // converting back and comparing shows that nothing was lost.
  if (FromAnsi(bytes) != text) return std::nullopt;
  return bytes;
}

// The lines of a text, without their ends, counting "\r\n" and "\n" ends.
template <class String>
std::vector<String> SplitLines(const String& text, size_t* crlf, size_t* lf) {
  // "a\r\nb\n" gives the lines "a" and "b" and counts one end of each kind. A line end at the very
  // end of the text adds no empty line after it.
  std::vector<String> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    // A last line without '\n' counts for neither kind and keeps a '\r' it may end in.
    if (end < text.size()) {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        ++*crlf;
      } else {
        ++*lf;
      }
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

IniDocument IniDocument::Empty() { return IniDocument(); }

// The order of the tests matters. A UTF-8 BOM is itself valid UTF-8, so it must be tested before
// IsValidUtf8, or the file would be marked kUtf8 and Encode would not put the BOM back.
IniDocument IniDocument::Decode(std::string_view bytes) {
  IniDocument doc;
  std::u16string text;
  bool ascii = false;
  size_t crlf = 0;
  size_t lf = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.m_encoding = IniEncoding::kUtf16Le;
    text = FromUtf16(bytes.substr(2), false);
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF) {
    doc.m_encoding = IniEncoding::kUtf16Be;
    text = FromUtf16(bytes.substr(2), true);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.m_encoding = IniEncoding::kUtf8Bom;
    text = internal::FromUtf8(bytes.substr(3));
  } else if (IsValidUtf8(bytes, &ascii)) {
    // An existing file of 0 bytes lands here as kAscii, so it is written as UTF-8, unlike a
    // missing file, which starts as UTF-16LE.
    doc.m_encoding = ascii ? IniEncoding::kAscii : IniEncoding::kUtf8;
    text = internal::FromUtf8(bytes);
  } else {
    // No GBK character holds a '\n' byte, so the bytes split into lines
    // before they are decoded, and each line keeps its own.
    doc.m_encoding = IniEncoding::kAnsi;
    for (std::string& line : SplitLines(std::string(bytes), &crlf, &lf)) {
      // The text must be decoded before the next statement moves the bytes out of the line.
      std::u16string decoded = FromAnsi(line);
      doc.m_lines.push_back(Line{std::move(decoded), std::move(line)});
    }
  }
  if (doc.m_encoding != IniEncoding::kAnsi) {
    for (std::u16string& line : SplitLines(text, &crlf, &lf)) doc.m_lines.push_back(Line{std::move(line), {}});
  }
  // The more frequent end wins, and a tie, such as a file with no line ends, gives "\r\n". Encode
  // uses this one end for the whole file, so mixed ends become uniform.
  doc.m_eol = (lf > crlf) ? u"\n" : u"\r\n";
  return doc;
}

// Each line is followed by an end, so a file whose last line had none gains one. An ANSI document
// is tried in its code page first and goes on to the UTF-16LE path only if a changed line does not
// fit.
std::optional<std::string> IniDocument::Encode() const {
  if (m_encoding == IniEncoding::kAnsi) {
    const std::string eol = m_eol == u"\n" ? "\n" : "\r\n";
    std::string bytes;
    bool fits = true;
    for (const auto& line : m_lines) {
      if (line.bytes) {
        // The kept bytes are used instead of the text, because converting the text back might give
        // other bytes.
        bytes += *line.bytes;
      } else if (std::optional<std::string> ansi = ToAnsi(line.text)) {
        bytes += *ansi;
      } else {
        fits = false;
        break;
      }
      bytes += eol;
    }
    if (fits) return bytes;
    for (const auto& line : m_lines) {
      // Moving to UTF-16 keeps only the text. If a line's text does not convert back to exactly
      // its own bytes, the text is not a full record of them, and the whole write is given up.
      if (line.bytes && ToAnsi(line.text) != line.bytes) {
        LogLine("ini", "a text does not fit code page 936 and the file holds bytes that do not decode; not written");
        return std::nullopt;
      }
    }
    LogLine("ini", "a text does not fit code page 936; the file is rewritten in UTF-16LE to keep it");
  }
  std::u16string text;
  for (const auto& line : m_lines) {
    text += line.text;
    text += m_eol;
  }
  switch (m_encoding) {
    case IniEncoding::kUtf16Le:
    // Reached for kAnsi only when a line did not fit. The document itself keeps kAnsi; the new
    // encoding is recognised by its BOM at the next Decode.
    case IniEncoding::kAnsi: return ToUtf16(text, false);
    case IniEncoding::kUtf16Be: return ToUtf16(text, true);
    case IniEncoding::kUtf8Bom: return "\xEF\xBB\xBF" + internal::ToUtf8(text);
    case IniEncoding::kUtf8:
    case IniEncoding::kAscii: return internal::ToUtf8(text);
  }
  return std::nullopt;
}

// Decides what a line is for every lookup and edit. Blank lines, comments and lines with nothing
// before the '=' stay kOther, so searches pass over them.
IniLine IniDocument::Classify(std::u16string_view raw) {
  IniLine line;
  const std::u16string_view text = Trim(raw.substr(0, raw.find(u'\0')));
  if (text.empty() || text[0] == u';') return line;
  if (text[0] == u'[') {
    const size_t close = text.find(u']');
    line.kind = IniLine::Kind::kSection;
    // For "[App]" the bracket is at index 4, so 3 characters are taken from index 1. Without a ']'
    // the name is the rest of the line, and text after a ']' is ignored.
    line.name = std::u16string(Trim(text.substr(1, close == std::u16string_view::npos ? text.npos : close - 1)));
    return line;
  }
  // Only the first '=' splits, so "a=b=c" is the key "a" with the value "b=c". Without one the
  // whole line is the name and hasValue stays false.
  const size_t eq = text.find(u'=');
  line.name = std::u16string(Trim(text.substr(0, eq)));
  if (line.name.empty()) return IniLine();
  line.kind = IniLine::Kind::kKey;
  if (eq != std::u16string_view::npos) {
    line.hasValue = true;
    line.value = std::u16string(Trim(text.substr(eq + 1)));
  }
  return line;
}

size_t IniDocument::FindSection(std::u16string_view section) const {
  section = Trim(section);
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const IniLine line = Classify(m_lines[i].text);
    if (line.kind == IniLine::Kind::kSection && EqualsNoCase(line.name, section)) return i;
  }
  return std::u16string::npos;
}

// Gives the index after the section's last line. Comments and blank lines before the next header
// still belong to this section, so DeleteSection removes them too.
size_t IniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < m_lines.size() && Classify(m_lines[i].text).kind != IniLine::Kind::kSection) ++i;
  return i;
}

std::vector<std::u16string> IniDocument::SectionNames() const {
  std::vector<std::u16string> names;
  for (const auto& raw : m_lines) {
    const IniLine line = Classify(raw.text);
    if (line.kind != IniLine::Kind::kSection) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || EqualsNoCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

// Repeated keys and key lines without '=' are included; callers that want neither must filter
// them.
bool IniDocument::SectionKeys(std::u16string_view section, std::vector<IniLine>* keys) const {
  keys->clear();
  const size_t header = FindSection(section);
  if (header == std::u16string::npos) return false;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    IniLine line = Classify(m_lines[i].text);
    if (line.kind == IniLine::Kind::kKey) keys->push_back(std::move(line));
  }
  return true;
}

// The first match wins. It may be a line without '=', so the caller has to check hasValue before
// using the value.
std::optional<IniLine> IniDocument::FindKey(std::u16string_view section, std::u16string_view key) const {
  const size_t header = FindSection(section);
  if (header == std::u16string::npos) return std::nullopt;
  key = Trim(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    IniLine line = Classify(m_lines[i].text);
    if (line.kind == IniLine::Kind::kKey && EqualsNoCase(line.name, key)) return line;
  }
  return std::nullopt;
}

// The value is stored as given; blanks around it stay in the file but are trimmed when it is read.
// A missing section is added at the end of the file.
bool IniDocument::SetKey(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = Trim(section);
  key = Trim(key);
  const std::u16string added = std::u16string(key) + u"=" + std::u16string(value);
  const size_t header = FindSection(section);
  if (header == std::u16string::npos) {
    m_lines.push_back(Line{u"[" + std::u16string(section) + u"]", {}});
    m_lines.push_back(Line{added, {}});
    return true;
  }
  const size_t end = SectionEnd(header);
  // Starting at the header puts the first key of an empty section right below it. Otherwise a new
  // key follows the last one: with keys at 1 and 2 and a blank line at 3, it is inserted at 3 and
  // the blank line moves down.
  size_t lastKey = header;
  for (size_t i = header + 1; i < end; ++i) {
    const IniLine line = Classify(m_lines[i].text);
    if (line.kind != IniLine::Kind::kKey) continue;
    lastKey = i;
    if (EqualsNoCase(line.name, key)) {
      // The key keeps the spelling it has in the file.
      std::u16string rewritten = line.name + u"=" + std::u16string(value);
      // The whole text is compared, so setting "a = 1" to 1 still counts as a change, to "a=1".
      if (m_lines[i].text == rewritten) return false;
      m_lines[i] = Line{std::move(rewritten), {}};
      return true;
    }
  }
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), Line{added, {}});
  return true;
}

bool IniDocument::DeleteKey(std::u16string_view section, std::u16string_view key) {
  const size_t header = FindSection(section);
  if (header == std::u16string::npos) return false;
  key = Trim(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const IniLine line = Classify(m_lines[i].text);
    // A key line without '=' matches as well. Only this line goes; comments next to it stay.
    if (line.kind == IniLine::Kind::kKey && EqualsNoCase(line.name, key)) {
      m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

bool IniDocument::DeleteSection(std::u16string_view section) {
  bool changed = false;
  // Every copy of the section goes, so that a read afterwards finds none.
  for (size_t header = FindSection(section); header != std::u16string::npos; header = FindSection(section)) {
    const size_t end = SectionEnd(header);
    // Erasing shifts the lines behind it, so the loop searches again from the top instead of
    // reusing an index. Each round removes a header, so it comes to an end.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    changed = true;
  }
  return changed;
}

bool IniDocument::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines) {
  std::vector<Line> added;
  for (const auto& text : lines) added.push_back(Line{text, {}});
  const size_t header = FindSection(section);
  if (header == std::u16string::npos) {
    m_lines.push_back(Line{u"[" + std::u16string(Trim(section)) + u"]", {}});
    m_lines.insert(m_lines.end(), added.begin(), added.end());
    return true;
  }
  const size_t end = SectionEnd(header);
  // The body is compared line by line with its comments and blank lines, because a replacement
  // drops those as well.
  bool same = end - header - 1 == lines.size();
  for (size_t i = 0; same && i < lines.size(); ++i) same = m_lines[header + 1 + i].text == lines[i];
  if (same) return false;
  // The header line is left out of the range, so it keeps its spelling and its bytes, and its
  // index stays valid for the insert below.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1),
                m_lines.begin() + static_cast<std::ptrdiff_t>(end));
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1), added.begin(), added.end());
  return true;
}

}  // namespace winapi::detail
