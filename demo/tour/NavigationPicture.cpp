/*
 * Walks the navigation screen with simulated mouse and keyboard input and writes a picture at
 * three stages: the screen at rest, the suggestions under its search bar and the web search page.
 * The page is painted here from the messages recorded for a browser control, parsed as JSON for
 * the keyword, the local programs and their icons. Each stage builds on the one before, so the
 * text typed for the suggestions is what Enter searches for. A missing search bar or favorites
 * button ends the walk, while other failures only clear the result and let the later pictures be
 * taken. The last stage is handed to ShowFavoritesPanel.
 */
#include "NavigationPicture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "BrowserServer.h"
#include "FavoritesPicture.h"
#include "core/LXElementCreate.h"
#include "core/TextConv.h"
#include "frame/BufferHolder.h"
#include <json-c/json.h>
#include "OXHttp/OXHttp_sim.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/input.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr uint32_t kWaitMs = 10000;

// Only ever clears `ok`, so a later success cannot hide an earlier failure.
void Write(const fs::path& out, const char* file, bool* ok) {
  if (sim::uikit::WriteScreenPng(out / file)) {
    std::printf("pandrel-tour: wrote %s\n", file);
  } else {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    *ok = false;
  }
}

// The replies come in real time, which the virtual clock does not wait for.
void Settle(uint64_t ms) {
  (void)sim::oxhttp::WaitUntilIdle();
  // Handlers of the replies run first, since they may set timers. Advancing the clock fires those,
  // and they may send requests of their own, hence the second wait and run. Longer chains need
  // repeated calls.
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(ms);
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::RunUntilIdle();
}

// A null element, or one that is no frame, counts as not visible.
bool Visible(ILXElement* element) {
  CComQIPtr<ILXFrame> frame(element);
  BOOL visible = FALSE;
  return frame && SUCCEEDED(frame->IsVisible(&visible)) && visible;
}

// The keyword of the last "navigatesearch.keywordChange" the page was sent.
std::u16string LastKeyword(const host::BrowserServer::Control& control) {
  std::u16string keyword;
  // Runs through all messages so that the latest keyword wins; one that does not parse or has no
  // keyword leaves the earlier value.
  for (const auto& message : control.messages) {
    if (message.name != u"navigatesearch.keywordChange") continue;
    json_object* root = json_tokener_parse(message.json.c_str());
    json_object* value = nullptr;
    if (root && json_object_object_get_ex(root, "keyword", &value)) keyword = Utf8ToWide(json_object_get_string(value));
    // `value` belongs to `root`, so its text has to be copied into `keyword` before this release.
    if (root) json_object_put(root);
  }
  return keyword;
}

// `id` ties an icon message to its program; `png` stays empty until one with a usable picture is
// found.
struct LocalProgram {
  int64_t id = 0;
  std::u16string name;
  std::vector<uint8_t> png;
};

