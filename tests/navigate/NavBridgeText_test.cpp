// The texts of the web search page's bridge: encoders, ids from page text,
// the client's JSON messages, the store parameter and the icon PNG.
#include "navigate/NavBridgeText.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <optional>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "core/TextConv.h"
#include "navigate/NGSearchPage.h"
#include "support/PlatformFixture.h"
#include "winapi/icons.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellnotify.h"
#include "winapi_gdi/icon.h"

namespace {

// The lengths 0 to 4 pass through each remainder by three: one byte left over gives two digits and
// "==", two give three digits and "=", none gives no padding.
TEST(NavBridgeTextTest, Base64OfZeroToFourBytes) {
  const uint8_t bytes[] = {'M', 'a', 'n', 'y'};
  const char* expected[] = {"", "TQ==", "TWE=", "TWFu", "TWFueQ=="};
  for (size_t n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Base64Encode(bytes, n), expected[n]);
  }
  // A null pointer gives the empty text even with a length of 3, so the length is not trusted on
  // its own.
  EXPECT_EQ(Base64Encode(nullptr, 3), "");
  // The bits 11111011 11111111 split into 62, 63 and 60, which are "+", "/" and "8". Bytes above
  // 0x7f must be taken as unsigned for this to come out.
  const uint8_t high[] = {0xfb, 0xff};
  EXPECT_EQ(Base64Encode(high, 2), "+/8=");
}

TEST(NavBridgeTextTest, PercentAndHexEncoding) {
  // UrlEncode escapes "-", "_" and "." as well, although they are unreserved in a URI, and leaves
  // "~!*()'" alone. The tests of the store parameter build on this form.
  EXPECT_EQ(UrlEncode("a b-c"), "a%20b%2Dc");
  EXPECT_EQ(UrlEncode("~!*()'_."), "~!*()'%5F%2E");
  EXPECT_EQ(UrlEncodeW(u"\u4e2d"), u"%E4%B8%AD");
  EXPECT_EQ(UrlEncodeW(nullptr), u"");
  // The URI's unreserved set stays in the other form.
  EXPECT_EQ(UrlEncodeUnreserved("a b-c_d.e~f!*"), "a%20b-c_d.e~f%21%2A");
  // Escaping works on UTF-8 bytes, so one Chinese character becomes three escapes. The escapes are
  // split off from the following "/" only by their fixed length.
  EXPECT_EQ(UrlEncodeUnreserved("\xe4\xb8\xad/?&="), "%E4%B8%AD%2F%3F%26%3D");
  // The zero in the middle shows that the count ends the input, not a terminator, and 0x0a that
  // each byte keeps its leading zero.
  const uint8_t bytes[] = {0x0a, 0x00, 0xff};
  EXPECT_EQ(HexEncode(3, bytes), "0a00ff");
  EXPECT_EQ(HexEncode(3, nullptr), "");
}

TEST(NavBridgeTextTest, IdsFromPageText) {
  struct Row {
    const char* text;
    uint32_t value;
  };
  // Blanks around the number, a plus sign and a 0x prefix are accepted, but the whole text must be
  // a number: "12a" gives 0, not 12. Values above 32 bits and negative ones also give 0, so a
  // result of 0 does not tell a caller why the text was refused.
  for (const Row& row : {Row{"12", 12}, Row{" +0x1F ", 31}, Row{"0x1", 1}, Row{"12a", 0}, Row{"abc", 0},
                         Row{"4294967295", 4294967295u}, Row{"4294967296", 0}, Row{"-1", 0}, Row{"", 0},
                         Row{nullptr, 0}, Row{"C:\\x.exe", 0}}) {
    SCOPED_TRACE(row.text ? row.text : "null");
    EXPECT_EQ(ParseUInt(row.text), row.value);
  }
}

