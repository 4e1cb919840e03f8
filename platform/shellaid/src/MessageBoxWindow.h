// The message box's window: a top-level window of the dialog class "#32770"
// that lays out, draws (when the screen composer asks, WM_PRINTCLIENT) and
// answers its input itself. The modal run around it is ShellAid.cpp's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace shellaid {

struct BoxButton {
  int id = 0;
  std::u16string label;
  RECT rect{};  // client coordinates
};

struct BoxLayout {
  SIZE size{};
  RECT captionBar{};
  RECT closeBox{};
  RECT icon{};  // empty without an icon
  RECT text{};
  RECT buttonBand{};
  std::vector<BoxButton> buttons;
};

// The buttons of the type bits' low nibble, in order, labelled; an unknown
// value gets OK alone, as MessageBox does.
std::vector<BoxButton> ButtonsOfType(UINT type);
// The index of MB_DEFBUTTONn among the buttons (the first when out of range).
size_t DefaultButtonIndex(UINT type, size_t count);
// What Escape and the close box answer: Cancel, else No, else OK when it is
// the only button; 0 when the box has none of them.
int EscapeAnswer(const std::vector<BoxButton>& buttons);

class MessageBoxWindow {
 public:
  // width and height 0: the size the texts and buttons need.
  MessageBoxWindow(HWND owner, std::u16string text, std::u16string caption, UINT type, int width, int height);
  ~MessageBoxWindow();
  MessageBoxWindow(const MessageBoxWindow&) = delete;
  MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

  // Creates, places and shows the window, active and with the keyboard
  // focus; false when it could not be made.
  bool Show();
  // Null once the window is gone (destroyed with its owner).
  HWND Handle() const { return m_hwnd; }
  bool Answered() const { return m_answer != 0; }
  int Answer() const { return m_answer; }
  // Hides the window with that answer (the run destroys it).
  void End(int answer);

  const std::u16string& Text() const { return m_text; }
  const std::u16string& Caption() const { return m_caption; }
  UINT Type() const { return m_type; }
  const BoxLayout& Layout() const { return m_layout; }
  int FocusedButton() const { return m_focus; }
  int DefaultButton() const { return m_default; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC hdc) const;
  int ButtonAt(POINT client) const;
  void MoveFocus(int step);

  HWND m_owner;
  std::u16string m_text;
  std::u16string m_caption;
  UINT m_type;
  BoxLayout m_layout;
  HWND m_hwnd = nullptr;
  int m_default = 0;  // index into the buttons
  int m_focus = 0;
  int m_pressed = -1;  // the button the left press went down on
  bool m_pressedClose = false;
  int m_answer = 0;
};

}  // namespace shellaid
