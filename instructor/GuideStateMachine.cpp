/*
 * Moves the guide between states and remembers the one left, whose dwell time Reported then
 * counts; call it after the change, since it compares both.
 */
#include "instructor/GuideStateMachine.h"

#include "instructor/GuideReports.h"

bool GuideStateMachine::Advance() {
  m_previous = m_current;
  ++m_current;
  // Reaching page 2 turns mask 3 into 7, which opens page 3 to Jump.
  if (m_current >= 1 && m_current <= 4) m_unlocked |= 1u << m_current;
  return m_current < 7;
}

bool GuideStateMachine::Jump(int page) {
  if (page < 1 || page > 4) return false;
  if ((m_unlocked & (1u << (page - 1))) == 0) return false;
  m_unlocked |= 1u << page;
  if (page == m_current) return false;
  m_previous = m_current;
  m_current = page;
  return true;
}

void GuideStateMachine::Exit() {
  m_previous = m_current;
  m_current = 5;
}

void GuideStateMachine::Back() {
  m_current = m_previous;
  // No counter belongs to -1, so time on the exit page goes uncounted.
  m_previous = -1;
}

void GuideStateMachine::Reported(DWORD nowTick) {
  if (m_current != m_previous) GuideReports::Send(GuideReports::Occasion::PageShown, m_current);
  ReportDwell(nowTick);
}

void GuideStateMachine::ReportDwell(DWORD nowTick) {
  GuideReports::AddDwell(m_previous, m_pageStart, nowTick);
  m_pageStart = nowTick;
}
