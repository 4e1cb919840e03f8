/*
 * Runs the host program on a virtual X display of its own and lets a test act as its user. Start
 * brings up Xvfb, connects to it, spawns the host with pipes on its standard input and output, and
 * waits until its window is there. Input then goes through XTest, questions go through the pipes
 * as single lines, and pixels and clipboard are read from the display. Other lines that the host
 * prints meanwhile are collected in the log. Stop undoes all this and also runs from the
 * destructor.
 */
#include "LiveSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace pandrel::live {

namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// The host's window: the top-level window of the session's size.
Window FindWindowOfSize(Display* display, int width, int height) {
  // Only viewable windows count, since a window can have its size before it is mapped. The result
  // is 0 while there is none, which lets LiveSession::Start poll for it.
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        attributes.width == width && attributes.height == height) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Starts a program found through PATH and returns its pid, or -1. A descriptor of -1 leaves that
// stream shared with this process. The copies made by dup2 survive the exec, while the pipe ends
// opened with O_CLOEXEC do not.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdinFd, int stdoutFd,
            const std::vector<int>& keepFds) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  (void)keepFds;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& extra : extraEnv) {
      // The key includes the equals sign: "DISPLAY=:5" replaces the inherited "DISPLAY=" entry but
      // leaves a variable such as "DISPLAY_X" alone.
      const std::string key = extra.substr(0, extra.find('=') + 1);
      if (std::strncmp(*e, key.c_str(), key.size()) == 0) replaced = true;
    }
    if (!replaced) env.emplace_back(*e);
  }
  for (const std::string& extra : extraEnv) env.push_back(extra);
  // The pointers are taken only once env is complete, because a growing vector moves its strings.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The host's sanitizer options: leaks are not checked at its exit. The X
// client libraries that SDL loads and unloads itself leave blocks that the
// leak checker can no longer name; the host's own leaks are checked where it
// runs without a display (its demo test).
std::string HostSanitizerOptions() {
  // Inherited options are kept and the new one is added last: "a=1" becomes
  // "ASAN_OPTIONS=a=1:detect_leaks=0". Spawn then drops the inherited entry in favour of this one.
  const char* inherited = std::getenv("ASAN_OPTIONS");
  std::string options = inherited != nullptr ? inherited : "";
  if (!options.empty()) options += ':';
  return "ASAN_OPTIONS=" + options + "detect_leaks=0";
}

}  // namespace

LiveSession::~LiveSession() { Stop(); }

// Can be called again, or after a Start that failed halfway: each handle is tested before use and
// reset after it.
void LiveSession::Stop() {
  if (m_display != nullptr) {
    XCloseDisplay(Dpy(m_display));
    m_display = nullptr;
  }
  // Closing this end gives the host an end of file on its standard input.
  if (m_toHost >= 0) close(m_toHost);
  m_toHost = -1;
  if (m_host > 0) {
    // A single look without waiting; a host that has already ended is collected here and gets no
    // signal. One that is still running has ten seconds after SIGTERM before it is killed.
    if (WaitExit(0) < 0) {
      kill(m_host, SIGTERM);
      if (WaitExit(10000) < 0) {
        kill(m_host, SIGKILL);
        (void)waitpid(m_host, nullptr, 0);
      }
    }
    m_host = -1;
  }
  // Closed only now because WaitExit still reads the host's last lines from it.
  if (m_fromHost >= 0) close(m_fromHost);
  m_fromHost = -1;
  m_server = PrivateXServer();
}

// Waiting after the signal collects the child, so no zombie process is left.
PrivateXServer::~PrivateXServer() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    (void)waitpid(m_pid, nullptr, 0);
  }
}