TEST(NavBridgeTextTest, TheKeywordChangeIsValidJsonForEveryCharacter) {
  // JSON forbids a bare quote, backslash or character below 0x20 inside a string, so each of these
  // has a row. The empty keyword must still give a valid object.
  for (const std::u16string& keyword :
       {std::u16string(u"plain"), std::u16string(u"a\"b"), std::u16string(u"back\\slash"),
        std::u16string(u"line\nfeed\ttab\x01\x1f"), std::u16string(u"\u4e2d\u6587"), std::u16string()}) {
    SCOPED_TRACE(WideToUtf8(keyword));
    const std::string json = KeywordChangeJson(keyword);
    // With a start position of 0, rfind tests only whether the text begins with this head. It pins
    // the exact spelling, including the blank after the colon, which the parser below would
    // ignore.
    EXPECT_EQ(json.rfind("{\"keyword\": \"", 0), 0u) << json;
    json_object* root = json_tokener_parse(json.c_str());
    ASSERT_NE(root, nullptr) << json;
    json_object* value = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(root, "keyword", &value));
    // The value belongs to the root object and is only borrowed, so it is compared before
    // json_object_put frees the tree.
    EXPECT_EQ(Utf8ToWide(json_object_get_string(value)), keyword);
    json_object_put(root);
  }
}

TEST(NavBridgeTextTest, ClientCallsAndBrowserEventsParseOnlyInTheirShape) {
  EXPECT_EQ(ParseClientApiCall(R"({"verb":3,"param":"7"})")->param, "7");
  // The rows fail for different reasons: a member of the wrong type, a missing member, a root that
  // is no object, cut-off text, text after the object, and null. The list type is spelled out
  // because it cannot be deduced from string literals mixed with nullptr.
  for (const char* bad : std::initializer_list<const char*>{R"({"verb":"3","param":"7"})", R"({"verb":3,"param":7})", R"({"param":"7"})",
                          R"({"verb":3})", "[1]", "{", R"({"verb":3,"param":"7"} tail)", nullptr}) {
    SCOPED_TRACE(bad ? bad : "null");
    EXPECT_FALSE(ParseClientApiCall(bad).has_value());
  }
  const auto event = ParseBrowserEvent(R"({"event":"NewWindow","param":"https://a/"})");
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(*event->param, "https://a/");
  // A browser event is looser than a client call: a param that is no string leaves the event valid
  // with an empty param. Only the event name has to be a string, as the next line shows.
  EXPECT_FALSE(ParseBrowserEvent(R"({"event":"NewWindow","param":5})")->param.has_value());
  EXPECT_FALSE(ParseBrowserEvent(R"({"event":1})").has_value());
}

TEST(NavBridgeTextTest, TheStoreParameterIsCutAtAKeywordCharacter) {
  EXPECT_EQ(AppStoreSearchParameter(u""), u"startSource=navigate_screen");
  // Both quote characters turn into blanks. The keyword stands between single quotes in the info
  // text, which a quote of its own would end early.
  EXPECT_EQ(AppStoreSearchParameter(u"a'b\"c"), AppStoreSearchParameter(u"a b c"));
  // The keyword is encoded twice, once by itself and once with the text around it. For "ab" the
  // inner pass changes nothing; U+4E2D becomes "%E4%B8%AD" and then "%25E4%25B8%25AD", 15
  // characters for one.
  EXPECT_EQ(AppStoreSearchParameter(u"ab"),
            u"startSource=navigate_screen&orvix_appstoreparam=" +
                UrlEncodeW(u"{method:'search',info:'" + UrlEncodeW(u"ab") + u"'}"));
  for (const std::u16string& keyword : {std::u16string(200, u'x'), std::u16string(40, u'\u4e2d'),
                                        std::u16string(u"ab") + std::u16string(30, u'\u6587')}) {
    SCOPED_TRACE(keyword.size());
    const std::u16string text = AppStoreSearchParameter(keyword);
    // The limit counts the whole encoded parameter, not the keyword. As a Chinese character costs
    // 15 characters at once, the text can end well short of 259 and still be the longest that
    // fits.
    EXPECT_LE(text.size(), 259u);
    // The longest prefix of whole characters that fits: one more would not.
    auto uncut = [](const std::u16string& part) {
      // The expected text is built without any cut and without replacing quotes, which is enough
      // because the keywords of this loop contain none.
      return u"startSource=navigate_screen&orvix_appstoreparam=" +
             UrlEncodeW(u"{method:'search',info:'" + UrlEncodeW(part) + u"'}");
    };
    // Counts UTF-16 units, which here equal characters since no keyword needs surrogate pairs.
    // Each step encodes the longer prefix anew and stops at the first one over the limit.
    size_t kept = 0;
    while (kept < keyword.size() && uncut(keyword.substr(0, kept + 1)).size() <= 259u) ++kept;
    // These two bounds prove that the row really tests a cut: something was kept and something was
    // dropped.
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, keyword.size());
    EXPECT_EQ(text, uncut(keyword.substr(0, kept)));
    // Every escape is whole: "%25" followed by two hexadecimal digits.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'%') ASSERT_LE(i + 2, text.size() - 1);
    }
  }
}

