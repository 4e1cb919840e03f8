// Layouts: XML files below the resource folder's xtml folder, read with
// pugixml (docs/uikit.md describes the format). Each file is parsed once per
// process and kept until sim::uikit::Reset.
#include "Layout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "ClassRegistry.h"
#include "Controls.h"
#include "ElementCore.h"
#include "Elements.h"
#include "Log.h"
#include "Menu.h"
#include "Objects.h"
#include "Resources.h"
#include "Window.h"
#include "sharedkit/ZRStringBundle.h"
#include "uikit/LXUtil.h"
#include "winapi/text.h"

namespace uikit {

namespace {

using winapi::internal::FromUtf8;
using winapi::internal::ToUtf8;

// A parsed reference. For "main.xml|Login", file is "main.xml" and element is "Login"; text keeps
// the whole reference, prefix included, and serves the log lines only.
struct LayoutRef {
  std::u16string file;
  std::u16string element;
  std::u16string text;  // the reference as given, for log lines
};

// What one build carries down through every level. LayoutFile appends to resFolder directly, so
// the folder has to end with a backslash already; Prepare sees to that for a folder given by the
// caller.
struct Context {
  LayoutRef ref;
  std::u16string resFolder;
};

// Keyed by the file's path on the host, so different spellings that map to the same host path
// share one tree. The shared pointer lets a build hold its document on its own. ApplyStyle walks
// this map, so its order, by path, also decides which file wins there.
std::map<std::string, std::shared_ptr<pugi::xml_document>>& Cache() {
  static std::map<std::string, std::shared_ptr<pugi::xml_document>> cache;
  return cache;
}

// Only text is folded, and only its ASCII letters, so prefix must be passed in lower case or it
// never matches.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Fills ref and answers false for anything that is not "file|element". The text is stored before
// the checks, so a refused reference, unless it is null, can still be named.
bool ParseLayoutPath(LPCWSTR path, LayoutRef* ref) {
  if (path == nullptr) return false;
  std::u16string_view text(path);
  ref->text = text;
  if (StartsWithNoCase(text, kXtmlPrefix)) text.remove_prefix(kXtmlPrefix.size());
  // The last bar separates the two parts, and both must be non-empty. In "a.xml|Main" the bar is
  // at 5, giving "a.xml" and "Main"; "|Main" has it at 0 and "a.xml|" has nothing after it, so
  // both are refused.
  const size_t bar = text.rfind(u'|');
  if (bar == std::u16string_view::npos || bar == 0 || bar + 1 >= text.size()) return false;
  ref->file = std::u16string(text.substr(0, bar));
  ref->element = std::u16string(text.substr(bar + 1));
  return true;
}

std::u16string LayoutFile(const Context& ctx) {
  // A colon in second place means a drive letter: the file is taken as a full path and the
  // resource folder plays no part.
  if (ctx.ref.file.size() >= 2 && ctx.ref.file[1] == u':') return ctx.ref.file;
  return ctx.resFolder + u"xtml\\" + ctx.ref.file;
}

// Children called attr and style are data of their parent, read by ApplyAttributes and KeepStyles,
// and must not be built as elements. Text and comment nodes are left out by the type test.
bool IsElementNode(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && std::string_view(node.name()) != "attr" &&
         std::string_view(node.name()) != "style";
}

// How deep the file's elements nest below its root, counted without
// recursion and no further than one level past the limit.
int NestingDepth(const pugi::xml_document& doc) {
  struct Walker : pugi::xml_tree_walker {
    int deepest = 0;
    bool for_each(pugi::xml_node& node) override {
      // The traversal gives the root's direct children depth 0, so they count as level 1.
      // Returning false stops the whole walk, which is why the result never exceeds the limit by
      // more than one.
      if (IsElementNode(node)) deepest = std::max(deepest, depth() + 1);
      return deepest <= Util::LX::kLXMaxLayoutDepth;
    }
  } walker;
  (void)doc.document_element().traverse(walker);
  return walker.deepest;
}

// Returns the shared tree, or null after logging the reason. Failures are not cached, so a file
// that was missing or malformed is read again on the next request and can succeed once it has been
// put right.
std::shared_ptr<pugi::xml_document> LoadDocument(const Context& ctx) {
  const std::u16string windowsPath = LayoutFile(ctx);
  auto host = HostPathOf(windowsPath);
  if (!host) {
    UIKIT_LOG(1, u"layout %s: the path %s maps nowhere", ctx.ref.text.c_str(), windowsPath.c_str());
    return nullptr;
  }
  const std::string key = host->string();
  auto it = Cache().find(key);
  if (it != Cache().end()) return it->second;
  auto doc = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result result = doc->load_file(host->c_str());
  if (!result) {
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error) {
      UIKIT_LOG(1, u"layout %s: no file %s", ctx.ref.text.c_str(), windowsPath.c_str());
    } else {
      const std::u16string what = FromUtf8(result.description());
      UIKIT_LOG(1, u"layout %s: %s is not well-formed at offset %ld: %s", ctx.ref.text.c_str(),
                windowsPath.c_str(), static_cast<long>(result.offset), what.c_str());
    }
    return nullptr;
  }
  // The build recurses once per level: a file nested deeper than any real
  // layout is refused whole rather than run out of stack.
  if (NestingDepth(*doc) > Util::LX::kLXMaxLayoutDepth) {
    UIKIT_LOG(1, u"layout %s: %s nests its elements more than %d deep; refused", ctx.ref.text.c_str(),
              windowsPath.c_str(), Util::LX::kLXMaxLayoutDepth);
    return nullptr;
  }
  // Only a document that passed the depth check gets here. Everything that reads the cache, the
  // recursive build included, relies on that limit.
  Cache().emplace(key, doc);
  return doc;
}

// Decides between equal names: a top-level element wins over the root, and the root over anything
// nested deeper, where the first in document order is taken. The result is an empty node when
// nothing matches. A node without a name attribute compares as "", which cannot equal a name from
// ParseLayoutPath, since that is never empty.
pugi::xml_node FindNode(const pugi::xml_document& doc, const std::u16string& name) {
  const std::string utf8 = ToUtf8(name);
  const pugi::xml_node root = doc.document_element();
  // The root's own children first (a file's top-level elements), then anywhere.
  for (pugi::xml_node child : root.children()) {
    if (IsElementNode(child) && utf8 == child.attribute("name").value()) return child;
  }
  if (utf8 == root.attribute("name").value()) return root;
  return root.find_node([&utf8](const pugi::xml_node& n) {
    return IsElementNode(n) && utf8 == n.attribute("name").value();
  });
}

// A label for log lines: the name attribute, or the tag when the name is missing or empty.
std::u16string NodeName(const pugi::xml_node& node) {
  const char* name = node.attribute("name").value();
  return FromUtf8(*name ? name : node.name());
}

// ---- values

bool ParseInts(const char* text, LONG* values, int count) {
  // Reads exactly count numbers separated by spaces or commas; too few, or anything but spaces
  // after the last, is a failure. Base 0 lets strtol take hexadecimal and octal, so "10, 0x1E"
  // with count 2 gives 10 and 30, while "010" is 8. Values read before a failure are already
  // stored, so callers must not use the array after false.
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    while (*p == ' ' || *p == ',') ++p;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 0);
    if (end == p) return false;
    values[i] = static_cast<LONG>(v);
    p = end;
  }
  while (*p == ' ') ++p;
  return *p == 0;
}