// Collects six bits per character and emits a byte once eight are there. "TWFu" gives 19 and 22,
// so bits = 1238 with count 12; shifted right by 4 that is 77, "M", and four bits wait for the
// next character. The cast drops the bits already emitted.
std::vector<uint8_t> FromBase64(const std::string& text) {
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = kDigits.find(c);
    // The padding "=" is no digit and ends the text; leftover bits are dropped, so "TQ==" yields
    // the single byte "M".
    if (value == std::string::npos) break;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// The local programs of the last "navigatesearch.localAppUpdate", each with
// the picture of its "navigatesearch.iconUpdate".
std::vector<LocalProgram> LocalPrograms(const host::BrowserServer::Control& control) {
  std::vector<LocalProgram> programs;
  for (const auto& message : control.messages) {
    json_object* root = json_tokener_parse(message.json.c_str());
    if (!root) continue;
    json_object* value = nullptr;
    if (message.name == u"navigatesearch.localAppUpdate" && json_object_object_get_ex(root, "data", &value)) {
      // A new list replaces the old one and its pictures, so an icon counts only if it comes after
      // the list it belongs to.
      programs.clear();
      for (size_t i = 0; i < json_object_array_length(value); ++i) {
        json_object* row = json_object_array_get_idx(value, i);
        json_object* id = nullptr;
        json_object* name = nullptr;
        if (json_object_object_get_ex(row, "id", &id) && json_object_object_get_ex(row, "name", &name))
          programs.push_back({json_object_get_int64(id), Utf8ToWide(json_object_get_string(name)), {}});
      }
    } else if (message.name == u"navigatesearch.iconUpdate" && json_object_object_get_ex(root, "src", &value)) {
      json_object* id = nullptr;
      const std::string src = json_object_get_string(value);
      const std::string head = "data:image/png;base64,";
      // A prefix test: a source of another kind leaves the program without a picture.
      if (json_object_object_get_ex(root, "id", &id) && src.rfind(head, 0) == 0) {
        for (LocalProgram& program : programs) {
          if (program.id == json_object_get_int64(id)) program.png = FromBase64(src.substr(head.size()));
        }
      }
    }
    json_object_put(root);
  }
  return programs;
}

// A missing element is skipped silently, so a layout without that name still gets painted.
void SetTextOf(ILXElement* parent, const char16_t* name, const std::u16string& text) {
  CComQIPtr<ILXControl> element(sim::uikit::FindElement(parent, name));
  if (element) (void)element->SetText(text.c_str());
}

// The browser's picture of the web search page in its window: the keyword
// and a few result rows. The host is kept until the window goes.
CComPtr<ILXWin> PaintWebPage(const host::BrowserServer& browser) {
  // Paints only the first control whose window is visible; an empty result means there was none or
  // the page could not be attached.
  for (const auto& [handle, control] : browser.Controls()) {
    if (!control.window || !IsWindowVisible(control.window)) continue;
    CComPtr<ILXElement> made;
    if (FAILED(RawCreateLXElementByXtml(u"demotour.xml|DemoWebPage", &made, nullptr, u"", 0)) || !made) return {};
    CComQIPtr<ILXWin> page(made);
    if (!page || FAILED(page->AttachWindow(control.window))) return {};
    // Above the desktop's window, which the click into the edit raised.
    (void)SetWindowPos(control.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    const std::u16string keyword = LastKeyword(control);
    SetTextOf(page, u"keyword", u"网页搜索  " + keyword);
    CComQIPtr<ILXFrame> rows(sim::uikit::FindElement(page, u"rows"));
    for (const LocalProgram& program : LocalPrograms(control)) {
      CComPtr<ILXElement> row;
      // A failure here ends the program rows only; the page is still returned.
      if (!rows || FAILED(RawCreateLXElementByXtml(u"demotour.xml|DemoWebApp", &row, rows, u"", 0)) || !row) break;
      SetTextOf(row, u"name", u"本地程序  " + program.name);
      CComQIPtr<ILXFrame> icon(sim::uikit::FindElement(row, u"icon"));
      CComPtr<ILXImage> image;
      BufferHolder buffer;
      // A program without a picture keeps its row, with the name alone.
      if (icon && !program.png.empty() && Util::CreateLXImageObject(&image) &&
          SUCCEEDED(buffer.Write(program.png.data(), static_cast<ULONG>(program.png.size())))) {
        (void)image->LoadFromBuffer(buffer.Get());
        (void)icon->SetBackground(image);
      }
    }
    const char16_t* kinds[] = {u"百科", u"新闻", u"图片", u"视频", u"地图", u"问答"};
    for (size_t i = 0; rows && i < std::size(kinds); ++i) {
      CComPtr<ILXElement> row;
      if (FAILED(RawCreateLXElementByXtml(u"demotour.xml|DemoWebRow", &row, rows, u"", 0)) || !row) break;
      SetTextOf(row, u"title", keyword + u" - " + kinds[i]);
      // The address ends in a letter counted from the row: "a" for the first, "f" for the sixth.
      SetTextOf(row, u"address", u"http://search.example/" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    return page;
  }
  return {};
}

}  // namespace

bool ShowNavigationScreen(const fs::path& out, const host::BrowserServer& browser,
                          const std::function<void()>& takeFavorites) {
  CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  CComPtr<ILXElement> root;
  if (background) (void)background->GetHostWindow(&root);
  CComPtr<ILXElement> edit;
  // The assignment inside the condition keeps the edit for later, when it is emptied.
  if (!sim::winapi::RunUntil([&] { return (edit = sim::uikit::FindElement(root, u"searchedit")) != nullptr; },
                             kWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: the navigation screen shows no search bar\n");
    return false;
  }
  // The server's data and then their site pictures, one at a time.
  for (int i = 0; i < 30; ++i) Settle(100);
  (void)sim::uikit::MouseMove(POINT{40, 600});
  sim::winapi::AdvanceAndRun(300);
  bool ok = true;
  Write(out, "tour-navigation-screen.png", &ok);

  // Typed text (the bar gave the edit the focus), looked up 100 ms after the
  // last key: the box drops down.
  (void)sim::uikit::TypeText(u"天气");
  sim::winapi::AdvanceAndRun(100);
  Settle(200);
  Settle(200);
  CComPtr<ILXElement> box;
  // The suggestions are looked for in every top-level window from the top of the z-order down, and
  // the first match is taken.
  for (HWND h = GetTopWindow(nullptr); h != nullptr && !box; h = GetWindow(h, GW_HWNDNEXT)) {
    CComPtr<ILXElement> found = sim::uikit::FindElement(sim::uikit::WindowElement(h), u"wordlistview");
    if (found) box = found;
  }
  // Finding the list is not enough, since it can exist while hidden.
  if (!box || !Visible(box)) {
    std::fprintf(stderr, "pandrel-tour: no suggestions under the search bar\n");
    ok = false;
  }
  (void)sim::uikit::KeyDown(VK_DOWN);
  (void)sim::uikit::KeyUp(VK_DOWN);
  sim::winapi::AdvanceAndRun(200);
  Write(out, "tour-navigation-suggestions.png", &ok);

  // Enter: the web search page under the bar.
  (void)sim::uikit::KeyDown(VK_RETURN);
  (void)sim::uikit::KeyUp(VK_RETURN);
  Settle(300);
  Settle(300);
  Settle(300);
  CComPtr<ILXWin> page = PaintWebPage(browser);
  if (!page) {
    std::fprintf(stderr, "pandrel-tour: no web search page under the search bar\n");
    ok = false;
  }
  sim::winapi::RunUntilIdle();
  Write(out, "tour-navigation-web-search.png", &ok);

  // Emptied, the edit hides the page again; the favorites button opens its panel.
  CComQIPtr<ILXControl> control(edit);
  if (control) (void)control->SetText(u"");
  sim::winapi::AdvanceAndRun(300);
  // The page is detached from the browser's window before it is destroyed, and only after the last
  // picture that needs it.
  if (page) {
    (void)page->DetachWindow();
    (void)page->Destroy();
  }
  CComPtr<ILXElement> favorites = sim::uikit::FindElement(root, u"favoritestool");
  if (!favorites) {
    std::fprintf(stderr, "pandrel-tour: the search bar has no favorites button\n");
    return false;
  }
  // The call stands left of `&&` so that the favorites are shown even when an earlier step failed.
  return ShowFavoritesPanel(favorites, out, takeFavorites) && ok;
}

}  // namespace tour
