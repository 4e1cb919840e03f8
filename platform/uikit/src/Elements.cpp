/*
 * Gives the picture, text, progress, Flash and GIF elements the behaviour too long for their class
 * bodies. A setter stores its value in the element and then tells the core, through MarkDirty,
 * SetContent or the control text, what has changed. Each QueryFace answers its own interface first
 * and passes the rest to its base class. Sizes flow the other way: layout asks IntrinsicSize,
 * which reads the stored picture or runs. Rich text keeps its runs and the core's text in step, so
 * each change to the runs must end in JoinRuns.
 */
#include "Elements.h"

#include <algorithm>

#include "Log.h"
#include "Objects.h"

namespace uikit {

namespace {

// Shared by every Flash element; while it is null, SetMoviePath stores the path and shows no
// frame.
FirstFrameHook g_firstFrameHook = nullptr;

// A null image gives 0 x 0, which the callers take as having no size of its own.
SIZE ImageSizeOf(ILXImage* image) {
  SIZE size{};
  if (image != nullptr) (void)image->GetImageSize(&size);
  return size;
}

}  // namespace

void SetFirstFrameHook(FirstFrameHook hook) { g_firstFrameHook = hook; }

ComPtr<ILXImage> LoadImageObject(std::u16string_view path) {
  ComPtr<ILXImage> image;
  ImageObject* object = new ImageObject();
  // Attach takes over the new object's first reference without adding another.
  image.Attach(object);
  (void)image->LoadFromFile(std::u16string(path).c_str());
  // The load result is dropped, so a non-null return does not prove that the file was read.
  return image;
}

HRESULT FrameElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXPanel>(this, iid, out)) return S_OK;
  return FrameFace<ILXPanel>::QueryFace(iid, out);
}

// ---------------------------------------------------------------------------
// Image element

ImageElement::ImageElement() : ControlFace<ILXImageElement>(clsid::ImageElement, ElementLevel::Control) {
  Self().SetMouseTransparent(true);
}

HRESULT ImageElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXImageElement>(this, iid, out)) return S_OK;
  return ControlFace<ILXImageElement>::QueryFace(iid, out);
}

STDMETHODIMP ImageElement::SetImagePath(LPCWSTR path) {
  if (path == nullptr || *path == 0) return SetImage(nullptr);
  ComPtr<ILXImage> image = LoadImageObject(path);
  (void)image->SetDrawMode(m_drawMode);
  return SetImage(image);
}

STDMETHODIMP ImageElement::SetImage(ILXImage* image) {
  m_image = image;
  Self().MarkDirty();
  // A new picture can move the neighbours only when a side is sized to content; one such side is
  // enough.
  const LXLayoutRecord r = Self().LayoutRecord();
  if (r.widthMode == LXLAYOUT_CONTENT || r.heightMode == LXLAYOUT_CONTENT) {
    Self().InvalidateParentLayout();
  }
  return S_OK;
}

STDMETHODIMP ImageElement::SetDrawMode(LONG mode) {
  m_drawMode = mode;
  if (m_image) (void)m_image->SetDrawMode(mode);
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP ImageElement::GetDrawMode(LONG* mode) { return OutValue(m_drawMode, mode); }

SIZE ImageElement::IntrinsicSize() {
  const SIZE size = ImageSizeOf(m_image);
  // One positive side is enough: 0 x 20 is returned as it is, not replaced by the default.
  if (size.cx > 0 || size.cy > 0) return size;
  return ElementCore::IntrinsicSize();
}

// ---------------------------------------------------------------------------
// Rich text

HRESULT RichTextElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXRichText>(this, iid, out)) return S_OK;
  return TextFaceT<ILXRichText>::QueryFace(iid, out);
}

STDMETHODIMP RichTextElement::AppendRun(LPCWSTR text, DWORD argb, ILXFont* font) {
  // The false keeps argb as the run's own colour, whatever the element's colour becomes later.
  m_runs.push_back(Run{TextOf(text), argb, ComPtr<ILXFont>(font), false});
  JoinRuns();
  return S_OK;
}

STDMETHODIMP RichTextElement::ClearRuns() {
  m_runs.clear();
  JoinRuns();
  return S_OK;
}

STDMETHODIMP RichTextElement::GetRunCount(LONG* count) {
  return OutValue(static_cast<LONG>(m_runs.size()), count);
}

