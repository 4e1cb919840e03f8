// The framework's drawing objects (image, font, fills) and its content
// elements (image, text, rich text, progress, Flash and GIF, panel).
//
// Picture paths are Windows paths or resource references: "platform" +
// "res:" + a path below the resource folder's skin folder
// ("platformres:NewDesktopFrame\menu_bk.lxt" is <res>\skin\NewDesktopFrame\menu_bk.lxt).
#pragma once

#include "pixmill/pixmill.h"
#include "uikit/LXElement.h"

struct IZRBuffer;

// A graphics-library texture as a COM object: what ILXImage::SetTexture
// takes. The holder owns the texture; the renderer reads it through
// Texture() and never deletes it.
struct ITextureContent : IUnknown {
  STDMETHOD_(HTEXTURE, Texture)() PURE;
};
PANDREL_INTERFACE_ID(ITextureContent, "480A6DA2-4322-460B-A2B4-DC99920FBBC3")

// Image object: one picture, loaded from a file or from encoded bytes.
struct ILXImage : ILXElement {
  // A loading flag set before the picture is loaded (kept, not interpreted).
  STDMETHOD(SetLoadFlag)(LONG flag) PURE;
  STDMETHOD(GetLoadFlag)(LONG* flag) PURE;
  // Keeps the path as given; S_OK when the file exists, else
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) (the path is kept all the same).
  STDMETHOD(LoadFromFile)(LPCWSTR path) PURE;
  // A copy of the bytes; the path becomes empty.
  STDMETHOD(LoadFromBuffer)(IZRBuffer* buffer) PURE;
  STDMETHOD(GetPath)(BSTR* path) PURE;
  STDMETHOD(IsLoaded)(BOOL* loaded) PURE;
  // The picture's size in pixels, read from the PNG, GIF or BMP header; 0 x 0
  // for other formats until the decoder lands.
  STDMETHOD(GetImageSize)(SIZE* size) PURE;
  STDMETHOD(SetDrawMode)(LONG mode) PURE;
  STDMETHOD(GetDrawMode)(LONG* mode) PURE;
  STDMETHOD(SetGray)(BOOL gray) PURE;
  STDMETHOD(GetGray)(BOOL* gray) PURE;
  // A texture of the graphics library that the picture shows in place of its file.
  STDMETHOD(SetTexture)(IUnknown* texture) PURE;
  STDMETHOD(GetTexture)(IUnknown** texture) PURE;
  // The texture set, else the picture of its file or bytes decoded once (an
  // ITextureContent kept until the picture changes); E_FAIL when there is
  // neither.
  STDMETHOD(GetPictureTexture)(IUnknown** texture) PURE;
  // Draws the picture into the rectangle of the canvas, scaled to it (a set
  // texture with the mode its owner gave it). S_FALSE when there is nothing
  // to draw.
  STDMETHOD(Draw)(HCANVAS canvas, const RECT* rect) PURE;
  // A draw option and two display options, kept for their callers (the
  // drawing does not read them).
  STDMETHOD(SetDrawOption)(LONG option) PURE;
  STDMETHOD(GetDrawOption)(LONG* option) PURE;
  STDMETHOD(SetDisplayOptions)(LONG first, LONG second) PURE;
  STDMETHOD(GetDisplayOptions)(LONG* first, LONG* second) PURE;
};
PANDREL_INTERFACE_ID(ILXImage, "40C0A0B4-33E3-4091-AE36-918F9C09E350")
// An image object also answers ILXCalcSizeSupporter: its natural size is the
// set texture's size, else the picture's (0 x 0 when there is none).


// Image fill: a background drawn from a picture or an icon.
struct ILXImageFill : ILXElement {
  STDMETHOD(SetImagePath)(LPCWSTR path) PURE;
  STDMETHOD(SetIcon)(HICON icon) PURE;
  STDMETHOD(GetIcon)(HICON* icon) PURE;
  STDMETHOD(SetImage)(ILXImage* image) PURE;
  STDMETHOD(GetImage)(ILXImage** image) PURE;
  STDMETHOD(SetDrawMode)(LONG mode) PURE;
  STDMETHOD(GetDrawMode)(LONG* mode) PURE;
};
PANDREL_INTERFACE_ID(ILXImageFill, "B817533F-4510-4BDC-9B93-D9848696C3A0")

// Colour fill: a background of one ARGB colour.
struct ILXColorFill : ILXElement {
  STDMETHOD(SetColor)(DWORD argb) PURE;
  STDMETHOD(GetColor)(DWORD* argb) PURE;
  STDMETHOD(SetFillMode)(LONG mode) PURE;
  STDMETHOD(GetFillMode)(LONG* mode) PURE;
};
PANDREL_INTERFACE_ID(ILXColorFill, "02E0D433-A732-417B-9109-4054079CDD74")