bool ParseBool(const char* text, bool* value) {
  const std::string_view t(text);
  if (t == "1" || t == "true" || t == "yes") {
    *value = true;
  } else if (t == "0" || t == "false" || t == "no") {
    *value = false;
  } else {
    return false;
  }
  return true;
}

// "#AARRGGBB", "#RRGGBB" (opaque) or a number.
bool ParseColor(const char* text, DWORD* argb) {
  std::string_view t(text);
  if (!t.empty() && t.front() == '#') {
    t.remove_prefix(1);
    // The digit count decides the meaning. "#FF0000" has six, so the alpha byte is added and the
    // result is 0xFFFF0000; "#80FF0000" has eight and brings its own alpha, 0x80.
    if (t.size() != 6 && t.size() != 8) return false;
    char* end = nullptr;
    const std::string digits(t);
    const unsigned long v = std::strtoul(digits.c_str(), &end, 16);
    if (*end != 0) return false;
    *argb = static_cast<DWORD>(t.size() == 6 ? (0xFF000000UL | v) : v);
    return true;
  }
  // A plain number is taken as it stands, with no alpha added: 0x0000FF has alpha 0, unlike
  // "#0000FF".
  LONG v = 0;
  if (!ParseInts(text, &v, 1)) return false;
  *argb = static_cast<DWORD>(v);
  return true;
}