STDMETHODIMP RichTextElement::GetRunText(LONG index, BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= m_runs.size()) return E_INVALIDARG;
  return OutText(m_runs[index].text, text);
}

void RichTextElement::SetTextValue(std::u16string_view text) {
  // A plain text is one run in the element's colour and font.
  m_runs.clear();
  // Empty text leaves no run at all, so GetRunCount then gives 0.
  if (!text.empty()) m_runs.push_back(Run{std::u16string(text), m_color, nullptr, true});
  JoinRuns();
}

void RichTextElement::JoinRuns() {
  std::u16string joined;
  for (const auto& run : m_runs) joined += run.text;
  // The call names the base class because a virtual call would re-enter the override above, which
  // clears the runs and calls JoinRuns again without end.
  ElementCore::SetTextValue(joined);
}

std::vector<TextRun> RichTextElement::RunsToDraw() {
  std::vector<TextRun> runs;
  runs.reserve(m_runs.size());
  for (const Run& run : m_runs) {
    // After SetTextColor, a run from SetTextValue follows the new m_color, while an appended run
    // keeps its own; either takes m_font when it has no font.
    TextRun drawn{run.text, run.elementStyle ? m_color : run.color, run.font ? run.font : m_font};
    runs.push_back(std::move(drawn));
  }
  return runs;
}

SIZE RichTextElement::IntrinsicSize() { return MeasureRuns(RunsToDraw()); }

// ---------------------------------------------------------------------------
// Progress

HRESULT ProgressElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXProgress>(this, iid, out)) return S_OK;
  if (out != nullptr && iid == clsid::ProgressBar) {
    *out = static_cast<ILXProgress*>(this);
    Self().AddRefCore();
    return S_OK;
  }
  return ControlFace<ILXProgress>::QueryFace(iid, out);
}

STDMETHODIMP ProgressElement::SetRange(LONG low, LONG high) {
  if (high < low) return E_INVALIDARG;
  m_low = low;
  m_high = high;
  // The check above guarantees low <= high, which clamp requires. With the position at 80, a range
  // of 0 to 50 pulls it to 50, and widening the range later does not bring 80 back.
  m_pos = std::clamp(m_pos, m_low, m_high);
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP ProgressElement::GetRange(LONG* low, LONG* high) {
  if (low == nullptr || high == nullptr) return E_POINTER;
  *low = m_low;
  *high = m_high;
  return S_OK;
}

STDMETHODIMP ProgressElement::SetPos(LONG pos) {
  // A position outside the range is clamped, not refused: in 0 to 100, 150 becomes 100.
  m_pos = std::clamp(pos, m_low, m_high);
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP ProgressElement::GetPos(LONG* pos) { return OutValue(m_pos, pos); }

STDMETHODIMP ProgressElement::SetFillImage(ILXImage* image) {
  m_fill = image;
  Self().MarkDirty();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Flash and GIF

HRESULT FlashElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXFlash>(this, iid, out)) return S_OK;
  return ControlFace<ILXFlash>::QueryFace(iid, out);
}

STDMETHODIMP FlashElement::SetMoviePath(LPCWSTR path) {
  m_path = TextOf(path);
  // The old frame goes first, so a missing hook, an empty path or a failed call leaves none from
  // the previous movie.
  m_frame.Release();
  // The movie is never run; its first frame is shown when it can be made.
  if (g_firstFrameHook != nullptr && !m_path.empty()) {
    ComPtr<ILXImage> frame;
    if (SUCCEEDED(g_firstFrameHook(m_path, &frame))) m_frame = frame;
  }
  // Runs with a null frame too, so the core's content does not keep the old picture.
  Self().SetContent(m_frame);
  return S_OK;
}

HRESULT GifElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXGif>(this, iid, out)) return S_OK;
  return ControlFace<ILXGif>::QueryFace(iid, out);
}

STDMETHODIMP GifElement::SetGifPath(LPCWSTR path) {
  m_path = TextOf(path);
  m_frame.Release();
  if (!m_path.empty()) m_frame = LoadImageObject(m_path);
  Self().SetContent(m_frame);
  return S_OK;
}

SIZE GifElement::IntrinsicSize() {
  const SIZE size = ImageSizeOf(m_frame);
  if (size.cx > 0 || size.cy > 0) return size;
  return ElementCore::IntrinsicSize();
}

}  // namespace uikit
