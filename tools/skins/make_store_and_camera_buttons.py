# Writes the toolbar pictures of the app store button and the camera button:
# python3 make_store_and_camera_buttons.py <res/skin folder>.
#   NewDesktopFrame/Addins/AppStoreTool/store-{normal,hover,down}.png  26 x 26 shopping bag
#   NewDesktopFrame/Addins/AppStoreTool/new.png                        12 x 12 red "new" dot
#   NewDesktopFrame/Addins/ShotTool/prscreen-{normal,hover,down}.png   26 x 26 camera
import math, os, struct, sys, zlib


def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)


INK = (232, 234, 240, 255)


def button(shape, glow):
    # The button's look: a rounded glow square for hover and down, the
    # shape's ink on top.
    def px(x, y):
        if shape(x, y): return INK
        inside = 1 <= x < 25 and 1 <= y < 25 and not ((x in (1, 24)) and (y in (1, 24)))
        return glow if inside else (0, 0, 0, 0)
    return px


def bag(x, y):
    # Handle: an arc above the body.
    cx, cy = 12.5, 10
    d = math.hypot(x - cx, y - cy)
    if y < 10 and 3.2 <= d <= 4.6: return True
    # Body: a trapezoid with a hollow middle and two handle holes.
    if 9 <= y <= 20:
        left = 6 - (y - 9) * 0.12
        right = 19 + (y - 9) * 0.12
        if left <= x <= right:
            hollow = left + 2 <= x <= right - 2 and 12 <= y <= 18
            return not hollow
    return False


def camera(x, y):
    # Body with a bump on top, and the lens as a ring.
    if 9 <= x <= 14 and 6 <= y <= 8: return True
    if 4 <= x <= 21 and 8 <= y <= 19:
        d = math.hypot(x - 12.5, y - 13.5)
        if d < 2.0: return True
        if d < 4.2: return False
        return True
    return False


def dot(x, y):
    d = math.hypot(x - 5.5, y - 5.5)
    if d <= 4.2: return (224, 52, 48, 255)
    if d <= 5.6: return (255, 255, 255, 255)
    return (0, 0, 0, 0)


root = sys.argv[1]
looks = {'normal': (0, 0, 0, 0), 'hover': (255, 255, 255, 46), 'down': (0, 0, 0, 70)}
store = root + '/NewDesktopFrame/Addins/AppStoreTool/'
shot = root + '/NewDesktopFrame/Addins/ShotTool/'
for name, glow in looks.items():
    png(store + 'store-' + name + '.png', 26, 26, button(bag, glow))
    png(shot + 'prscreen-' + name + '.png', 26, 26, button(camera, glow))
png(store + 'new.png', 12, 12, dot)
