// Draws the demo's application icons from distance fields.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_demo_app_icons.cpp -o /tmp/make_app_icons && /tmp/make_app_icons .
// (run in demo/apps; the source is tools/skins/). Writes icons/<name>48.png
// and icons/<name>16.png for every application of demo/apps/positions.json:
// a rounded tile in the application's colour, lighter at the top, with a
// white sign; the 48-pixel tile has a soft shadow.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A signed distance in the tile's unit square (negative inside).
using Field = std::function<double(double x, double y)>;

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

Field Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return Length(x - cx, y - cy) - r; };
}

// half is half the band's width: r = 0.15 with half = 0.04 covers radii 0.11 to 0.19.
Field Ring(double cx, double cy, double r, double half) {
  return [=](double x, double y) { return std::abs(Length(x - cx, y - cy) - r) - half; };
}

// hw and hh are half the full size, rounding included, so round must not exceed the smaller of
// them.
Field Box(double cx, double cy, double hw, double hh, double round = 0) {
  return [=](double x, double y) {
    double qx = std::abs(x - cx) - hw + round;
    double qy = std::abs(y - cy) - hh + round;
    // The first term is the distance outside the shrunken core, the second the depth inside it;
    // one of the two is always zero. Taking round off at the end grows the core back with rounded
    // corners.
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
  };
}

// A line with round ends, reaching r beyond both end points. The end points must differ, as the
// squared length is a divisor.
Field Bar(double ax, double ay, double bx, double by, double r) {
  return [=](double x, double y) {
    double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // The place of the nearest point along the line, 0 at a and 1 at b; clamping it makes the
    // round ends.
    double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return Length(px - dx * t, py - dy * t) - r;
  };
}

// A closed polygon, corners in order.
Field Polygon(std::vector<std::pair<double, double>> v) {
  return [v](double x, double y) {
    double d = 1e9;
    bool inside = false;
    // j trails i by one and starts at the last corner, which closes the outline.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      double ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
      double wx = x - v[i].first, wy = y - v[i].second;
      double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      d = std::min(d, Length(wx - ex * t, wy - ey * t));
      // Counts the edges crossed by a ray going right; an odd count means inside. Comparing with >
      // on both ends counts a shared corner once and skips level edges, so the division never
      // meets zero. For the triangle of play, the point (0.5, 0.5) crosses only the lower slanted
      // edge, at x = 0.74, and is inside.
      if ((v[i].second > y) != (v[j].second > y) &&
          x < v[i].first + (y - v[i].second) * ex / (v[j].second - v[i].second)) {
        inside = !inside;
      }
    }
    return inside ? -d : d;
  };
}

// The nearest part wins. The parts are copied into the field, so the caller's vector may change or
// go away afterwards.
Field Union(std::vector<Field> parts) {
  return [parts](double x, double y) {
    double d = 1e9;
    for (const Field& part : parts) d = std::min(d, part(x, y));
    return d;
  };
}

// Negating the hole turns its inside out, and max keeps what lies in both. A hole may itself be a
// cut, which leaves an island standing in it.
Field Cut(Field from, Field hole) {
  return [=](double x, double y) { return std::max(from(x, y), -hole(x, y)); };
}

struct Rgba {
  double r, g, b, a;
};

