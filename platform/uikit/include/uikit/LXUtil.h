// Creation of framework objects by class id and from layouts, and point
// conversions.
#pragma once

#include "uikit/LXElement.h"

// Class ids of the framework's classes. For most of them the class id is
// also the id of the interface the object answers.
namespace uikit::clsid {
inline constexpr CLSID Element = winapi::MakeGuid("{A1767715-E4D9-464D-B62A-57142C58B9EE}");
inline constexpr CLSID Frame = winapi::MakeGuid("{A5DFF81A-B003-4967-A286-87EB38041C7C}");
inline constexpr CLSID Panel = winapi::MakeGuid("{FCAA4CE1-0CCE-4D72-BC81-E95F3CCB86D9}");
inline constexpr CLSID Control = winapi::MakeGuid("{0BFBD0C8-507B-46DC-BC8C-D68AF3BAF298}");
inline constexpr CLSID Button = winapi::MakeGuid("{70551436-19C4-4F25-BFC8-322D86AE1A9C}");
inline constexpr CLSID WindowHost = winapi::MakeGuid("{070D8469-C7A1-489A-ADCD-B234CE528731}");
inline constexpr CLSID PopupWin = winapi::MakeGuid("{4FF1A1C0-C91E-4322-A068-77DA38B1C3D4}");
inline constexpr CLSID FloatingWnd = winapi::MakeGuid("{AC027D52-3C6B-4F51-8BEB-771B6A1C8166}");
inline constexpr CLSID StandardWin = winapi::MakeGuid("{5EF9D731-6286-480C-9084-7EED19371A70}");
inline constexpr CLSID Image = winapi::MakeGuid("{40C0A0B4-33E3-4091-AE36-918F9C09E350}");
inline constexpr CLSID ImageFill = winapi::MakeGuid("{B817533F-4510-4BDC-9B93-D9848696C3A0}");
inline constexpr CLSID ColorFill = winapi::MakeGuid("{02E0D433-A732-417B-9109-4054079CDD74}");
inline constexpr CLSID Font = winapi::MakeGuid("{208308FE-CD22-4420-BF71-80396E326181}");
inline constexpr CLSID BalloonTip = winapi::MakeGuid("{22558A5E-1F6A-4FCF-916F-AF7F5CF6D745}");
inline constexpr CLSID ImageElement = winapi::MakeGuid("{A280366E-B916-4930-9027-24D7F60134F3}");
inline constexpr CLSID TextElement = winapi::MakeGuid("{CEE5ADED-CDE8-4977-AB89-F83DD988F4B2}");
inline constexpr CLSID RichText = winapi::MakeGuid("{2BF15290-CE4A-49DF-9E50-24666F55ACB5}");
inline constexpr CLSID Progress = winapi::MakeGuid("{147ABF73-0D52-4811-A18D-F0D4E23C33FF}");
// The progress bar under the id the system's cells ask the platform core for.
inline constexpr CLSID ProgressBar = winapi::MakeGuid("{14953172-B8FB-4751-BF4B-85D8C6CA915D}");
inline constexpr CLSID TextObject = winapi::MakeGuid("{69AD07EA-62E0-4E59-BC30-2DA4A934A1E5}");
inline constexpr CLSID Flash = winapi::MakeGuid("{B249321D-05FB-412F-B06E-DC4B9450C978}");
inline constexpr CLSID Gif = winapi::MakeGuid("{84102DD0-1A02-4B9B-A504-A7A7B39852A9}");
inline constexpr CLSID PopupMenu = winapi::MakeGuid("{99191728-BEDC-4D94-ADB2-B530E6CA691B}");
inline constexpr CLSID MenuItem = winapi::MakeGuid("{5928D9B1-18F4-417B-B688-64058662E768}");
inline constexpr CLSID AlphaEffect = winapi::MakeGuid("{C1F3F914-6A39-46AF-9CAE-C3C8D7B9BCEE}");
inline constexpr CLSID RectEffect = winapi::MakeGuid("{94AEFEFC-8664-47A1-88F2-E3DE03BB3B39}");
inline constexpr CLSID Render = winapi::MakeGuid("{7900EE1F-EB65-4CAE-97A9-B9065A97A375}");
inline constexpr CLSID MoveEffect = winapi::MakeGuid("{87257417-7F10-4FDC-A940-F83A8AE00CB5}");
inline constexpr CLSID ScrollView = winapi::MakeGuid("{CB4897C9-C0C8-415D-8ECC-901BA31B870F}");
inline constexpr CLSID ScrollBar = winapi::MakeGuid("{5E0B7D4A-2C61-4F3B-9E84-6A1D0C7F3B25}");
}  // namespace uikit::clsid

namespace Util::LX {

// A new object of a framework class, queried for iid. A class id the
// framework does not know is created with CoCreateInstance (in-process), so
// that the system's registered classes come out of the same call.
// E_POINTER for a null out; *out is null on failure.
HRESULT CreateObject(REFCLSID clsid, REFIID iid, void** out);

// Creates the element of a layout path ("platform" + "xtml:" + "file.xml|name",
// or "file.xml|name") under parent (may be null): the object of its class,
// its attributes, its creation notification (ILXElement::Create with parent
// and flags), then its children. resPath is the resource folder the layout
// files are read from (res\xtml\file.xml below it); empty: the platform
// core's. A missing file, element or class is a failure code and a log line
// naming it; *out is null then. So is a file whose elements nest more than
// kLXMaxLayoutDepth levels below its root: it is refused whole.
inline constexpr int kLXMaxLayoutDepth = 256;
HRESULT RawCreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent,
                                 LPCWSTR resPath, DWORD flags);

// Builds the layout element's attributes and children into an element that
// exists (a custom element does so in its creation notification). When a
// parent is given and the element has none, the element is appended to it.
// The element's own creation notification is not called.
HRESULT RawInitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent,
                               LPCWSTR resPath, DWORD flags);

// Skin names: a named look is the top-level <skin name="..."> element of
// res\xtml\skins.xml, whose attributes (the element's own name aside) are
// applied to the element, as a layout's are; its children are not built.
// The name is kept as the element's text attribute "skinname". A name the
// file lacks changes nothing but that attribute and answers E_FAIL with a
// log line.
HRESULT SetLXSkinName(ILXElement* element, LPCWSTR skinName, LPCWSTR resPath);
// The program exits: every framework window of its own is asked to close
// with "bExitProgram" set, which no listener can refuse.
void CloseAllWindowsForExit();
// Applies a named style: the attributes of a <style name="..."/> node that
// a layout declared inside the element or one of its ancestors, else at the
// top of a layout file read so far. The style's attributes are those of an
// element node; its name does not rename the element. E_FAIL (and a log
// line) when there is no such style.
HRESULT ApplyStyle(ILXElement* element, LPCWSTR name);

// Screen point <-> the element's client coordinates.
HRESULT ScreenPoint2ClientPoint(ILXElement* element, POINT* point);
HRESULT ClientPoint2ScreenPoint(ILXElement* element, POINT* point);
// A point in a frame's client coordinates -> the coordinates of the
// framework's messages (screen coordinates here).
HRESULT FramePoint2WindowPoint(ILXElement* frame, POINT* point);

}  // namespace Util::LX
