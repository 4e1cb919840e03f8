// Another application in OLE drags: a foreign window that records what is
// dragged over and dropped on it, and a foreign drag of files onto a point.
#pragma once

#include <string>
#include <vector>

#include "winapi/ole.h"
#include "winapi/window.h"

namespace sim::winapi {

struct ForeignDropLog {
  // "enter x,y", "over x,y", "leave", "drop x,y" in order.
  std::vector<std::string> calls;
  // The files of the last drop (CF_HDROP), empty when it carried none.
  std::vector<std::u16string> files;
  DWORD lastKeys = 0;
  size_t drops = 0;
  // The effects the source allowed at the last enter and at the last drop.
  DWORD enterEffects = 0;
  DWORD dropEffects = 0;
  // The "Preferred DropEffect" of the last drop, 0 when it carried none.
  DWORD preferredEffect = 0;
  // The size of the last drop's CF_HDROP block, 0 when it carried none.
  SIZE_T fileListBytes = 0;
};

// A visible top-level window of another program over rect with a drop
// target that answers answer (within the allowed effects). It goes with
// sim::winapi::Reset or DestroyWindow.
HWND CreateForeignDropWindow(const RECT& rect, DWORD answer = DROPEFFECT_COPY);
// Null for a window that is not one.
const ForeignDropLog* ForeignDrops(HWND hwnd);

// A CF_HDROP block (GMEM_MOVEABLE) of the paths; the caller frees it.
HGLOBAL MakeFileList(const std::vector<std::u16string>& paths);

// Another program drags paths as CF_HDROP from one screen point to another
// and drops them there (or gives up when drop is false): each point's window
// target hears DragEnter or DragOver, a target left behind DragLeave, the
// last Drop. Answers the effect of the drop (DROPEFFECT_NONE when there was
// no target or it refused).
DWORD ForeignDragFiles(const std::vector<std::u16string>& paths, POINT from, POINT to,
                       DWORD okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE, bool drop = true);

// The forms another program's drag of files may take.
struct ForeignDragOptions {
  DWORD okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  bool drop = true;
  // Also offers the GUI framework's own file list (format "LXFileList": a
  // 32-bit count, then the zero-ended paths), which the framework hands its
  // elements as a count and the paths; statedCount, when set, is written in
  // place of the number of paths.
  bool frameworkFileList = false;
  int statedCount = -1;
  // The CF_HDROP medium is the source's own block with a release object
  // (pUnkForRelease): ReleaseStgMedium releases the object and leaves the
  // block, which the source frees when the drag is over.
  bool releaseObject = false;
};
DWORD ForeignDrag(const std::vector<std::u16string>& paths, POINT from, POINT to, const ForeignDragOptions& options);
// Releases of the release objects that foreign drags handed out.
size_t ForeignMediumReleases();

}  // namespace sim::winapi
