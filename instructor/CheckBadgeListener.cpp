/*
 * Stores each answer, raises its arrived flag and only then calls the owner with the answer's
 * code, so the handler finds the record already filled in.
 */
#include "instructor/CheckBadgeListener.h"

void CheckBadgeListener::Reset() {
  // The values stay, so a reader must test the flag first.
  m_record.stateArrived = 0;
  m_record.textArrived = 0;
  m_record.finishArrived = 0;
  m_record.boolArrived = 0;
  m_record.secondBoolArrived = 0;
}

void CheckBadgeListener::OnBadgeState(int32_t state) {
  m_record.state = state;
  m_record.stateArrived = 1;
  Tell(0);
}

void CheckBadgeListener::OnTextAnswer(const char* text) {
  // Only the pointer is kept; the text lasts as long as the caller's buffer.
  m_record.text = text;
  m_record.textArrived = 1;
  Tell(2);
}

void CheckBadgeListener::OnFinishState(uint8_t state) {
  m_record.finish = state;
  m_record.finishArrived = 1;
  Tell(1);
}

void CheckBadgeListener::OnBoolAnswer(uint8_t value) {
  m_record.boolAnswer = value;
  m_record.boolArrived = 1;
  Tell(3);
}

void CheckBadgeListener::OnSecondBoolAnswer(uint8_t value) {
  m_record.secondBoolAnswer = value;
  m_record.secondBoolArrived = 1;
  Tell(4);
}

void CheckBadgeListener::Tell(int code) {
  // A copy: the owner may clear itself from inside the call.
  const Handler handler = m_handler;
  if (handler) handler(code);
}
