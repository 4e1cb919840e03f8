// RedPoint: a badge on the top-right corner of a host element, either a count
// badge (a small picture with a number on it) or one of four dot pictures.
// A plain object that its owner keeps beside the host:
//
//   RedPoint badge;
//   badge.SetHost(button);
//   badge.SetCount(5, 0, 0, 20, 16);     // count badge "5"
//   badge.SetType(RedPoint::kRedDot);
//   badge.SetCount(1, 0, 0, 10, 10);     // the red dot instead
//
// Only one badge element exists at a time; changing between the count badge
// and a dot type throws the other element away. Elements are made by the
// first SetCount with a count other than 0, under the host, and stay until
// the type changes kind or the RedPoint goes (which takes them off the host).
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "sharedkit/ZRString.h"
#include "uikit/uikit.h"

class RedPoint {
 public:
  // Badge types. Other values are only recorded (and show nothing).
  static constexpr int kCountBadge = 1;
  static constexpr int kRedDot = 2;
  static constexpr int kUpdateArrow = 3;
  static constexpr int kDownloadArrow = 4;
  static constexpr int kSmallRedDot = 5;

  // Pictures, below Util::GetResPrefix().
  static constexpr const char16_t* kCountBadgePicture = u"pandrel\\notify_bkg.png";
  static constexpr const char16_t* kRedDotPicture = u"pandrel\\RedPoint.png";
  static constexpr const char16_t* kUpdateArrowPicture = u"pandrel\\notify_update.png";
  static constexpr const char16_t* kDownloadArrowPicture = u"pandrel\\notify_down.png";
  // A small red dot made as such has the first picture, one that an existing
  // dot changes to the second.
  static constexpr const char16_t* kSmallRedDotPicture = u"pandrel\\BkgTips\\smallRedPoint.png";
  static constexpr const char16_t* kSmallRedDotChangedPicture = u"pandrel\\smallRedPoint.png";

  RedPoint();
  ~RedPoint();
  RedPoint(const RedPoint&) = delete;
  RedPoint& operator=(const RedPoint&) = delete;

  // Keeps a reference to the new host and lets the old one go; the same
  // element again changes nothing. Badges made under the old host stay there.
  void SetHost(ILXElement* host);
  // Count badge (1) or a dot (2 to 5). Changing kind removes the element of
  // the other kind; an existing element is hidden until the next SetCount.
  void SetType(int type);
  // Records the count and shows the badge of the current type in the
  // rectangle (the host's client coordinates; the badge is anchored to the
  // host's top-right corner, so only its size counts), or hides it for 0.
  // The count badge reads the count below 100, else "99+"; the limit is
  // compared as an unsigned number, so a negative count reads "99+".
  void SetCount(int count, int left, int top, int right, int bottom);
  // hide != 0: hides both badge elements; 0: hides each exactly when the
  // count is 0.
  void SetHidden(BOOL hide);

  int Type() const { return m_type; }
  int Count() const { return m_count; }
  ILXElement* Host() const { return m_host; }
  // The elements, null while they do not exist.
  ILXImageElement* CountBadge() const { return m_countBadge; }
  ILXTextElement* CountText() const { return m_countText; }
  ILXImageElement* Dot() const { return m_dot; }

  // The number on the count badge for a count: decimal below 100 (unsigned
  // comparison), else "99+".
  static CZRStringW CountLabel(int count);

 private:
  bool CreateCountBadge();
  bool CreateDot();
  void RemoveCountBadge();
  void RemoveDot();

  ATL::CComPtr<ILXElement> m_host;
  ATL::CComPtr<ILXImageElement> m_countBadge;
  ATL::CComPtr<ILXImageElement> m_dot;
  ATL::CComPtr<ILXTextElement> m_countText;
  int m_type = kCountBadge;
  int m_count = 0;
};
