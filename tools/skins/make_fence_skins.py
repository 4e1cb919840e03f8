# Writes the fence frame's skins under <res/skin folder>/pandrel/mirrorscreen:
# the box's background and its 32-pixel title bar, each in the normal and the
# hover state (a smoky plate that lets the wallpaper through, brighter under
# the pointer), and the title bar's settings button, 20 x 20, normal and hover;
# for the contacts fence its messenger button (a speech bubble, 24 x 24) and
# the drag tip (a dashed cell with a plus, 66 x 71).
# python3 make_fence_skins.py <res/skin folder>.
import os, struct, sys, zlib

def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)

W, H, TITLE = 300, 400, 32

def plate(fill_alpha, rim):
    def px(x, y):
        if x == 0 or y == 0 or x == W - 1 or y == H - 1:
            return rim
        return (16, 22, 30, fill_alpha)
    return px

def title(top_alpha, bottom_alpha, line):
    def px(x, y):
        if y == TITLE - 1:
            return line
        a = top_alpha + (bottom_alpha - top_alpha) * y // (TITLE - 1)
        return (8, 12, 18, a)
    return px

def tool(colour):
    # Three bars of a menu button over a faint round plate.
    def px(x, y):
        cx, cy = x - 9.5, y - 9.5
        if 5 <= x <= 14 and y in (6, 7, 10, 11, 14, 15):
            return colour
        if cx * cx + cy * cy <= 90:
            return (255, 255, 255, 40 if colour[3] < 255 else 70)
        return (0, 0, 0, 0)
    return px

out = os.path.join(sys.argv[1], 'pandrel', 'mirrorscreen')
png(os.path.join(out, 'bg_normal.png.lxt'), W, H, plate(96, (255, 255, 255, 60)))
png(os.path.join(out, 'bg_mouseover.png.lxt'), W, H, plate(140, (255, 255, 255, 150)))
png(os.path.join(out, 'title_normal.png.lxt'), W, TITLE, title(90, 60, (255, 255, 255, 50)))
png(os.path.join(out, 'title_mouseover.png.lxt'), W, TITLE, title(150, 110, (255, 255, 255, 120)))
png(os.path.join(out, 'tool_normal.png'), 20, 20, tool((235, 240, 245, 220)))
png(os.path.join(out, 'tool_hover.png'), 20, 20, tool((255, 255, 255, 255)))

def bubble(fill):
    # A round speech bubble with a small tail at its lower left.
    def px(x, y):
        cx, cy = x - 12, y - 10.5
        inside = (cx * cx) / 110.0 + (cy * cy) / 72.0 <= 1.0
        tail = 4 <= x <= 9 and 16 <= y <= 22 and (x - 4) >= (y - 16) * 0.8
        if inside or tail:
            edge = (cx * cx) / 110.0 + (cy * cy) / 72.0 > 0.78 and not tail
            return (255, 255, 255, 255) if edge else fill
        return (0, 0, 0, 0)
    return px

def drag_tip(x, y):
    # A dashed rounded cell, as big as an icon's, with a plus in its middle.
    w, h = 66, 71
    on_edge = (x in (1, 2) or x in (w - 3, w - 2)) and 4 <= y <= h - 5 or \
              (y in (1, 2) or y in (h - 3, h - 2)) and 4 <= x <= w - 5
    if on_edge and ((x + y) // 5) % 2 == 0:
        return (255, 255, 255, 200)
    if (31 <= x <= 34 and 16 <= y <= 46) or (18 <= x <= 47 and 30 <= y <= 33):
        return (255, 255, 255, 220)
    if 3 <= x <= w - 4 and 3 <= y <= h - 4:
        return (255, 255, 255, 28)
    return (0, 0, 0, 0)

png(os.path.join(out, 'pelo_normal.png'), 24, 24, bubble((42, 140, 255, 230)))
png(os.path.join(out, 'pelo_hover.png'), 24, 24, bubble((90, 170, 255, 255)))
png(os.path.join(out, 'contacts_drag_tip.png'), 66, 71, drag_tip)
