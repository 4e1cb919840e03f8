# Draws the navigation screen's pictures and writes its built-in data:
#   python3 make_navigate_data.py <res folder>
# Writes, under the res folder:
#   data/Navigate/navigate_default.json    24 sites and ten categories of eight links
#   data/Navigate/icon/site_NN.png         48 x 48 picture of each site (NN from 01)
#   skin/NewDesktopFrame/Addins/NavigateScreen/icon_<kind>.png   20 x 20 category icons
#   skin/NewDesktopFrame/Addins/NavigateScreen/text_hover.png.lxt, text_click.png.lxt
#                                          91 x 25 plates under a hovered and a pressed link
# The install copies data/Navigate into the install data folder.
import json, math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_item_cell_skins import Picture, circle, rounded, rect, triangle, vertical  # noqa: E402

SITES = [
    ("新闻中心", "news"), ("视频", "video"), ("音乐", "music"), ("游戏", "games"),
    ("小说", "books"), ("购物", "shop"), ("邮箱", "mail"), ("地图", "maps"),
    ("天气", "weather"), ("体育", "sports"), ("财经", "finance"), ("汽车", "auto"),
    ("旅游", "travel"), ("美食", "food"), ("房产", "house"), ("招聘", "jobs"),
    ("教育", "edu"), ("健康", "health"), ("科技", "tech"), ("军事", "military"),
    ("彩票", "lottery"), ("社区", "forum"), ("翻译", "translate"), ("网盘", "disk"),
]
CATEGORIES = [
    ("影视", "movie", ["电影", "电视剧", "综艺", "动漫", "纪录片", "预告片", "影评", "片单"]),
    ("阅读", "read", ["玄幻", "都市", "历史", "科幻", "言情", "武侠", "悬疑", "排行"]),
    ("游戏", "game", ["网游", "页游", "单机", "手游", "攻略", "礼包", "电竞", "新游"]),
    ("新闻", "news", ["国内", "国际", "社会", "评论", "图片", "专题", "地方", "热点"]),
    ("军事", "military", ["中国军情", "国际军情", "武器", "历史", "图库", "论坛", "专栏", "视频"]),
    ("音乐", "music", ["新歌", "排行", "歌手", "电台", "MV", "演出", "乐评", "下载"]),
    ("购物", "shopping", ["女装", "男装", "数码", "家电", "图书", "母婴", "美妆", "团购"]),
    ("交友", "friend", ["同城", "婚恋", "兴趣", "相亲", "聊天", "活动", "空间", "博客"]),
    ("女性", "women", ["时尚", "美容", "情感", "育儿", "星座", "减肥", "家居", "搭配"]),
    ("社区", "community", ["贴吧", "论坛", "问答", "百科", "经验", "微博", "圈子", "知识"]),
]

HUES = [(231, 76, 60), (230, 126, 34), (241, 196, 15), (46, 204, 113), (26, 188, 156), (52, 152, 219),
        (155, 89, 182), (52, 73, 94), (22, 160, 133), (39, 174, 96), (41, 128, 185), (142, 68, 173),
        (211, 84, 0), (192, 57, 43), (127, 140, 141), (243, 156, 18)]


def shade(c, f):
    return tuple(min(255, c[i] * f) for i in range(3))


def site_picture(index):
    p = Picture(48, 48)
    base = HUES[index % len(HUES)]
    p.paint(rounded(0, 0, 48, 48, 9), vertical(shade(base, 1.25) + (1,), shade(base, 0.8) + (1,), 0, 48))
    # A white mark that differs from site to site: disc, triangle, bar, ring.
    kind = index % 4
    white = (255, 255, 255, 0.95)
    if kind == 0:
        p.paint(circle(24, 24, 11), white)
    elif kind == 1:
        p.paint(triangle((14, 34), (24, 13), (34, 34)), white)
    elif kind == 2:
        p.paint(rounded(12, 19, 36, 29, 4), white)
    else:
        p.paint(lambda x, y: 7.5 ** 2 <= (x - 24) ** 2 + (y - 24) ** 2 <= 12 ** 2, white)
    return p


def category_icon(index):
    p = Picture(20, 20)
    base = HUES[(index * 3) % len(HUES)]
    p.paint(circle(10, 10, 9), shade(base, 1.1) + (1,))
    p.paint(circle(10, 10, 4), (255, 255, 255, 0.9))
    return p


def plate(alpha_top, alpha_bottom):
    p = Picture(91, 25)
    p.paint(rounded(0, 0, 91, 25, 4), vertical((255, 255, 255, alpha_top), (255, 255, 255, alpha_bottom), 0, 25))
    return p


def data():
    sites = [{"name": name, "url": "http://www.%s.example/" % key, "img": "site_%02d.png" % (i + 1),
              "bigt": "nav_site_%s" % key} for i, (name, key) in enumerate(SITES)]
    categories = [{"c": caption, "v": [{"name": link, "url": "http://%s.example/%d" % (kind, j + 1),
                                        "bigt": "nav_%s_%d" % (kind, j + 1)} for j, link in enumerate(links)]}
                  for caption, kind, links in CATEGORIES]
    return [{"ver": 1}, {"h": sites}, {"m": categories}]


if __name__ == '__main__':
    res = sys.argv[1]
    folder = os.path.join(res, "data", "Navigate")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "navigate_default.json"), "w", encoding="utf-8") as f:
        json.dump(data(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    for i in range(len(SITES)):
        site_picture(i).write(os.path.join(folder, "icon", "site_%02d.png" % (i + 1)))
    skin = os.path.join(res, "skin", "NewDesktopFrame", "Addins", "NavigateScreen")
    for i, (_, kind, _) in enumerate(CATEGORIES):
        category_icon(i).write(os.path.join(skin, "icon_%s.png" % kind))
    plate(0.22, 0.12).write(os.path.join(skin, "text_hover.png.lxt"))
    plate(0.10, 0.30).write(os.path.join(skin, "text_click.png.lxt"))
