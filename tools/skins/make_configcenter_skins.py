# Writes the settings centre's pictures: its small and big window icons (a
# blue rounded square with a white gear) and the background of a hotkey row
# being edited (a blue band), and the two states of an application's message
# switch on the message page (a grey pill, knob left; a green pill, knob right):
# python3 make_configcenter_skins.py <res/skin folder>.
import math, os, struct, sys, zlib

def png_bytes(w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)

def icon(size):
    r = size * 0.22
    def px(x, y):
        cx, cy = x + 0.5, y + 0.5
        # Rounded square coverage.
        qx = min(max(cx, r), size - r)
        qy = min(max(cy, r), size - r)
        d = math.hypot(cx - qx, cy - qy) - r
        cover = max(0.0, min(1.0, 0.5 - d))
        if cover == 0: return (0, 0, 0, 0)
        # A gear: a ring with eight teeth and a hole.
        mx, my = cx - size / 2, cy - size / 2
        rad = math.hypot(mx, my) / size
        ang = math.atan2(my, mx)
        tooth = 0.30 + (0.06 if math.cos(ang * 8) > 0.2 else 0.0)
        white = 0.12 < rad < tooth
        if white: return (255, 255, 255, int(255 * cover))
        return (47, 127, 216, int(255 * cover))
    return png_bytes(size, size, px)

def ico(sizes):
    images = [icon(s) for s in sizes]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for s, data in zip(sizes, images):
        entries += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b''.join(images)

def band(w, h):
    def px(x, y):
        t = y / (h - 1)
        return (int(58 - 16 * t), int(138 - 20 * t), int(224 - 20 * t), 255)
    return png_bytes(w, h, px)

def switch(w, h, on):
    r = h / 2.0
    track = (76, 175, 80) if on else (190, 190, 190)
    kx = w - r if on else r
    def px(x, y):
        cx, cy = x + 0.5, y + 0.5
        qx = min(max(cx, r), w - r)
        d = math.hypot(cx - qx, cy - r) - r
        cover = max(0.0, min(1.0, 0.5 - d))
        if cover == 0: return (0, 0, 0, 0)
        k = math.hypot(cx - kx, cy - r) - (r - 2)
        knob = max(0.0, min(1.0, 0.5 - k))
        c = tuple(int(t * (1 - knob) + 255 * knob) for t in track)
        return c + (int(255 * cover),)
    return png_bytes(w, h, px)

root = os.path.join(sys.argv[1], 'AppFramework', 'configcenter')
write(os.path.join(root, 'smallicon.png'), icon(16))
write(os.path.join(root, 'bigicon.ico'), ico([32, 48]))
write(os.path.join(root, 'hotkey_select_bg.png'), band(400, 32))
write(os.path.join(root, 'switch_off.png'), switch(40, 20, False))
write(os.path.join(root, 'switch_on.png'), switch(40, 20, True))
