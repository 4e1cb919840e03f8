#include "frame/HeadInfoCard.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/TextConv.h"
#include "frame/BufferHolder.h"
#include "frame/HeadImage.h"
#include "frame/RankServer.h"
#include "frame/ShellAidAccount.h"
#include "frame/TextureContent.h"
#include "frame/UserInfoRecord.h"
#include "infohub/infohub.h"
#include "pixmill/pixmill.h"
#include "sharedkit/ZRString.h"
#include "uikit/LXUtil.h"
#include "winapi/clock.h"

using ATL::CComPtr;

namespace {

constexpr DWORD kCanvasAlphaFilter = 0x01000000;
constexpr DWORD kNumberColor = 0xFFFF6600;
constexpr DWORD kUnitColor = 0xFF000000;
constexpr DOUBLE kNumberPoints = 16.0;
constexpr int kHeadSizeClass = 2;
constexpr LONG kRankIconGap = 6;

// Cards alive now: the rank reply names its card by a plain pointer and may
// arrive after the card has gone.
std::unordered_set<const HeadInfoCard*>& LiveCards() {
  static std::unordered_set<const HeadInfoCard*> cards;
  return cards;
}

CZRStringW ResPicture(LPCWSTR name) {
  CZRStringW path = Util::GetResPrefix();
  path += name;
  return path;
}

CZRStringW LevelPicture(LPCWSTR format, int level) {
  // Every level fits the platform's 64 characters of these names.
  CZRStringW name;
  name.Format(format, level);
  return ResPicture(name);
}

CComPtr<ILXImage> NewImage() {
  CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image)) return nullptr;
  return image;
}

CComPtr<ILXFont> NewFont() {
  CComPtr<ILXFont> font;
  if (!Util::QueryPlatformService(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font))) {
    return nullptr;
  }
  return font;
}

bool SameElement(IUnknown* field, ILXElement* sender) {
  if (field == nullptr || sender == nullptr) return false;
  CComPtr<ILXElement> element;
  if (FAILED(field->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&element)))) return false;
  return element.p == sender;
}

// Draws the picture into the canvas over the rectangle through the
// framework's renderer: a bare frame shows the image object as its content.
void DrawImageObject(HCANVAS canvas, const RECT& rect, ILXImage* image) {
  if (canvas == nullptr || image == nullptr) return;
  CComPtr<ILXFrame> frame;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame))) ||
      !frame) {
    return;
  }
  CComPtr<ILXRender> renderer;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                    reinterpret_cast<void**>(&renderer))) ||
      !renderer) {
    return;
  }
  (void)frame->SetRect(rect);
  (void)frame->SetContent(image);
  (void)renderer->Attach(frame);
  (void)renderer->Render(canvas, 0);
  (void)renderer->Attach(nullptr);
  (void)frame->SetContent(nullptr);
}

}  // namespace

void PaintHeadPicture(HCANVAS target, const RECT& rect, ILXImage* picture, ILXImage* cover) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (target == nullptr || width <= 0 || height <= 0) return;
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  if (canvas == nullptr) return;
  (void)SetCanvasFilter(canvas, kCanvasAlphaFilter);
  const RECT whole{0, 0, width, height};
  DrawImageObject(canvas, whole, picture);
  DrawImageObject(canvas, whole, cover);
  HTEXTURE texture = CanvasToTexture(canvas);
  (void)DeleteCanvas(canvas);
  if (texture == nullptr) return;
  (void)DrawTexture(target, &rect, texture, PMDT_BLEND);
  (void)DeleteTexture(texture);
}

HRESULT PaintHeadMessage(LXMessage* message, ILXFrame* head, BOOL* handled, ILXImage* picture, ILXImage* cover) {
  if (message == nullptr) return E_FAIL;
  auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const auto* onCanvas = reinterpret_cast<const RECT*>(message->words[5]);
  RECT rect{};
  if (onCanvas) {
    rect = *onCanvas;
  } else if (head == nullptr || FAILED(head->GetRect(&rect))) {
    return E_FAIL;
  }
  PaintHeadPicture(canvas, rect, picture, cover);
  if (handled) *handled = TRUE;
  return S_OK;
}