// Font object: face, size in points, weight, italic and underline.
struct ILXFont : ILXElement {
  STDMETHOD(SetPointSize)(DOUBLE points) PURE;
  STDMETHOD(GetPointSize)(DOUBLE* points) PURE;
  STDMETHOD(SetItalic)(BOOL italic) PURE;
  STDMETHOD(GetItalic)(BOOL* italic) PURE;
  STDMETHOD(SetUnderline)(BOOL underline) PURE;
  STDMETHOD(GetUnderline)(BOOL* underline) PURE;
  STDMETHOD(SetWeight)(LONG weight) PURE;
  STDMETHOD(GetWeight)(LONG* weight) PURE;
  STDMETHOD(SetFaceName)(LPCWSTR face) PURE;
  STDMETHOD(GetFaceName)(BSTR* face) PURE;
  // A named font of the resource set ("font_LS_Result"): the face, size and
  // weight that the resource folder's "xtml\fonts.xml" gives it. The name is
  // kept; a name the file does not hold leaves the settings as they are (a
  // new font is Tahoma, 9 points, weight 400), with a log line.
  STDMETHOD(LoadResource)(LPCWSTR name) PURE;
  STDMETHOD(GetResourceName)(BSTR* name) PURE;
};
PANDREL_INTERFACE_ID(ILXFont, "208308FE-CD22-4420-BF71-80396E326181")

// Balloon tip object: one line of text in a balloon at a screen point, for
// an owner element, until it is closed, shown again elsewhere or released.
// Mode 5 points the balloon's stem up at the point; other modes place it
// the same here.
struct ILXBalloonTip : ILXElement {
  STDMETHOD(SetOwner)(ILXElement* owner) PURE;
  STDMETHOD(SetTipText)(LPCWSTR text) PURE;
  STDMETHOD(ShowTipAt)(POINT screen, LONG mode) PURE;
  STDMETHOD(CloseTip)() PURE;
  STDMETHOD(IsTipShown)(BOOL* shown) PURE;
};
PANDREL_INTERFACE_ID(ILXBalloonTip, "22558A5E-1F6A-4FCF-916F-AF7F5CF6D745")

// Text object: a text that its owner draws into a rectangle of a canvas
// (not an element of the tree). Its natural size (ILXCalcSizeSupporter) is
// the text's in its font and format: one line, or wrapped at the available
// width when the format breaks words and a width is given.
struct ILXTextObject : ILXElement {
  STDMETHOD(SetText)(LPCWSTR text) PURE;
  STDMETHOD(GetText)(BSTR* text) PURE;
  // ARGB; opaque black at first. A colour with alpha 0 draws nothing.
  STDMETHOD(SetTextColor)(DWORD argb) PURE;
  STDMETHOD(GetTextColor)(DWORD* argb) PURE;
  // DrawText flags (DT_*), 0 at first; DT_CALCRECT is ignored when drawing.
  STDMETHOD(SetTextFormat)(DWORD format) PURE;
  STDMETHOD(GetTextFormat)(DWORD* format) PURE;
  // Null: Tahoma 9 pt.
  STDMETHOD(SetFont)(ILXFont* font) PURE;
  STDMETHOD(GetFont)(ILXFont** font) PURE;
  // Two switches (0 and 1), kept for their callers; E_INVALIDARG for others.
  STDMETHOD(SetSwitch)(LONG which, BOOL on) PURE;
  STDMETHOD(GetSwitch)(LONG which, BOOL* on) PURE;
  // S_FALSE when there is no text to draw; E_INVALIDARG without a canvas or
  // a rectangle.
  STDMETHOD(Draw)(HCANVAS canvas, const RECT* rect) PURE;
};
PANDREL_INTERFACE_ID(ILXTextObject, "69AD07EA-62E0-4E59-BC30-2DA4A934A1E5")

// Image element: a control showing one picture.
struct ILXImageElement : ILXControl {
  // Loads a new image object from the path.
  STDMETHOD(SetImagePath)(LPCWSTR path) PURE;
  STDMETHOD(SetImage)(ILXImage* image) PURE;
  STDMETHOD(GetImage)(ILXImage** image) PURE;
  STDMETHOD(SetDrawMode)(LONG mode) PURE;
  STDMETHOD(GetDrawMode)(LONG* mode) PURE;
};
PANDREL_INTERFACE_ID(ILXImageElement, "A280366E-B916-4930-9027-24D7F60134F3")

