// SelectBox: the rubber band, a plain frame showing the picture
// "ItemListCtrl_SelectBox_bg" over a host (a list, or the frame of a joint
// selection) while the user drags with the left button. UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "uikit/uikit.h"

class SelectBox {
 public:
  SelectBox();
  // Releases the band's frame (it stays in its host, hidden).
  virtual ~SelectBox();
  SelectBox(const SelectBox&) = delete;
  SelectBox& operator=(const SelectBox&) = delete;

  // Makes the band, hidden, as the host's topmost child; nothing for a null
  // host or when the platform has no frame.
  void Create(ILXElement* host);
  bool IsCreated() const { return static_cast<bool>(m_frame); }
  // The band between the two points (host client coordinates), shown.
  void SetPoints(POINT anchor, POINT current);
  void Hide();
  // The band's rectangle in its host, and in the coordinates of the
  // framework's messages (screen coordinates).
  void GetRect(RECT* out) const;
  void GetWindowRect(RECT* out) const;

 private:
  ATL::CComPtr<ILXFrame> m_frame;
};