// A text value: "@KEY" is the string bundle's "platform:KEY".
std::u16string TextValue(const char* text) {
  // "@OK" looks up "platform:OK". A lone "@" has no key after it and stays literal text.
  if (text[0] == '@' && text[1] != 0) {
    const std::u16string key = u"platform:" + FromUtf8(text + 1);
    return TextOf(ZRStringBundle_LoadStringW(key.c_str()));
  }
  return FromUtf8(text);
}

// Only logs. The caller moves on to the next attribute, so one bad value leaves its property as it
// was and does not stop the element from being made.
void BadValue(const Context& ctx, const pugi::xml_node& node, const pugi::xml_attribute& attr) {
  const std::u16string name = FromUtf8(attr.name());
  const std::u16string value = FromUtf8(attr.value());
  const std::u16string element = NodeName(node);
  UIKIT_LOG(1, u"layout %s: element \"%s\": bad %s=\"%s\" ignored", ctx.ref.text.c_str(),
            element.c_str(), name.c_str(), value.c_str());
}

template <class T>
ComPtr<T> Query(ILXElement* element) {
  // Asks the element for an optional control interface. A null result is the normal answer for an
  // element of another kind, and the attribute branches use it to tell which controls they may
  // set.
  ComPtr<T> result;
  if (element == nullptr ||
      FAILED(element->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result)))) {
    result.Release();
  }
  return result;
}

ComPtr<ILXImage> Picture(const Context& ctx, const char* value) {
  return LoadImageObject(ResolvePicturePath(FromUtf8(value), ctx.resFolder));
}

// Geometry and name: what a layout that creates a custom element sets again
// after the element built itself.
bool IsPlacement(std::string_view name) {
  return name == "name" || name == "rect" || name == "pos" || name == "size" ||
         name == "anchor" || name == "margins" || name == "layout";
}

// All is for an element this layout makes or first names. PlacementOnly is the second pass over a
// custom element after its Create. AllButName is for an element that must keep its name: one
// initialised with a name already, or one given a skin or a style.
enum class Apply { All, PlacementOnly, AllButName };

