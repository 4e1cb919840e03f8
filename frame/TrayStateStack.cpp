#include "frame/TrayStateStack.h"

#include <algorithm>

uint32_t TrayStateStack::Push(const std::u16string& icon, uint32_t flash) {
  TrayState state;
  state.id = ++m_counter;
  state.icon = icon;
  state.flash = flash;
  m_states.push_front(std::move(state));
  return m_counter;
}

void TrayStateStack::Pop() {
  if (!m_states.empty()) m_states.pop_front();
}

void TrayStateStack::Remove(uint32_t id) {
  auto it = std::find_if(m_states.begin(), m_states.end(), [&](const TrayState& s) { return s.id == id; });
  if (it != m_states.end()) m_states.erase(it);
}

void TrayStateStack::SetText(uint32_t id, const std::u16string& text) {
  for (TrayState& state : m_states) {
    if (state.id == id) {
      state.text = text;
      return;
    }
  }
}

int32_t TrayStateStack::GetTopId() const {
  return m_states.empty() ? kNone : static_cast<int32_t>(m_states.front().id);
}

std::u16string TrayStateStack::GetTopIcon() const {
  return m_states.empty() ? std::u16string() : m_states.front().icon;
}

std::u16string TrayStateStack::GetTopText() const {
  return m_states.empty() ? std::u16string() : m_states.front().text;
}

uint32_t TrayStateStack::GetTopFlash() const {
  return m_states.empty() ? 0 : m_states.front().flash;
}
