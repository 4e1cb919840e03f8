// CInsCard: the guide card in the middle of the new-user guide's overlay.
// One card holds the contents of every page (the four screen pages, the exit
// page, a badge page), the four progress dots with the highlight that slides
// between them, the buttons and the two choices. The overlay says which page
// to show, at once or as animation steps that it runs itself; the card tells
// the overlay what was pressed through ICardCallback. While a slide runs the
// button lock keeps presses away from the buttons and dots.
//
// The card is a COM class (registered under its class id, made through the
// class factory or the ATL object creator) and a framework frame; its
// elements, choices and slide state are its private part, CInsCardPrv. A
// click handler holds a reference on the card while it calls the owner, so a
// guide ended from a button frees the card only after the click's delivery.
// UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "core/LXCustomFrame.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/SubFrameAnimation.h"
#include "instructor/ICardCallback.h"
#include "uikit/uikit.h"

using GuideSteps = std::vector<std::unique_ptr<SFAnimationStep>>;

// The card's own operations, after the framework's frame interface.
struct IInsCard : ILXFrame {
  // Page 1 to 4 at once; another page shows the blank card only.
  STDMETHOD(ShowPage)(int page) PURE;
  // Appends the steps of an animated change to page 1 to 4; E_FAIL (after
  // centring, no step) for another page.
  STDMETHOD(SlidePage)(int page, GuideSteps* steps) PURE;
  // Appends the steps of an animated change to the exit page.
  STDMETHOD(SlidePageBack)(GuideSteps* steps) PURE;
  // The exit page at once.
  STDMETHOD(ShowVariantB)(int followState) PURE;
  // The badge page at once.
  STDMETHOD(ShowVariantA)(int followState) PURE;
  STDMETHOD(SetOwner)(ICardCallback* owner) PURE;
  STDMETHOD(ClearOwner)() PURE;
  // The overlay's animation codes: 1 created, 2 ended, 3 begun.
  STDMETHOD(OnAnimationEvent)(int code) PURE;
};
PANDREL_INTERFACE_ID(IInsCard, "7690B737-6B22-4E36-A2F5-4D4244698692")

inline constexpr CLSID CLSID_InsCard = winapi::MakeGuid("{58ACB703-8BE8-4b93-8C96-4BBB38EDE9D8}");

// Keeps presses from the elements it listens to while locked: the left
// button's down and up and the click (messages 105, 106, 109). Every other
// message, and everything while unlocked, passes.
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

// The card's private part: its elements, owner, bindings, lock and the state
// of its slides.
class CInsCardPrv {
 public:
  enum Content { kAppScreen, kGuideScreen, kMirrorScreen, kNavigateScreen, kExitGuide, kBlank, kGotBadge, kContents };
  enum Button { kStartExperience, kContinue, kExit, kOver, kReturn, kStartExperience2, kButtons };

  // card: the card's element, which a click holds while it calls the owner.
  explicit CInsCardPrv(ILXFrame* card);
  ~CInsCardPrv();
  CInsCardPrv(const CInsCardPrv&) = delete;
  CInsCardPrv& operator=(const CInsCardPrv&) = delete;

  // Builds the parts into the card (whose own layout is built already).
  void Build();
  // Puts the button lock on the buttons of pages 1 to 4 and the exit page
  // and on the dots.
  void AttachLocker();
  // Drops the bindings and lets every element go.
  void Release();

  void CenterCard();
  void ShowPage(int page);
  bool SlidePage(int page, GuideSteps& steps);
  void SlidePageBack(GuideSteps& steps);
  void ShowVariantB(int followState);
  void ShowVariantA(int followState);
  void SetOwner(ICardCallback* owner) { m_owner = owner; }
  ICardCallback* Owner() const { return m_owner; }
  void OnAnimationEvent(int code);
  // True when the element, or one of its ancestors below the card, is one of
  // the card's buttons, dots or boxes: those take their clicks themselves.
  bool IsOwnControl(ILXElement* element) const;

  HRESULT OnClick(ILXElement* sender);
  HRESULT OnCheck(DWORD eventId, ILXElement* sender, IUnknown* argument);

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

 private:
  void SlideTo(int index, GuideSteps& steps);
  void MakeDotSlideStep(ILXFrame* target, GuideSteps& steps);
  ILXFrame* ContentOf(int index) const;
  ILXFrame* DotOf(int index) const;
  void AllDotsNormal();
  void HideContents();
  void SetFollowAndShow(int followState);
  static void SetLook(ILXFrame* dot, ILXFrame* look);
  bool ButtonIs(ILXElement* sender, Button which) const;
  bool Checked(ILXCheckButton* box) const;

