# Writes the ten backgrounds of the app screen's folder card, 500 x 204, a
# light plate with a pointer toward the folder's cell: "up" pictures carry
# the pointer on their top edge (a card that opens downwards), "down" ones
# on their bottom edge. The pointer's tip stands where the cell's centre
# falls along the card: 55, 149, 243, width - 149 and width - 55.
# python3 make_folder_frame_bkg.py <res/skin folder>.
import os, struct, sys, zlib

def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)

W, H = 500, 204
POINTER = 12  # the pointer's height; the plate fills the rest
RADIUS = 8
SPOTS = {'max_high': 55, 'top': 149, 'mid': 243, 'bottom': W - 149, 'max_low': W - 55}
FILL = (246, 248, 250, 255)
EDGE = (160, 170, 182, 255)

def inside_plate(x, y, top, bottom):
    if y < top or y >= bottom: return False
    for cx, cy in ((RADIUS, top + RADIUS), (W - 1 - RADIUS, top + RADIUS),
                   (RADIUS, bottom - 1 - RADIUS), (W - 1 - RADIUS, bottom - 1 - RADIUS)):
        if abs(x - cx) <= RADIUS and abs(y - cy) <= RADIUS:
            if (x < RADIUS or x > W - 1 - RADIUS) and (y < top + RADIUS or y > bottom - 1 - RADIUS):
                return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS * RADIUS
    return True

def make(tip, up):
    top, bottom = (POINTER, H) if up else (0, H - POINTER)
    def in_pointer(x, y):
        depth = (y if up else H - 1 - y)  # 0 at the tip's edge
        return depth < POINTER and abs(x - tip) <= depth
    def filled(x, y):
        return inside_plate(x, y, top, bottom) or in_pointer(x, y)
    def px(x, y):
        if not filled(x, y): return (0, 0, 0, 0)
        edge = any(not (0 <= x + dx < W and 0 <= y + dy < H and filled(x + dx, y + dy))
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return EDGE if edge else FILL
    return px

for name, tip in SPOTS.items():
    for side, up in (('up', True), ('down', False)):
        png(os.path.join(sys.argv[1], 'folder_frame_bkg_%s_%s.png' % (side, name)), W, H, make(tip, up))
