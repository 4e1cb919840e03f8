# Writes the app screen's menu icons (16 x 16) and the rubber band's picture:
# python3 make_appscreen_menu_icons.py <res/skin folder>.
#   NewDesktopFrame/Addins/AppScreen/share.png           three joined dots
#   NewDesktopFrame/Addins/AppScreen/changebkg.png       a landscape picture
#   NewDesktopFrame/Addins/AppScreen/messagecenter.png   a speech bubble
#   NewDesktopFrame/Addins/AppScreen/classify.png        four squares
#   NewDesktopFrame/Addins/AppScreen/cancelclassify.png  four squares, crossed
#   ItemListCtrl_SelectBox_bg.png                        translucent blue band
import math, os, struct, sys, zlib
def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)
root = sys.argv[1]
d = root + '/NewDesktopFrame/Addins/AppScreen/'
CLEAR = (0, 0, 0, 0)
BLUE = (46, 120, 214, 255)
GREEN = (60, 160, 80, 255)
ORANGE = (236, 140, 40, 255)
RED = (210, 50, 50, 255)
def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width
def share(x, y):
    cx, cy = x + 0.5, y + 0.5
    dots = [(4, 8), (12, 3.5), (12, 12.5)]
    if any(math.hypot(cx - a, cy - b) <= 2.4 for a, b in dots): return BLUE
    if near_segment(cx, cy, dots[0], dots[1], 0.8) or near_segment(cx, cy, dots[0], dots[2], 0.8): return BLUE
    return CLEAR
def changebkg(x, y):
    if x in (1, 14) and 2 <= y <= 13 or y in (2, 13) and 1 <= x <= 14: return (90, 96, 108, 255)
    if 2 <= x <= 13 and 3 <= y <= 12:
        if math.hypot(x - 10.5, y - 5.5) <= 1.6: return ORANGE
        if y >= 12 - (x - 2) * 0.7 and x <= 8 or y >= 12 - (13 - x) * 0.9 and x > 8: return GREEN
        return (200, 226, 250, 255)
    return CLEAR
def messagecenter(x, y):
    cx, cy = x + 0.5, y + 0.5
    body = abs(cx - 8) <= 6.5 and 2 <= cy <= 11 and not (abs(cx - 8) > 5 and (cy < 3.5 or cy > 9.5))
    tail = 4 <= cx <= 7.5 and 11 <= cy <= 14.5 and cx - 4 >= (cy - 11) * 0.9
    if body or tail:
        if 4 <= cx <= 12 and round(cy) in (5, 8) and body: return (255, 255, 255, 255)
        return BLUE
    return CLEAR
def squares(x, y):
    for sx in (2, 9):
        for sy in (2, 9):
            if sx <= x < sx + 5 and sy <= y < sy + 5: return BLUE
    return CLEAR
def cancelclassify(x, y):
    cx, cy = x + 0.5, y + 0.5
    if near_segment(cx, cy, (2.5, 2.5), (13.5, 13.5), 1.0) or near_segment(cx, cy, (13.5, 2.5), (2.5, 13.5), 1.0):
        return RED
    return squares(x, y)
png(d + 'share.png', 16, 16, share)
png(d + 'changebkg.png', 16, 16, changebkg)
png(d + 'messagecenter.png', 16, 16, messagecenter)
png(d + 'classify.png', 16, 16, squares)
png(d + 'cancelclassify.png', 16, 16, cancelclassify)
png(root + '/ItemListCtrl_SelectBox_bg.png', 4, 4, lambda x, y: (60, 140, 230, 80))
