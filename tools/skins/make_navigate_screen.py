# Writes the navigation screen's pictures (its switch button, the search
# bar's plate, edit frame and button, the suggestion box and its hovered row,
# the shadow under the web search page):
# python3 make_navigate_screen.py <res/skin folder>.
import math, os, struct, sys, zlib
def png(path, w, h, px):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
root = sys.argv[1] + '/NewDesktopFrame/Addins/NavigateScreen/'
# The switch button: a globe with two meridians and the equator; under the
# pointer and for the current screen on the white rounded plate that the
# other screens' buttons show (alpha 0x38 and 0x59).
def globe(colour, line, plate=0):
    def backing(x, y):
        if plate == 0: return (0, 0, 0, 0)
        r = 5.0
        cx = min(max(x + 0.5, r), 44 - r)
        cy = min(max(y + 0.5, r), 40 - r)
        cover = max(0.0, min(1.0, r + 0.5 - math.hypot(x + 0.5 - cx, y + 0.5 - cy)))
        return (255, 255, 255, int(round(plate * cover)))
    def px(x, y):
        dx, dy = x - 21.5, y - 19.5
        d = math.hypot(dx, dy)
        if d > 15: return backing(x, y)
        if d > 13.5 or abs(dy) < 0.8 or abs(dx) < 0.8 or abs(math.hypot(dx * 2.2, dy) - 14.2) < 1.2:
            return line
        return colour
    return px
png(root + 'E-normal+.png', 44, 40, globe((90, 170, 235, 230), (240, 248, 255, 255)))
png(root + 'E-hover+.png', 44, 40, globe((120, 195, 250, 255), (255, 255, 255, 255), 0x38))
png(root + 'E-down+.png', 44, 40, globe((60, 140, 210, 255), (225, 235, 245, 255), 0x59))
# The search bar's plate: dark glass with a light top edge and round ends.
def plate(w, h, r, fill, edge):
    def px(x, y):
        cx = min(max(x, r), w - 1 - r); cy = min(max(y, r), h - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r: return (0, 0, 0, 0)
        if d > r - 1.2 or y == 1: return edge
        return fill(x, y)
    return px
png(root + 'search_bkg.png', 1009, 78, plate(1009, 78, 8, lambda x, y: (20, 32, 48, 120 + y // 2), (255, 255, 255, 90)))
# The edit's frame: white with a blue border, round on the left.
png(root + 'searchedit_bk.png', 430, 38, lambda x, y: (60, 140, 220, 255) if x in (0, 1) or y in (0, 1, 36, 37) else (255, 255, 255, 255))
# The search button, normal, under the pointer, pressed.
def button(top, bottom):
    return lambda x, y: tuple(int(top[i] + (bottom[i] - top[i]) * y / 37) for i in range(3)) + (255,)
png(root + 'search_btn_normal.png', 78, 38, button((80, 160, 235), (45, 120, 205)))
png(root + 'search_btn_hover.png', 78, 38, button((100, 180, 250), (60, 140, 225)))
png(root + 'search_btn_down.png', 78, 38, button((40, 110, 190), (60, 135, 210)))
# The suggestion box: white with a grey border; the hovered row light blue.
png(root + 'smartbox_bk.png.lxt', 431, 40, lambda x, y: (170, 180, 195, 255) if x in (0, 430) or y in (0, 39) else (255, 255, 255, 255))
png(root + 'smartbox_hover.png.lxt', 40, 24, lambda x, y: (222, 236, 252, 255))
# The shadow under the web search page: clear at the top, dark glass below.
png(root + 'bk_touming.png.lxt', 101, 8, lambda x, y: (0, 0, 0, 0))
png(root + 'bk_shadow.png.lxt', 101, 40, lambda x, y: (10, 16, 26, 150))