// Applies the node's attributes in document order, so where two touch the same property the later
// one works on the result of the earlier. core and face are two views of the same element: core
// takes the general properties, face is queried for what only some controls have.
void ApplyAttributes(const pugi::xml_node& node, ElementCore* core, ILXElement* face,
                     const Context& ctx, Apply which) {
  for (pugi::xml_attribute attr : node.attributes()) {
    const std::string_view name(attr.name());
    const char* value = attr.value();
    // These choose the class and were used by MakeObject. Without this line they would fall
    // through to the last branch and be stored as text attributes.
    if (name == "class" || name == "clsid" || name == "progid") continue;
    if (which == Apply::PlacementOnly && !IsPlacement(name)) continue;
    if (which == Apply::AllButName && name == "name") continue;
    LONG v[4] = {};
    bool b = false;
    DWORD color = 0;
    if (name == "name") {
      core->SetName(FromUtf8(value));
    } else if (name == "rect") {
      if (!ParseInts(value, v, 4)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetRect(RECT{v[0], v[1], v[2], v[3]});
    } else if (name == "pos") {
      if (!ParseInts(value, v, 2)) {
        BadValue(ctx, node, attr);
        continue;
      }
      const RECT r = core->Rect();
      // Moves the element and keeps its size: a rect of 10,10,110,40 with pos "5,6" becomes
      // 5,6,105,36. A rect attribute written after pos replaces the position again.
      core->SetRect(RECT{v[0], v[1], v[0] + (r.right - r.left), v[1] + (r.bottom - r.top)});
    } else if (name == "size") {
      if (!ParseInts(value, v, 2)) {
        BadValue(ctx, node, attr);
        continue;
      }
      const RECT r = core->Rect();
      // Keeps the top left corner and moves the other: a rect of 10,10,110,40 with size "50,20"
      // becomes 10,10,60,30.
      core->SetRect(RECT{r.left, r.top, r.left + v[0], r.top + v[1]});
    } else if (name == "hidden" || name == "visible") {
      if (!ParseBool(value, &b)) {
        BadValue(ctx, node, attr);
        continue;
      }
      const bool hidden = name == "hidden" ? b : !b;
      // Before the element is live nobody hears of it; a window is shown
      // when it is made.
      if (core->IsCreated()) {
        core->SetHidden(hidden);
      } else {
        core->InitHidden(hidden);
      }
    } else if (name == "enabled") {
      if (!ParseBool(value, &b)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetEnabled(b);
    } else if (name == "alpha") {
      if (!ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetAlpha(v[0]);
    } else if (name == "transparent") {
      if (!ParseBool(value, &b)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetMouseTransparent(b);
    } else if (name == "cursor") {
      core->SetCursor(FromUtf8(value));
    } else if (name == "tooltip") {
      core->SetTooltip(TextValue(value));
    } else if (name == "anchor") {
      core->SetAnchor(FromUtf8(value));
    } else if (name == "margins") {
      if (!ParseInts(value, v, 4)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetMargins(RECT{v[0], v[1], v[2], v[3]});
    } else if (name == "layout") {
      if (!ParseInts(value, v, 4)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetLayoutRecord(LXLayoutRecord{v[0], v[1], v[2], v[3]});
    } else if (name == "stack") {
      const std::string_view mode(value);
      // Unknown words and "none" both give 0, so the test below tells them apart and refuses only
      // the unknown ones. The current spacing is passed back in, as the spacing branch does with
      // the mode, so the two attributes may come in either order.
      const LONG m = mode == "horizontal" ? 1 : mode == "vertical" ? 2 : 0;
      if (m == 0 && mode != "none") {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetStackMode(m, core->Spacing());
    } else if (name == "spacing") {
      if (!ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->SetStackMode(core->StackMode(), v[0]);
    } else if (name == "text") {
      core->SetTextValue(TextValue(value));
    } else if (name == "textcolor") {
      auto text = Query<ILXTextElement>(face);
      if (!text || !ParseColor(value, &color)) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)text->SetTextColor(color);
    } else if (name == "format") {
      auto text = Query<ILXTextElement>(face);
      if (!text || !ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)text->SetTextFormat(static_cast<DWORD>(v[0]));
    } else if (name == "font") {
      // "face,points,weight"
      auto text = Query<ILXTextElement>(face);
      const std::u16string spec = FromUtf8(value);
      // "Tahoma,9,700" splits at 6 into the face "Tahoma" and the numbers 9 and 700. The face must
      // not be empty and both numbers must follow, so "Tahoma" or "Tahoma,9" is refused as a
      // whole.
      const size_t comma = spec.find(u',');
      LONG sizeWeight[2] = {9, 400};
      if (!text || comma == std::u16string::npos || comma == 0 ||
          !ParseInts(ToUtf8(spec.substr(comma + 1)).c_str(), sizeWeight, 2)) {
        BadValue(ctx, node, attr);
        continue;
      }
      ComPtr<ILXFont> font;
      font.Attach(new FontObject());
      (void)font->SetFaceName(spec.substr(0, comma).c_str());
      (void)font->SetPointSize(sizeWeight[0]);
      (void)font->SetWeight(sizeWeight[1]);
      (void)text->SetFont(font);
    } else if (name == "image" || name == "hoverimage" || name == "pressedimage" ||
               name == "disabledimage") {
      // A button takes all four pictures. An image element takes only "image", so a hover, pressed
      // or disabled picture on it is reported as a bad value.
      if (auto button = Query<ILXButton>(face)) {
        ComPtr<ILXImage> picture = Picture(ctx, value);
        if (name == "image") (void)button->SetNormalImage(picture);
        if (name == "hoverimage") (void)button->SetHoverImage(picture);
        if (name == "pressedimage") (void)button->SetPressedImage(picture);
        if (name == "disabledimage") (void)button->SetDisabledImage(picture);
      } else if (auto image = Query<ILXImageElement>(face); image && name == "image") {
        (void)image->SetImage(Picture(ctx, value));
      } else {
        BadValue(ctx, node, attr);
      }
    } else if (name == "drawmode") {
      auto image = Query<ILXImageElement>(face);
      if (!image || !ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)image->SetDrawMode(v[0]);
    } else if (name == "background") {
      // Only a leading # means a colour here. A colour written as a number, which textcolor
      // accepts, would be looked up as a picture path.
      if (value[0] == '#') {
        if (!ParseColor(value, &color)) {
          BadValue(ctx, node, attr);
          continue;
        }
        ComPtr<ILXColorFill> fill;
        fill.Attach(new ColorFillObject());
        (void)fill->SetColor(color);
        core->SetBackground(fill);
      } else {
        ComPtr<ILXImageFill> fill;
        fill.Attach(new ImageFillObject());
        (void)fill->SetImage(Picture(ctx, value));
        core->SetBackground(fill);
      }
    } else if (name == "style" || name == "exstyle") {
      if (core->Window() == nullptr || !ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      const bool extended = name == "exstyle";
      // The given style replaces the old one except for the bits in keep. WS_VISIBLE is masked out
      // of both the bits removed and the bits added, so a style of 0x10CF0000 adds 0x00CF0000 and
      // leaves visibility to the hidden and visible attributes. An extended style is replaced
      // entirely.
      const DWORD keep = extended ? 0 : static_cast<DWORD>(WS_VISIBLE);
      (void)core->Window()->ModifyStyle(extended, ~keep, static_cast<DWORD>(v[0]) & ~keep, 0);
    } else if (name == "title") {
      if (core->Window() == nullptr) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->Window()->SetTitle(TextValue(value));
    } else if (name == "autohide") {
      if (core->Window() == nullptr || !ParseBool(value, &b)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->Window()->SetAutoHide(b);
    } else if (name == "topmost") {
      if (core->Window() == nullptr || !ParseBool(value, &b)) {
        BadValue(ctx, node, attr);
        continue;
      }
      core->Window()->SetTopMost(b);
    } else if (name == "range") {
      auto progress = Query<ILXProgress>(face);
      if (!progress || !ParseInts(value, v, 2)) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)progress->SetRange(v[0], v[1]);
    } else if (name == "value") {
      auto progress = Query<ILXProgress>(face);
      if (!progress || !ParseInts(value, v, 1)) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)progress->SetPos(v[0]);
    } else if (name == "fill") {
      auto progress = Query<ILXProgress>(face);
      if (!progress) {
        BadValue(ctx, node, attr);
        continue;
      }
      (void)progress->SetFillImage(Picture(ctx, value));
    } else if (name == "src") {
      const std::u16string path = ResolvePicturePath(FromUtf8(value), ctx.resFolder);
      if (auto flash = Query<ILXFlash>(face)) {
        (void)flash->SetMoviePath(path.c_str());
      } else if (auto gif = Query<ILXGif>(face)) {
        (void)gif->SetGifPath(path.c_str());
      } else {
        BadValue(ctx, node, attr);
      }
    } else if (name == "checked" && Query<ILXCheckButton>(face)) {
      // This branch must stay ahead of the menu item branch below, which takes "checked" for all
      // other elements and reports it as bad on anything that is not a menu item.
      if (ParseBool(value, &b)) {
        (void)Query<ILXCheckButton>(face)->SetChecked(b);
      } else {
        BadValue(ctx, node, attr);
      }
    } else if (name == "pushed" && Query<ILXTabButton>(face)) {
      // On an element that is not a tab button, "pushed" does not match here and ends up as a
      // plain text attribute.
      if (ParseBool(value, &b)) {
        (void)Query<ILXTabButton>(face)->SetPushed(b);
      } else {
        BadValue(ctx, node, attr);
      }
    } else if (name == "icon" || name == "separator" || name == "checked") {
      auto item = Query<ILXMenuItem>(face);
      if (!item) {
        BadValue(ctx, node, attr);
        continue;
      }
      if (name == "icon") {
        (void)item->SetIcon(ResolvePicturePath(FromUtf8(value), ctx.resFolder).c_str());
      } else if (ParseBool(value, &b)) {
        if (name == "separator") (void)item->SetSeparator(b);
        if (name == "checked") (void)item->SetChecked(b);
      } else {
        BadValue(ctx, node, attr);
      }
    } else {
      // Anything else is the element's text attribute of that name.
      (void)core->SetAttribute(FromUtf8(attr.name()), TextValue(value));
    }
  }
  // The second pass over a custom element stops here, so typed attributes the element changed
  // while building itself are not set back.
  if (which == Apply::PlacementOnly) return;
  // Typed attributes: <attr name="bCancelClose" int="1"/>, <attr name="x" text="..."/>.
  for (pugi::xml_node child : node.children("attr")) {
    const std::u16string name = FromUtf8(child.attribute("name").value());
    if (name.empty()) continue;
    // An int attribute takes precedence over text when both are present. With neither, the
    // attribute is set to an empty string.
    if (pugi::xml_attribute number = child.attribute("int")) {
      LONG v = 0;
      if (ParseInts(number.value(), &v, 1)) {
        (void)core->SetAttribute(name, ElementCore::AttributeValue(v));
      } else {
        BadValue(ctx, child, number);
      }
    } else {
      (void)core->SetAttribute(name,
                               ElementCore::AttributeValue(TextValue(child.attribute("text").value())));
    }
  }
}

// A named style of an element, kept as the text of its node under this
// attribute prefix, applied by Util::LX::ApplyStyle.
constexpr std::u16string_view kStylePrefix = u"lxstyle:";

// Stores each style child as XML text on the element itself, so it can be applied later without
// the layout document. ApplyStyle parses the text again when the style is asked for.
void KeepStyles(const pugi::xml_node& node, ElementCore* core) {
  for (pugi::xml_node style : node.children("style")) {
    const std::u16string name = FromUtf8(style.attribute("name").value());
    if (name.empty()) continue;
    std::ostringstream text;
    // Raw format prints the node without indentation or line breaks.
    style.print(text, "", pugi::format_raw);
    (void)core->SetAttribute(std::u16string(kStylePrefix) + name,
                             ElementCore::AttributeValue(FromUtf8(text.str().c_str())));
  }
}

// Makes the bare object, with no parent and no attributes yet. The class comes from clsid, else
// progid, else the class attribute, else the tag itself; a bad value in the first one present is
// an error and the later ones are not tried.
HRESULT MakeObject(const pugi::xml_node& node, const Context& ctx, ComPtr<ILXElement>& out) {
  CLSID clsid{};
  const std::u16string element = NodeName(node);
  if (pugi::xml_attribute id = node.attribute("clsid")) {
    auto parsed = winapi::ParseGuid(std::string_view(id.value()));
    if (!parsed) {
      UIKIT_LOG(1, u"layout %s: element \"%s\": bad class id", ctx.ref.text.c_str(), element.c_str());
      return E_INVALIDARG;
    }
    clsid = *parsed;
  } else if (pugi::xml_attribute progid = node.attribute("progid")) {
    const std::u16string text = FromUtf8(progid.value());
    if (FAILED(CLSIDFromProgID(text.c_str(), &clsid))) {
      UIKIT_LOG(1, u"layout %s: element \"%s\": no class %s", ctx.ref.text.c_str(), element.c_str(),
                text.c_str());
      return REGDB_E_CLASSNOTREG;
    }
  } else {
    const char* className = node.attribute("class").value();
    const std::u16string name = FromUtf8(*className ? className : node.name());
    if (!ClassIdOfName(name, &clsid)) {
      UIKIT_LOG(1, u"layout %s: element \"%s\": unknown class %s", ctx.ref.text.c_str(),
                element.c_str(), name.c_str());
      return REGDB_E_CLASSNOTREG;
    }
  }
  ComPtr<ILXElement> object;
  const HRESULT hr = Util::LX::CreateObject(clsid, __uuidof(ILXElement),
                                            reinterpret_cast<void**>(&object));
  if (FAILED(hr) || !object) {
    UIKIT_LOG(1, u"layout %s: element \"%s\": its class cannot be created (0x%08lx)",
              ctx.ref.text.c_str(), element.c_str(), static_cast<unsigned long>(hr));
    // A call that succeeds but yields no object becomes E_FAIL, so callers can rely on success
    // meaning that out is set.
    return FAILED(hr) ? hr : E_FAIL;
  }
  out = object;
  return S_OK;
}

// Declared ahead because CreateNode and BuildChildren call each other, one round for each level of
// the file. LoadDocument's depth limit bounds that recursion.
HRESULT CreateNode(const pugi::xml_node& node, ILXElement* parent, const Context& ctx, DWORD flags,
                   ComPtr<ILXElement>& out);

void BuildChildren(const pugi::xml_node& node, ILXElement* parent, const Context& ctx) {
  // Children are made in document order, each with its whole subtree before the next sibling. They
  // get flags of 0; the caller's flags go to the top element only.
  for (pugi::xml_node child : node.children()) {
    if (!IsElementNode(child)) continue;
    ComPtr<ILXElement> created;
    // A child that cannot be made is logged and left out; the code that looks
    // it up reports its absence by name.
    (void)CreateNode(child, parent, ctx, 0, created);
  }
}

HRESULT CreateNode(const pugi::xml_node& node, ILXElement* parent, const Context& ctx, DWORD flags,
                   ComPtr<ILXElement>& out) {
  ComPtr<ILXElement> element;
  HRESULT hr = MakeObject(node, ctx, element);
  if (FAILED(hr)) return hr;
  ElementCore* core = ElementCore::FromElement(element);
  // The rest of the build works through the core, so an object that has none, or is not a frame,
  // is given up before anything is applied to it.
  if (core == nullptr || !core->IsFrameLevel()) {
    const std::u16string name = NodeName(node);
    UIKIT_LOG(1, u"layout %s: element \"%s\" is not a framework frame", ctx.ref.text.c_str(),
              name.c_str());
    return E_NOINTERFACE;
  }
  // Attributes and styles are set before Create, so the element already has its geometry, texts
  // and window style when it comes to life. The hidden branch relies on this order: it uses
  // InitHidden as long as the element is not created.
  ApplyAttributes(node, core, element, ctx, Apply::All);
  KeepStyles(node, core);
  hr = element->Create(parent, flags);
  if (FAILED(hr)) {
    const std::u16string name = NodeName(node);
    UIKIT_LOG(1, u"layout %s: element \"%s\": creation failed (0x%08lx)", ctx.ref.text.c_str(),
              name.c_str(), static_cast<unsigned long>(hr));
    (void)element->Destroy();
    return hr;
  }
  // A custom element may have built itself from a layout of its own; the
  // place this layout gives it stands.
  if (core->Outer() != nullptr) ApplyAttributes(node, core, element, ctx, Apply::PlacementOnly);
  // Children come after Create, so they are attached to a parent that exists. For a custom element
  // they are added to whatever it built for itself.
  BuildChildren(node, element, ctx);
  out = element;
  return S_OK;
}

// Turns the caller's arguments into a context without touching the disk; false means the reference
// itself is malformed. A null or empty resPath selects the process's resource folder.
bool Prepare(LPCWSTR path, LPCWSTR resPath, Context* ctx) {
  if (!ParseLayoutPath(path, &ctx->ref)) {
    const std::u16string text = TextOf(path);
    UIKIT_LOG(1, u"not a layout reference: \"%s\"", text.c_str());
    return false;
  }
  ctx->resFolder = (resPath != nullptr && *resPath != 0) ? WithBackslash(resPath) : ResourceFolder();
  return true;
}

// A pugixml node is only a handle into its document, so the caller must hold doc for as long as it
// uses the node. The two failures differ: a null doc means the file could not be loaded, an empty
// node with a doc means the file lacks the element.
pugi::xml_node Lookup(const Context& ctx, std::shared_ptr<pugi::xml_document>* doc) {
  *doc = LoadDocument(ctx);
  if (!*doc) return pugi::xml_node();
  pugi::xml_node node = FindNode(**doc, ctx.ref.element);
  if (!node) {
    UIKIT_LOG(1, u"layout %s: the file has no element \"%s\"", ctx.ref.text.c_str(),
              ctx.ref.element.c_str());
  }
  return node;
}

}  // namespace

// Drops the cache's references only. A creation under way keeps its document alive through the
// pointer it got from Lookup.
void ClearLayoutCache() { Cache().clear(); }

// Goes through LoadDocument, so fonts.xml is cached and logged like any layout. On false, font is
// left untouched.
bool FindFontResource(std::u16string_view name, FontResource* font) {
  if (name.empty() || font == nullptr) return false;
  Context ctx;
  ctx.ref.file = u"fonts.xml";
  ctx.ref.text = u"fonts.xml";
  ctx.resFolder = ResourceFolder();
  std::shared_ptr<pugi::xml_document> doc = LoadDocument(ctx);
  if (!doc) return false;
  const std::string wanted = ToUtf8(name);
  // Only fonts directly below the root count, and the first with the name wins. An entry that
  // gives just a name and size="12" comes out as Tahoma, 12 points, weight 400.
  for (pugi::xml_node node : doc->document_element().children("font")) {
    if (wanted != node.attribute("name").value()) continue;
    font->face = FromUtf8(node.attribute("face").as_string("Tahoma"));
    font->points = node.attribute("size").as_double(9.0);
    font->weight = node.attribute("weight").as_int(400);
    return true;
  }
  return false;
}

}  // namespace uikit

namespace Util::LX {

HRESULT RawCreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent,
                                 LPCWSTR resPath, DWORD flags) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  uikit::Context ctx;
  if (!uikit::Prepare(path, resPath, &ctx)) return E_INVALIDARG;
  std::shared_ptr<pugi::xml_document> doc;
  const pugi::xml_node node = uikit::Lookup(ctx, &doc);
  // Every load failure ends up here, including a malformed file or one nested too deep; the log
  // line tells which it was.
  if (!doc) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (!node) return E_FAIL;
  uikit::ComPtr<ILXElement> element;
  const HRESULT hr = uikit::CreateNode(node, parent, ctx, flags, element);
  if (FAILED(hr)) return hr;
  *out = element.Detach();
  return S_OK;
}

// Fills in an element that exists already, so the node's class is not consulted. A failed lookup
// returns before the element is changed.
HRESULT RawInitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent,
                               LPCWSTR resPath, DWORD) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr || !core->IsFrameLevel()) return E_INVALIDARG;
  uikit::Context ctx;
  if (!uikit::Prepare(path, resPath, &ctx)) return E_INVALIDARG;
  std::shared_ptr<pugi::xml_document> doc;
  const pugi::xml_node node = uikit::Lookup(ctx, &doc);
  if (!doc) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (!node) return E_FAIL;
  // Holds the element for the whole call, since the setters and the building of children may run
  // code that lets go of it.
  uikit::ComPtr<ILXElement> keep(element);
  // The parent is used only when the element has none; an element already in a tree stays where it
  // is.
  if (parent != nullptr && core->Parent() == nullptr) {
    uikit::ElementCore* parentCore = uikit::ElementCore::FromElement(parent);
    if (parentCore == nullptr) return E_INVALIDARG;
    const HRESULT hr = parentCore->InsertChild(element, -1);
    if (FAILED(hr)) return hr;
  }
  // A name the element has already (given by whoever created it) stays.
  uikit::ApplyAttributes(node, core, element, ctx,
                         core->Name().empty() ? uikit::Apply::All : uikit::Apply::AllButName);
  uikit::KeepStyles(node, core);
  // The handle itself is not needed. The call is made for its effect, and before the children are
  // built.
  if (core->IsWindowKind()) core->WindowHandle();
  uikit::BuildChildren(node, element, ctx);
  return S_OK;
}

HRESULT SetLXSkinName(ILXElement* element, LPCWSTR skinName, LPCWSTR resPath) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr || !core->IsFrameLevel() || skinName == nullptr || *skinName == 0) return E_INVALIDARG;
  const std::u16string name(skinName);
  (void)core->SetAttribute(u"skinname", uikit::ElementCore::AttributeValue(name));
  const std::u16string path = u"skins.xml|" + name;
  uikit::Context ctx;
  if (!uikit::Prepare(path.c_str(), resPath, &ctx)) return E_INVALIDARG;
  std::shared_ptr<pugi::xml_document> doc;
  const pugi::xml_node node = uikit::Lookup(ctx, &doc);
  if (!doc) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // FindNode matches any element by its name, so the tag is checked too. Otherwise another kind of
  // node in skins.xml could be applied as a look.
  if (!node || std::string_view(node.name()) != "skin") {
    UIKIT_LOG(1, u"skin %s: no such look", name.c_str());
    return E_FAIL;
  }
  uikit::ComPtr<ILXElement> keep(element);
  // Only the node's attributes and attr children take effect; no child elements are built from a
  // skin.
  uikit::ApplyAttributes(node, core, element, ctx, uikit::Apply::AllButName);
  return S_OK;
}

