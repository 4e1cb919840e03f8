#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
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

namespace {

constexpr UINT kGbk = 936;
constexpr char16_t kTableName[] = u"spellcode.dat";

using sharedkit::detail::SpellTable;

struct TableState {
  std::mutex mutex;
  bool tried = false;
  std::shared_ptr<const SpellTable> table;
};

// The table file mapped read-only, read in place.
class MappedFile : public SpellTable::Bytes {
 public:
  // Null when the file cannot be opened or mapped.
  static std::unique_ptr<MappedFile> Open(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::unique_ptr<MappedFile> file;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      const size_t size = static_cast<size_t>(st.st_size);
      if (size == 0) {
        file.reset(new MappedFile(nullptr, 0));
      } else if (void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); at != MAP_FAILED) {
        // The parse reads it once from start to end.
        (void)::madvise(at, size, MADV_SEQUENTIAL);
        file.reset(new MappedFile(at, size));
      }
    }
    ::close(fd);
    return file;
  }
  ~MappedFile() override {
    if (m_at) ::munmap(m_at, m_size);
  }
  std::string_view View() const override { return {static_cast<const char*>(m_at), m_size}; }
  // After the parse: the lookups touch a few pages each, so only the pages
  // they read need to stay in memory.
  void ReadAtRandom() const {
    if (!m_at) return;
    (void)::madvise(m_at, m_size, MADV_DONTNEED);
    (void)::madvise(m_at, m_size, MADV_RANDOM);
  }

 private:
  MappedFile(void* at, size_t size) : m_at(at), m_size(size) {}
  void* m_at;
  size_t m_size;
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
  std::unique_ptr<MappedFile> bytes = hostPath ? MappedFile::Open(hostPath->c_str()) : nullptr;
  if (!bytes) {
    LogPlatform(1, u"sharedkit", u"spell codes: cannot read %s, names are not spelled", path.c_str());
    return nullptr;
  }
  const MappedFile* mapped = bytes.get();
  std::string error;
  std::unique_ptr<SpellTable> table = SpellTable::Parse(std::move(bytes), &error);
  if (!table) {
    const std::u16string why = winapi::internal::FromUtf8(error);
    LogPlatform(1, u"sharedkit", u"spell codes: %s is damaged (%s), names are not spelled", path.c_str(), why.c_str());
    return nullptr;
  }
  mapped->ReadAtRandom();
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

// One conversion into a buffer of the most it can need (a GBK character is
// one or two bytes), not a measuring pass before it.
std::u16string DecodeGbk(const char* gbk) {
  std::u16string out;
  if (!gbk || !*gbk) return out;
  const size_t bytes = std::strlen(gbk);
  out.resize(bytes + 1);
  const int written = MultiByteToWideChar(kGbk, 0, gbk, -1, out.data(), static_cast<int>(out.size()));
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
  // At most two bytes a character, as in DecodeGbk one pass.
  const size_t units = std::char_traits<char16_t>::length(text);
  out.resize(2 * units + 1);
  const int written =
      WideCharToMultiByte(kGbk, 0, text, -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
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
