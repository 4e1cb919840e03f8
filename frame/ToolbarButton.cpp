/*
 * Makes the toolbar addins' image buttons, connects their listeners and places them in the
 * toolbar. CreateToolbarButton loads three pictures through LoadToolbarImage and hands back an
 * unplaced button; AddButtonToToolbar then sends it through the desktop facade. Problems with
 * pictures do not stop a button from being made.
 */
#include "frame/ToolbarButton.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "uikit/LXUtil.h"

using ATL::CComPtr;

namespace {

constexpr int kShowNormal = 5;
constexpr LONG kImageLoadFlag = 1;

// Null for a null button or one without the interface, which makes attaching and detaching do
// nothing.
CComPtr<ILXMessageSupporter> SupporterOf(ILXButton* button) {
  CComPtr<ILXMessageSupporter> supporter;
  if (button) (void)button->QueryInterface(__uuidof(ILXMessageSupporter), reinterpret_cast<void**>(&supporter));
  return supporter;
}

}  // namespace

CComPtr<ILXImage> LoadToolbarImage(const ToolbarButtonLook& look, LPCWSTR name) {
  CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image) || !image) return nullptr;
  (void)image->SetLoadFlag(kImageLoadFlag);
  // The parts are joined without a separator, so skinFolder must bring its own trailing backslash:
  // "a\" and "b.png" give the prefix followed by "a\b.png".
  CZRStringW path = Util::GetResPrefix();
  path += look.skinFolder;
  path += name;
  // A failed load is only logged; the image object is still returned and set on the button.
  if (FAILED(image->LoadFromFile(path))) {
    LogWrite(look.logFile, __LINE__, u"CreateToolbarButton", 3, look.logTag, u"the picture %s of the button is missing",
             name);
  }
  return image;
}

CComPtr<ILXButton> CreateToolbarButton(const ToolbarButtonLook& look) {
  CComPtr<ILXButton> button;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Button, __uuidof(ILXButton), reinterpret_cast<void**>(&button))) ||
      !button) {
    LogWrite(look.logFile, __LINE__, u"CreateToolbarButton", 2, look.logTag, u"no button; no %s button", look.name);
    return nullptr;
  }
  (void)button->Create(nullptr, 0);
  (void)button->SetName(look.name);
  // Null here means that no image object could be made; that state's picture is then left unset.
  if (CComPtr<ILXImage> normal = LoadToolbarImage(look, look.normalImage)) (void)button->SetNormalImage(normal);
  if (CComPtr<ILXImage> hover = LoadToolbarImage(look, look.hoverImage)) (void)button->SetHoverImage(hover);
  if (CComPtr<ILXImage> down = LoadToolbarImage(look, look.downImage)) (void)button->SetPressedImage(down);
  (void)button->SetSize(look.size, look.size);
  return button;
}

void AttachButtonListener(ILXButton* button, ILXMessageListener* listener) {
  if (!listener) return;
  if (CComPtr<ILXMessageSupporter> supporter = SupporterOf(button)) (void)supporter->AttachMessageListener(listener);
}

void DetachButtonListener(ILXButton* button, ILXMessageListener* listener) {
  if (!listener) return;
  // The listener must be the same pointer that was attached.
  if (CComPtr<ILXMessageSupporter> supporter = SupporterOf(button)) (void)supporter->RemoveMessageListener(listener);
}

void AddButtonToToolbar(ILXButton* button, int group, int order) {
  // The margins are set before the button joins the toolbar, and it is shown last, whatever the
  // facade answered.
  if (!button) return;
  (void)button->SetLayoutRecord(LXLayoutRecord{0, -1, 0, 0});
  (void)Desk_AddToolbarElement(button, group, order);
  (void)button->Show(kShowNormal);
}
