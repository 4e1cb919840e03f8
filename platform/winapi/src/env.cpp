#include "winapi/env.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "path_map.h"
#include "shell_folders.h"
#include "winapi/codepage.h"
#include "winapi/env_sim.h"
#include "winapi/error.h"
#include "winapi/memory.h"
#include "winapi/module.h"
#include "winapi/shell.h"
#include "winapi/text.h"

extern char** environ;

using winapi::internal::FromUtf8;
using winapi::internal::ToUtf8;

namespace {

// setenv and getenv are not safe against each other; every access of ours
// goes through this lock.
std::mutex& EnvMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The names in the environment equal to name without regard to case; the
// exact spelling first. Lock held.
std::vector<std::string> MatchingNamesLocked(const std::string& name) {
  std::vector<std::string> names;
  if (getenv(name.c_str()) != nullptr) names.push_back(name);
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* eq = strchr(*e, '=');
    if (eq == nullptr || eq == *e) continue;
    std::string_view entry(*e, static_cast<size_t>(eq - *e));
    if (entry != name && SameNameIgnoringCase(entry, name)) names.emplace_back(entry);
  }
  return names;
}

bool ValidName(const std::string& name) {
  return !name.empty() && name.find('=') == std::string::npos;
}

// The variables a logon gives every process, with this user's profile
// folders. They live here, never in the host's environment: the host's own
// code takes TMP and TEMP for its temporary folder. A value the process sets,
// or a removal, holds until the platform root changes (a new logon).
class SessionVariables {
 public:
  static bool Is(const std::string& name) {
    return SameNameIgnoringCase(name, "TMP") || SameNameIgnoringCase(name, "TEMP") ||
           SameNameIgnoringCase(name, "USERPROFILE");
  }

  // Lock held.
  std::optional<std::string> Get(const std::string& name) {
    Refresh();
    const std::string key = Key(name);
    auto it = m_set.find(key);
    if (it != m_set.end()) return it->second;
    if (key == "USERPROFILE") {
      return ToUtf8(winapi::detail::SpecialFolderPath(CSIDL_PROFILE).value_or(u"C:\\Users\\user"));
    }
    return ToUtf8(winapi::detail::SessionTempFolder());
  }

  // Lock held.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    Refresh();
    m_set[Key(name)] = value;
  }

 private:
  static std::string Key(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return key;
  }
  void Refresh() {
    const uint64_t generation = winapi::detail::RootGeneration();
    if (generation == m_generation) return;
    m_generation = generation;
    m_set.clear();
  }

  uint64_t m_generation = 0;
  std::map<std::string, std::optional<std::string>> m_set;
};

SessionVariables& Session() {
  static SessionVariables* session = new SessionVariables;
  return *session;
}

std::optional<std::string> Lookup(const std::string& name) {
  if (!ValidName(name)) return std::nullopt;
  std::lock_guard lock(EnvMutex());
  if (SessionVariables::Is(name)) return Session().Get(name);
  auto names = MatchingNamesLocked(name);
  if (names.empty()) return std::nullopt;
  return std::string(getenv(names.front().c_str()));
}

bool Store(const std::string& name, const std::optional<std::string>& value) {
  if (!ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(EnvMutex());
  if (SessionVariables::Is(name)) {
    Session().Set(name, value);
    return true;
  }
  for (const auto& existing : MatchingNamesLocked(name)) unsetenv(existing.c_str());
  if (value && setenv(name.c_str(), value->c_str(), 1) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

std::u16string AnsiToWide(LPCSTR text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

std::string WideToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string ansi(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), n,
                        nullptr, nullptr);
  }
  return ansi;
}

template <class C>
DWORD DeliverValue(const std::basic_string<C>& value, C* buffer, DWORD size) {
  if (value.size() < size && buffer != nullptr) {
    memcpy(buffer, value.data(), value.size() * sizeof(C));
    buffer[value.size()] = 0;
    // An empty value answers 0, as an unset one does, but without an error.
    if (value.empty()) SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
  }
  return static_cast<DWORD>(value.size() + 1);
}

}  // namespace

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = Lookup(ToUtf8(name));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return DeliverValue(FromUtf8(*value), buffer, size);
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = Lookup(ToUtf8(AnsiToWide(name)));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return DeliverValue(WideToAnsi(FromUtf8(*value)), buffer, size);
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> utf8;
  if (value != nullptr) utf8 = ToUtf8(value);
  return Store(ToUtf8(name), utf8) ? TRUE : FALSE;
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> utf8;
  if (value != nullptr) utf8 = ToUtf8(AnsiToWide(value));
  return Store(ToUtf8(AnsiToWide(name)), utf8) ? TRUE : FALSE;
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string out;
  std::u16string_view rest(source);
  while (!rest.empty()) {
    size_t open = rest.find(u'%');
    if (open == std::u16string_view::npos) {
      out.append(rest);
      break;
    }
    out.append(rest.substr(0, open));
    size_t close = rest.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out.append(rest.substr(open));
      break;
    }
    std::u16string_view name = rest.substr(open + 1, close - open - 1);
    auto value = name.empty() ? std::nullopt : Lookup(ToUtf8(name));
    if (value) {
      out.append(FromUtf8(*value));
    } else {
      out.append(rest.substr(open, close - open + 1));
    }
    rest.remove_prefix(close + 1);
  }
  const auto needed = static_cast<DWORD>(out.size() + 1);
  if (destination != nullptr && size >= needed) {
    memcpy(destination, out.c_str(), needed * sizeof(char16_t));
  }
  return needed;
}

