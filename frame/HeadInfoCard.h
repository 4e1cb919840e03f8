// HeadInfoCard: the rank card that floats under the toolbar's account head
// while the pointer rests on it: the head picture and nickname, the icon of
// the account's level, the badges of this and the next level, a progress bar
// with a marker and a number bubble for the points gained, and two lines with
// the points gained and the points still needed.
//
// Built from "toolbar.xml|rankDataFrame" on the first hover and shown by the
// floating card manager; the level data come from RankServer, at most once
// every kRefetchMs. A click on the card's head logs in or opens the account
// page; a click on a rank field opens the grade page.
//
// The owner (CHeadAddin) hides the card through FloatingCardMgr::HideCard
// before it destroys it. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "atl/atlbase.h"
#include "core/FloatingCardMgr.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "uikit/uikit.h"

// Paints the picture and then the cover (either may be null) over a canvas
// of the rectangle's size and draws the result into `target` at `rect`.
void PaintHeadPicture(HCANVAS target, const RECT& rect, ILXImage* picture, ILXImage* cover);
// A head element's paint message: PaintHeadPicture into the message's canvas
// at the message's rectangle, or at the head's own when the message carries
// none; *handled set. E_FAIL without a message or any rectangle.
HRESULT PaintHeadMessage(LXMessage* message, ILXFrame* head, BOOL* handled, ILXImage* picture, ILXImage* cover);
// A click on a head while an account is signed in or offline: reports it and
// opens the account application for the current account.
void OpenAccountApp();
// The signed-in account's picture from infohub: the custom head's bytes
// (*custom true), else the default picture of its face number. Null when no
// image object can be made.
ATL::CComPtr<ILXImage> LoadAccountHeadImage(bool* custom);
// Gives a picture loaded from bytes a grey texture of itself to show.
void GrayImageTexture(ILXImage* image);
// Back to the picture as loaded: not grey, no texture of its own.
void RestoreImage(ILXImage* image);

class HeadInfoCard : public IFloatingCardProvider {
 public:
  // Data older than this is fetched again when the card is about to show.
  static constexpr DWORD kRefetchMs = 15000;
  static constexpr DWORD kRankFieldEvent = 0x1003;
  // The card stands this far left of the anchor's left edge.
  static constexpr LONG kCardOffsetX = 8;
  // The marker and the bubble keep this far from the card's left edge, the
  // bubble kRightMargin from its right edge.
  static constexpr LONG kLeftMargin = 12;
  static constexpr LONG kRightMargin = 6;
  // The account application a click on a head opens.
  static constexpr DWORD kAccountAppId = 200000020;

  HeadInfoCard();
  ~HeadInfoCard() override;
  HeadInfoCard(const HeadInfoCard&) = delete;
  HeadInfoCard& operator=(const HeadInfoCard&) = delete;

  // Builds the card when it is not built yet; true only when this call built
  // it. A layout without one of the named parts leaves it unbuilt.
  bool BuildCard();
  // Takes the card apart; the kept data and their time stay.
  void Reset();
  bool HasRankData() const { return m_level != -1 && m_left != 0; }
  bool IsBuilt() const { return m_built; }

  // IFloatingCardProvider
  bool GetContent(ILXElement** content) override;
  bool Prepare() override;
  bool GetCardRect(RECT anchor, RECT* cardRect) override;
  void OnShow() override;
  void OnHide() override {}

  // The callback handed to RankServer::Request; the user pointer is the
  // card, which may have gone meanwhile (then nothing happens).
  static void OnRankData(int level, int record, int left, void* card);
  // Shows the data (level -1: the fetch failed; the kept data are shown
  // again, or the card closes when there are none).
  void ShowRankData(int level, int record, int left);
  // Places the marker over the bar at value of total and the number bubble
  // above it, both kept inside the card.
  void SetProgressIndex(int value, int total);

  // E_POINTER without an image or a head item.
  HRESULT SetHeadImage(ILXImage* image);
  // The toolbar head's picture turned grey or back: a fresh picture of the
  // account, grey when asked (hadPath: the toolbar's picture was a file).
  void SetHeadImageGray(bool hadPath, bool gray);
  void LoadHeadImage();

  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                    LXWORD reserved2);
  HRESULT OnCardEvent(ILXElement* sender);

  // For tests: the kept data and the parts.
  int KeptLevel() const { return m_level; }
  int KeptRecord() const { return m_record; }
  int KeptLeft() const { return m_left; }
  ILXFrame* CardFrame() const { return m_cardFrame; }
  ILXImage* HeadImage() const { return m_headImage; }

 private:
  HRESULT OnPaintHead(ILXElement* sender, LXMessage* message, BOOL* handled);
  HRESULT OnHeadClick(ILXElement* sender);
  void SetNickname();
  void AttachListener(ILXElement* element);
  void FillValueLine(ILXRichText* line, int value, ILXFont* numberFont, ILXFont* unitFont);

  CLXMessageListenerPtr<HeadInfoCard> m_messages{this};
  CLXEventListenerHelper<HeadInfoCard> m_events{this};
  ATL::CComPtr<ILXFrame> m_cardFrame;
  ATL::CComPtr<ILXImage> m_headImage;
  ATL::CComPtr<ILXImage> m_cover;
  ATL::CComPtr<ILXFrame> m_headItem;
  ATL::CComPtr<ILXTextElement> m_name;
  ATL::CComPtr<ILXRichText> m_currentValue;
  ATL::CComPtr<ILXRichText> m_surplusValue;
  ATL::CComPtr<ILXImageElement> m_currentRank;
  ATL::CComPtr<ILXImageElement> m_rankCurrent;
  ATL::CComPtr<ILXImageElement> m_rankSurplus;
  ATL::CComPtr<ILXImageElement> m_index;
  ATL::CComPtr<ILXFrame> m_indexValue;
  ATL::CComPtr<ILXTextElement> m_value;
  ATL::CComPtr<ILXProgress> m_progress;
  // The elements the message listener is attached to, so that Reset can
  // take it off again.
  std::vector<ATL::CComPtr<ILXMessageSupporter>> m_listened;
  bool m_built = false;
  LONG m_cardWidth = 0;
  LONG m_cardHeight = 0;
  int m_level = -1;
  int m_record = -1;
  int m_left = -1;
  DWORD m_dataTime = 0;
};
