# Writes the search tool's skins (the result rows, the all-results window's
# list header and the default icons): python3 make_search_tool.py <res/skin folder>.
import os, zlib, struct, sys
def png(path, w, h, px):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
root = sys.argv[1] + '/NewDesktopFrame/Addins/SearchTool/'
# The status row under the pointer: a blue band, lighter at the top.
png(root + 'top_hover.png.lxt', 300, 25, lambda x, y: (70 + y, 148 + y, 204, 255))
png(root + 'reslutline.png', 300, 1, lambda x, y: (214, 218, 224, 255))
# The list header, plain and under the pointer, and the column separator.
png(root + 'listitemhead.png', 8, 27, lambda x, y: (246 - y // 3, 247 - y // 3, 249 - y // 3, 255) if y < 26 else (210, 214, 220, 255))
png(root + 'listitemhead_hover.png', 8, 27, lambda x, y: (226 - y // 3, 238 - y // 3, 250, 255) if y < 26 else (150, 190, 230, 255))
png(root + 'paileifangshi_line.png', 1, 27, lambda x, y: (206, 210, 216, 255) if 4 < y < 23 else (0, 0, 0, 0))
def square(fill, edge):
    return lambda x, y: edge if x in (1, 14) or y in (1, 14) else (fill if 1 < x < 14 and 1 < y < 14 else (0, 0, 0, 0))
png(root + 'app_d16.png', 16, 16, square((120, 170, 230, 255), (60, 110, 180, 255)))
png(root + 'vexa.png', 16, 16, lambda x, y: (40, 120, 220, 255) if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 49 else (0, 0, 0, 0))
png(sys.argv[1] + '/appmarket_16.png', 16, 16, square((250, 160, 60, 255), (200, 110, 20, 255)))
# The all-results window: the search and clear buttons and the empty picture.
def lens(x, y):
    d = ((x - 8) ** 2 + (y - 8) ** 2) ** 0.5
    if 4.5 < d < 6.5: return (110, 120, 135, 255)
    if x > 11 and y > 11 and abs(x - y) < 1.5: return (110, 120, 135, 255)
    return (0, 0, 0, 0)
png(root + 'search_btn.png', 20, 20, lens)
png(root + 'clear_btn.png', 20, 20, lambda x, y: (150, 156, 166, 255) if (abs(x - y) < 1.5 or abs(x + y - 19) < 1.5) and 4 < x < 16 else (0, 0, 0, 0))
png(root + 'empty_wording.png', 200, 60, lambda x, y: (232, 236, 242, 255) if 8 < y < 52 and 8 < x < 192 else (0, 0, 0, 0))
# The results popup's two backgrounds: with the local search rows and without.
png(root + 'resbk.lxt', 255, 120, lambda x, y: (200, 206, 214, 255) if x in (0, 254) or y in (0, 119) else (255, 255, 255, 255))
png(root + 'resbk2.png.lxt', 255, 120, lambda x, y: (190, 198, 210, 255) if x in (0, 254) or y in (0, 119) else (250, 251, 253, 255))