// Text element: a control showing its text (ILXControl::SetText).
struct ILXTextElement : ILXControl {
  STDMETHOD(SetTextColor)(DWORD argb) PURE;
  STDMETHOD(GetTextColor)(DWORD* argb) PURE;
  // DrawText flags (DT_*).
  STDMETHOD(SetTextFormat)(DWORD format) PURE;
  STDMETHOD(GetTextFormat)(DWORD* format) PURE;
  STDMETHOD(SetFont)(ILXFont* font) PURE;
  STDMETHOD(GetFont)(ILXFont** font) PURE;
};
PANDREL_INTERFACE_ID(ILXTextElement, "CEE5ADED-CDE8-4977-AB89-F83DD988F4B2")

// Rich text: runs of text, each with its colour and font; GetText answers
// the runs joined.
struct ILXRichText : ILXTextElement {
  STDMETHOD(AppendRun)(LPCWSTR text, DWORD argb, ILXFont* font) PURE;
  STDMETHOD(ClearRuns)() PURE;
  STDMETHOD(GetRunCount)(LONG* count) PURE;
  STDMETHOD(GetRunText)(LONG index, BSTR* text) PURE;
};
PANDREL_INTERFACE_ID(ILXRichText, "2BF15290-CE4A-49DF-9E50-24666F55ACB5")

// Progress bar: a position within a range (the position is kept inside it).
// The class is also made under uikit::clsid::ProgressBar, whose id the
// object answers as this interface too.
// The share up to the position shows the fill picture laid over the whole
// bar (without one, the framework's colour).
struct ILXProgress : ILXControl {
  STDMETHOD(SetRange)(LONG low, LONG high) PURE;
  STDMETHOD(GetRange)(LONG* low, LONG* high) PURE;
  STDMETHOD(SetPos)(LONG pos) PURE;
  STDMETHOD(GetPos)(LONG* pos) PURE;
  // The name of a style of the framework's resource set ("orvix_progress"),
  // kept; the bar is drawn in the framework's own colours.
  STDMETHOD(SetStyleName)(LPCWSTR name) PURE;
  STDMETHOD(GetStyleName)(BSTR* name) PURE;
  STDMETHOD(SetFillImage)(ILXImage* image) PURE;
  // E_FAIL and null while there is none.
  STDMETHOD(GetFillImage)(ILXImage** image) PURE;
};
PANDREL_INTERFACE_ID(ILXProgress, "147ABF73-0D52-4811-A18D-F0D4E23C33FF")

// Flash and GIF elements: stand-ins that show the file's first frame and
// never run its content.
struct ILXFlash : ILXControl {
  STDMETHOD(SetMoviePath)(LPCWSTR path) PURE;
  STDMETHOD(GetMoviePath)(BSTR* path) PURE;
  // The image object of the first frame (E_FAIL while none could be made).
  STDMETHOD(GetFirstFrame)(ILXImage** image) PURE;
};
PANDREL_INTERFACE_ID(ILXFlash, "B249321D-05FB-412F-B06E-DC4B9450C978")

struct ILXGif : ILXControl {
  STDMETHOD(SetGifPath)(LPCWSTR path) PURE;
  STDMETHOD(GetGifPath)(BSTR* path) PURE;
  STDMETHOD(GetFirstFrame)(ILXImage** image) PURE;
  // Kept for callers; the first frame stays.
  STDMETHOD(Play)() PURE;
  STDMETHOD(Stop)() PURE;
};
PANDREL_INTERFACE_ID(ILXGif, "84102DD0-1A02-4B9B-A504-A7A7B39852A9")

// Panel: a plain frame under its own interface id, created by the platform
// core for the callers that ask for a panel; nothing beyond ILXFrame.
struct ILXPanel : ILXFrame {};
PANDREL_INTERFACE_ID(ILXPanel, "FCAA4CE1-0CCE-4D72-BC81-E95F3CCB86D9")

// The renderer alone: paints one element and its children into a canvas
// that the caller owns, at the element's rectangle in its parent's
// coordinates shifted by the canvas's viewport origin. The element is
// painted even when it is hidden; hidden children are passed over. The
// flags are kept for the callers that pass them; every render paints the
// whole tree.
struct ILXRender : ILXElement {
  STDMETHOD(Attach)(ILXElement* element) PURE;
  STDMETHOD(Render)(HCANVAS canvas, DWORD flags) PURE;
};
PANDREL_INTERFACE_ID(ILXRender, "7900EE1F-EB65-4CAE-97A9-B9065A97A375")
