/*
 * Hosts a folder frame as the child and content of a popup card. ShowFolder clears out the other
 * children, adopts the new frame, moves the size listener to it and shows the card; after that,
 * each size message from the frame fits the window to the card's rectangle. A press outside and
 * the holder's hide both arrive at HideCard, which resets the frame's place modes before the base
 * hides the card.
 */
#include "appscreen/FolderPopupWin.h"

#include <vector>

#include "appscreen/FolderFrame.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"

FolderPopupWin::FolderPopupWin() = default;

FolderPopupWin::~FolderPopupWin() = default;

STDMETHODIMP FolderPopupWin::Create(ILXElement* parent, DWORD flags) {
  // The card's own create makes the window; the layout is built into it.
  const HRESULT hr = AppScreenPopupCard::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"pandrel.xml|FolderPopupWin";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  (void)SetHidden(TRUE);
  return hr;
}

STDMETHODIMP FolderPopupWin::OnDestroy() {
  m_messages.Detach();
  return AppScreenPopupCard::OnDestroy();
}

STDMETHODIMP FolderPopupWin::HideCard() {
  // A card whose content is empty or is no folder frame gives a null pointer here and is simply
  // hidden.
  ATL::CComQIPtr<IFolderFrame> frame(m_content);
  if (frame) (void)frame->ResetPlaceModes();
  (void)AppScreenPopupCard::HideCard();
  return S_OK;
}

STDMETHODIMP FolderPopupWin::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                           LXWORD reserved) {
  // Only a press reported by this window itself counts; one sent by a child goes to the base. The
  // two out pointers may be null, so each is tested before it is written.
  if (message != nullptr && message->Id() == LXM_PRESSOUTSIDE && sender != nullptr &&
      ATL::CComPtr<ILXElement>(ThisElement()).IsEqualObject(sender)) {
    IPopupCard* card = this;
    (void)card->HideCard();
    if (result != nullptr) *result = 1;
    if (handled != nullptr) *handled = TRUE;
    return S_OK;
  }
  return AppScreenPopupCard::HandleMessage(sender, message, handled, result, reserved);
}

void FolderPopupWin::ShowFolder(IFolderFrame* frame, bool) {
  if (frame == nullptr) return;
  // The children are collected first and removed afterwards: removing inside the index loop would
  // shift the later ones down and skip some. The pointers also keep each child alive between its
  // removal and its destroy.
  std::vector<ATL::CComPtr<ILXElement>> others;
  LONG count = 0;
  if (SUCCEEDED(GetChildCount(&count))) {
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      if (SUCCEEDED(GetChildAt(i, &child)) && child && !child.IsEqualObject(frame)) others.push_back(child);
    }
  }
  for (ILXElement* child : others) {
    (void)RemoveChild(child);
    // The frame of the folder before goes for good: its destroy takes its
    // list logic off the service and lets go of the frame it holds.
    (void)child->Destroy();
  }
  // The frame was created with this window as its parent and may already be a child, so it is
  // added only when no child is left.
  LONG left = 0;
  if (SUCCEEDED(GetChildCount(&left)) && left == 0) (void)AddChild(frame, 0);
  // Detaching first drops the listener on the frame before, leaving just the new one.
  m_messages.Detach();
  if (SUCCEEDED(m_messages.Attach(ThisElement()))) {
    (void)m_messages.AddMessageListener(frame, LXM_SIZE, &FolderPopupWin::OnFrameResized);
  }
  (void)SetContent(frame);
  (void)frame->SetPosition(0, 0);
  (void)frame->SetHidden(FALSE);
  (void)ShowCard();
}

HRESULT FolderPopupWin::OnFrameResized(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  RECT rect{};
  IPopupCard* card = this;
  if (SUCCEEDED(card->GetCardRect(&rect))) (void)SetRect(rect);
  return S_OK;
}
