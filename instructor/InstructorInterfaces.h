// What the instructor addin and its full-screen guide tell each other. The
// addin owns the screen (a shared reference) and gives it these two faces;
// the screen keeps a reference on itself through every call out of it that
// may end the guide, so a release by the addin takes effect after it returns.
#pragma once

#include <cstdint>
#include <memory>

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

class IInstructorScreen {
 public:
  virtual ~IInstructorScreen() = default;
  virtual void SetNotify(IInstructorScreenNotify* notify) = 0;
  virtual void SetState(IAsyncStatusTeller* teller) = 0;
  // The framework create, with its two zero arguments; false when it failed.
  virtual bool Create() = 0;
  virtual void Show() = 0;
  virtual bool IsFinished() const = 0;
  virtual void Close() = 0;
  // Destroys the framework element.
  virtual void Destroy() = 0;
};

// The maker of the guide screen: filled by the screen's own source (and by
// tests); while empty, the addin shows no guide.
using InstructorScreenFactory = std::shared_ptr<IInstructorScreen> (*)();

class InstructorScreenFactories {
 public:
  static InstructorScreenFactory Get();
  // Answers the factory it held, so that a test can put it back.
  static InstructorScreenFactory Set(InstructorScreenFactory factory);
};
