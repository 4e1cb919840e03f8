#include <memory>
#include <mutex>
#include <string>

#include "SpellTable.h"
#include "sharedkit/PlatformLog.h"
#include "sharedkit/ZRConvert.h"
#include "sharedkit/ZRSpellCode.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"

namespace {

constexpr UINT kGbk = 936;
constexpr char16_t kTableName[] = u"spellcode.dat";

using sharedkit::detail::SpellTable;

struct TableState {
  std::mutex mutex;
  bool tried = false;
  std::shared_ptr<const SpellTable> table;
};

TableState& State() {
  static TableState state;
  return state;
}

std::shared_ptr<const SpellTable> ReadTable() {
  using sharedkit::internal::LogPlatform;
  char16_t bin[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(u"OrvixBinPath", bin, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    LogPlatform(1, u"sharedkit", u"spell codes: no bin folder (\"OrvixBinPath\"), names are not spelled");
    return nullptr;
  }
  std::u16string path(bin, length);
  if (path.back() != u'\\') path += u'\\';
  path += kTableName;
  const auto hostPath = winapi::internal::ToHostPath(path);
  std::string bytes;
  if (!hostPath || !winapi::internal::ReadWholeFile(*hostPath, &bytes)) {
    LogPlatform(1, u"sharedkit", u"spell codes: cannot read %s, names are not spelled", path.c_str());
    return nullptr;
  }
  std::string error;
  std::unique_ptr<SpellTable> table = SpellTable::Parse(bytes, &error);
  if (!table) {
    const std::u16string why = winapi::internal::FromUtf8(error);
    LogPlatform(1, u"sharedkit", u"spell codes: %s is damaged (%s), names are not spelled", path.c_str(), why.c_str());
    return nullptr;
  }
  return table;
}

std::shared_ptr<const SpellTable> Table() {
  TableState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.tried) {
    state.tried = true;
    state.table = ReadTable();
  }
  return state.table;
}

std::u16string DecodeGbk(const char* gbk) {
  std::u16string out;
  if (!gbk || !*gbk) return out;
  const int needed = MultiByteToWideChar(kGbk, 0, gbk, -1, nullptr, 0);
  if (needed <= 1) return out;
  out.resize(static_cast<size_t>(needed));
  const int written = MultiByteToWideChar(kGbk, 0, gbk, -1, out.data(), needed);
  out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
  return out;
}

// ASCII letters and digits, full-width ones folded to ASCII; 0 otherwise.
char16_t AsciiAlnum(char16_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
  const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  return alnum ? c : 0;
}

}  // namespace

namespace Util::Convert {

std::string UnicodeToGBK(LPCWSTR text) {
  std::string out;
  if (!text || !*text) return out;
  const int needed = WideCharToMultiByte(kGbk, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return out;
  out.resize(static_cast<size_t>(needed));
  const int written = WideCharToMultiByte(kGbk, 0, text, -1, out.data(), needed, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
  return out;
}

CZRStringW GBKToUnicode(const char* gbk) { return CZRStringW(DecodeGbk(gbk)); }

}  // namespace Util::Convert

namespace Util::Py {

bool LoadSpellTable() { return Table() != nullptr; }

std::string MakeSpellCode(const char* gbk, int mode) {
  std::string out;
  if (!gbk || (mode != kSpellInitials && mode != kSpellFull)) return out;
  const bool initials = mode == kSpellInitials;
  const std::u16string text = DecodeGbk(gbk);
  const std::shared_ptr<const SpellTable> table = Table();
  std::vector<const std::string*> syllables;
  auto put = [&](const std::string& syllable) {
    if (initials) {
      out.push_back(syllable[0]);
    } else {
      out += syllable;
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    if (AsciiAlnum(text[i])) {
      out.push_back(static_cast<char>(AsciiAlnum(text[i])));
      for (++i; i < text.size() && AsciiAlnum(text[i]); ++i) {
        if (!initials) out.push_back(static_cast<char>(AsciiAlnum(text[i])));
      }
      continue;
    }
    if (table) {
      const size_t length = table->LongestWord(std::u16string_view(text).substr(i), &syllables);
      if (length > 0) {
        for (const std::string* syllable : syllables) put(*syllable);
        i += length;
        continue;
      }
      if (const std::string* syllable = table->CharReading(text[i])) put(*syllable);
    }
    ++i;
  }
  return out;
}

}  // namespace Util::Py

namespace sim::sharedkit {

void ForgetSpellTable() {
  TableState& state = State();
  std::lock_guard lock(state.mutex);
  state.tried = false;
  state.table.reset();
}

}  // namespace sim::sharedkit
