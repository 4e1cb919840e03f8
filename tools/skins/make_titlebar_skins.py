# Writes the title bar skins and the Windows desktop navigation button
# images: python3 make_skins.py <res/skin folder>.
import zlib, struct, sys
def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
root = sys.argv[1]
# Translucent dark bar, a little lighter at the top edge.
png(root + '/titlebar/bar_bk.png', 8, 40, lambda x, y: (40, 44, 52, 230) if y else (90, 96, 108, 240))
png(root + '/titlebar/orvix_bar_bk.png', 8, 40, lambda x, y: (24, 30, 44, 200) if y else (70, 80, 100, 220))
# A vertical separator line with a faint shadow beside it.
png(root + '/titlebar/toolbar_sep.png', 2, 24, lambda x, y: (200, 200, 210, 160) if x == 0 else (0, 0, 0, 120))
# The Windows desktop's navigation button: a small monitor in three looks.
def monitor(body, glow):
    def px(x, y):
        w, h = 44, 40
        if 10 <= x < 34 and 8 <= y < 26:
            edge = x in (10, 33) or y in (8, 25)
            return (230, 232, 236, 255) if edge else body
        if 20 <= x < 24 and 26 <= y < 30: return (230, 232, 236, 255)
        if 15 <= x < 29 and 30 <= y < 32: return (230, 232, 236, 255)
        return glow
    return px
d = root + '/NewDesktopFrame/Addins/WindowsScreen/'
png(d + 'win-normal.png', 44, 40, monitor((52, 110, 190, 255), (0, 0, 0, 0)))
png(d + 'win-hover.png', 44, 40, monitor((80, 140, 220, 255), (255, 255, 255, 40)))
png(d + 'win-down.png', 44, 40, monitor((40, 90, 160, 255), (255, 255, 255, 70)))