bool PrivateXServer::Start(int width, int height, std::string* error) {
  // Xvfb picks a free display number and writes it to this pipe.
  int numberPipe[2];
  // With O_CLOEXEC neither original end reaches Xvfb; it inherits only the duplicate made below.
  if (pipe2(numberPipe, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  // The write end must survive the exec: a plain dup without CLOEXEC.
  const int writeEnd = fcntl(numberPipe[1], F_DUPFD, 10);
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(writeEnd), "-screen", "0", size, "-nolisten", "tcp",
                 "-noreset"},
                {}, -1, -1, {writeEnd});
  // Both write ends must be closed here. Otherwise an Xvfb that dies early would never cause an
  // end of file, and the loop below would run its full 20 seconds.
  close(writeEnd);
  close(numberPipe[1]);
  if (m_pid < 0) {
    close(numberPipe[0]);
    *error = "Xvfb cannot be started (is it installed?)";
    return false;
  }
  std::string number;
  const auto started = Clock::now();
  // Waits in slices of 200 ms and reads byte by byte up to the line end: "5", "7" and a newline
  // give the name ":57".
  while (MsSince(started) < 20000) {
    pollfd fd{numberPipe[0], POLLIN, 0};
    if (poll(&fd, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = read(numberPipe[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  close(numberPipe[0]);
  if (number.empty()) {
    *error = "Xvfb gave no display number";
    return false;
  }
  m_name = ":" + number;
  return true;
}

// On failure it returns false and leaves what has been started so far to Stop.
bool LiveSession::Start(const SessionOptions& options, std::string* error) {
  if (!m_server.Start(options.width, options.height, error)) return false;
  const std::string& displayName = m_server.Name();
  m_display = XOpenDisplay(displayName.c_str());
  if (m_display == nullptr) {
    *error = "cannot connect to Xvfb at " + displayName;
    return false;
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(Dpy(m_display), &eventBase, &errorBase, &major, &minor)) {
    *error = "Xvfb has no XTest";
    return false;
  }

  int toHost[2], fromHost[2];
  if (pipe2(toHost, O_CLOEXEC) != 0 || pipe2(fromHost, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  m_host = Spawn({options.host.string(), "live", "--inspect", "--res", options.res.string(), "--fixtures",
                  options.fixtures.string(), "--out", options.out.string(), "--size",
                  std::to_string(options.width) + "x" + std::to_string(options.height)},
                 {"DISPLAY=" + displayName, HostSanitizerOptions()}, toHost[0], fromHost[1], {});
  // The host's ends are closed in this process, so that reading from m_fromHost reports the end
  // once the host has exited.
  close(toHost[0]);
  close(fromHost[1]);
  m_toHost = toHost[1];
  m_fromHost = fromHost[0];
  if (m_host < 0) {
    *error = "cannot start " + options.host.string();
    return false;
  }
  // Up: the line the host writes once the desktop is in the window.
  std::string line;
  bool up = false;
  // The 120 seconds apply to each line, not to the whole start, so a host that keeps printing is
  // given more time.
  while (!up && ReadLine(&line, 120000)) {
    m_log += line + "\n";
    up = line.find("the desktop is up") != std::string::npos;
  }
  if (!up) {
    *error = "the host did not bring the desktop up:\n" + m_log;
    return false;
  }
  // The predicate stores the window as it finds it; Move and Pixels work relative to m_window from
  // here on.
  if (!WaitFor([&] { return (m_window = FindWindowOfSize(Dpy(m_display), options.width, options.height)) != 0; },
               20000)) {
    *error = "no window of the screen's size on the display";
    return false;
  }
  // The window at the display's top left is the screen; the pointer starts
  // over it so that the keyboard follows.
  Move(options.width / 2, options.height / 2);
  // A first question and answer shows that both pipes work and that the host is taking commands.
  return Ask("page").rfind("page ", 0) == 0;
}

// Returns one line without its newline and keeps the rest in m_buffer: after "a\nb" has arrived
// the caller gets "a", and "b" waits for its own newline. A complete line already buffered is
// returned even when no time is left. False means a timeout, an end of file or a read error.
bool LiveSession::ReadLine(std::string* line, int timeoutMs) {
  const auto started = Clock::now();
  for (;;) {
    const size_t end = m_buffer.find('\n');
    if (end != std::string::npos) {
      *line = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 1);
      return true;
    }
    const int left = timeoutMs - MsSince(started);
    if (left <= 0 || m_fromHost < 0) return false;
    pollfd fd{m_fromHost, POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(m_fromHost, chunk, sizeof chunk);
    if (n <= 0) return false;
    m_buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Sends one command and waits for the line that starts with the same first word, or with "error".
// For "rect Start" the line "rect 1 2 3 4" is the answer, and lines before it go to the log. The
// timeout covers all the lines together; an empty string means that no answer came.
std::string LiveSession::Ask(const std::string& command, int timeoutMs) {
  if (m_toHost < 0) return {};
  const std::string sent = command + "\n";
  if (write(m_toHost, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return {};
  const std::string word = command.substr(0, command.find(' '));
  std::string line;
  const auto started = Clock::now();
  while (ReadLine(&line, timeoutMs - MsSince(started))) {
    if (line.rfind(word + " ", 0) == 0 || line.rfind("error ", 0) == 0 || line == word) return line;
    m_log += line + "\n";
  }
  return {};
}

// An error line or a missing answer does not fit the pattern and gives no box.
std::optional<Box> LiveSession::Rect(const std::string& elementName) {
  const std::string answer = Ask("rect " + elementName);
  Box box;
  if (std::sscanf(answer.c_str(), "rect %d %d %d %d", &box.left, &box.top, &box.right, &box.bottom) != 4) {
    return std::nullopt;
  }
  return box;
}

// The predicate is tried before the clock is looked at, so it runs at least once even with a
// timeout of 0.
bool LiveSession::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  const auto started = Clock::now();
  for (;;) {
    if (pred()) return true;
    if (MsSince(started) >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Takes window coordinates and translates them to the root window, as XTest expects. Before the
// window is known they are used as root coordinates.
void LiveSession::Move(int x, int y) {
  int rootX = x, rootY = y;
  Window child;
  if (m_window != 0) {
    (void)XTranslateCoordinates(Dpy(m_display), m_window, DefaultRootWindow(Dpy(m_display)), x, y, &rootX, &rootY,
                                &child);
  }
  XTestFakeMotionEvent(Dpy(m_display), -1, rootX, rootY, CurrentTime);
  Sync();
}

void LiveSession::Button(int button, bool down) {
  XTestFakeButtonEvent(Dpy(m_display), static_cast<unsigned>(button), down ? True : False, CurrentTime);
  Sync();
}

// The pauses give the host time to handle the motion before the press, and the press before the
// release.
void LiveSession::Click(int x, int y, int button) {
  Move(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Button(button, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Button(button, false);
}

// The second press comes about 60 ms after the first release and without a motion between them, so
// that both count as one double click.
void LiveSession::DoubleClick(int x, int y) {
  Click(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  Button(1, true);
  Button(1, false);
}

void LiveSession::Drag(int fromX, int fromY, int toX, int toY) {
  Move(fromX, fromY);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Button(1, true);
  constexpr int kSteps = 12;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 100 to 220
    // the pointer stops at 110, 120 and so on up to 220.
    Move(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // Gives the host time to take in the last position before the button is released over it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Button(1, false);
}

void LiveSession::Key(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(Dpy(m_display), keysym);
  // Code 0 means that no key of the current layout carries this symbol; nothing is sent then.
  if (code == 0) return;
  XTestFakeKeyEvent(Dpy(m_display), code, down ? True : False, CurrentTime);
  Sync();
}

void LiveSession::Type(const std::string& ascii) {
  for (char c : ascii) {
    const char name[2] = {c, '\0'};
    // XStringToKeysym looks symbols up by name, and the space key is named "space", so the blank
    // needs its own case.
    const KeySym sym = c == ' ' ? XK_space : XStringToKeysym(name);
    Key(sym, true);
    Key(sym, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// Waits until the server has processed the requests sent so far. False keeps the events already
// queued, where True would discard them.
void LiveSession::Sync() { XSync(Dpy(m_display), False); }

// Asks the clipboard's owner to convert its content to the target and store it as a property of a
// helper window, which is never shown. No value means that the time ran out, the conversion was
// refused or the property could not be read.
std::optional<std::string> LiveSession::Clipboard(const std::string& target, int timeoutMs) {
  Display* display = Dpy(m_display);
  if (display == nullptr) return std::nullopt;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(display, "PANDREL_PROBE_CLIPBOARD", False);
  XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target.c_str(), False),
                    property, window, CurrentTime);
  XFlush(display);
  std::optional<std::string> answer;
  XEvent event{};
  // Takes only this window's notification from the queue and leaves other events in place.
  const bool notified = WaitFor([&] { return XCheckTypedWindowEvent(display, window, SelectionNotify, &event); },
                                timeoutMs);
  // The property is None when there is no owner or the owner cannot supply the target.
  if (notified && event.xselection.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is given in units of 4 bytes, so up to 4 MiB are read.
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      answer = std::string(reinterpret_cast<const char*>(data), count * static_cast<unsigned long>(format / 8));
    }
    if (data != nullptr) XFree(data);
  }
  XDestroyWindow(display, window);
  XFlush(display);
  return answer;
}

// Returns the pixels row by row from the top, so (x, y) within the box is at y * width + x. Right
// and bottom are exclusive: 10 to 14 is 4 pixels wide. The box must lie inside the window, because
// XGetImage raises an X error otherwise.
std::vector<uint32_t> LiveSession::Pixels(const Box& box) {
  const int width = box.right - box.left, height = box.bottom - box.top;
  if (m_window == 0 || width <= 0 || height <= 0) return {};
  XImage* image = XGetImage(Dpy(m_display), m_window, box.left, box.top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The mask keeps the 24 colour bits, so the unused top byte cannot disturb a comparison.
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return pixels;
}

// Returns -1 while the host still runs after the timeout, and otherwise its status, which later
// calls return again. An end by a signal is reported as in a shell: signal 9 gives 137.
int LiveSession::WaitExit(int timeoutMs) {
  if (m_host <= 0) return m_exitStatus;
  const auto started = Clock::now();
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(m_host, &status, WNOHANG);
    if (done == m_host) {
      m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // Cleared at once, since a collected pid may be given to another process and Stop must not
      // signal it.
      m_host = -1;
      std::string line;
      while (ReadLine(&line, 100)) m_log += line + "\n";
      return m_exitStatus;
    }
    if (MsSince(started) >= timeoutMs) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace pandrel::live
