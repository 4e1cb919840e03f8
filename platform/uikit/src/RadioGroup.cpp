#include "RadioGroup.h"

#include <cmath>
#include <vector>

#include "ComUtil.h"
#include "Controls.h"
#include "ElementCore.h"
#include "winapi_gdi/gdi.h"

namespace uikit {

namespace {

constexpr char16_t kGroupAttribute[] = u"group";

void CollectGroup(ElementCore* e, ElementCore* self, const std::u16string& group,
                  std::vector<ComPtr<ILXElement>>& out) {
  for (size_t i = 0; i < e->ChildCount(); ++i) {
    ElementCore* child = e->ChildAt(i);
    if (child != self && dynamic_cast<CheckButtonElement*>(child) != nullptr && RadioGroupOf(*child) == group) {
      out.emplace_back(child->PublicFace());
    }
    CollectGroup(child, self, group, out);
  }
}

// A disc of the diameter, row by row.
void FillDisc(HCANVAS canvas, LONG left, LONG top, LONG diameter, DWORD colour) {
  const double r = diameter / 2.0;
  for (LONG row = 0; row < diameter; ++row) {
    const double dy = row + 0.5 - r;
    const double half = dy * dy < r * r ? std::sqrt(r * r - dy * dy) : 0.0;
    const LONG from = static_cast<LONG>(r - half + 0.5);
    const LONG to = static_cast<LONG>(r + half + 0.5);
    if (to <= from) continue;
    RECT line{left + from, top + row, left + to, top + row + 1};
    (void)FillSolidRect(canvas, &line, colour);
  }
}

}  // namespace

std::u16string RadioGroupOf(ElementCore& button) {
  std::u16string group;
  if (FAILED(button.GetAttributeText(kGroupAttribute, &group))) group.clear();
  return group;
}

void UntickRadioGroup(ElementCore& button, const std::u16string& group) {
  ElementCore* root = button.WindowRoot();
  if (root == nullptr) {
    root = &button;
    while (root->Parent() != nullptr) root = root->Parent();
  }
  std::vector<ComPtr<ILXElement>> others;
  CollectGroup(root, &button, group, others);
  for (const auto& face : others) {
    ComPtr<ILXCheckButton> box;
    if (SUCCEEDED(face->QueryInterface(__uuidof(ILXCheckButton), reinterpret_cast<void**>(&box))) && box) {
      (void)box->SetChecked(FALSE);
    }
  }
}

void PaintRadioMark(void* canvas, long left, long top, bool ticked, bool enabled) {
  auto* target = static_cast<HCANVAS>(canvas);
  FillDisc(target, left, top, 14, enabled ? 0xFF8A8A8A : 0xFFC4C4C4);
  FillDisc(target, left + 1, top + 1, 12, 0xFFFFFFFF);
  if (ticked) FillDisc(target, left + 4, top + 4, 6, enabled ? 0xFF2F7FD8 : 0xFF9A9A9A);
}

}  // namespace uikit