// ---- Command line ----------------------------------------------------------

namespace {

struct CommandLineState {
  std::mutex mutex;
  // Every line handed out stays alive: callers keep the pointer.
  std::list<std::u16string> lines;
  bool overridden = false;
};

CommandLineState& TheCommandLine() {
  static CommandLineState* state = new CommandLineState;
  return *state;
}

// Quotes one argument so that CommandLineToArgvW gives it back.
std::u16string QuoteArgument(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, u'\\');
  out.push_back(u'"');
  return out;
}

std::u16string ProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> args;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(FromUtf8(std::string_view(raw).substr(start, end - start)));
    start = end + 1;
  }
  std::u16string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line.push_back(u' ');
    if (i == 0) {
      // The program name admits no escapes: only quotes around it.
      bool quote = args[0].empty() || args[0].find_first_of(u" \t") != std::u16string::npos;
      line += quote ? u"\"" + args[0] + u"\"" : args[0];
    } else {
      line += QuoteArgument(args[i]);
    }
  }
  return line;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();
  // The program name: to the closing quote, or to the first blank.
  std::u16string program;
  if (i < n && line[i] == u'"') {
    ++i;
    while (i < n && line[i] != u'"') program.push_back(line[i++]);
    if (i < n) ++i;
  } else {
    while (i < n && line[i] != u' ' && line[i] != u'\t') program.push_back(line[i++]);
  }
  args.push_back(std::move(program));
  for (;;) {
    while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n) {
      char16_t c = line[i];
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'\\') {
        size_t count = 0;
        while (i + count < n && line[i + count] == u'\\') ++count;
        if (i + count < n && line[i + count] == u'"') {
          arg.append(count / 2, u'\\');
          if (count % 2 == 1) {
            arg.push_back(u'"');
            i += count + 1;
          } else {
            i += count;
          }
        } else {
          arg.append(count, u'\\');
          i += count;
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          // Inside quotes, "" is a literal quote and ends the quoted part.
          arg.push_back(u'"');
          i += 2;
          quoted = false;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace

LPWSTR WINAPI GetCommandLineW() {
  CommandLineState& state = TheCommandLine();
  std::lock_guard lock(state.mutex);
  if (state.lines.empty()) state.lines.push_back(ProcessCommandLine());
  return state.lines.back().data();
}

namespace sim::env {

void SetCommandLine(std::u16string_view commandLine) {
  CommandLineState& state = TheCommandLine();
  std::lock_guard lock(state.mutex);
  state.lines.emplace_back(commandLine.empty() ? ProcessCommandLine() : std::u16string(commandLine));
}

}  // namespace sim::env

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount) {
  if (commandLine == nullptr || argumentCount == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> args;
  if (*commandLine == 0) {
    char16_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    args.emplace_back(path, length);
  } else {
    args = SplitCommandLine(commandLine);
  }
  // One block: the pointer array (null-terminated) followed by the texts.
  size_t pointerBytes = (args.size() + 1) * sizeof(LPWSTR);
  size_t textUnits = 0;
  for (const auto& a : args) textUnits += a.size() + 1;
  auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, pointerBytes + textUnits * sizeof(char16_t)));
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<char16_t*>(block + pointerBytes);
  for (size_t k = 0; k < args.size(); ++k) {
    argv[k] = text;
    memcpy(text, args[k].c_str(), (args[k].size() + 1) * sizeof(char16_t));
    text += args[k].size() + 1;
  }
  argv[args.size()] = nullptr;
  *argumentCount = static_cast<int>(args.size());
  return argv;
}
