# Draws the icon cell's pictures:
#   python3 make_item_cell_skins.py <res/skin folder>
# Writes, under the skin folder:
#   48_mask.png.lxt                 48 x 48 gloss and rim laid over a masked icon
#   48_shadow.png                   52 x 52 soft shadow under an application icon
#   Controls/Item/notify_bkg.png    32 x 20 red pill of the count and grade badges
#   Controls/Item/notify_redpoint.png, notify_smallRedPoint.png   red dots (14, 9)
#   Controls/Item/notify_update.png, notify_down.png, icon_app_add.png   18 x 18 marks
#   Controls/Item/bkg_light0..4.png.lxt   82 x 86 highlight glow, dim to bright
#   Controls/Item/bkg_mouseover.png.lxt, bkg_mousedown.png.lxt   82 x 86 cell plates
#   Controls/Item/app_default_icon.png, folder.png, nativeapp_default_icon.png   48 x 48
# Shapes are painted "over" with 4 x 4 supersampling; the .lxt pictures are
# PNG files under the name the resource set gives them.
import math, os, struct, sys, zlib

SS = 4


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    # inside(x, y) -> coverage test at a sample point; colour (r, g, b, a 0..1),
    # or a function of (x, y) giving one.
    def paint(self, inside, colour, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                a = c[3] * hits / (SS * SS)
                d = self.px[y * self.w + x]
                out = a + d[3] * (1 - a)
                if out <= 0:
                    continue
                for i in range(3):
                    d[i] = (c[i] * a + d[i] * d[3] * (1 - a)) / out
                d[3] = out

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes([clamp(r), clamp(g), clamp(b), clamp(a * 255)])

        def chunk(t, d):
            return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

        data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def capsule(x0, y0, x1, y1, half):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy) if dx or dy else 0
        t = min(max(t, 0), 1)
        return (x0 + t * dx - x) ** 2 + (y0 + t * dy - y) ** 2 <= half * half
    return inside


def triangle(a, b, c):
    def inside(x, y):
        def side(p, q):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
        s = (side(a, b), side(b, c), side(c, a))
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def minus(outer, inner):
    return lambda x, y: outer(x, y) and not inner(x, y)


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = min(max((y - y0) / (y1 - y0), 0), 1)
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return colour


WHITE = (255, 255, 255, 1)
RED = (232, 52, 48, 1)


def badges(skin):
    d = os.path.join(skin, 'Controls', 'Item')
    # The count pill: the text fills it less 5 left, 2 right and 4 below.
    p = Picture(32, 20)
    p.paint(capsule(8.5, 10.5, 23.5, 10.5, 8.5), (0, 0, 0, 0.25))
    p.paint(capsule(8.5, 9, 23.5, 9, 8.5), WHITE)
    p.paint(capsule(8.5, 9, 23.5, 9, 7.2), vertical((246, 84, 70, 1), (206, 30, 30, 1), 1, 17))
    p.write(os.path.join(d, 'notify_bkg.png'))
    p = Picture(14, 14)
    p.paint(circle(7, 7, 6.8), WHITE)
    p.paint(circle(7, 7, 5.4), RED)
    p.write(os.path.join(d, 'notify_redpoint.png'))
    p = Picture(9, 9)
    p.paint(circle(4.5, 4.5, 4.4), WHITE)
    p.paint(circle(4.5, 4.5, 3.3), RED)
    p.write(os.path.join(d, 'notify_smallRedPoint.png'))

    def disc(name, fill, glyph):
        p = Picture(18, 18)
        p.paint(circle(9, 9.6, 8.6), (0, 0, 0, 0.25))
        p.paint(circle(9, 9, 8.6), WHITE)
        p.paint(circle(9, 9, 7.3), fill)
        for shape in glyph:
            p.paint(shape, WHITE)
        p.write(os.path.join(d, name))

    disc('notify_update.png', vertical((255, 160, 40, 1), (236, 110, 10, 1), 2, 16),
         [triangle((9, 3.5), (13.5, 8.5), (4.5, 8.5)), rect(7.6, 8, 10.4, 13.5)])
    disc('notify_down.png', vertical((70, 170, 255, 1), (20, 110, 220, 1), 2, 16),
         [triangle((9, 14.5), (13.5, 9.5), (4.5, 9.5)), rect(7.6, 4.5, 10.4, 10), rect(4.5, 14.4, 13.5, 15)])
    disc('icon_app_add.png', vertical((110, 210, 90, 1), (50, 160, 50, 1), 2, 16),
         [rect(7.7, 4.5, 10.3, 13.5), rect(4.5, 7.7, 13.5, 10.3)])


