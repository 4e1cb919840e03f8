// Builds the spell table that sharedkit's spell codes read at run time, from
// two text sources of Debian's data packages:
//   words    the text dump of libime's pinyin dictionary ("word syl'syl score"
//            per line), of which each word keeps its best-scoring reading;
//   readings Unihan_Readings.txt, whose kMandarin gives each character its
//            most customary reading (tone marks dropped, ü as "v").
// Characters and words that code page 936 cannot hold are left out: the spell
// codes read GBK text only.
//
//   SpellTableGen <words.txt> <Unihan_Readings.txt> <out>
//
// Output, little-endian:
//   "PSPL", u32 version 1
//   u32 syllable count, then per syllable: u8 length, ASCII letters
//   u32 character count, then per character (ascending): u16 code, u16 syllable
//   u32 word count, then per word: u8 length n (2 or more), n u16 codes,
//       n u16 syllables; sorted by the first two codes, then longest first
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return {};
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return {};
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// A pinyin letter without its tone mark; 0 for anything else.
char Toneless(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp);
  if (cp >= 'A' && cp <= 'Z') return static_cast<char>(cp - 'A' + 'a');
  static const std::map<char32_t, char> kMarks = {
      {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'},
      {U'è', 'e'}, {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'},
      {U'ì', 'i'}, {U'ō', 'o'}, {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'},
      {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'},
      {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {0x0304, 0}, {0x030C, 0}};
  auto it = kMarks.find(cp);
  return it == kMarks.end() ? 0 : it->second;
}

// The BMP characters that code page 936 holds.
std::vector<bool> GbkCharacters() {
  std::vector<bool> holds(0x10000, false);
  iconv_t cd = iconv_open("CP936", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "SpellTableGen: iconv has no CP936\n";
    std::exit(1);
  }
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    char16_t unit = static_cast<char16_t>(cp);
    char* in = reinterpret_cast<char*>(&unit);
    size_t inLeft = 2;
    char buffer[8];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) holds[cp] = true;
  }
  iconv_close(cd);
  return holds;
}

class Syllables {
 public:
  uint16_t Index(const std::string& syllable) {
    auto [it, inserted] = m_index.try_emplace(syllable, static_cast<uint16_t>(m_list.size()));
    if (inserted) m_list.push_back(syllable);
    return it->second;
  }
  const std::vector<std::string>& List() const { return m_list; }

 private:
  std::unordered_map<std::string, uint16_t> m_index;
  std::vector<std::string> m_list;
};

struct Word {
  std::u16string chars;
  std::vector<uint16_t> syllables;
  double score;
};

void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: SpellTableGen <words.txt> <Unihan_Readings.txt> <out>\n";
    return 2;
  }
  const std::vector<bool> gbk = GbkCharacters();
  Syllables syllables;

  std::map<char16_t, uint16_t> characters;
  std::ifstream readings(argv[2]);
  if (!readings) {
    std::cerr << "SpellTableGen: cannot read " << argv[2] << "\n";
    return 1;
  }
  for (std::string line; std::getline(readings, line);) {
    if (line.rfind("U+", 0) != 0) continue;
    std::istringstream fields(line);
    std::string code, key, value;
    if (!std::getline(fields, code, '\t') || !std::getline(fields, key, '\t') || key != "kMandarin") continue;
    std::getline(fields, value);
    const unsigned long cp = std::stoul(code.substr(2), nullptr, 16);
    if (cp >= 0x10000 || !gbk[cp]) continue;
    // The first reading is the most customary one.
    std::string syllable;
    for (char32_t c : DecodeUtf8(value.substr(0, value.find(' ')))) {
      if (char t = Toneless(c)) syllable.push_back(t);
    }
    if (!syllable.empty()) characters[static_cast<char16_t>(cp)] = syllables.Index(syllable);
  }

  std::ifstream dump(argv[1]);
  if (!dump) {
    std::cerr << "SpellTableGen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::unordered_map<std::u16string, Word> words;
  std::map<char16_t, std::pair<double, uint16_t>> singles;
  size_t lines = 0;
  for (std::string line; std::getline(dump, line);) {
    ++lines;
    std::istringstream fields(line);
    std::string text, reading;
    double score = 0;
    if (!(fields >> text >> reading >> score)) continue;
    std::u16string chars;
    bool usable = true;
    for (char32_t c : DecodeUtf8(text)) {
      if (c >= 0x10000 || !gbk[c]) usable = false;
      chars.push_back(static_cast<char16_t>(c));
    }
    if (!usable || chars.empty()) continue;
    std::vector<uint16_t> readingIndexes;
    std::istringstream parts(reading);
    for (std::string part; std::getline(parts, part, '\'');) {
      if (part.empty() || part.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        usable = false;
        break;
      }
      readingIndexes.push_back(syllables.Index(part));
    }
    if (!usable || readingIndexes.size() != chars.size()) continue;
    if (chars.size() == 1) {
      auto it = singles.find(chars[0]);
      if (it == singles.end() || score > it->second.first) singles[chars[0]] = {score, readingIndexes[0]};
      continue;
    }
    auto it = words.find(chars);
    if (it == words.end()) {
      words.emplace(chars, Word{chars, std::move(readingIndexes), score});
    } else if (score > it->second.score) {
      it->second.syllables = std::move(readingIndexes);
      it->second.score = score;
    }
  }
  if (lines == 0 || words.empty() || characters.empty()) {
    std::cerr << "SpellTableGen: the sources hold no words or no readings\n";
    return 1;
  }
  // A character without a kMandarin reading takes the dictionary's best one.
  for (const auto& [c, best] : singles) characters.try_emplace(c, best.second);

  std::vector<const Word*> sorted;
  sorted.reserve(words.size());
  for (const auto& [key, word] : words) {
    if (word.chars.size() <= 255) sorted.push_back(&word);
  }
  std::sort(sorted.begin(), sorted.end(), [](const Word* a, const Word* b) {
    if (a->chars[0] != b->chars[0]) return a->chars[0] < b->chars[0];
    if (a->chars[1] != b->chars[1]) return a->chars[1] < b->chars[1];
    if (a->chars.size() != b->chars.size()) return a->chars.size() > b->chars.size();
    return a->chars < b->chars;
  });

  std::string out = "PSPL";
  PutU32(out, 1);
  PutU32(out, static_cast<uint32_t>(syllables.List().size()));
  for (const std::string& s : syllables.List()) {
    out.push_back(static_cast<char>(s.size()));
    out += s;
  }
  PutU32(out, static_cast<uint32_t>(characters.size()));
  for (const auto& [c, s] : characters) {
    PutU16(out, c);
    PutU16(out, s);
  }
  PutU32(out, static_cast<uint32_t>(sorted.size()));
  for (const Word* w : sorted) {
    out.push_back(static_cast<char>(w->chars.size()));
    for (char16_t c : w->chars) PutU16(out, c);
    for (uint16_t s : w->syllables) PutU16(out, s);
  }

  const std::string temporary = std::string(argv[3]) + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
      std::cerr << "SpellTableGen: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[3]) != 0) {
    std::cerr << "SpellTableGen: cannot rename " << temporary << "\n";
    return 1;
  }
  std::cout << "spell table: " << syllables.List().size() << " syllables, " << characters.size()
            << " characters, " << sorted.size() << " words, " << out.size() << " bytes\n";
  return 0;
}