  ILXFrame* m_card;  // the card, which owns this part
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
  CLXEventListenerHelper<CInsCardPrv> m_events{this};
  int m_running = 0;
  ATL::CComPtr<ILXFrame> m_currentDot;
  ATL::CComPtr<ILXFrame> m_targetDot;
  ATL::CComPtr<ILXFrame> m_currentContent;
  ATL::CComPtr<ILXFrame> m_targetContent;
  BtnLocker m_locker;
  int m_currentIndex = -1;
  int m_targetIndex = -1;
};

class ATL_NO_VTABLE CInsCard : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::CComCoClass<CInsCard, &CLSID_InsCard>,
                               public TLXCustomFrame<IInsCard, ILXFrame> {
  typedef TLXCustomFrame<IInsCard, ILXFrame> Base;

 public:
  using Content = CInsCardPrv::Content;
  using Button = CInsCardPrv::Button;
  static constexpr Content kAppScreen = CInsCardPrv::kAppScreen;
  static constexpr Content kGuideScreen = CInsCardPrv::kGuideScreen;
  static constexpr Content kMirrorScreen = CInsCardPrv::kMirrorScreen;
  static constexpr Content kNavigateScreen = CInsCardPrv::kNavigateScreen;
  static constexpr Content kExitGuide = CInsCardPrv::kExitGuide;
  static constexpr Content kBlank = CInsCardPrv::kBlank;
  static constexpr Content kGotBadge = CInsCardPrv::kGotBadge;
  static constexpr int kContents = CInsCardPrv::kContents;
  static constexpr Button kStartExperience = CInsCardPrv::kStartExperience;
  static constexpr Button kContinue = CInsCardPrv::kContinue;
  static constexpr Button kExit = CInsCardPrv::kExit;
  static constexpr Button kOver = CInsCardPrv::kOver;
  static constexpr Button kReturn = CInsCardPrv::kReturn;
  static constexpr Button kStartExperience2 = CInsCardPrv::kStartExperience2;
  static constexpr int kButtons = CInsCardPrv::kButtons;
  // Content indices: page p is 15 + p; the exit page and the badge page have
  // no dot.
  static constexpr int kExitIndex = 20;
  static constexpr int kBadgeIndex = 21;
  static constexpr LONG kTop = 106;

  CInsCard();
  ~CInsCard() override;

  DECLARE_REGISTRY_ENTRIES(CInsCard)

  BEGIN_COM_MAP(CInsCard)
    COM_INTERFACE_ENTRY(IInsCard)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // Builds "InstructorScreen.xml|InsCard" into the card as a child of parent;
  // E_FAIL when that layout cannot be built. Parts that cannot be made or
  // found stay null and are skipped wherever they would be used.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;

  // IInsCard
  STDMETHODIMP ShowPage(int page) override;
  STDMETHODIMP SlidePage(int page, GuideSteps* steps) override;
  STDMETHODIMP SlidePageBack(GuideSteps* steps) override;
  STDMETHODIMP ShowVariantB(int followState) override;
  STDMETHODIMP ShowVariantA(int followState) override;
  STDMETHODIMP SetOwner(ICardCallback* owner) override;
  STDMETHODIMP ClearOwner() override;
  STDMETHODIMP OnAnimationEvent(int code) override;

  static int PageToScreenIndex(int page) { return 15 + page; }

  // The card's own message: a click on the card (not on one of its
  // buttons, dots or boxes) shows the desktop.
  HRESULT OnCardMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);

  // For tests.
  const CInsCardPrv& Prv() const { return *m_prv; }
  ILXFrame* Frame() { return static_cast<IInsCard*>(this); }
  ILXFrame* ContentAt(Content which) const { return m_prv->ContentAt(which); }
  ILXFrame* ButtonAt(Button which) const { return m_prv->ButtonAt(which); }
  ILXFrame* Dot(int page) const { return m_prv->Dot(page); }
  ILXFrame* Slide() const { return m_prv->Slide(); }
  ILXFrame* Options() const { return m_prv->Options(); }
  ILXFrame* DotList() const { return m_prv->DotList(); }
  ILXCheckButton* ShowBox() const { return m_prv->ShowBox(); }
  ILXCheckButton* FollowBox() const { return m_prv->FollowBox(); }
  ILXFrame* HighlightLook() const { return m_prv->HighlightLook(); }
  int CurrentIndex() const { return m_prv->CurrentIndex(); }
  ILXFrame* CurrentDot() const { return m_prv->CurrentDot(); }
  bool Locked() const { return m_prv->Locked(); }
  int RunningAnimations() const { return m_prv->RunningAnimations(); }

 private:
  void Unbind();

  CLXMessageListenerPtr<CInsCard> m_cardListener{this};
  bool m_listening = false;
  std::unique_ptr<CInsCardPrv> m_prv;
};