void OpenAccountApp() {
  CZRStringW parameters;
  parameters.Format(u"orvix_appstoreparam=%lu", static_cast<unsigned long>(GetCurrentAccount()));
  (void)ReportClick("0x8001eb2");
  (void)RunApp(HeadInfoCard::kAccountAppId, parameters);
}

// The logged-in account's picture from infohub: the custom head's bytes, or
// the default picture of the record's face number. Null when no image
// object can be made.
CComPtr<ILXImage> LoadAccountHeadImage(bool* custom) {
  CComPtr<ILXImage> image = NewImage();
  if (!image) return nullptr;
  const DWORD account = GetCurrentAccount();
  BYTE* data = nullptr;
  DWORD length = 0;
  (void)DataCenterGetCustomHead(account, &data, &length);
  if (length != 0 && data != nullptr) {
    BufferHolder buffer;
    const HRESULT written = buffer.Write(data, length);
    delete[] data;
    if (SUCCEEDED(written)) (void)image->LoadFromBuffer(buffer.Get());
    if (custom) *custom = true;
    return image;
  }
  delete[] data;
  UserInfoRecord record;
  (void)DataCenterQueryUserInfo(account, &record);
  const std::u16string path = FindHeadImageFile(record.faceNumber, kHeadSizeClass);
  (void)image->LoadFromFile(path.c_str());
  if (custom) *custom = false;
  return image;
}


void GrayImageTexture(ILXImage* image) {
  if (image == nullptr) return;
  SIZE size{};
  if (FAILED(image->GetImageSize(&size)) || size.cx <= 0 || size.cy <= 0) {
    // A picture whose size the framework cannot read is greyed when drawn.
    (void)image->SetGray(TRUE);
    return;
  }
  HCANVAS canvas = CreateCanvas(size.cx, size.cy, nullptr);
  if (canvas == nullptr) return;
  (void)SetCanvasFilter(canvas, kCanvasAlphaFilter);
  DrawImageObject(canvas, RECT{0, 0, size.cx, size.cy}, image);
  HTEXTURE texture = CanvasToTexture(canvas);
  (void)DeleteCanvas(canvas);
  if (texture == nullptr) return;
  (void)GrayTexture(texture);
  if (ITextureContent* content = MakeTextureContent(texture)) {
    (void)image->SetTexture(content);
    content->Release();
  }
}

void RestoreImage(ILXImage* image) {
  if (image == nullptr) return;
  (void)image->SetGray(FALSE);
  (void)image->SetTexture(nullptr);
}

// ---------------------------------------------------------------------------

HeadInfoCard::HeadInfoCard() {
  m_messages.SetMethods(&HeadInfoCard::OnMessage);
  LiveCards().insert(this);
}

HeadInfoCard::~HeadInfoCard() {
  LiveCards().erase(this);
  if (FloatingCardMgr* cards = Singlton<FloatingCardMgr>::InstanceIfCreated()) (void)cards->HideCard(this);
  Reset();
  m_events.RemoveAll();
}

