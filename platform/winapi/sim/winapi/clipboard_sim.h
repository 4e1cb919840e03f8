// The clipboard as another program uses it, for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::winapi {

// Files on the clipboard as the file manager puts them after a copy
// (DROPEFFECT_COPY) or a cut (DROPEFFECT_MOVE): CF_HDROP and "Preferred
// DropEffect".
void PutFilesOnClipboard(const std::vector<std::u16string>& paths, DWORD effect);

struct ClipboardFiles {
  std::vector<std::u16string> paths;
  std::optional<DWORD> effect;  // "Preferred DropEffect", when there
};
// What the clipboard's CF_HDROP names; nullopt without one.
std::optional<ClipboardFiles> ReadClipboardFiles();
// The bytes of the clipboard's block of a format; nullopt without one.
std::optional<std::vector<BYTE>> ClipboardBytes(UINT format);
// Another program keeps the clipboard open: OpenClipboard fails meanwhile.
void HoldClipboardElsewhere(bool held);
// Empties it and forgets the formats (sim::winapi::Reset does too).
void ResetClipboard();

}  // namespace sim::winapi
