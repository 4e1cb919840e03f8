# Draws the guide screen's pictures:
#   python3 make_guide_skins.py <res folder>
# Writes, under skin/NewDesktopFrame/Addins/GuideScreen/ of the res folder:
#   recent_btnhover.png.lxt, recent_btndown.png.lxt   102 x 36 plates under a
#                                    hovered and a pressed cell of the recent row
#   recently_title.png               64 x 36 title of the recent row
#   sep_line.png                     2 x 28 line between the title and the cells
#   dot_focus.png, dot_normal.png    8 x 8 page dots
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_item_cell_skins import Picture, circle, rect, rounded, vertical  # noqa: E402


def plate(alpha_top, alpha_bottom):
    p = Picture(102, 36)
    p.paint(rounded(0, 0, 102, 36, 5), vertical((255, 255, 255, alpha_top), (255, 255, 255, alpha_bottom), 0, 36))
    return p


def dot(alpha):
    p = Picture(8, 8)
    p.paint(circle(4, 4, 3.5), (255, 255, 255, alpha))
    return p


def title():
    # A clock face: the recent row's mark.
    p = Picture(64, 36)
    white = (255, 255, 255, 0.9)
    p.paint(lambda x, y: 9.5 ** 2 <= (x - 18) ** 2 + (y - 18) ** 2 <= 12 ** 2, white)
    p.paint(rect(17, 10, 19, 19), white)
    p.paint(rect(17, 17, 25, 19), white)
    p.paint(rounded(36, 14, 60, 22, 3), (255, 255, 255, 0.6))
    return p


if __name__ == '__main__':
    skin = os.path.join(sys.argv[1], "skin", "NewDesktopFrame", "Addins", "GuideScreen")
    plate(0.22, 0.12).write(os.path.join(skin, "recent_btnhover.png.lxt"))
    plate(0.10, 0.32).write(os.path.join(skin, "recent_btndown.png.lxt"))
    title().write(os.path.join(skin, "recently_title.png"))
    sep = Picture(2, 28)
    sep.paint(rect(0, 0, 1, 28), (255, 255, 255, 0.35))
    sep.paint(rect(1, 0, 2, 28), (0, 0, 0, 0.25))
    sep.write(os.path.join(skin, "sep_line.png"))
    dot(1.0).write(os.path.join(skin, "dot_focus.png"))
    dot(0.4).write(os.path.join(skin, "dot_normal.png"))