// Straight alpha in and out. A tile edge of coverage 0.5 over a shadow of alpha 0.28 gives 0.5 +
// 0.28 * 0.5 = 0.64, and the tile's colour weighs 0.5 / 0.64 = 0.78 in the mix.
Rgba Over(Rgba top, Rgba under) {
  double a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

struct Icon {
  const char* name;
  uint32_t colour;  // 0xRRGGBB
  // Drawn in white; y grows downwards, as in the tile.
  Field sign;
};

void Draw(const Icon& icon, int size, const std::filesystem::path& out) {
  // The large tile keeps a margin of 2.5 pixels for its shadow, the small one half a pixel. The
  // large tile also sits 0.6 pixel higher, so at 48 pixels it spans rows 1.9 to 44.9 and leaves
  // more room below.
  const double inset = size >= 32 ? 2.5 / size : 0.5 / size;
  const Field tile = Box(0.5, 0.5 - (size >= 32 ? 0.6 / size : 0), 0.5 - inset, 0.5 - inset, 0.2);
  const double r = (icon.colour >> 16 & 0xFF) / 255.0, g = (icon.colour >> 8 & 0xFF) / 255.0,
               b = (icon.colour & 0xFF) / 255.0;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Fields are sampled at pixel centres, and dividing by size lets one drawing serve both
      // sizes.
      const double x = (px + 0.5) / size, y = (py + 0.5) / size;
      // Coverage from the distance in pixels: a one-pixel soft edge.
      auto cover = [size](double d) { return std::clamp(0.5 - d * size, 0.0, 1.0); };
      Rgba pixel{0, 0, 0, 0};
      if (size >= 32) {
        // Reading the tile 1.5 pixels higher moves the shadow down by that much. It fades from 1
        // at the edge to 0 at 2.5 pixels out, and squaring softens the tail: halfway out, alpha is
        // 0.28 * 0.25 = 0.07.
        const double shadow = std::clamp(1.0 - tile(x, y - 1.5 / size) * size / 2.5, 0.0, 1.0);
        pixel = {0, 0, 0, 0.28 * shadow * shadow};
      }
      // About 1.18 at the top, 1 in the middle and 0.82 at the bottom; bright channels can pass 1
      // and are capped below.
      const double light = 1.18 - 0.36 * y;
      pixel = Over({std::min(r * light, 1.0), std::min(g * light, 1.0), std::min(b * light, 1.0), cover(tile(x, y))},
                   pixel);
      // Multiplied by the tile's own coverage, so a sign cannot spill over the tile's edge.
      pixel = Over({1, 1, 1, cover(icon.sign(x, y)) * cover(tile(x, y))}, pixel);
      uint8_t* p = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      p[0] = static_cast<uint8_t>(std::lround(pixel.r * 255));
      p[1] = static_cast<uint8_t>(std::lround(pixel.g * 255));
      p[2] = static_cast<uint8_t>(std::lround(pixel.b * 255));
      p[3] = static_cast<uint8_t>(std::lround(pixel.a * 255));
    }
  }
  std::filesystem::create_directories(out.parent_path());
  // A failed write is reported, and the remaining icons are still drawn.
  if (!stbi_write_png(out.c_str(), size, size, 4, pixels.data(), size * 4)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
  }
}

