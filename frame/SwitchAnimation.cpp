#include "frame/SwitchAnimation.h"

#include "core/DesktopMetrics.h"
#include "core/Log.h"
#include "uikit/LXUtil.h"
#include "winapi/clock.h"
#include "winapi/region.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kLogFile = u"SwitchAnimation.cpp";

SwitchAnimation::StepObserver g_observer = nullptr;
void* g_observerContext = nullptr;

}  // namespace

void SwitchAnimation::SetStepObserver(StepObserver observer, void* context) {
  g_observer = observer;
  g_observerContext = observer ? context : nullptr;
}

bool CreateLXHelperObject(ILXFrame** out) {
  if (!out) return false;
  *out = nullptr;
  HRESULT hr = Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(out));
  return SUCCEEDED(hr) && *out;
}

SwitchAnimation::SwitchAnimation() : m_lastSwitchTick(GetTickCount()) {}

SwitchAnimation::~SwitchAnimation() {
  DropSnapshot(&m_single);
  DropSnapshot(&m_old);
  DropSnapshot(&m_new);
}

SlideMotion::Clock SwitchAnimation::DesktopClock() {
  SlideMotion::Clock clock;
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  clock.frequency = frequency.QuadPart;
  clock.counter = [] {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart);
  };
  clock.wait = [] { Sleep(1); };
  return clock;
}

void SwitchAnimation::TakeSnapshot(ILXFrame* element, ILXFrame** field) {
  if (!element) return;
  DropSnapshot(field);
  ILXFrame* snapshot = nullptr;
  if (!CreateLXHelperObject(&snapshot)) {
    LogWriteText(kLogFile, __LINE__, u"SwitchAnimation::TakeSnapshot", 2, u"SwitchAnimation",
                 u"no frame for the snapshot");
    return;
  }
  *field = snapshot;
  ILXElement* parent = nullptr;
  (void)element->GetParentElement(&parent);
  (void)snapshot->Create(parent, 0);
  if (parent) parent->Release();
  (void)snapshot->SetZOrder(-1);
  RECT screen = GetScreenRect();
  (void)element->SetRect(screen);
  (void)snapshot->SetRect(screen);
  RenderElementToSnapshot(snapshot, element);
  (void)snapshot->SetHidden(FALSE);
}

void SwitchAnimation::TakeSnapshots(ILXFrame* oldElement, ILXFrame* newElement) {
  TakeSnapshot(oldElement, &m_old);
  TakeSnapshot(newElement, &m_new);
}

void SwitchAnimation::DropSnapshot(ILXFrame** field) {
  ILXFrame* snapshot = *field;
  if (!snapshot) return;
  *field = nullptr;
  ILXFrame* parent = nullptr;
  if (SUCCEEDED(snapshot->GetParentFrame(&parent)) && parent) {
    (void)parent->RemoveChild(snapshot);
    parent->Release();
  }
  (void)snapshot->Destroy();
  snapshot->Release();
}

void SwitchAnimation::DropSnapshots() {
  DropSnapshot(&m_old);
  DropSnapshot(&m_new);
}

void SwitchAnimation::StepClip(int position) {
  const LONG width = GetScreenWidth();
  const LONG height = GetScreenHeight();
  if (m_hostWindow) SetWindowRgn(m_hostWindow, CreateRectRgn(position, 0, width, height), TRUE);
  if (m_single) (void)m_single->SetPosition(position, 0);
  if (m_hostWindow) {
    ShowWindow(m_hostWindow, SW_SHOW);
    UpdateWindow(m_hostWindow);
  }
}

void SwitchAnimation::StepMove(int from, int to, int position) {
  const LONG width = GetScreenWidth();
  const LONG height = GetScreenHeight();
  if (m_new) (void)m_new->SetRectValues(position, 0, position + width, height);
  if (m_old) {
    if (from < to) {
      (void)m_old->SetRectValues(position + width, 0, position + 2 * width, height);
    } else {
      (void)m_old->SetRectValues(position - width, 0, position, height);
    }
  }
  if (m_hostWindow) UpdateWindow(m_hostWindow);
}

void SwitchAnimation::Slide(int from, int to, bool clipStep) {
  SlideMotion motion(DesktopClock());
  SlideMotion::Result result = motion.Run(from, to, [this, clipStep](int stepFrom, int stepTo, int position) {
    if (clipStep) {
      StepClip(position);
    } else {
      StepMove(stepFrom, stepTo, position);
    }
    if (g_observer) g_observer(*this, position, g_observerContext);
  });
  LogWrite(kLogFile, __LINE__, u"SwitchAnimation::Slide", 2, u"PerfStand.SwitchScreen",
           u"AnimationFrames[%d];LapsedTime[%d];FPS[%d]", result.frames, result.elapsedMs, result.fps);
}

void SwitchAnimation::RemoveHostRegion() {
  if (m_hostWindow) SetWindowRgn(m_hostWindow, nullptr, TRUE);
}

void SwitchAnimation::Run(ILXFrame* oldElement, ILXFrame* newElement, bool backwards, SwitchMode mode) {
  const int width = GetScreenWidth();
  switch (mode) {
    case SwitchMode::LeaveWindowsDesktop:
      TakeSnapshot(newElement, &m_single);
      Slide(width, 0, true);
      RemoveHostRegion();
      DropSnapshot(&m_single);
      break;
    case SwitchMode::EnterWindowsDesktop:
      if (oldElement) (void)oldElement->SetHidden(TRUE);
      TakeSnapshot(oldElement, &m_single);
      Slide(0, width, true);
      if (m_hostWindow) ShowWindow(m_hostWindow, SW_HIDE);
      RemoveHostRegion();
      DropSnapshot(&m_single);
      break;
    case SwitchMode::BetweenScreens:
      if (oldElement) (void)oldElement->SetHidden(TRUE);
      if (newElement) (void)newElement->SetHidden(TRUE);
      TakeSnapshots(oldElement, newElement);
      Slide(backwards ? -width : width, 0, false);
      DropSnapshots();
      break;
  }
  if (mode != SwitchMode::EnterWindowsDesktop && newElement) {
    (void)newElement->SetRect(GetScreenRect());
    (void)newElement->SetHidden(FALSE);
  }
  m_lastSwitchTick = GetTickCount();
  m_hasRun = true;
}