// The nearest definition wins: the element's own style, then its ancestors' going up, then those
// at the top of the cached files.
HRESULT ApplyStyle(ILXElement* element, LPCWSTR name) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr || !core->IsFrameLevel() || name == nullptr || *name == 0) return E_INVALIDARG;
  const std::u16string key = std::u16string(uikit::kStylePrefix) + name;
  // Must be declared at this level: style may be a handle into own, and is still used after the
  // loop.
  pugi::xml_document own;
  pugi::xml_node style;
  for (uikit::ElementCore* at = core; at != nullptr && !style; at = at->Parent()) {
    std::u16string text;
    if (FAILED(at->GetAttributeText(key, &text))) continue;
    const std::string utf8 = uikit::ToUtf8(text);
    // Text that does not parse leaves style empty, so the search goes on with the parent.
    if (own.load_string(utf8.c_str())) style = own.first_child();
  }
  // Else a style declared at the top of a layout file read so far.
  const std::string wanted = uikit::ToUtf8(std::u16string(name));
  for (const auto& [file, doc] : uikit::Cache()) {
    // Tested at the head of each round, so a style found on the elements, or in the previous file,
    // ends the search before another file can replace it.
    if (style || !doc) break;
    for (pugi::xml_node top : doc->document_element().children("style")) {
      if (wanted == top.attribute("name").value()) {
        style = top;
        break;
      }
    }
  }
  if (!style) {
    UIKIT_LOG(1, u"no style \"%s\" for the element", name);
    return E_FAIL;
  }
  uikit::Context ctx;
  ctx.ref.text = u"style " + std::u16string(name);
  // A kept style does not record the folder its layout was read with, so relative pictures in it
  // resolve against the process's resource folder.
  ctx.resFolder = uikit::ResourceFolder();
  uikit::ApplyAttributes(style, core, element, ctx, uikit::Apply::AllButName);
  core->MarkDirty();
  return S_OK;
}

}  // namespace Util::LX
