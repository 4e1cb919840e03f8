#include "mirrorscreen/MirrorFileDrop.h"

#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "mirrorscreen/FileDropList.h"
#include "mirrorscreen/FileOp.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace {

constexpr UINT kYesNoInformation = 0x44;
constexpr int kOk = 1;
constexpr int kYes = 6;

void Note(int level, LPCWSTR text, const std::u16string& path) {
  LogWrite(u"file", __LINE__, u"func", level, u"MirrorScreen", u"%s: %s", text, path.c_str());
}

// Deleted for good, no box: the item is one this drop made or set aside.
void DeleteQuietly(const std::u16string& path) {
  std::u16string list = path;
  list.push_back(u'\0');
  list.push_back(u'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  if (SHFileOperationW(&op) != 0) Note(2, u"cannot remove", path);
}

// A name beside target that nothing holds.
std::u16string AsideName(const std::u16string& target) {
  for (int n = 1; n < 1000; ++n) {
    const std::string number = std::to_string(n);
    std::u16string candidate = target + u".replaced-" + std::u16string(number.begin(), number.end());
    if (!FileOp::PathExists(candidate)) return candidate;
  }
  return {};
}

bool AskReplace(const std::u16string& name) {
  const std::u16string text =
      std::u16string(LoadConfigString(u"MIRROR_SCREEN_DROP_REPLACE_PREFIX")) + name +
      LoadConfigString(u"MIRROR_SCREEN_DROP_REPLACE_SUFFIX");
  const int answer = Util::ShowODMessageBox(nullptr, text.c_str(), LoadConfigString(u"OD_TIP"), kYesNoInformation);
  return answer == kOk || answer == kYes;
}

}  // namespace

namespace MirrorFileDrop {

std::u16string LastDroppedName(IDataObject* data) {
  if (data == nullptr) return {};
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return {};
  std::u16string last;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
    auto drop = static_cast<HDROP>(medium.hGlobal);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    WCHAR buffer[kNameBufferChars] = {};
    for (UINT i = 0; i < count; ++i) {
      // A name that does not fit is left out rather than cut.
      if (DragQueryFileW(drop, i, nullptr, 0) >= kNameBufferChars) {
        Note(2, u"dropped name too long, skipped", std::u16string());
        continue;
      }
      const UINT length = DragQueryFileW(drop, i, buffer, kNameBufferChars);
      last.assign(buffer, length);
    }
  }
  // The medium may be its source's block with a release object: never DragFinish.
  ReleaseStgMedium(&medium);
  return last;
}

void TakeFile(const std::u16string& path, const std::u16string& desktop, bool mayMove) {
  if (path.empty() || desktop.empty()) return;
  const std::u16string from = FileOp::WithoutTrailingSlash(path);
  const std::u16string folder = FileOp::WithoutTrailingSlash(desktop);
  const std::u16string name = FileOp::FileNameOf(from);
  if (name.empty()) {
    Note(2, u"dropped path without a name", path);
    return;
  }
  const std::u16string target = folder + u"\\" + name;
  if (FileOp::SamePath(from, target)) {
    Note(3, u"dropped item is its own target, skipped", from);
    return;
  }
  if (FileOp::IsSelfOrBelow(folder, from)) {
    Note(2, u"dropped folder holds the desktop folder, refused", from);
    return;
  }
  const bool replacing = FileOp::PathExists(target);
  if (replacing && !AskReplace(name)) return;
  const bool copy = !mayMove || from.front() != desktop.front();
  // The item replaced waits aside until the new one is in.
  std::u16string aside;
  if (replacing) {
    aside = AsideName(target);
    if (aside.empty() || !MoveFileExW(target.c_str(), aside.c_str(), 0)) {
      Note(2, u"cannot set the replaced item aside, not taken", target);
      return;
    }
  }
  const int result = copy ? FileOp::CopyOrMove(from, folder) : FileOp::MoveItem(from, folder);
  const bool done = result == 0 && FileOp::PathExists(target) && (copy || !FileOp::PathExists(from));
  if (done) {
    if (!aside.empty()) DeleteQuietly(aside);
    return;
  }
  Note(2, copy ? u"copy failed" : u"move failed", from);
  // A half copy goes; a move that failed left its source, so what reached
  // the target is not the only copy only when the source is gone.
  if (FileOp::PathExists(target) && (copy || FileOp::PathExists(from))) DeleteQuietly(target);
  if (!aside.empty() && !FileOp::PathExists(target) && !MoveFileExW(aside.c_str(), target.c_str(), 0)) {
    Note(1, u"cannot put the replaced item back", aside);
  }
}

}  // namespace MirrorFileDrop