std::vector<Icon> Icons() {
  // The two bars meet at (0.5, 0.55) and cut the V of the flap out of the body.
  const Field envelope = Cut(Box(0.5, 0.52, 0.27, 0.19, 0.03),
                             Union({Bar(0.25, 0.36, 0.5, 0.55, 0.035), Bar(0.75, 0.36, 0.5, 0.55, 0.035)}));
  const Field pin = Cut(Union({Circle(0.5, 0.42, 0.18), Polygon({{0.35, 0.5}, {0.65, 0.5}, {0.5, 0.8}})}),
                        Circle(0.5, 0.42, 0.07));
  const Field note = Union({Circle(0.38, 0.68, 0.09), Circle(0.66, 0.62, 0.09), Bar(0.45, 0.68, 0.45, 0.3, 0.035),
                            Bar(0.73, 0.62, 0.73, 0.24, 0.035), Bar(0.45, 0.3, 0.73, 0.24, 0.05)});
  const Field play = Polygon({{0.38, 0.28}, {0.74, 0.5}, {0.38, 0.72}});
  std::vector<Field> rays = {Circle(0.5, 0.5, 0.13)};
  // Eight rays, 45 degrees apart. With their round ends they start at radius 0.17, which leaves a
  // gap of 0.04 around the disc of 0.13.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    rays.push_back(Bar(0.5 + 0.2 * std::cos(a), 0.5 + 0.2 * std::sin(a), 0.5 + 0.29 * std::cos(a),
                       0.5 + 0.29 * std::sin(a), 0.03));
  }
  const Field sun = Union(rays);
  std::vector<Field> days = {Box(0.5, 0.3, 0.27, 0.06, 0.03)};
  for (int row = 0; row < 3; ++row) {
    // Column centres at 0.29, 0.43, 0.57 and 0.71 keep the grid centred under the header strip.
    for (int col = 0; col < 4; ++col) days.push_back(Box(0.29 + col * 0.14, 0.45 + row * 0.12, 0.045, 0.04, 0.01));
  }
  const Field calendar = Union(days);
  // The inner cut takes the hills and the sun out of the window before the window is cut from the
  // card, so they stay white inside a border 0.05 wide.
  const Field photo = Cut(Box(0.5, 0.5, 0.28, 0.22, 0.03),
                          Cut(Box(0.5, 0.5, 0.23, 0.17),
                              Union({Polygon({{0.27, 0.67}, {0.43, 0.45}, {0.55, 0.6}, {0.62, 0.52}, {0.73, 0.67}}),
                                     Circle(0.64, 0.4, 0.05)})));
  const Field news = Union({Box(0.5, 0.32, 0.26, 0.06, 0.02), Bar(0.26, 0.48, 0.74, 0.48, 0.03),
                            Bar(0.26, 0.59, 0.74, 0.59, 0.03), Bar(0.26, 0.7, 0.6, 0.7, 0.03)});
  const Field book = Union({Polygon({{0.22, 0.3}, {0.48, 0.36}, {0.48, 0.74}, {0.22, 0.68}}),
                            Polygon({{0.52, 0.36}, {0.78, 0.3}, {0.78, 0.68}, {0.52, 0.74}})});
  const Field cloud = Union({Circle(0.38, 0.56, 0.13), Circle(0.54, 0.46, 0.17), Circle(0.67, 0.58, 0.11),
                             Box(0.52, 0.62, 0.2, 0.07)});
  const Field pawn = Union({Circle(0.5, 0.32, 0.09), Polygon({{0.44, 0.38}, {0.56, 0.38}, {0.63, 0.66}, {0.37, 0.66}}),
                            Box(0.5, 0.7, 0.2, 0.05, 0.02)});
  const Field card = Cut(Box(0.5, 0.5, 0.2, 0.27, 0.04),
                         Polygon({{0.5, 0.36}, {0.6, 0.5}, {0.5, 0.64}, {0.4, 0.5}}));
  std::vector<Field> stones;
  // Three lines each way at 0.3, 0.5 and 0.7; the stones below stand on their crossings.
  for (int i = 0; i < 3; ++i) {
    stones.push_back(Bar(0.28, 0.3 + i * 0.2, 0.72, 0.3 + i * 0.2, 0.012));
    stones.push_back(Bar(0.3 + i * 0.2, 0.28, 0.3 + i * 0.2, 0.72, 0.012));
  }
  stones.push_back(Circle(0.5, 0.5, 0.08));
  stones.push_back(Circle(0.3, 0.3, 0.08));
  stones.push_back(Ring(0.7, 0.5, 0.065, 0.02));
  const Field go = Union(stones);
  // Four signs in the four quarters: plus and minus above, times and equals below.
  const Field calculator = Union({Bar(0.3, 0.36, 0.44, 0.36, 0.03), Bar(0.37, 0.29, 0.37, 0.43, 0.03),
                                  Bar(0.56, 0.36, 0.7, 0.36, 0.03), Bar(0.31, 0.58, 0.43, 0.7, 0.03),
                                  Bar(0.43, 0.58, 0.31, 0.7, 0.03), Bar(0.56, 0.6, 0.7, 0.6, 0.03),
                                  Bar(0.56, 0.68, 0.7, 0.68, 0.03)});
  // The second bubble's body is hollowed to an outline 0.05 wide, which tells it apart from the
  // solid first one.
  const Field bubbles = Union({Box(0.4, 0.4, 0.17, 0.12, 0.05), Polygon({{0.3, 0.5}, {0.4, 0.5}, {0.28, 0.6}}),
                               Cut(Box(0.6, 0.6, 0.17, 0.12, 0.05), Box(0.6, 0.6, 0.12, 0.07, 0.02)),
                               Polygon({{0.62, 0.7}, {0.72, 0.7}, {0.74, 0.8}})});
  // The ring is centred on the body's top edge, so its lower half vanishes in the body and the
  // upper half is the handle.
  const Field bag = Union({Box(0.5, 0.58, 0.22, 0.18, 0.04), Ring(0.5, 0.4, 0.1, 0.03)});
  const Field frame = Cut(Box(0.5, 0.5, 0.27, 0.21, 0.02),
                          Cut(Box(0.5, 0.5, 0.21, 0.15), Polygon({{0.29, 0.65}, {0.45, 0.46}, {0.71, 0.65}})));
  // Cutting a ring instead of a disc leaves a white lens in the middle.
  const Field camera = Cut(Union({Box(0.5, 0.55, 0.27, 0.17, 0.04), Box(0.44, 0.36, 0.08, 0.05, 0.02)}),
                           Ring(0.5, 0.55, 0.09, 0.025));
  // The handle starts about 0.156 from the ring's centre, within the band of 0.11 to 0.19, so the
  // two join without a gap.
  const Field magnifier = Union({Ring(0.45, 0.45, 0.15, 0.04), Bar(0.56, 0.56, 0.72, 0.72, 0.05)});
  std::vector<Field> teeth = {Ring(0.5, 0.5, 0.14, 0.05)};
  // The teeth start inside the ring's band, which ends at radius 0.19, and so grow out of it as
  // one shape.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    teeth.push_back(Bar(0.5 + 0.16 * std::cos(a), 0.5 + 0.16 * std::sin(a), 0.5 + 0.25 * std::cos(a),
                        0.5 + 0.25 * std::sin(a), 0.045));
  }
  const Field gear = Cut(Union(teeth), Circle(0.5, 0.5, 0.07));
  const Field help = Cut(Circle(0.5, 0.5, 0.27), Union({Circle(0.5, 0.36, 0.04), Bar(0.5, 0.47, 0.5, 0.65, 0.035)}));
  // The name becomes the start of the file name, so changing one here changes the files written.
  return {
      {"mail", 0x3A7BD5, envelope},   {"maps", 0x2FA86B, pin},        {"music", 0xE0457B, note},
      {"video", 0xF28C28, play},      {"weather", 0x38A9E8, sun},     {"calendar", 0xE04848, calendar},
      {"photos", 0x8E5BD0, photo},    {"news", 0x5A6F8C, news},       {"reader", 0xD8A031, book},
      {"cloud", 0x4C8DF0, cloud},     {"chess", 0x9A6B43, pawn},      {"cards", 0xC73B3B, card},
      {"go", 0x3C4A55, go},           {"calculator", 0x229C92, calculator}, {"translate", 0x5A5FD6, bubbles},
      {"store", 0xF0663C, bag},       {"wallpaper", 0x41A5C4, frame}, {"capture", 0x6D7B88, camera},
      {"search", 0x2E9C5A, magnifier}, {"settings", 0x7A8594, gear},  {"help", 0x3F8FD2, help},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  for (const Icon& icon : Icons()) {
    // Gives paths such as icons/mail48.png and icons/mail16.png; Draw makes the folder when it is
    // absent.
    for (int size : {48, 16}) Draw(icon, size, folder / "icons" / (std::string(icon.name) + std::to_string(size) + ".png"));
  }
  return 0;
}
