// GuideAppPager: the paged app list that the guide's category and friends'
// controls share. Up to 24 icon cells on three pages of eight, each page
// filled on its first visit after a new list (and only its ids handed to the
// batch fetch of missing information), one dot per page, a sliding page turn
// with wrap-around, the timing of how long pages 1 and 2 were looked at, the
// hover looks of the control, and the app open on a click.
//
// The control owns one pager, gives it its parameters (texts, report ids,
// the names of its page containers), attaches it to its element tree after
// its layout is built and forwards the pointer's enter and leave messages.
// Page containers stand 320 pixels apart.
//
// Elements looked up below the control: "AppFrame", "PreBtn", "NextBtn",
// "Dot1" to "Dot3" and the three page containers.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "core/BatchInfoFetcher.h"
#include "core/EventBus.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "core/VBatchInfoFetcherSink.h"
#include "guidescreen/GuideAppOpen.h"
#include "itemgrid/IOrvixItem.h"
#include "uikit/LXElement.h"
#include "uikit/LXObjects.h"

class GuideAppPager : public VBatchInfoFetcherSink {
 public:
  static constexpr int kPageSize = 8;
  static constexpr int kMaxPages = 3;
  static constexpr size_t kMaxCells = 24;
  static constexpr LONG kPageSpacing = 320;
  // Cells of a page: two rows of four, 80 by 86 pixels apart.
  static constexpr size_t kColumns = 4;
  static constexpr LONG kCellPitchX = 80;
  static constexpr LONG kCellPitchY = 86;
  static constexpr UINT kSlideTimer = 0;
  static constexpr UINT kSlideIntervalMs = 10;
  // Directions of a slide.
  static constexpr int kTowardPrevious = 0;
  static constexpr int kTowardNext = 1;
  // Stay reports: sub id and key of AddReportCounter.
  static constexpr DWORD kStaySubId = 0x1000000;
  static constexpr DWORD kStayKey = 1;

  struct Params {
    GuideAppOpenParams open;
    uint32_t fetchFlags = CBatchInfoFetcher::kFetchIcon48;
    // The stay counters of pages 1 and 2.
    DWORD stayReportIds[2] = {0, 0};
    LPCWSTR pageContainers[kMaxPages] = {u"Page1", u"Page2", u"Page3"};
  };

  explicit GuideAppPager(const Params& params);
  ~GuideAppPager();
  GuideAppPager(const GuideAppPager&) = delete;
  GuideAppPager& operator=(const GuideAppPager&) = delete;

  // The control learns its texts and report ids after construction (a
  // category cell from its caption).
  void SetParams(const Params& params) { m_params = params; }
  // Finds the parts below root, binds the page buttons and follows the end
  // of screen switches. False when a part is missing.
  [[nodiscard]] bool Attach(ILXElement* root);
  // Stops the slide, drops every binding, the event-2 handler, the fetcher
  // and the references to the parts (the cells stay in the element tree).
  void Detach();

  // A new list: the cells are emptied and hidden, pages count anew, the page
  // in view keeps its index unless the new count ends before it (then page
  // 0 comes back in view, the pages at their places).
  void SetApps(std::vector<uint32_t> ids);
  // Fills the page in view and shows the dots (the controls' deferred fill).
  void ShowCurrentPage();
  // False when the page is outside the count; a filled page is not filled
  // again until the next list.
  bool FillPage(int page);
  void UpdateDots();
  void OnPrevPage();
  void OnNextPage();
  void StartSlide(int direction);
  void FinishSlide();
  void SlideStep();
  // Reports the stay on the page in view.
  void Refresh();
  void ReportStayTime(int page);
  // The hover looks; withPages also shows (hides) the page buttons and dots.
  void OnMouseEnter(ILXElement* entered, bool withPages = true);
  void OnMouseLeave(ILXElement* left, bool withPages = true);
  void ShowPageControls(bool shown);
  // A guide icon cell in the container at its place in a page of eight.
  static ATL::CComPtr<IOrvixItem> NewCell(ILXFrame* container, size_t position, uint32_t appId);
  void FetchInfo(const std::vector<uint32_t>& ids);

  // The batch fetch delivered an app: its cell shows the new name and logo.
  void OnBatchInfoFetched(uint32_t appId) override;

  // (n - 1) / 8 + 1, at most 3; 0 records give 1.
  static int PageCount(size_t records);
  static POINT DotPosition(int count, int index);
  // (| |target| - |x| |) / 7, at least 1.
  static LONG SlideStepSize(LONG target, LONG x);
  // Whole seconds of a stay, capped at the counter's 65535.
  static DWORD StaySeconds(DWORD elapsedMs);

  int CurrentPage() const { return m_currentPage; }
  int Pages() const { return m_pageCount; }
  bool IsFilled(int page) const { return page >= 0 && page < kMaxPages && m_filled[page]; }
  bool IsSliding() const { return m_sliding; }
  int SlideDirection() const { return m_slideDirection; }
  IOrvixItem* CellAt(size_t index) const { return index < kMaxCells ? m_cells[index].p : nullptr; }
  IOrvixItem* CellOf(uint32_t appId) const;
  POINT Target(int page) const { return m_targets[page]; }

 private:
  HRESULT OnPrevClicked(ILXElement* sender);
  HRESULT OnNextClicked(ILXElement* sender);
  HRESULT OnCellClicked(ILXElement* sender);
  HRESULT OnTimer(UINT timerId);
  bool OnScreenSwitched(int from, int to);
  void ResetCells();
  void ReturnToFirstPage();
  IOrvixItem* CreateCell(size_t index, ILXFrame* container, uint32_t appId);
  void FillCell(IOrvixItem* cell, uint32_t appId);
  void TurnTo(int page, int direction);
  void SetSkin(ILXElement* element, LPCWSTR skin);
  POINT PositionOf(int page) const;
  void MovePage(int page, LONG x, LONG y);
  bool IsElement(ILXElement* a, ILXElement* b) const;

  Params m_params;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
  std::map<uint32_t, IOrvixItem*> m_cellMap;
  std::array<ATL::CComPtr<IOrvixItem>, kMaxCells> m_cells;
  std::vector<uint32_t> m_apps;
  std::array<bool, kMaxPages> m_filled{};
  int m_currentPage = 0;
  int m_pageCount = 0;
  int m_slideDirection = kTowardNext;
  bool m_sliding = false;
  std::array<DWORD, 2> m_enterTicks{};
  std::array<ATL::CComPtr<ILXFrame>, kMaxPages> m_pages;
  std::array<POINT, kMaxPages> m_targets{};
  std::array<POINT, kMaxPages> m_homes{};
  ATL::CComPtr<ILXFrame> m_prevButton;
  ATL::CComPtr<ILXFrame> m_nextButton;
  std::array<ATL::CComPtr<ILXImageElement>, kMaxPages> m_dots;
  ATL::CComPtr<ILXFrame> m_frame;
  CZRTimerCallbackPtr<GuideAppPager> m_timer{this};
  CLXEventListenerHelper<GuideAppPager> m_events{this};
  EventBus::HandlerId m_switchHandler = EventBus::kNoHandler;
};
