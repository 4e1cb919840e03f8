# Writes the pictures of the new-user guide's overlay and card:
# python3 make_instructor_skins.py <res/skin folder>.
import math, os, struct, sys, zlib
def png(path, w, h, px):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
CLEAR = (0, 0, 0, 0)
def rounded(w, h, r, fill, edge=None):
    def px(x, y):
        cx = min(max(x, r), w - 1 - r); cy = min(max(y, r), h - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r: return CLEAR
        if edge and d > r - 1.2: return edge
        if edge and (x == 0 or y == 0 or x == w - 1 or y == h - 1): return edge
        return fill
    return px
d = sys.argv[1] + '/NewDesktopFrame/Addins/Instructor/'
# The card: white with a thin blue-grey edge.
png(d + 'card_bk.png', 420, 176, rounded(420, 176, 6, (255, 255, 255, 250), (150, 166, 190, 255)))
# Buttons: a blue one that goes on, a white one that goes back, the wide start.
png(d + 'btn_blue.png', 72, 28, rounded(72, 28, 4, (48, 128, 232, 255), (32, 96, 190, 255)))
png(d + 'btn_white.png', 72, 28, rounded(72, 28, 4, (246, 248, 251, 255), (170, 180, 196, 255)))
png(d + 'btn_start.png', 100, 28, rounded(100, 28, 4, (240, 130, 40, 255), (200, 100, 30, 255)))
# The progress dots and the highlight that slides between them.
def disc(r, colour):
    return lambda x, y: colour if math.hypot(x - r + 0.5, y - r + 0.5) <= r - 0.5 else CLEAR
png(d + 'dot_normal.png', 10, 10, disc(5, (196, 202, 212, 255)))
png(d + 'dot_highlight.png', 10, 10, disc(5, (48, 128, 232, 255)))
# The pictures of the pages.
def icon(kind):
    def px(x, y):
        base = rounded(64, 64, 10, (236, 242, 250, 255), (120, 150, 200, 255))(x, y)
        if base == CLEAR: return CLEAR
        blue = (48, 128, 232, 255)
        if kind == 'mirror':
            if 12 <= x < 52 and 14 <= y < 42 and (x in (12, 51) or y in (14, 41) or y < 19): return blue
            if 28 <= x < 36 and 42 <= y < 48 or 20 <= x < 44 and 48 <= y < 51: return blue
        elif kind == 'app':
            for gx in (12, 27, 42):
                for gy in (12, 27, 42):
                    if gx <= x < gx + 10 and gy <= y < gy + 10: return blue if (gx + gy) % 2 == 0 else (240, 130, 40, 255)
        elif kind == 'guide':
            a = math.atan2(y - 32, x - 32); r = math.hypot(x - 32, y - 32)
            if r < 10 + 12 * abs(math.cos(2.5 * a)): return (240, 170, 40, 255)
        elif kind == 'navigate':
            r = math.hypot(x - 32, y - 32)
            if 19 <= r < 22: return blue
            if abs(x - 32) + abs(y - 32) * 0.3 < 4 and y < 32: return (220, 60, 50, 255)
            if abs(x - 32) + abs(y - 32) * 0.3 < 4 and y >= 32: return blue
        elif kind == 'exit':
            if 18 <= x < 40 and 12 <= y < 52 and (x in (18, 39) or y in (12, 51)): return blue
            if 30 <= y < 34 and 28 <= x < 52 or abs(y - 32) < 52 - x and 44 <= x < 52: return (240, 130, 40, 255)
        elif kind == 'badge':
            r = math.hypot(x - 32, y - 28)
            if r < 16: return (240, 170, 40, 255) if r < 13 else (200, 120, 20, 255)
            if 22 <= x < 30 and 40 <= y < 56 or 34 <= x < 42 and 40 <= y < 56: return (220, 60, 50, 255)
        return base
    return px
for kind in ('mirror', 'app', 'guide', 'navigate', 'exit', 'badge'):
    png(d + 'page_' + kind + '.png', 64, 64, icon(kind))
# The arrow that points right at a navigation button.
def arrow(x, y):
    if 6 <= y < 14 and x < 22: return (255, 200, 40, 255)
    if x >= 20 and abs(y - 9.5) <= (33 - x) * 0.8: return (255, 200, 40, 255)
    return CLEAR
png(d + 'arrow.png', 34, 20, arrow)
# Over a navigation button: a faint plate, with a plus for the buttons the
# guide shows.
def plate(plus):
    def px(x, y):
        if plus and 36 <= x < 43 and 12 <= y < 19 and (x == 39 or y == 15): return (255, 255, 255, 255)
        if x in (0, 43) or y in (0, 19): return (255, 220, 90, 220)
        return (255, 255, 255, 40) if plus else (120, 120, 120, 140)
    return px
png(d + 'grey.png', 44, 20, plate(False))
png(d + 'grey_plus.png', 44, 20, plate(True))
# The callout cards under the toolbar: a bubble with its pointer at tip.
def bubble(w, h, tip):
    body = rounded(w, h - 8, 6, (255, 251, 230, 250), (230, 170, 40, 255))
    def px(x, y):
        if y < 8:
            half = y
            if abs(x - tip) < half: return (255, 251, 230, 250)
            if abs(x - tip) < half + 1.5: return (230, 170, 40, 255)
            return CLEAR
        return body(x, y - 8)
    return px
png(d + 'callout_app.png', 210, 58, bubble(210, 58, 116))
png(d + 'callout_wallpaper.png', 210, 58, bubble(210, 58, 100))
png(d + 'callout_plain.png', 210, 58, bubble(210, 58, 40))