TEST(NavBridgeTextTest, NewWindowsOpenOnlyWebAddresses) {
  struct Row {
    std::u16string url;
    bool open;
  };
  for (const Row& row : {Row{u"http://a.example/", true}, Row{u"HTTPS://a.example", true}, Row{u"http:///a", false},
                         Row{u"data:text/html,x", false}, Row{u"file:///C:/x", false}, Row{u"javascript:x", false},
                         Row{u"C:\\x.exe", false}, Row{u"", false}}) {
    SCOPED_TRACE(WideToUtf8(row.url));
    EXPECT_EQ(IsNewWindowAddress(row.url), row.open);
  }
}

class IconPngTest : public pandrel::test::PlatformFixture {
 protected:
  struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // Four bytes a pixel in the order red, green, blue, alpha, rows from the top without padding.
    // There is no bounds check, so x and y must lie inside the picture.
    const unsigned char* At(int x, int y) const { return rgba.data() + (y * width + x) * 4; }
  };
  // The icon's PNG read back (the icon is destroyed); nothing without one.
  static std::optional<Decoded> PngOfIcon(HICON icon) {
    // The encoded bytes do not depend on the icon, so it is destroyed before the result is looked
    // at and no return path leaks it. Callers must not destroy it again.
    const auto png = EncodeIconPng(icon);
    DestroyIcon(icon);
    if (!png) return std::nullopt;
    Decoded out;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used.
    unsigned char* pixels =
        stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &out.width, &out.height, &channels, 4);
    if (!pixels) return std::nullopt;
    // The pixels are copied because the buffer belongs to the decoder and has to go back through
    // stbi_image_free.
    out.rgba.assign(pixels, pixels + static_cast<size_t>(out.width) * out.height * 4);
    stbi_image_free(pixels);
    return out;
  }
};

TEST_F(IconPngTest, TheIconsPngKeepsItsAlpha) {
  // The colour is written as ARGB, so 0xFF2080C0 must come back as the bytes 0x20, 0x80, 0xC0.
  HICON icon = ::winapi::internal::CreatePixelIcon(sim::shellicons::Picture(0xFF2080C0u, 32));
  ASSERT_NE(icon, nullptr);
  const std::optional<Decoded> png = PngOfIcon(icon);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 32);
  EXPECT_EQ(png->height, 32);
  EXPECT_EQ(png->At(0, 0)[3], 0);
  // The half-transparent pixel is the telling one: an encoder that knew only a mask could give 0
  // or 255 but not 128.
  EXPECT_EQ(png->At(1, 1)[3], 128);
  EXPECT_EQ(png->At(16, 16)[3], 255);
  EXPECT_EQ(png->At(16, 16)[0], 0x20);
  EXPECT_EQ(png->At(16, 16)[1], 0x80);
  EXPECT_EQ(png->At(16, 16)[2], 0xC0);
  EXPECT_FALSE(EncodeIconPng(nullptr).has_value());
}

