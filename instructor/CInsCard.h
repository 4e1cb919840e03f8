// CInsCard: the guide card in the middle of the new-user guide's overlay.
// One card holds the contents of every page (the four screen pages, the exit
// page, a badge page), the four progress dots with the highlight that slides
// between them, the buttons and the two choices. The overlay says which page
// to show, at once or as animation steps that it runs itself; the card tells
// the overlay what was pressed through ICardCallback. While a slide runs the
// button lock keeps presses away from the buttons and dots.
//
// The overlay owns the card through a shared reference; a click handler holds
// one more while it calls the owner, so a guide ended from a button frees the
// card only after the click's delivery. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/SubFrameAnimation.h"
#include "instructor/ICardCallback.h"
#include "uikit/uikit.h"

using GuideSteps = std::vector<std::unique_ptr<SFAnimationStep>>;

inline constexpr CLSID CLSID_InsCard = winapi::MakeGuid("{58ACB703-8BE8-4b93-8C96-4BBB38EDE9D8}");

// Keeps left presses and right presses from the elements it listens to while
// locked; every other message, and everything while unlocked, passes.
class BtnLocker {
 public:
  BtnLocker();
  BtnLocker(const BtnLocker&) = delete;
  BtnLocker& operator=(const BtnLocker&) = delete;

  void Attach(ILXFrame* element);
  void DetachAll();
  void SetLocked(bool locked) { m_locked = locked; }
  bool Locked() const { return m_locked; }

  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);

 private:
  CLXMessageListenerPtr<BtnLocker> m_listener{this};
  std::vector<ATL::CComPtr<ILXMessageSupporter>> m_attached;
  bool m_locked = false;
};

class CInsCard : public std::enable_shared_from_this<CInsCard> {
 public:
  // Content indices: page p is 15 + p; the exit page and the badge page have
  // no dot.
  static constexpr int kExitIndex = 20;
  static constexpr int kBadgeIndex = 21;
  static constexpr LONG kTop = 106;

  enum Content { kAppScreen, kGuideScreen, kMirrorScreen, kNavigateScreen, kExitGuide, kBlank, kGotBadge, kContents };
  enum Button { kStartExperience, kContinue, kExit, kOver, kReturn, kStartExperience2, kButtons };

  CInsCard();
  ~CInsCard();
  CInsCard(const CInsCard&) = delete;
  CInsCard& operator=(const CInsCard&) = delete;

  // Builds the card from "InstructorScreen.xml|InsCard" as a child of parent;
  // false when that layout cannot be built. Parts that cannot be made or
  // found stay null and are skipped wherever they would be used.
  [[nodiscard]] bool Create(ILXElement* parent);
  void Destroy();

  void ShowPage(int page);
  // False (after centring, no step) for a page outside 1 to 4.
  bool SlidePage(int page, GuideSteps& steps);
  void SlidePageBack(GuideSteps& steps);
  void ShowVariantB(int followState);
  void ShowVariantA(int followState);
  void SetOwner(ICardCallback* owner) { m_owner = owner; }
  void ClearOwner() { m_owner = nullptr; }
  // The overlay's animation codes: 1 created, 2 ended, 3 begun.
  void OnAnimationEvent(int code);

  static int PageToScreenIndex(int page) { return 15 + page; }

  // For tests.
  ILXFrame* Frame() const { return m_frame; }
  ILXFrame* ContentAt(Content which) const { return m_contents[which]; }
  ILXFrame* ButtonAt(Button which) const { return m_buttons[which]; }
  ILXFrame* Dot(int page) const { return page >= 1 && page <= 4 ? m_dots[static_cast<size_t>(page - 1)].p : nullptr; }
  ILXFrame* Slide() const { return m_slide; }
  ILXFrame* Options() const { return m_options; }
  ILXFrame* DotList() const { return m_dotList; }
  ILXCheckButton* ShowBox() const { return m_showBox; }
  ILXCheckButton* FollowBox() const { return m_followBox; }
  ILXFrame* HighlightLook() const { return m_highlighted; }
  ILXFrame* NormalLook() const { return m_normal; }
  int CurrentIndex() const { return m_currentIndex; }
  ILXFrame* CurrentDot() const { return m_currentDot; }
  bool Locked() const { return m_locker.Locked(); }
  int RunningAnimations() const { return m_running; }

  HRESULT OnClick(ILXElement* sender);
  HRESULT OnCheck(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnCardMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);

 private:
  void CenterCard();
  void SlideTo(int index, GuideSteps& steps);
  void AddDotSlideStep(ILXFrame* target, GuideSteps& steps);
  ILXFrame* ContentOf(int index) const;
  ILXFrame* DotOf(int index) const;
  void AllDotsNormal();
  void HideContents();
  void SetFollowAndShow(int followState);
  static void SetLook(ILXFrame* dot, ILXFrame* look);
  bool ButtonIs(ILXElement* sender, Button which) const;
  bool Checked(ILXCheckButton* box) const;

  CLXEventListenerHelper<CInsCard> m_events{this};
  CLXMessageListenerPtr<CInsCard> m_cardListener{this};
  BtnLocker m_locker;
  ATL::CComPtr<ILXFrame> m_frame;
  std::array<ATL::CComPtr<ILXFrame>, kContents> m_contents;
  std::array<ATL::CComPtr<ILXFrame>, kButtons> m_buttons;
  ATL::CComPtr<ILXFrame> m_highlighted;
  ATL::CComPtr<ILXFrame> m_normal;
  ATL::CComPtr<ILXFrame> m_options;
  ATL::CComPtr<ILXFrame> m_dotList;
  ATL::CComPtr<ILXCheckButton> m_showBox;
  ATL::CComPtr<ILXCheckButton> m_followBox;
  std::array<ATL::CComPtr<ILXFrame>, 4> m_dots;
  ATL::CComPtr<ILXFrame> m_slide;
  ICardCallback* m_owner = nullptr;
  int m_running = 0;
  ATL::CComPtr<ILXFrame> m_currentDot;
  ATL::CComPtr<ILXFrame> m_targetDot;
  ATL::CComPtr<ILXFrame> m_currentContent;
  ATL::CComPtr<ILXFrame> m_targetContent;
  int m_currentIndex = -1;
  int m_targetIndex = -1;
};