bool HeadInfoCard::BuildCard() {
  if (m_built) return false;
  Reset();
  const CZRStringW layout = Util::GetXtmlPrefix() + u"toolbar.xml|rankDataFrame";
  if (FAILED(CreateLXElementByXtmlAs<ILXFrame>(layout, &m_cardFrame, nullptr, nullptr)) || !m_cardFrame) {
    LogWrite(u"HeadInfoCard.cpp", __LINE__, u"BuildCard", 2, u"HeadInfoCard", u"%s", u"no card layout");
    return false;
  }
  SIZE size{};
  (void)m_cardFrame->GetSize(&size);
  m_cardWidth = size.cx;
  m_cardHeight = size.cy;

  CComPtr<ILXFrame> currentItem;
  CComPtr<ILXFrame> surplusItem;
  const bool found = Util::GetChildFrame(m_cardFrame, u"headItem", &m_headItem) &&
                     GetChildElementAs(m_cardFrame, u"PELOName", &m_name) &&
                     GetChildElementAs(m_cardFrame, u"current_rank", &m_currentRank) &&
                     GetChildElementAs(m_cardFrame, u"rank_current", &m_rankCurrent) &&
                     GetChildElementAs(m_cardFrame, u"rank_surplus", &m_rankSurplus) &&
                     GetChildElementAs(m_cardFrame, u"rank_progress", &m_progress) &&
                     GetChildElementAs(m_cardFrame, u"index", &m_index) &&
                     Util::GetChildFrame(m_cardFrame, u"index_value", &m_indexValue) &&
                     GetChildElementAs(m_cardFrame, u"value", &m_value) &&
                     Util::GetChildFrame(m_cardFrame, u"currentItem", &currentItem) &&
                     GetChildElementAs(currentItem, u"currentvalue", &m_currentValue) &&
                     Util::GetChildFrame(m_cardFrame, u"surplusItem", &surplusItem) &&
                     GetChildElementAs(surplusItem, u"surplusvalue", &m_surplusValue);
  if (!found) {
    LogWrite(u"HeadInfoCard.cpp", __LINE__, u"BuildCard", 2, u"HeadInfoCard", u"%s",
             u"the card layout lacks a part");
    // The next hover starts again from a clean card.
    Reset();
    return false;
  }

  ILXElement* const rankFields[] = {m_currentRank, m_progress, m_rankCurrent, m_rankSurplus,
                                    m_currentValue, m_surplusValue, m_value};
  for (ILXElement* field : rankFields) {
    (void)m_events.AddEventListener(field, kRankFieldEvent, &HeadInfoCard::OnCardEvent);
  }

  m_cover = NewImage();
  if (m_cover) (void)m_cover->LoadFromFile(ResPicture(u"NewDesktopFrame\\Addins\\HeadTool\\head_coverbig.lxt"));

  m_messages.SetMethods(&HeadInfoCard::OnMessage);
  AttachListener(m_headItem);
  (void)m_currentRank->SetTooltip(u"Orvix等级");
  for (ILXElement* field : rankFields) AttachListener(field);

  SetNickname();
  m_built = true;
  return true;
}

void HeadInfoCard::Reset() {
  m_built = false;
  for (const auto& supporter : m_listened) {
    if (m_messages.Get()) (void)supporter->RemoveMessageListener(m_messages);
  }
  m_listened.clear();
  m_events.RemoveAll();
  if (m_cardFrame) (void)m_cardFrame->Destroy();
  m_cardFrame.Release();
  m_headImage.Release();
  m_cover.Release();
  m_headItem.Release();
  m_name.Release();
  m_currentValue.Release();
  m_surplusValue.Release();
  m_currentRank.Release();
  m_rankCurrent.Release();
  m_rankSurplus.Release();
  m_index.Release();
  m_indexValue.Release();
  m_value.Release();
  m_progress.Release();
}

void HeadInfoCard::AttachListener(ILXElement* element) {
  CComPtr<ILXMessageSupporter> supporter;
  if (!element || !m_messages.Get() ||
      FAILED(element->QueryInterface(__uuidof(ILXMessageSupporter), reinterpret_cast<void**>(&supporter))) ||
      !supporter) {
    return;
  }
  if (SUCCEEDED(supporter->AttachMessageListener(m_messages))) m_listened.push_back(supporter);
}

void HeadInfoCard::SetNickname() {
  if (!m_name) return;
  UserInfoRecord record;
  (void)DataCenterQueryUserInfo(GetCurrentAccount(), &record);
  const std::u16string nickname = Utf8ToWide(record.Nickname());
  (void)m_name->SetText(nickname.c_str());
}

bool HeadInfoCard::GetContent(ILXElement** content) {
  if (content == nullptr || !m_cardFrame) return false;
  m_cardFrame.p->AddRef();
  *content = m_cardFrame;
  return true;
}

bool HeadInfoCard::Prepare() {
  if (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN) LoadHeadImage();
  if (m_built) {
    SetNickname();
    RECT nameRect{};
    RECT iconRect{};
    if (SUCCEEDED(m_name->GetRect(&nameRect)) && SUCCEEDED(m_currentRank->GetRect(&iconRect))) {
      (void)m_currentRank->SetPosition(nameRect.right + kRankIconGap, iconRect.top);
    }
  }
  // The age is taken by subtraction, so the tick count wrapping after 49.7
  // days neither stops the fetches nor makes every hover fetch; a card that
  // never received data always asks.
  const DWORD now = GetTickCount();
  if (m_level == -1 || static_cast<DWORD>(now - m_dataTime) > kRefetchMs) {
    (void)Singlton<RankServer>::Instance()->Request(&HeadInfoCard::OnRankData, this);
  }
  return true;
}