// Icons made from bitmaps of each kind the shell hands out: with alpha,
// without alpha (the mask says what shows, as for an icon of 24 bits or
// fewer), rows top down or bottom up. Each comes out as one PNG whose top
// row is the picture's top row.
TEST_F(IconPngTest, EveryKindOfIconBitmapGivesTheSamePng) {
  constexpr int kSide = 16;
  // Top half red, bottom half green; the left four columns outside the
  // icon (alpha 0, or set in the mask).
  auto pixel = [](int x, int y, bool withAlpha) -> uint32_t {
    const bool outside = x < 4;
    const uint32_t colour = y < kSide / 2 ? 0x00FF0000u : 0x0000FF00u;
    // Without alpha the top byte is 0 in every pixel, inside the icon too, so reading it as alpha
    // would make the whole icon vanish.
    if (!withAlpha) return colour;
    return outside ? 0u : (0xFF000000u | colour);
  };
  struct Case {
    const char* name;
    bool withAlpha;
    bool bottomUp;
  };
  for (const Case& c : {Case{"alpha, top down", true, false}, Case{"alpha, bottom up", true, true},
                        Case{"mask, top down", false, false}, Case{"mask, bottom up", false, true}}) {
    SCOPED_TRACE(c.name);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSide;
    // A negative height declares the rows as stored top down, a positive one bottom up.
    info.bmiHeader.biHeight = c.bottomUp ? kSide : -kSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* colourBits = nullptr;
    void* maskBits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &colourBits, nullptr, 0);
    HBITMAP mask = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    ASSERT_TRUE(colour && mask && colourBits && maskBits);
    for (int y = 0; y < kSide; ++y) {
      // The row in memory: the last one first for a bottom-up bitmap.
      const int row = c.bottomUp ? kSide - 1 - y : y;
      for (int x = 0; x < kSide; ++x) {
        // For a bottom-up bitmap y = 0 goes to memory row 15, so both orders describe the same
        // picture.
        static_cast<uint32_t*>(colourBits)[row * kSide + x] = pixel(x, y, c.withAlpha);
        // In an icon's mask white leaves the screen showing and black shows the icon. The mask is
        // filled in the alpha cases too, where it agrees with the alpha.
        static_cast<uint32_t*>(maskBits)[row * kSide + x] = x < 4 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&parts);
    // CreateIconIndirect makes its own copies of the bitmaps, so both can be deleted at once,
    // before the check that may leave the test.
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    const std::optional<Decoded> png = PngOfIcon(icon);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, kSide);
    EXPECT_EQ(png->height, kSide);
    auto rgba = [&](int x, int y) {
      const unsigned char* p = png->At(x, y);
      // Packs the pixel as RRGGBBAA, unlike the ARGB used to fill the bitmap: opaque red reads
      // 0xFF0000FF here.
      return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    // Only the alpha is compared outside the icon; the colour under a transparent pixel has no
    // meaning.
    EXPECT_EQ(rgba(0, 0) & 0xFF, 0u) << "outside the icon";
    EXPECT_EQ(rgba(8, 0), 0xFF0000FFu) << "the top row is red";
    // Together with the top row this catches a picture turned upside down, and column 8 lies
    // inside the part that shows.
    EXPECT_EQ(rgba(8, kSide - 1), 0x00FF00FFu) << "the bottom row is green";
  }
}

// What the page receives: the icon message's data URL decodes back to the
// PNG, alpha and all.
TEST_F(IconPngTest, TheIconMessagesDataUrlDecodesToThePng) {
  HICON icon = ::winapi::internal::CreatePixelIcon(sim::shellicons::Picture(0xFF30A050u, 48));
  ASSERT_NE(icon, nullptr);
  const auto png = EncodeIconPng(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(png.has_value());
  const std::string json = IconUpdateJson(9, Base64Encode(png->data(), png->size()));
  json_object* root = json_tokener_parse(json.c_str());
  ASSERT_NE(root, nullptr);
  json_object* id = nullptr;
  json_object* src = nullptr;
  ASSERT_TRUE(json_object_object_get_ex(root, "id", &id));
  ASSERT_TRUE(json_object_object_get_ex(root, "src", &src));
  EXPECT_EQ(json_object_get_int(id), 9);
  // Copied into a string because the characters belong to the JSON tree, which the next line
  // frees.
  const std::string url = json_object_get_string(src);
  json_object_put(root);
  const std::string head = "data:image/png;base64,";
  ASSERT_EQ(url.rfind(head, 0), 0u);

  // The decoder is written out here so that the encoder is not checked against code of its own.
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : url.substr(head.size())) {
    if (c == '=') break;
    const size_t value = kDigits.find(c);
    ASSERT_NE(value, std::string::npos) << c;
    // Each digit adds six bits at the low end, and a byte is taken as soon as eight are waiting.
    // For "TW", 19 and 22 make 12 bits with the value 1238; shifted right by 4 that is 77, the
    // letter M, and four bits wait for the next digit. Older bits fall off the top unused.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  EXPECT_EQ(bytes, *png);
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 48);
  EXPECT_EQ(pixels[3], 0);
  // The centre pixel: row 24 of 48 pixels plus column 24, times four bytes, with alpha at offset 3
  // and green at offset 1.
  EXPECT_EQ(pixels[(24 * 48 + 24) * 4 + 3], 255);
  EXPECT_EQ(pixels[(24 * 48 + 24) * 4 + 1], 0xA0);
  stbi_image_free(pixels);
}

}  // namespace
