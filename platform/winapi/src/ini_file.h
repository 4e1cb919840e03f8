// An INI file as lines of text, kept as read so that a write changes only
// what it must and leaves comments, blank lines and order alone.
//
// Encodings. Windows reads a file with a UTF-16 BOM as Unicode and anything
// else in the ANSI code page, and writes new files in ANSI. Here a new file is
// written in UTF-16LE with a BOM, so that Chinese texts survive whatever the
// ANSI code page. A file is read as UTF-16 (LE or BE) after its BOM, as UTF-8
// after a UTF-8 BOM or when its bytes are valid UTF-8, else as ANSI (code
// page 936). It is written back in the encoding it has, with two exceptions
// that keep data: a pure-ASCII file that gains other characters becomes UTF-8
// (ASCII is UTF-8, and GBK bytes could later pass for UTF-8), and an ANSI file
// that gains a character code page 936 cannot hold becomes UTF-16LE.
//
// The lines of an ANSI file keep the bytes they were read from until they are
// changed, so that a write leaves other lines byte for byte, also where their
// bytes do not decode. Such a file that would have to become UTF-16LE is not
// written at all, since those bytes have no UTF-16 form.
//
// Section and key names given by the caller are trimmed as the names in the
// file are. A line's text ends at a U+0000, as the caller's names do, so such
// a line never reads as two names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

enum class IniEncoding { kUtf16Le, kUtf16Be, kUtf8Bom, kUtf8, kAscii, kAnsi };

struct IniLine {
  enum class Kind { kOther, kSection, kKey };
  Kind kind = Kind::kOther;
  std::u16string name;   // the section or key name, trimmed
  std::u16string value;  // the value, trimmed (keys only)
  bool hasValue = false; // a key line with '='
};

class IniDocument {
 public:
  static IniDocument Decode(std::string_view bytes);
  static IniDocument Empty();
  // The file's bytes; nothing when writing would lose bytes of unchanged lines.
  [[nodiscard]] std::optional<std::string> Encode() const;

  static IniLine Classify(std::u16string_view line);

  // Names of the sections in file order, each once.
  std::vector<std::u16string> SectionNames() const;
  // The key lines of the first section of that name; false when there is none.
  bool SectionKeys(std::u16string_view section, std::vector<IniLine>* keys) const;
  // The key line in the first section of that name.
  std::optional<IniLine> FindKey(std::u16string_view section, std::u16string_view key) const;

  // Edits; each returns whether the text changed.
  bool SetKey(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool DeleteSection(std::u16string_view section);
  bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines);

  IniEncoding encoding() const { return m_encoding; }

 private:
  struct Line {
    std::u16string text;
    std::optional<std::string> bytes;  // as read from an ANSI file, until changed
  };

  // Index of the header line of the first section of that name, or npos; the
  // section runs to the next header.
  size_t FindSection(std::u16string_view section) const;
  size_t SectionEnd(size_t header) const;

  IniEncoding m_encoding = IniEncoding::kUtf16Le;
  std::u16string m_eol = u"\r\n";
  std::vector<Line> m_lines;
};

}  // namespace winapi::detail
