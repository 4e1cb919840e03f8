// The badge client's listener: keeps each answer with its arrived flag and
// hands the answer's code to its owner (0 badge state, 1 finish, 2 text,
// 3 and 4 the two boolean answers). UI thread only.
#pragma once

#include <functional>

#include "instructor/ICheckBadgeStateCallback.h"
#include "instructor/InstructorInterfaces.h"

class CheckBadgeListener : public ICheckBadgeStateCallback {
 public:
  using Handler = std::function<void(int code)>;

  CheckBadgeListener() = default;
  CheckBadgeListener(const CheckBadgeListener&) = delete;
  CheckBadgeListener& operator=(const CheckBadgeListener&) = delete;

  void SetOwner(Handler handler) { m_handler = std::move(handler); }
  void ClearOwner() { m_handler = nullptr; }
  // Clears the five arrived flags.
  void Reset();
  const BadgeListenerRecord& Record() const { return m_record; }

  void OnBadgeState(int32_t state) override;
  void OnTextAnswer(const char* text) override;
  void OnFinishState(uint8_t state) override;
  void OnBoolAnswer(uint8_t value) override;
  void OnSecondBoolAnswer(uint8_t value) override;

 private:
  void Tell(int code);

  BadgeListenerRecord m_record;
  Handler m_handler;
};
