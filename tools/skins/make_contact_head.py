# Writes the demo's fifth contact head picture, beside the four default heads
# of demo/heads/: python3 make_contact_head.py <demo folder>.
#   contacts/5.png  100 x 100, a purple figure on a pale ground (RGBA)
import math, os, struct, sys, zlib


def png_bytes(w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


GROUND = (238, 232, 246)
FIGURE = (140, 90, 190)


def coverage(d, r):
    # Anti-aliased edge: 1 inside, 0 outside, a one-pixel ramp between.
    return max(0.0, min(1.0, r + 0.5 - d))


def head(x, y):
    cx, cy = x + 0.5, y + 0.5
    face = coverage(math.hypot(cx - 50, cy - 38), 17)
    body = coverage(math.hypot((cx - 50) / 1.15, cy - 92), 30)
    a = max(face, body)
    return tuple(int(round(GROUND[i] * (1 - a) + FIGURE[i] * a)) for i in range(3)) + (255,)


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else 'demo', 'contacts', '5.png')
    os.makedirs(os.path.dirname(out), exist_ok=True)
    open(out, 'wb').write(png_bytes(100, 100, head))


main()
