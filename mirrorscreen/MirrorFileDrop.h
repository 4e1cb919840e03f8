// MirrorFileDrop: files that another program drops on a mirror grid go into
// the user's desktop folder (the framework's file list is read by
// FileDropList::ReadFrameworkList); a data object's CF_HDROP names go through
// a buffer of MAX_PATH characters, the last name that fits being the one taken.
//
// Nothing is lost on the way: a path that is its own target is skipped, a
// folder that holds the desktop folder is refused, a name the desktop folder
// holds is replaced only when the user says so, and a copy or move that fails
// midway leaves the old item in place and the source as it was.
//
// UI thread only.
#pragma once

#include <string>

#include "winapi/ole.h"

namespace MirrorFileDrop {

inline constexpr UINT kNameBufferChars = 260;

// The last name of the data object's CF_HDROP that fits the buffer; "" when
// none. The medium is released as its owner asks (ReleaseStgMedium).
std::u16string LastDroppedName(IDataObject* data);

// Takes one dropped path into the desktop folder (desktop ends with "\"): a
// move when mayMove and the path lies on the desktop folder's drive (by its
// first character), else a copy.
void TakeFile(const std::u16string& path, const std::u16string& desktop, bool mayMove);

}  // namespace MirrorFileDrop
