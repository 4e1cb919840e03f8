// The desktop's screens by key, and the current key.
//
// A key is group << 16 | order (signed 32-bit); keys order the screens
// ascending as signed integers. A screen's framework element is created only
// when it is first wanted, by its addin, through event 3.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "frame/ScreenInfo.h"

struct ILXFrame;

struct ScreenRecord {
  ScreenRecord() = default;
  ~ScreenRecord();
  ScreenRecord(const ScreenRecord&) = delete;
  ScreenRecord& operator=(const ScreenRecord&) = delete;

  ILXFrame* element = nullptr;  // one reference owned; null until created
  ScreenInfo info;
  int screenId = 0;
};

class ScreenList {
 public:
  static constexpr int kNoKey = -1;

  static constexpr int MakeKey(int group, int order) {
    return static_cast<int>((static_cast<uint32_t>(group) << 16) | (static_cast<uint32_t>(order) & 0xFFFF));
  }

  // The new key, or -1 for a null info or a key already taken (the first
  // record stays).
  int Add(const ScreenInfo* info, int screenId, int group, int order);
  // 1 when the record existed. The current key is not changed.
  int Remove(int key);
  bool Contains(int key) const;
  // key & 0xFFFF, or -1 when no screen has the key.
  int GetOrder(int key) const;
  int GetScreenId(int key) const;
  // Copies the eight texts; 1 when found, 0 when absent or out is null.
  int GetInfo(int key, ScreenInfo* out) const;
  // The smallest key whose screen has the id, -1 when none.
  int KeyOfScreenId(int screenId) const;
  // The key after / before the current one, -1 at the end or when the current
  // key belongs to no screen.
  int NextKey() const;
  int PrevKey() const;
  int GetCurrent() const { return m_current; }
  void SetCurrent(int key) { m_current = key; }

  // The screen's element. With create, a screen without one asks for it
  // (event 3: the key and the address of the record's element field); an
  // element that results is moved under background (when given) and hidden.
  // out (may be null) receives the element with a reference added, or null.
  // True when the screen has an element afterwards; false, out untouched,
  // when no screen has the key.
  bool GetElement(int key, bool create, ILXFrame** out, ILXFrame* background);

  size_t Count() const { return m_screens.size(); }
  // Releases every element and forgets every screen.
  void Clear();

 private:
  std::map<int, std::unique_ptr<ScreenRecord>> m_screens;
  int m_current = 0;
};
