// The image buttons that the toolbar addins put on the title bar: a
// framework button with its name, the normal, hover and pressed pictures of
// its skin folder and its size; its message listener attached and detached
// in pairs, and the messages it hears sorted; placed in the toolbar by key.
#pragma once

#include "atl/atlbase.h"
#include "uikit/uikit.h"

struct ToolbarButtonLook {
  LPCWSTR name;
  // Below the framework's resource prefix, ending in "\".
  LPCWSTR skinFolder;
  LPCWSTR normalImage;
  LPCWSTR hoverImage;
  LPCWSTR downImage;
  LONG size;
  // The log file and tag of the addin, for a missing picture.
  LPCWSTR logFile;
  LPCWSTR logTag;
};

// A new button made and dressed; null (logged) when the framework makes none.
ATL::CComPtr<ILXButton> CreateToolbarButton(const ToolbarButtonLook& look);
// The framework image object of a picture of the skin folder (logged when
// the file is missing), or null without an image object.
ATL::CComPtr<ILXImage> LoadToolbarImage(const ToolbarButtonLook& look, LPCWSTR name);

void AttachButtonListener(ILXButton* button, ILXMessageListener* listener);
void DetachButtonListener(ILXButton* button, ILXMessageListener* listener);

// Layout margins (0, -1, 0, 0), the toolbar key group << 16 | order, shown.
void AddButtonToToolbar(ILXButton* button, int group, int order);

// A message to a toolbar button's listener: a click on the button itself
// answers onClick(), the cursor query over it sets the hand. Messages of other
// elements (the listener hears the button's children too) and any other
// message do nothing and answer S_OK, as does everything without a button.
template <typename OnClick>
HRESULT HandleToolbarButtonMessage(ILXButton* button, ILXElement* sender, LXMessage* message, OnClick onClick) {
  if (message == nullptr || button == nullptr) return S_OK;
  if (sender != static_cast<ILXElement*>(button)) return S_OK;
  switch (message->Id()) {
    case LXM_CLICK:
      return onClick();
    case LXM_SETCURSOR:
      (void)button->SetCursor(u"hand");
      return S_OK;
    default:
      return S_OK;
  }
}
