/*
 * Tells OLE when a drag of mirror items ends, and leaves the cursors to it.
 */
#include "mirrorscreen/MRDropSource.h"

#include "core/ComModule.h"

OBJECT_ENTRY_AUTO(CLSID_MRDropSource, CMRDropSource)

namespace {

constexpr DWORD kLeftButton = 0x0001;  // MK_LBUTTON

}  // namespace

STDMETHODIMP CMRDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) {
  // Tested first, so Escape wins even if the button is already up.
  if (fEscapePressed) return DRAGDROP_S_CANCEL;
  return (grfKeyState & kLeftButton) != 0 ? S_OK : DRAGDROP_S_DROP;
}

STDMETHODIMP CMRDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }
