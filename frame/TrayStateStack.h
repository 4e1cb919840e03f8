// The tray icon's stack of states pushed by other components: the top one
// decides icon and tip while the user is logged in.
#pragma once

#include <cstdint>
#include <list>
#include <string>

struct TrayState {
  uint32_t id = 0;
  std::u16string icon;  // resource path or file path
  std::u16string text;  // tip; empty at push
  uint32_t flash = 0;   // nonzero: the icon alternates with a blank frame
};

class TrayStateStack {
 public:
  static constexpr int32_t kNone = -1;

  // Ids start at 1, count up and are never reused.
  uint32_t Push(const std::u16string& icon, uint32_t flash);
  void Pop();
  void Remove(uint32_t id);
  void SetText(uint32_t id, const std::u16string& text);
  int32_t GetTopId() const;
  std::u16string GetTopIcon() const;
  std::u16string GetTopText() const;
  uint32_t GetTopFlash() const;
  bool IsEmpty() const { return m_states.empty(); }
  size_t Size() const { return m_states.size(); }

 private:
  uint32_t m_counter = 0;
  std::list<TrayState> m_states;  // front is the top
};
