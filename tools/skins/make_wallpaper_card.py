# Writes the skins of the wallpaper chooser card and of the wallpaper tips
# popup: python3 make_wallpaper_card.py <res/skin folder>.
import os, zlib, struct, sys
def png(path, w, h, px):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
def panel(w, h, top, body, edge):
    def px(x, y):
        if x in (0, w - 1) or y in (0, h - 1): return edge
        return top if y < 30 else body
    return px
def ring(w, h, colour, width=2):
    return lambda x, y: colour if min(x, y, w - 1 - x, h - 1 - y) < width else (0, 0, 0, 0)
root = sys.argv[1]
card = root + '/NewDesktopFrame/Addins/BkgTool/card/'
png(card + 'card_bk.png', 472, 344, panel(472, 344, (244, 246, 250, 255), (255, 255, 255, 255), (180, 186, 198, 255)))
# The badges: a red corner tag for recommended, a blue play mark for animated.
png(card + 'new.png', 24, 14, lambda x, y: (226, 60, 50, 255) if x + y < 30 else (0, 0, 0, 0))
def play(x, y):
    if 0 < x < 21 and 0 < y < 15:
        inside = 8 <= x <= 14 and abs(y - 7.5) <= (x - 7) * 0.6
        return (255, 255, 255, 255) if inside else (40, 110, 210, 220)
    return (0, 0, 0, 0)
png(card + 'animation.png', 22, 16, play)
png(card + 'choose.png', 110, 85, ring(110, 85, (60, 140, 240, 255), 3))
png(card + 'progress_bk.png', 63, 10, lambda x, y: (40, 40, 40, 180))
png(card + 'progress_fill.png', 63, 10, lambda x, y: (70, 190, 90, 255))
png(card + 'button.png', 100, 28, lambda x, y: (70, 130, 220, 255) if 0 < y < 27 else (40, 90, 170, 255))
# A failed thumbnail: a quiet placeholder, a framed picture mark (hills and
# a sun) in grey on a light plate, which says "no picture" without alarm.
def broken(x, y):
    ink, plate = (150, 157, 168, 255), (226, 229, 234, 255)
    if x in (0, 99) or y in (0, 74): return (204, 208, 214, 255)
    left, top, right, bottom = 32, 20, 68, 54
    if left <= x <= right and top <= y <= bottom:
        if x in (left, left + 1, right - 1, right) or y in (top, top + 1, bottom - 1, bottom): return ink
        if (x - 58) ** 2 + (y - 29) ** 2 <= 16: return ink
        if y >= bottom - 2 - max(0, 12 - abs(x - 44)) and y >= bottom - 14: return ink
        if y >= bottom - 2 - max(0, 8 - abs(x - 57)) and y >= bottom - 10: return ink
    return plate
png(root + '/AppFramework/configcenter/error_thumb.png', 100, 75, broken)
tips = root + '/pandrel/BkgTips/'
png(tips + 'background.png', 272, 208, panel(272, 208, (255, 255, 255, 255), (255, 255, 255, 255), (180, 186, 198, 255)))
def cross(x, y):
    if abs(x - y) < 2 or abs(x + y - 17) < 2: return (255, 255, 255, 255)
    return (0, 0, 0, 140)
png(tips + 'close.png', 18, 18, cross)
