#include "core/CommandLine.h"

#include <string_view>

#include "winapi/env.h"
#include "winapi/memory.h"
#include "winapi/wcrt.h"

namespace {

constexpr std::u16string_view kAppArg = u"apparg=";

// "%lu": the value when the text begins with a number, else `fallback`.
uint32_t ScanULong(const std::u16string& text, uint32_t fallback) {
  ULONG value = fallback;
  if (swscanf(text.c_str(), u"%lu", &value) != 1) return fallback;
  return value;
}

}  // namespace

CommandLine::CommandLine(bool parseProcess) {
  if (parseProcess) Parse(GetCommandLineW());
}

CommandLine::~CommandLine() = default;

void CommandLine::Parse(LPCWSTR text) {
  if (!text) return;
  m_values.clear();
  m_appTexts.clear();
  m_appIds.clear();
  if (!*text) return;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(text, &count);
  if (!args) return;
  for (int i = 1; i < count; ++i) ParseArgument(args[i]);
  LocalFree(args);
}

bool CommandLine::ParseArgument(LPCWSTR argument) {
  if (!argument) return false;
  // A private copy: the cutting below never touches the caller's text.
  const std::u16string arg(argument);
  if (arg.size() < 5) return false;
  const std::u16string prefix = arg.substr(0, 4);
  const std::u16string rest = arg.substr(4);
  if (_wcsicmp(prefix.c_str(), u"sys/") == 0) {
    AddArgs(0, rest.c_str());
    return true;
  }
  if (_wcsicmp(prefix.c_str(), u"app/") == 0) {
    const size_t slash = rest.find(u'/');
    const std::u16string idText = slash == std::u16string::npos ? rest : rest.substr(0, slash);
    const std::u16string appText = slash == std::u16string::npos ? std::u16string() : rest.substr(slash + 1);
    const uint32_t appId = ScanULong(idText, 0);
    if (appId != 0) AddArgs(appId, appText.c_str());
    return true;
  }
  return true;
}

bool CommandLine::AddArgs(uint32_t appId, LPCWSTR text) {
  const std::u16string value(text ? text : u"");
  if (appId == 0) {
    size_t start = 0;
    while (start <= value.size()) {
      size_t amp = value.find(u'&', start);
      if (amp == std::u16string::npos) amp = value.size();
      if (amp > start) AddPair(value.substr(start, amp - start).c_str());
      start = amp + 1;
    }
    return true;
  }
  m_appIds.push_back(appId);
  const size_t arg = value.find(kAppArg);
  m_appTexts[appId] = arg == std::u16string::npos ? value : value.substr(arg + kAppArg.size());
  return true;
}

bool CommandLine::AddPair(LPCWSTR piece) {
  if (!piece) return false;
  const std::u16string pair(piece);
  if (pair.size() < 2) return false;
  const size_t eq = pair.find(u'=');
  if (eq == std::u16string::npos) {
    m_values[pair] = std::u16string();
  } else {
    m_values[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  return true;
}

bool CommandLine::HasKey(const std::u16string& key) const { return m_values.count(key) != 0; }

std::u16string CommandLine::GetString(const std::u16string& key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? std::u16string() : it->second;
}

uint32_t CommandLine::GetNumber(const std::u16string& key, uint32_t defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  std::u16string value = it->second;
  _wcslwr(value.data());
  return ScanULong(value, defaultValue);
}

std::u16string CommandLine::GetAppText(uint32_t appId) const {
  auto it = m_appTexts.find(appId);
  return it == m_appTexts.end() ? std::u16string() : it->second;
}
