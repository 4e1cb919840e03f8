// What the instructor addin and its full-screen guide tell each other. The
// addin owns the screen (a COM reference) and gives it these two faces;
// the screen keeps a reference on itself through every call out of it that
// may end the guide, so a release by the addin takes effect after it returns.
#pragma once

#include <cstdint>

#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "winapi/com.h"

class BadgeState;

// The badge listener's record, as the screen reads it: value and arrived
// flag per kind of answer.
struct BadgeListenerRecord {
  int32_t state = 0;
  uint32_t stateArrived = 0;
  const char* text = nullptr;
  uint32_t textArrived = 0;
  uint8_t finish = 0;
  uint32_t finishArrived = 0;
  uint8_t boolAnswer = 0;
  uint32_t boolArrived = 0;
  uint8_t secondBoolAnswer = 0;
  uint32_t secondBoolArrived = 0;
};

class IInstructorScreenNotify {
 public:
  virtual void OnWindowEvent() = 0;
  // The guide ended itself; the addin closes it.
  virtual void OnScreenClosed() = 0;

 protected:
  ~IInstructorScreenNotify() = default;
};

class IAsyncStatusTeller {
 public:
  virtual const BadgeListenerRecord& GetBadgeListener() const = 0;
  virtual BadgeState* GetBadgeClient() = 0;

 protected:
  ~IAsyncStatusTeller() = default;
};

// The overlay's own operations, after the framework's floating-window
// interface. The addin calls SetNotify, SetState, the framework create (no
// parent), Show; to end the guide IsFinished, SetNotify and SetState with
// null, Close, then the element's Destroy, and lets it go.
struct IInstructorScreen : ILXFloatingWnd {
  // Neither takes a reference.
  STDMETHOD(SetNotify)(IInstructorScreenNotify* notify) PURE;
  STDMETHOD(SetState)(IAsyncStatusTeller* teller) PURE;
  STDMETHOD(Show)() PURE;
  // Ends the guide and frees its parts (the window's own close, which the
  // overlay refuses, has no other use).
  STDMETHOD(Close)() PURE;
  // Hides the callout cards and the arrows at once.
  STDMETHOD(Refresh)() PURE;
  // The finished flag; E_FAIL for a null pointer.
  STDMETHOD(IsFinished)(BOOL* finished) PURE;
};
PANDREL_INTERFACE_ID(IInstructorScreen, "8558F9CA-B910-46EA-AF4E-C83BCD4A33D5")

inline constexpr CLSID CLSID_InstructorScreen = winapi::MakeGuid("{3166760B-F435-47ab-B10C-92F1256F9D96}");

// The maker of the guide screen: by default the library's class factory of
// CLSID_InstructorScreen; tests put another in.
using InstructorScreenFactory = ATL::CComPtr<IInstructorScreen> (*)();

class InstructorScreenFactories {
 public:
  static InstructorScreenFactory Get();
  // Answers the factory it held, so that a test can put it back.
  static InstructorScreenFactory Set(InstructorScreenFactory factory);
  // A new overlay from the class factory of CLSID_InstructorScreen, or null.
  static ATL::CComPtr<IInstructorScreen> FromClassFactory();
};
