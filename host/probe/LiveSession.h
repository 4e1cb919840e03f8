// A live desktop under a display server of its own, driven from outside as
// a person would: a private Xvfb, `pandrel-host live --inspect` on it, real
// X input through XTest and the window's pixels read back with XGetImage.
// For the tests and the latency benchmark.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pandrel::live {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
};

struct SessionOptions {
  std::filesystem::path host;      // pandrel-host
  std::filesystem::path res;       // the resources
  std::filesystem::path fixtures;  // demo/
  std::filesystem::path out;       // a fresh folder for the platform root
  int width = 1920;
  int height = 1080;
};

// A display server of its own: Xvfb on a free display number, ended with
// this object.
class PrivateXServer {
 public:
  PrivateXServer() = default;
  ~PrivateXServer();
  PrivateXServer(PrivateXServer&& other) noexcept : m_pid(other.m_pid), m_name(std::move(other.m_name)) {
    other.m_pid = -1;
  }
  PrivateXServer& operator=(PrivateXServer&& other) noexcept {
    std::swap(m_pid, other.m_pid);
    std::swap(m_name, other.m_name);
    return *this;
  }

  bool Start(int width, int height, std::string* error);
  // ":N", for XOpenDisplay and DISPLAY.
  const std::string& Name() const { return m_name; }

 private:
  pid_t m_pid = -1;
  std::string m_name;
};

class LiveSession {
 public:
  LiveSession() = default;
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // Xvfb, then the host on it; true once the host's window is mapped and
  // its inspector answers. *error says what failed.
  bool Start(const SessionOptions& options, std::string* error);

  // One inspector line and its answer ("" after timeoutMs).
  std::string Ask(const std::string& command, int timeoutMs = 10000);
  std::optional<Box> Rect(const std::string& elementName);
  // Polls pred every 20 ms for at most timeoutMs.
  static bool WaitFor(const std::function<bool()>& pred, int timeoutMs);

  // Real input at window points (the stand-in's screen points).
  void Move(int x, int y);
  void Button(int button, bool down);
  void Click(int x, int y, int button = 1);
  void DoubleClick(int x, int y);
  void Drag(int fromX, int fromY, int toX, int toY);
  // Each character typed as its key (ASCII letters, digits, space).
  void Type(const std::string& ascii);
  void Key(unsigned long keysym, bool down);
  void Sync();

  // What the display's clipboard holds in a format ("text/uri-list",
  // "UTF8_STRING", ...), asked of its owner as another program asks;
  // nullopt when the owner refuses or does not answer in timeoutMs.
  std::optional<std::string> Clipboard(const std::string& target, int timeoutMs = 5000);

  // The window's pixels within box (0x00RRGGBB, row by row); empty on failure.
  std::vector<uint32_t> Pixels(const Box& box);

  // Waits for the host to end; its exit status, or -1 after timeoutMs.
  int WaitExit(int timeoutMs);
  // Everything the host wrote that was not an answer.
  const std::string& Log() const { return m_log; }

 private:
  bool ReadLine(std::string* line, int timeoutMs);
  void Stop();

  PrivateXServer m_server;
  pid_t m_host = -1;
  int m_toHost = -1;
  int m_fromHost = -1;
  void* m_display = nullptr;  // Display*
  unsigned long m_window = 0;  // the host's window
  std::string m_buffer;
  std::string m_log;
  int m_exitStatus = -1;
};

}  // namespace pandrel::live
