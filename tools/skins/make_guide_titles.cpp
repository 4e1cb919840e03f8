// Draws the guide screen's category and friends' pictures and its navigation
// button.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_guide_titles.cpp -o /tmp/make_guide_titles
//   /tmp/make_guide_titles <res folder> /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
// Writes, under skin/NewDesktopFrame/Addins/GuideScreen/ of the res folder:
//   title_<kind>_{normal,hover}.png   128 x 32 caption of a cell (kinds game,
//                                     video, book, music, live, friends)
//   icon_<kind>_{normal,hover}.png    32 x 32 mark of the cell, top right
//   Orvix-{normal,hover,down}+.png    44 x 40 navigation button of screen 3
//   myapps_{normal,hover}.png         108 x 34 the my-apps button
//   page_{prev,next}.png              18 x 40 the page buttons of a cell
#include "SkinPicture.h"

namespace {

using namespace skin;

struct Kind {
  const char* name;
  std::u32string caption;
  Rgba accent;
};

// The mark of each kind in a 32 x 32 box.
void Mark(Picture& p, const std::string& kind, Rgba c) {
  if (kind == "game") {
    p.Paint(Rounded(4, 10, 28, 24, 6), c);
    p.Paint(Box(8, 16, 14, 18), {0, 0, 0, 0.55});
    p.Paint(Box(10, 14, 12, 20), {0, 0, 0, 0.55});
    p.Paint(Circle(21, 15, 1.6), {0, 0, 0, 0.55});
    p.Paint(Circle(24, 19, 1.6), {0, 0, 0, 0.55});
  } else if (kind == "video") {
    p.Paint(Rounded(4, 8, 28, 24, 3), c);
    p.Paint(Triangle(13, 11, 13, 21, 21, 16), {0, 0, 0, 0.55});
  } else if (kind == "book") {
    p.Paint(Rounded(5, 7, 15.5, 25, 1.5), c);
    p.Paint(Rounded(16.5, 7, 27, 25, 1.5), c);
    for (int i = 0; i < 3; ++i) p.Paint(Box(19, 11 + 4 * i, 25, 12 + 4 * i), {0, 0, 0, 0.45});
  } else if (kind == "music") {
    p.Paint(Circle(11, 22, 4), c);
    p.Paint(Circle(23, 19, 4), c);
    p.Paint(Box(13.5, 7, 15, 22), c);
    p.Paint(Box(25.5, 5, 27, 19), c);
    p.Paint(Triangle(13.5, 7, 27, 3.5, 27, 8), c);
    p.Paint(Triangle(13.5, 7, 13.5, 11, 27, 8), c);
  } else if (kind == "live") {
    p.Paint(Circle(11.5, 12, 5.5), c);
    p.Paint(Circle(20.5, 12, 5.5), c);
    p.Paint(Triangle(6.3, 14.5, 25.7, 14.5, 16, 26), c);
  } else {  // friends
    p.Paint(Circle(12, 11, 4.5), c);
    p.Paint(Rounded(4, 17, 20, 27, 5), c);
    p.Paint(Circle(22, 12, 3.5), {c.r, c.g, c.b, c.a * 0.75});
    p.Paint(Rounded(18, 18, 29, 26, 4), {c.r, c.g, c.b, c.a * 0.75});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_guide_titles <res folder> <font file>\n");
    return 2;
  }
  const std::filesystem::path skin = std::filesystem::path(argv[1]) / "skin/NewDesktopFrame/Addins/GuideScreen";
  std::filesystem::create_directories(skin);
  Font font;
  if (!font.Load(argv[2])) {
    std::fprintf(stderr, "make_guide_titles: cannot read the font %s\n", argv[2]);
    return 1;
  }
  const std::vector<Kind> kinds = {
      {"game", U"玩游戏", {0.98, 0.62, 0.25, 1}},   {"video", U"看视频", {0.35, 0.72, 0.98, 1}},
      {"book", U"看电子书", {0.55, 0.85, 0.45, 1}}, {"music", U"听音乐", {0.92, 0.45, 0.72, 1}},
      {"live", U"生活帮手", {0.98, 0.45, 0.42, 1}}, {"friends", U"好友在用", {0.98, 0.82, 0.30, 1}},
  };
  bool ok = true;
  for (const Kind& kind : kinds) {
    for (bool hover : {false, true}) {
      const char* state = hover ? "hover" : "normal";
      Picture title(128, 32);
      // The accent bar, brighter under the pointer, then the caption with
      // the labels' black shadow, so that it reads on a light wallpaper.
      const Rgba bar{kind.accent.r, kind.accent.g, kind.accent.b, hover ? 1.0 : 0.85};
      title.Paint(Rounded(2, 7, 6, 25, 2), bar);
      font.DrawShadowed(title, kind.caption, 19, 12, 22, hover ? Rgba{1, 0.96, 0.75, 1} : Rgba{1, 1, 1, 1});
      ok = title.Write(skin / (std::string("title_") + kind.name + "_" + state + ".png")) && ok;
      Picture icon(32, 32);
      icon.Paint(Circle(16, 16, 15.5), {1, 1, 1, hover ? 0.30 : 0.16});
      Picture mark(32, 32);
      Mark(mark, kind.name, hover ? Rgba{1, 1, 1, 1} : kind.accent);
      for (size_t i = 0; i < icon.px.size(); i += 4) {
        icon.Blend(static_cast<int>(i / 4) % 32, static_cast<int>(i / 4) / 32,
                   {mark.px[i], mark.px[i + 1], mark.px[i + 2], 1}, mark.px[i + 3]);
      }
      ok = icon.Write(skin / (std::string("icon_") + kind.name + "_" + state + ".png")) && ok;
    }
  }
  // The navigation button: a star on a plate, as the other screens' buttons.
  const struct {
    const char* name;
    double plate;
    double star;
  } buttons[] = {{"normal", 0.0, 0.85}, {"hover", 0.22, 1.0}, {"down", 0.35, 0.9}};
  for (const auto& b : buttons) {
    Picture nav(44, 40);
    if (b.plate > 0) nav.Paint(Rounded(2, 2, 42, 38, 6), {1, 1, 1, b.plate});
    auto star = [](double x, double y) {
      const double cx = 22, cy = 21, dx = x - cx, dy = y - cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double a = std::atan2(dy, dx) + M_PI / 2;
      const double k = std::fmod(std::fabs(a) + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
      const double edge = 5.2 + (12 - 5.2) * std::fabs(1 - 2 * k);
      return r <= edge;
    };
    nav.Paint(star, {1, 0.86, 0.35, b.star});
    ok = nav.Write(skin / (std::string("Orvix-") + b.name + "+.png")) && ok;
  }
  for (bool hover : {false, true}) {
    Picture button(108, 34);
    button.Paint(Rounded(0, 0, 108, 34, 17), {0, 0, 0, hover ? 0.42 : 0.3});
    font.Draw(button, U"我的应用", 16, 17, 23, {0, 0, 0, 0.4});
    font.Draw(button, U"我的应用", 16, 16, 22, {1, 1, 1, 1});
    button.Paint(Triangle(86, 11, 86, 23, 93, 17), {1, 1, 1, 1});
    ok = button.Write(skin / (hover ? "myapps_hover.png" : "myapps_normal.png")) && ok;
  }
  for (bool next : {false, true}) {
    Picture page(18, 40);
    page.Paint(Rounded(0, 0, 18, 40, 4), {0, 0, 0, 0.28});
    if (next) {
      page.Paint(Triangle(6, 13, 6, 27, 13, 20), {1, 1, 1, 0.95});
    } else {
      page.Paint(Triangle(12, 13, 12, 27, 5, 20), {1, 1, 1, 0.95});
    }
    ok = page.Write(skin / (next ? "page_next.png" : "page_prev.png")) && ok;
  }
  return ok ? 0 : 1;
}