bool HeadInfoCard::GetCardRect(RECT anchor, RECT* cardRect) {
  if (!m_built || cardRect == nullptr) return false;
  cardRect->left = anchor.left - kCardOffsetX;
  cardRect->top = anchor.bottom;
  cardRect->right = cardRect->left + m_cardWidth;
  cardRect->bottom = cardRect->top + m_cardHeight;
  return true;
}

void HeadInfoCard::OnShow() { (void)ReportClick("0x8001e90"); }

void HeadInfoCard::OnRankData(int level, int record, int left, void* card) {
  auto* target = static_cast<HeadInfoCard*>(card);
  if (target == nullptr || LiveCards().count(target) == 0) return;
  target->ShowRankData(level, record, left);
}

void HeadInfoCard::ShowRankData(int level, int record, int left) {
  if (!m_built) return;
  if (level != -1) {
    m_dataTime = GetTickCount();
    m_level = level;
    m_record = record;
    m_left = left;
  } else if (m_level == -1) {
    (void)Singlton<FloatingCardMgr>::Instance()->HideCard(this);
    return;
  }
  CComPtr<ILXFont> numberFont = NewFont();
  CComPtr<ILXFont> unitFont = NewFont();
  if (!numberFont) return;
  (void)numberFont->SetPointSize(kNumberPoints);

  FillValueLine(m_currentValue, m_record, numberFont, unitFont);
  FillValueLine(m_surplusValue, m_left, numberFont, unitFont);

  (void)m_rankCurrent->SetImagePath(LevelPicture(u"NewDesktopFrame\\Addins\\HeadTool\\rank_%d.png", m_level));
  // A level at the top of the range has no next one to wrap into.
  const int nextLevel = m_level == INT_MAX ? m_level : m_level + 1;
  (void)m_rankSurplus->SetImagePath(LevelPicture(u"NewDesktopFrame\\Addins\\HeadTool\\rank_%d.png", nextLevel));
  (void)m_currentRank->SetImagePath(LevelPicture(u"NewDesktopFrame\\Addins\\HeadTool\\icon_%d.png", m_level));

  // The service's numbers are not trusted to add up inside an int.
  const int64_t sum = static_cast<int64_t>(m_record) + m_left;
  const int total = static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
  (void)m_progress->SetRange(0, total);
  (void)m_progress->SetPos(m_record);
  SetProgressIndex(m_record, total);
}

void HeadInfoCard::FillValueLine(ILXRichText* line, int value, ILXFont* numberFont, ILXFont* unitFont) {
  if (!line) return;
  (void)line->ClearRuns();
  const std::u16string number = Utf8ToWide(std::to_string(value));
  (void)line->AppendRun(number.c_str(), kNumberColor, numberFont);
  std::u16string unit = u"  ";
  unit += LoadConfigString(u"OD_RANK_VALUE");
  (void)line->AppendRun(unit.c_str(), kUnitColor, unitFont);
  (void)line->Redraw(0);
}

void HeadInfoCard::SetProgressIndex(int value, int total) {
  // A total of 0 has no position; a negative one (a reply out of order) has
  // no meaningful one either.
  if (!m_built || total <= 0) return;
  RECT bar{};
  SIZE barSize{};
  if (FAILED(m_progress->GetRect(&bar)) || FAILED(m_progress->GetSize(&barSize))) return;

  // Points beyond the bar's ends stand at its ends.
  const int64_t clamped = std::clamp<int64_t>(value, 0, total);
  const int64_t offset = static_cast<int64_t>(barSize.cx) * clamped / total;
  LONG x = static_cast<LONG>(offset + bar.left - 5);
  if (x < kLeftMargin) x = kLeftMargin;
  RECT marker{};
  (void)m_index->GetRect(&marker);
  (void)m_index->SetPosition(x, marker.top);

  const std::u16string number = Utf8ToWide(std::to_string(value));
  (void)m_value->SetText(number.c_str());
  SIZE textSize{};
  (void)m_value->GetSize(&textSize);
  SIZE bubbleSize{};
  (void)m_indexValue->GetSize(&bubbleSize);
  const LONG bubbleWidth = textSize.cx + 10;
  (void)m_indexValue->SetSize(bubbleWidth, bubbleSize.cy);

  LONG bubbleX = x - bubbleWidth / 2 + 5;
  SIZE cardSize{};
  (void)m_cardFrame->GetSize(&cardSize);
  if (bubbleX < kLeftMargin) {
    bubbleX = kLeftMargin;
  } else if (bubbleX + bubbleWidth > cardSize.cx - kRightMargin) {
    bubbleX = cardSize.cx - bubbleWidth - kRightMargin;
  }
  RECT bubble{};
  (void)m_indexValue->GetRect(&bubble);
  (void)m_indexValue->SetPosition(bubbleX, bubble.top);
}

