// The account's guide state, "FreshmanGuide.ini" in the account's data
// folder + "Freshman\": section "FreshmanGuide", key "FreshmanState".
// 0 (absent) and -1 ask the badge service again; 255 is a finished guide.
#pragma once

#include <string>

#include "winapi/types.h"

class FreshmanGuideFile {
 public:
  static constexpr int kFinished = 255;

  // The file of the account (0 when unknown), its folder created.
  explicit FreshmanGuideFile(DWORD account);

  const std::u16string& Path() const { return m_path; }
  // 0 when the key is absent or the file unreadable.
  int ReadState() const;
  // False when it could not be written (logged).
  bool WriteState(int state) const;

 private:
  std::u16string m_folder;
  std::u16string m_path;
};
