# Writes the count badge of the item lists' drag picture, a red pill with a
# thin white rim that the drag window stretches behind the number:
# python3 make_drag_badge.py <res/skin folder>.
import math, os, struct, sys, zlib

def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)

W, H = 24, 18
R = H / 2.0

def distance(x, y):
    # Distance from the pill's edge, negative inside.
    cx = min(max(x + 0.5, R), W - R)
    return math.hypot(x + 0.5 - cx, y + 0.5 - R) - R

def px(x, y):
    d = distance(x, y)
    cover = max(0.0, min(1.0, 0.5 - d))
    if cover == 0: return (0, 0, 0, 0)
    rim = max(0.0, min(1.0, d + 2.0))  # the outer 1.5 pixels are the rim
    r = int(230 + (255 - 230) * rim)
    g = int(48 + (255 - 48) * rim)
    b = int(48 + (255 - 48) * rim)
    a = int(255 * cover)
    return (r, g, b, a)

png(sys.argv[1] + '/NewDesktopFrame/Common/ItemListCtrl/drag_drop.lxt', W, H, px)