HRESULT HeadInfoCard::SetHeadImage(ILXImage* image) {
  if (image == nullptr || !m_headItem) return E_POINTER;
  m_headImage = image;
  (void)m_headItem->Redraw(0);
  return S_OK;
}

void HeadInfoCard::SetHeadImageGray(bool hadPath, bool gray) {
  // An account without a record still gets the first default picture; only
  // a missing image object stops here.
  CComPtr<ILXImage> image;
  (void)CreateHeadImage(GetCurrentAccount(), &image);
  if (!image) return;
  ATL::CComBSTR path;
  const bool hasPath = SUCCEEDED(image->GetPath(&path)) && path.Length() > 0;
  if (!hasPath) RestoreImage(image);
  if (hadPath) {
    (void)image->SetGray(gray ? TRUE : FALSE);
  } else if (gray) {
    GrayImageTexture(image);
  }
  (void)SetHeadImage(image);
}

void HeadInfoCard::LoadHeadImage() {
  CComPtr<ILXImage> image = LoadAccountHeadImage(nullptr);
  if (image) (void)SetHeadImage(image);
}

HRESULT HeadInfoCard::OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD, LXWORD) {
  if (message == nullptr) return S_OK;
  switch (message->Id()) {
    case LXM_SETCURSOR: {
      if (sender == nullptr) return E_FAIL;
      CComPtr<ILXFrame> frame;
      if (SUCCEEDED(sender->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(&frame))) && frame) {
        (void)frame->SetCursor(u"hand");
      }
      return S_OK;
    }
    case LXM_PAINT:
      return OnPaintHead(sender, message, handled);
    case LXM_CLICK:
      return OnHeadClick(sender);
    default:
      return S_OK;
  }
}

HRESULT HeadInfoCard::OnPaintHead(ILXElement* sender, LXMessage* message, BOOL* handled) {
  if (message == nullptr || !m_headItem || !SameElement(m_headItem, sender)) return E_FAIL;
  return PaintHeadMessage(message, m_headItem, handled, m_headImage, m_cover);
}

HRESULT HeadInfoCard::OnHeadClick(ILXElement* sender) {
  if (!m_headItem || !SameElement(m_headItem, sender)) return E_FAIL;
  (void)ReportClick("0x8001e92");
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(this);
  const DWORD status = GetLoginStatus();
  if (status != LOGIN_STATUS_LOGGEDIN && status != LOGIN_STATUS_OFFLINE) {
    ShellAid_UnregisterOfflineLogic(0);
    ShellAid_Login();
  } else {
    OpenAccountApp();
  }
  return S_OK;
}

HRESULT HeadInfoCard::OnCardEvent(ILXElement* sender) {
  struct Field {
    IUnknown* element;
    const char* reportId;
  };
  const Field fields[] = {
      {m_currentRank, "0x8001dbf"},  {m_value, "0x8001dc0"},        {m_progress, "0x8001dc1"},
      {m_rankCurrent, "0x8001dc2"},  {m_rankSurplus, "0x8001dc3"},  {m_currentValue, "0x8001dc4"},
      {m_surplusValue, "0x8001dc5"},
  };
  for (const Field& field : fields) {
    if (SameElement(field.element, sender)) {
      (void)ReportClick(field.reportId);
      break;
    }
  }
  // Closing the card may take its parts; nothing of them is used after.
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(this);
  ShellAid_JumpGradeUrl();
  return S_OK;
}
