// The values of a command line: "sys/" arguments carry key=value pairs joined
// by "&" (sys/addin=0x3f&newerteach=1), "app/" arguments carry one
// application's text (app/123/apparg=hello). A plain value object; there is
// no process-wide instance.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "winapi/types.h"

class CommandLine {
 public:
  // Parses the process's own command line when asked.
  explicit CommandLine(bool parseProcess = false);
  ~CommandLine();

  // Replaces everything parsed before. Null does nothing; an empty text only
  // empties. The first argument (the program) is skipped.
  void Parse(LPCWSTR text);
  // False for a null argument and for one of fewer than 5 characters; true
  // otherwise, also for an argument that is neither "sys/" nor "app/".
  bool ParseArgument(LPCWSTR argument);
  // Id 0: the "&"-joined pairs of a "sys/" argument. Another id: the text of
  // an "app/" argument (only what follows "apparg=" when it holds that).
  bool AddArgs(uint32_t appId, LPCWSTR text);
  // One key=value piece; a piece without "=" is a key with an empty value.
  // False for a null piece or one of fewer than 2 characters.
  bool AddPair(LPCWSTR piece);

  // Keys are compared case-sensitively.
  bool HasKey(const std::u16string& key) const;
  std::u16string GetString(const std::u16string& key) const;
  // The value read as an unsigned decimal number ("%lu", so 0x3f reads as 0).
  // The default when the key is absent or its value does not begin with a
  // number.
  uint32_t GetNumber(const std::u16string& key, uint32_t defaultValue) const;

  // The "app/" arguments: their ids in command-line order (repeats included)
  // and the last text given for each id.
  const std::vector<uint32_t>& AppIds() const { return m_appIds; }
  std::u16string GetAppText(uint32_t appId) const;

 private:
  std::map<std::u16string, std::u16string> m_values;
  std::map<uint32_t, std::u16string> m_appTexts;
  std::vector<uint32_t> m_appIds;
};
