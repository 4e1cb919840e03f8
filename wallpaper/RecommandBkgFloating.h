// RecommandBkgFloating: the wallpaper chooser card that drops down under the
// toolbar's wallpaper button: twelve catalogue thumbnails with badges for
// recommended and animated entries, a click applies the entry at once (a
// progress bar on its thumbnail while it downloads), the next twelve with an
// animation, the previous wallpaper restored, the wallpaper application
// opened. Closing saves a new pick into the history and reports it.
//
// Built from "toolbar.xml|BkgFlating" on every showing and taken apart when
// it closes. Timers: 20001 (200 ms, the progress bar) while visible, 20002
// (600 ms, the next batch) after the next-batch animation; both are erased
// when the card closes and when it goes.
//
// The pick's report carries the account's web ticket in its address: it is
// sent only to an https template, its values percent-encoded, and the filled
// address is never logged.
//
// Flash entries show as a still picture here, GIF entries as their first
// frame: the background window's stand-ins never run the content.
//
// One card per addin. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "atl/atlbase.h"
#include "core/FloatingCardMgr.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "uikit/uikit.h"
#include "wallpaper/BkgPopups.h"
#include "wallpaper/DownloadBackground.h"

class RecommandBkgFloating : public IFloatingCardProvider, public IBkgChooserCard {
 public:
  static constexpr int kSlots = 12;
  static constexpr UINT kProgressTimer = 20001;
  static constexpr UINT kProgressMs = 200;
  static constexpr UINT kNextBatchTimer = 20002;
  static constexpr UINT kNextBatchMs = 600;
  static constexpr LONG kEffectLength = 6;
  static constexpr LONG kDelayStep = 3;
  static constexpr int kSlideInterval = 900000;
  static constexpr LONG kCardOffsetX = 193;
  static constexpr DWORD kWallpaperAppId = 200000103;
  static constexpr UINT kErrorBoxStyle = 48;

  RecommandBkgFloating();
  ~RecommandBkgFloating() override;
  RecommandBkgFloating(const RecommandBkgFloating&) = delete;
  RecommandBkgFloating& operator=(const RecommandBkgFloating&) = delete;

  // Builds the card when it is closed and (re)starts the catalogue load;
  // false when the layout lacks a named part.
  bool Build();

  // IBkgChooserCard
  bool IsShowing() override { return m_visible; }
  void CreateCard() override { (void)Build(); }
  IFloatingCardProvider* Provider() override { return this; }

  // IFloatingCardProvider
  bool GetContent(ILXElement** content) override;
  bool Prepare() override { return true; }
  bool GetCardRect(RECT anchor, RECT* cardRect) override;
  void OnShow() override;
  void OnHide() override;

  // The catalogue's callbacks, with the card as context.
  static void SetThumb(int batch, uint32_t id, bool recommended, bool animated, bool noEntries, const char16_t* path,
                       void* card);
  static void ShowError(int phase, int count, const std::u16string* paths, void* card);
  static void OnProgress(int percent, void* card);
  static void OnTimer(UINT id, void* card);

  HRESULT OnCustomClick(ILXElement* sender);
  HRESULT OnDefaultClick(ILXElement* sender);
  HRESULT OnMoreClick(ILXElement* sender);
  HRESULT OnThumbEnter(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnThumbLeave(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnThumbClick(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  // The report of a pick; nothing for id 0 or the id reported last.
  void ReportWallpaper(uint32_t id);
  static void OnReportResult(OXHttp::HttpRequest request, void* context);
  // The report's address from its template, or empty (and a log line) when
  // the template is no https address.
  static std::u16string ReportAddress(const std::u16string& templateText, uint32_t account, const std::string& ticket,
                                      uint32_t id, const std::u16string& name);
  static std::u16string PercentEncode(const std::u16string& text);

  // State, for tests.
  DownloadBackground& Catalogue() { return m_catalogue; }
  ILXFrame* Card() const { return m_card; }
  ILXFrame* Thumb(int slot) const { return m_thumbs[slot]; }
  int NextSlot() const { return m_nextSlot; }
  int Percent() const { return m_percent; }
  bool ErrorBoxOpen() const { return m_errorBoxOpen; }
  uint32_t LastReportedId() const { return m_lastReportedId; }
  RECT ShrunkRect() const { return m_shrunk; }
  RECT ThumbRect() const { return m_thumbRect; }

 private:
  void ShowThumb(const char16_t* path, uint32_t id, bool recommended, bool animated);
  void ApplyWallpaper(int phase, int count, const std::u16string* paths);
  void PlayThumbEffects(ILXFrame* thumb, RECT from, RECT to, LONG fromAlpha, LONG toAlpha, LONG delay);
  void ReleaseCard();
  void EraseTimers();
  int SlotOf(ILXElement* element);
  // The element's rectangle in the card's coordinates.
  RECT RectOnCard(ILXFrame* element);

  ATL::CComPtr<ILXFrame> m_card;
  LONG m_cardWidth = 0;
  LONG m_cardHeight = 0;
  ATL::CComPtr<ILXFrame> m_error;
  ATL::CComPtr<ILXControl> m_btnCustom;
  ATL::CComPtr<ILXControl> m_btnDefault;
  ATL::CComPtr<ILXControl> m_btnMore;
  std::array<ATL::CComPtr<ILXFrame>, kSlots> m_thumbs;
  std::array<ATL::CComPtr<ILXFrame>, kSlots> m_newBadges;
  std::array<ATL::CComPtr<ILXFrame>, kSlots> m_animationBadges;
  ATL::CComPtr<ILXFrame> m_choose;
  ATL::CComPtr<ILXFrame> m_messageBox;
  int m_percent = 0;
  ATL::CComPtr<ILXProgress> m_progress;
  CLXEventListenerHelper<RecommandBkgFloating> m_events{this};
  CLXMessageListenerHelper<RecommandBkgFloating> m_messages{this};
  int m_nextSlot = 0;
  DownloadBackground m_catalogue;
  RECT m_shrunk{};
  RECT m_thumbRect{};
  LONG m_lastDelay = 0;
  bool m_errorBoxOpen = false;
  bool m_visible = false;
  uint32_t m_lastReportedId = 0;
};
