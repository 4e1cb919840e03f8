// The file lists the live display puts on the X clipboard, read back by a
// second connection as a file manager reads them, under a private Xvfb.
#include <gtest/gtest.h>
#include <poll.h>

#include <optional>
#include <string>

#include "DisplayClipboard.h"
#include "LiveSession.h"
// Xlib's macros (None, Bool) after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "X11FileSelection.h"

namespace {

using sim::display::X11FileSelection;

// Puts an owner and a reader on two connections to one private X server within a single thread, so
// the tests themselves must pass the owner's events to the selection while the reader waits. Read
// sends a conversion request, PumpUntil serves both connections until the answer arrives, and Read
// then turns the returned property into text. The clipboard tests compare those answers with the
// offered paths and check that a new owner ends the offer. The last test needs no server: it turns
// paths into URIs and back into drive paths.
class FileSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_server.Start(64, 64, &error)) << error;
    m_owner = XOpenDisplay(m_server.Name().c_str());
    m_reader = XOpenDisplay(m_server.Name().c_str());
    ASSERT_NE(m_owner, nullptr);
    ASSERT_NE(m_reader, nullptr);
    m_window = XCreateSimpleWindow(m_reader, DefaultRootWindow(m_reader), 0, 0, 1, 1, 0, 0, 0);
  }
  // Runs after a failed SetUp too, so either connection may still be null here. Closing the reader
  // also destroys its window.
  void TearDown() override {
    if (m_reader != nullptr) XCloseDisplay(m_reader);
    if (m_owner != nullptr) XCloseDisplay(m_owner);
  }

  // Hands the owner's events to the selection until the reader has an
  // event of type for its window.
  bool PumpUntil(X11FileSelection& selection, int type, XEvent* got) {
    // At most 500 rounds with a wait of up to 10 ms each, about five seconds, so a missing answer
    // fails the test instead of hanging it.
    for (int round = 0; round < 500; ++round) {
      // Waits until the server has handled the owner's requests, so the events they cause are
      // queued before XPending looks.
      XSync(m_owner, False);
      while (XPending(m_owner) > 0) {
        XEvent event;
        XNextEvent(m_owner, &event);
        (void)selection.Handle(event);
      }
      // No X event has type 0; here it asks for one pass over the owner's queue and leaves got
      // untouched.
      if (type == 0) return true;
      if (XCheckTypedWindowEvent(m_reader, m_window, type, got)) return true;
      // Sleeps on both sockets, since the next event may be a request for the owner or the answer
      // for the reader.
      pollfd fds[2] = {{ConnectionNumber(m_owner), POLLIN, 0}, {ConnectionNumber(m_reader), POLLIN, 0}};
      (void)poll(fds, 2, 10);
    }
    return false;
  }

  // The clipboard in target as the reader gets it: text, or for TARGETS
  // the names of the formats with a space between; nullopt when refused.
  std::optional<std::string> Read(X11FileSelection& selection, const char* target) {
    const Atom property = XInternAtom(m_reader, "READ", False);
    XConvertSelection(m_reader, XInternAtom(m_reader, "CLIPBOARD", False), XInternAtom(m_reader, target, False),
                      property, m_window, CurrentTime);
    // Sends the request out now, so the first round of PumpUntil can already find it on the
    // owner's side.
    XFlush(m_reader);
    XEvent event{};
    if (!PumpUntil(selection, SelectionNotify, &event)) {
      ADD_FAILURE() << "no answer for " << target;
      return std::nullopt;
    }
    // A notify without a property is the X convention for a refusal. It gives nullopt quietly,
    // while a timeout above also fails the test.
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so this reads up to 256 KiB. True deletes the property once
    // it is read to its end, leaving none for the next Read.
    if (XGetWindowProperty(m_reader, m_window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      return std::nullopt;
    }
    std::string out;
    if (type == XA_ATOM) {
      // Xlib hands out 32-bit items as an array of long, which has the size of Atom, so the cast
      // holds on 64-bit platforms too.
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(m_reader, atoms[i]);
        out += (i ? " " : "") + std::string(name);
        XFree(name);
      }
    } else if (data != nullptr) {
      out.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return out;
  }

  pandrel::live::PrivateXServer m_server;
  Display* m_owner = nullptr;
  Display* m_reader = nullptr;
  Window m_window = 0;
};

TEST_F(FileSelectionTest, AFileListIsOfferedInTheFormsFileManagersRead) {
  X11FileSelection selection(m_owner);
  // A space, multi-byte UTF-8 and a percent sign: the URI forms must escape them (%20, %E6 and so
  // on, %25), the text forms must leave them as they are.
  ASSERT_TRUE(selection.Offer({"/tmp/a b/\xe6\x96\x87\xe4\xbb\xb6.txt", "/srv/100%"}, false));
  EXPECT_TRUE(selection.Owns());
  struct Row {
    const char* target;
    std::optional<std::string> answer;
  } rows[] = {
      {"TARGETS", "TARGETS text/uri-list x-special/gnome-copied-files UTF8_STRING text/plain;charset=utf-8"},
      {"text/uri-list", "file:///tmp/a%20b/%E6%96%87%E4%BB%B6.txt\r\nfile:///srv/100%25\r\n"},
      {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b/%E6%96%87%E4%BB%B6.txt\nfile:///srv/100%25"},
      {"UTF8_STRING", "/tmp/a b/\xe6\x96\x87\xe4\xbb\xb6.txt\n/srv/100%"},
      {"text/plain;charset=utf-8", "/tmp/a b/\xe6\x96\x87\xe4\xbb\xb6.txt\n/srv/100%"},
      {"image/png", std::nullopt},  // not a form of a file list
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(Read(selection, row.target), row.answer);
  }

  // A cut says so; the file manager moves the files.
  ASSERT_TRUE(selection.Offer({"/srv/x"}, true));
  EXPECT_EQ(Read(selection, "x-special/gnome-copied-files"), "cut\nfile:///srv/x");
}

TEST_F(FileSelectionTest, AnotherProgramTakingTheClipboardEndsTheOffer) {
  X11FileSelection selection(m_owner);
  ASSERT_TRUE(selection.Offer({"/srv/x"}, false));
  XSetSelectionOwner(m_reader, XInternAtom(m_reader, "CLIPBOARD", False), m_window, CurrentTime);
  // The takeover must have reached the server before the single pass below, or the owner's queue
  // could still be empty.
  XSync(m_reader, False);
  XEvent none{};
  ASSERT_TRUE(PumpUntil(selection, 0, &none));
  EXPECT_FALSE(selection.Owns());
}

TEST(FileUriTest, ThePathsOfTheDriveComeBackFromTheirUris) {
  const std::string drive = "/root/drives/c";
  struct Row {
    const char* path;
    std::u16string file;
  } rows[] = {
      {"/root/drives/c/a b.txt", u"C:\\a b.txt"},
      {"/root/drives/c/d/100%.doc", u"C:\\d\\100%.doc"},
      {"/root/drives/c/\xe6\x96\x87#?.txt", u"C:\\\u6587#?.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // Here # and ? matter as well: left unescaped in a URI they would end the path. The drive
    // folder turns into C: and the slashes into backslashes.
    const auto files = sim::display::DisplayClipboard::FilesOfText(X11FileSelection::FileUri(row.path), drive);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(*files, std::vector<std::u16string>{row.file});
  }
}

}  // namespace
