// Draws the app screen's and the mirror screen's pictures.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_appscreen_skins.cpp -o /tmp/make_appscreen_skins
//   /tmp/make_appscreen_skins <res folder> /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
// Writes, under skin/ of the res folder:
//   NewDesktopFrame/Addins/AppScreen/app-{normal,hover,down}+.png      44 x 40 button of screen 2
//   NewDesktopFrame/Addins/AppScreen/{movie,game,read,life,other}.png  56 x 30 category titles
//   NewDesktopFrame/Addins/AppScreen/login_guide.png                   240 x 96 the login guide
//   NewDesktopFrame/Addins/AppScreen/login_guide_close.png             16 x 16 its close button
//   NewDesktopFrame/Addins/MirrorScreen/win+-{normal,hover,down}+.png  44 x 40 button of screen 1
//   AppScreen_ClassContainer_Sep.png                                   8 x 1 the categories' line
#include "SkinPicture.h"

namespace {

using namespace skin;


struct ButtonState {
  const char* name;
  double plate;
  double mark;
};
constexpr ButtonState kButtonStates[] = {{"normal", 0.0, 0.85}, {"hover", 0.22, 1.0}, {"down", 0.35, 0.9}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_appscreen_skins <res folder> <font file>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path skin = fs::path(argv[1]) / "skin";
  const fs::path app = skin / "NewDesktopFrame/Addins/AppScreen";
  const fs::path mirror = skin / "NewDesktopFrame/Addins/MirrorScreen";
  fs::create_directories(app);
  fs::create_directories(mirror);
  Font font;
  if (!font.Load(argv[2])) {
    std::fprintf(stderr, "make_appscreen_skins: cannot read the font %s\n", argv[2]);
    return 1;
  }
  bool ok = true;
  // The navigation buttons on a plate, as the other screens' buttons: four
  // squares for the applications, a screen with two fences for the desktop.
  for (const ButtonState& b : kButtonStates) {
    Picture apps(44, 40);
    if (b.plate > 0) apps.Paint(Rounded(2, 2, 42, 38, 6), {1, 1, 1, b.plate});
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 2; ++col) {
        const double x = 12 + col * 11, y = 10 + row * 11;
        apps.Paint(Rounded(x, y, x + 9, y + 9, 2.2), {0.55, 0.85, 1, b.mark});
      }
    }
    ok = apps.Write(app / (std::string("app-") + b.name + "+.png")) && ok;
    Picture desk(44, 40);
    if (b.plate > 0) desk.Paint(Rounded(2, 2, 42, 38, 6), {1, 1, 1, b.plate});
    desk.Paint(Rounded(9, 9, 35, 28, 2), {0.95, 0.95, 0.95, b.mark});
    desk.Paint(Box(11, 11, 33, 26), {0.25, 0.55, 0.85, b.mark});
    desk.Paint(Box(13, 13, 21, 24), {1, 1, 1, 0.55 * b.mark});
    desk.Paint(Box(23, 13, 31, 19), {1, 1, 1, 0.55 * b.mark});
    desk.Paint(Box(19, 28, 25, 31), {0.95, 0.95, 0.95, b.mark});
    desk.Paint(Rounded(15, 31, 29, 33, 1), {0.95, 0.95, 0.95, b.mark});
    ok = desk.Write(mirror / (std::string("win+-") + b.name + "+.png")) && ok;
  }
  // The five category titles: white captions with the black shadow of the
  // desktop's labels, read on a light wallpaper as on a dark one.
  const struct {
    const char* name;
    std::u32string caption;
  } titles[] = {{"movie", U"影音"}, {"game", U"游戏"}, {"read", U"读书"}, {"life", U"生活"}, {"other", U"其它"}};
  for (const auto& t : titles) {
    Picture title(56, 30);
    font.DrawShadowed(title, t.caption, 20, 6, 22, {1, 1, 1, 1});
    ok = title.Write(app / (std::string(t.name) + ".png")) && ok;
  }
  // The line right of a title, drawn repeated across the block.
  Picture sep(8, 1);
  sep.Paint(Box(0, 0, 8, 1), {1, 1, 1, 0.35});
  ok = sep.Write(skin / "AppScreen_ClassContainer_Sep.png") && ok;
  // The login guide: a card whose pointer stands on its top edge, below the
  // account head, and its close button.
  Picture guide(240, 96);
  guide.Paint(Rounded(0, 10, 240, 96, 8), {1, 1, 1, 0.97});
  guide.Paint(Triangle(104, 11, 124, 11, 114, 0), {1, 1, 1, 0.97});
  guide.Paint(Rounded(14, 34, 20, 72, 3), {0.2, 0.55, 0.9, 1});
  font.Draw(guide, U"登录后", 16, 30, 46, {0.15, 0.15, 0.15, 1});
  font.Draw(guide, U"你的应用随帐号保存", 16, 30, 70, {0.15, 0.15, 0.15, 1});
  ok = guide.Write(app / "login_guide.png") && ok;
  Picture close(16, 16);
  auto cross = [](double x, double y) {
    const double dx = x - 8, dy = y - 8;
    return std::fabs(dx) < 5.5 && std::fabs(dy) < 5.5 && (std::fabs(dx - dy) < 1.3 || std::fabs(dx + dy) < 1.3);
  };
  close.Paint(cross, {0.45, 0.45, 0.45, 1});
  ok = close.Write(app / "login_guide_close.png") && ok;
  return ok ? 0 : 1;
}
