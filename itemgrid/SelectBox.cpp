/*
 * Builds one hidden frame as a child of the host, then moves, shows and hides that same frame as
 * the drag goes on. The frame is stored in m_frame only after it has joined the host, so SetPoints
 * and Hide do nothing, and the two rectangle getters answer an empty rectangle, when no band was
 * made.
 */
#include "itemgrid/SelectBox.h"

#include <algorithm>

#include "core/LXElementCreate.h"
#include "core/Log.h"

namespace {

constexpr char16_t kBandPicture[] = u"ItemListCtrl_SelectBox_bg";
constexpr LONG kStretched = 2;

}  // namespace

SelectBox::SelectBox() = default;

SelectBox::~SelectBox() = default;

void SelectBox::Create(ILXElement* host) {
  if (host == nullptr) return;
  ATL::CComPtr<ILXFrame> frame;
  if (!Util::QueryPlatformService(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)) ||
      !frame) {
    LogWrite(u"file", __LINE__, u"func", 3, u"SelectBox", u"no frame for the rubber band");
    return;
  }
  (void)frame->SetSize(0, 0);
  if (FAILED(frame->Create(host, 0))) {
    LogWrite(u"file", __LINE__, u"func", 3, u"SelectBox", u"the rubber band could not join its host");
    return;
  }
  (void)frame->SetZOrder(-1);
  ATL::CComPtr<ILXImage> image;
  ATL::CComPtr<ILXImageFill> fill;
  // The picture is optional: when any step here fails, the band has no background of its own but
  // still follows the drag and reports its rectangle.
  if (Util::CreateLXImageObject(&image) && SUCCEEDED(image->LoadFromFile(kBandPicture)) && CreateLXImageFill(&fill)) {
    (void)fill->SetImage(image);
    (void)fill->SetDrawMode(kStretched);
    (void)frame->SetBackground(fill);
  }
  // The band never takes the pointer from what lies under it.
  (void)frame->SetMouseTransparent(TRUE);
  (void)frame->SetHidden(TRUE);
  m_frame = frame;
}

// The drag may run in any direction, so each edge is chosen by minimum or maximum: anchor (50, 80)
// and current (20, 100) give left 20, top 80, right 50, bottom 100.
void SelectBox::SetPoints(POINT anchor, POINT current) {
  if (!m_frame) return;
  (void)m_frame->SetRect(RECT{std::min(anchor.x, current.x), std::min(anchor.y, current.y),
                              std::max(anchor.x, current.x), std::max(anchor.y, current.y)});
  // Cells made meanwhile stand above it otherwise.
  (void)m_frame->SetZOrder(-1);
  (void)m_frame->SetHidden(FALSE);
}

void SelectBox::Hide() {
  if (m_frame) (void)m_frame->SetHidden(TRUE);
}

void SelectBox::GetRect(RECT* out) const {
  if (out == nullptr) return;
  *out = RECT{};
  if (m_frame) (void)m_frame->GetRect(out);
}

void SelectBox::GetWindowRect(RECT* out) const {
  if (out == nullptr) return;
  *out = RECT{};
  if (m_frame) (void)m_frame->GetScreenRect(out);
}