def cell_plates(skin):
    d = os.path.join(skin, 'Controls', 'Item')
    for name, fill, rim in (('bkg_mouseover.png.lxt', 0.16, 0.30), ('bkg_mousedown.png.lxt', 0.30, 0.50)):
        p = Picture(82, 86)
        p.paint(rounded(1, 1, 81, 85, 6), (255, 255, 255, rim))
        p.paint(rounded(2, 2, 80, 84, 5), (255, 255, 255, fill))
        p.write(os.path.join(d, name))
    # The glow of a new item: a warm halo along the icon's edge, brighter frame
    # by frame; the icon itself stays clear.
    for frame in range(5):
        strength = 0.30 + 0.17 * frame
        p = Picture(82, 86)

        def glow(x, y, s=strength):
            # Signed distance to the icon's rounded square (13, 7)-(69, 63).
            qx = max(abs(x - 41) - 28 + 9, 0.0)
            qy = max(abs(y - 35) - 28 + 9, 0.0)
            inner = min(max(abs(x - 41) - 28 + 9, abs(y - 35) - 28 + 9), 0.0)
            d = math.sqrt(qx * qx + qy * qy) + inner - 9
            reach = 12.0 if d > 0 else 4.0
            return (255, 232, 150, max(0.0, 1 - abs(d) / reach) ** 1.5 * s)
        p.paint(lambda x, y: True, glow)
        p.write(os.path.join(d, 'bkg_light%d.png.lxt' % frame))


def icons(skin):
    d = os.path.join(skin, 'Controls', 'Item')
    # A plain application: a grey-blue tile with a window glyph.
    p = Picture(48, 48)
    p.paint(rounded(2, 2, 46, 46, 9), vertical((150, 170, 196, 1), (96, 116, 146, 1), 2, 46))
    p.paint(minus(rounded(12, 13, 36, 35, 3), rect(14.5, 19, 33.5, 32.5)), WHITE)
    p.paint(rect(14.5, 19, 33.5, 32.5), (255, 255, 255, 0.35))
    p.write(os.path.join(d, 'app_default_icon.png'))
    # A folder: a frosted tile the member icons sit on.
    p = Picture(48, 48)
    p.paint(rounded(1, 1, 47, 47, 9), (255, 255, 255, 0.55))
    p.paint(rounded(2, 2, 46, 46, 8), (40, 52, 70, 0.55))
    p.write(os.path.join(d, 'folder.png'))
    # A local program on older systems: a document with a folded corner.
    p = Picture(48, 48)
    p.paint(lambda x, y: 8 <= x <= 40 and 4 <= y <= 44 and not (x > 30 and y < 4 + (x - 30)), (245, 246, 248, 1))
    p.paint(triangle((30, 4), (40, 14), (30, 14)), (200, 206, 214, 1))
    p.paint(minus(rect(8, 4, 40, 44), rect(9, 5, 39, 43)), (150, 158, 170, 1))
    p.write(os.path.join(d, 'nativeapp_default_icon.png'))
    # The mask laid over every masked icon: a gloss on the upper half and a rim.
    p = Picture(48, 48)
    p.paint(rounded(2, 2, 46, 24, 9), vertical((255, 255, 255, 0.30), (255, 255, 255, 0.04), 2, 24))
    p.paint(minus(rounded(2, 2, 46, 46, 9), rounded(3, 3, 45, 45, 8)), (255, 255, 255, 0.45))
    p.write(os.path.join(skin, '48_mask.png.lxt'))
    # The shadow under an application icon (52 x 52, below the 48-pixel square).
    p = Picture(52, 52)

    def shade(x, y):
        dx, dy = (x - 26) / 22.0, (y - 49) / 3.2
        return (0, 0, 0, max(0.0, 1 - math.sqrt(dx * dx + dy * dy)) * 0.45)
    p.paint(lambda x, y: y >= 45, shade)
    p.write(os.path.join(skin, '48_shadow.png'))


if __name__ == '__main__':
    skin = sys.argv[1]
    badges(skin)
    cell_plates(skin)
    icons(skin)
