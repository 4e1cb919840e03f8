# Writes the tray menu's and the message card's pictures:
# python3 make_traymenu_skins.py <res/skin folder>.
#   NewDesktopFrame/Addins/TrayMenu/icon_{help,setting,app store,news,open,app}.png  16 x 16 menu and row icons
#   NewDesktopFrame/Addins/TrayMenu/icon_system.png, head_default.png              36 x 36 row pictures
#   NewDesktopFrame/Addins/TrayMenu/icon_newmessage.ico                             16 x 16 tray icon (PNG in ICO)
#   NewDesktopFrame/Addins/TrayMenu/icon_{idle,loged,loging,update}.ico             16 x 16 tray icons of the login
#                                                                                    states and a ready update
#   AppFramework/loginpanel/pvanormal.lxt                                           300 x 50 row hover (PNG)
import math, os, struct, sys, zlib


def png_bytes(w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)


def disc(cx, cy, r, inside, outside=(0, 0, 0, 0)):
    def px(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if d <= r - 0.5: return inside(x, y)
        if d <= r + 0.5:
            c = inside(x, y)
            return (c[0], c[1], c[2], int(c[3] * (r + 0.5 - d)))
        return outside
    return px


BLUE = (45, 140, 240, 255)
GREEN = (60, 180, 110, 255)
ORANGE = (245, 150, 40, 255)
RED = (230, 60, 50, 255)
GREY = (150, 156, 168, 255)
WHITE = (255, 255, 255, 255)


def badge(colour, glyph):
    # A round badge with a white glyph drawn from a 5 x 5 mask.
    rows = glyph
    def inside(x, y):
        gx, gy = (x - 3) * 5 // 10, (y - 3) * 5 // 10
        if 3 <= x < 13 and 3 <= y < 13 and rows[gy][gx] == '#': return WHITE
        return colour
    return disc(8, 8, 7.5, inside)


GLYPHS = {
    'help': [' ### ', '#   #', '  ## ', '     ', '  #  '],
    'setting': [' # # ', '#####', '## ##', '#####', ' # # '],
    'app store': ['#####', '#   #', '#####', '#####', '#####'],
    'news': ['#####', '#   #', '## ##', '# # #', '#####'],
    'open': ['#####', '#    ', '#### ', '#    ', '#####'],
    'app': ['## ##', '## ##', '     ', '## ##', '## ##'],
}
COLOURS = {'help': BLUE, 'setting': GREY, 'app store': ORANGE, 'news': GREEN, 'open': BLUE, 'app': GREY}


def system_picture(x, y):
    # A blue rounded square with a white bell.
    if not (1 <= x < 35 and 1 <= y < 35): return (0, 0, 0, 0)
    if (x in (1, 34)) and (y in (1, 34)): return (0, 0, 0, 0)
    bell = (abs(x - 17.5) < 4 + (y - 9) * 0.35 and 9 <= y < 25) or (abs(x - 17.5) < 11 and 24 <= y < 27) or \
           (math.hypot(x - 17.5, y - 29) < 2.5)
    return WHITE if bell else BLUE


def head_default(x, y):
    if math.hypot(x + 0.5 - 18, y + 0.5 - 18) > 17.5: return (0, 0, 0, 0)
    person = math.hypot(x + 0.5 - 18, y + 0.5 - 14) < 6 or (y > 22 and math.hypot(x + 0.5 - 18, y + 0.5 - 34) < 12)
    return (250, 250, 252, 255) if person else (190, 200, 214, 255)


def hover(x, y):
    return (230, 240, 252, 255)


def ico(png):
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


def main(skin):
    tray = os.path.join(skin, 'NewDesktopFrame', 'Addins', 'TrayMenu')
    for name, glyph in GLYPHS.items():
        write(os.path.join(tray, 'icon_%s.png' % name), png_bytes(16, 16, badge(COLOURS[name], glyph)))
    write(os.path.join(tray, 'icon_system.png'), png_bytes(36, 36, system_picture))
    write(os.path.join(tray, 'head_default.png'), png_bytes(36, 36, head_default))
    envelope = ['#####', '## ##', '# # #', '#   #', '#####']
    write(os.path.join(tray, 'icon_newmessage.ico'), ico(png_bytes(16, 16, badge(RED, envelope))))
    # The login states: a person, grey while nobody is logged in, blue once
    # logged in; the logging-in frame alternates with the logged-in one.
    person = [' ### ', ' ### ', '  #  ', '#####', '#####']
    write(os.path.join(tray, 'icon_idle.ico'), ico(png_bytes(16, 16, badge(GREY, person))))
    write(os.path.join(tray, 'icon_loged.ico'), ico(png_bytes(16, 16, badge(BLUE, person))))
    write(os.path.join(tray, 'icon_loging.ico'), ico(png_bytes(16, 16, badge((140, 190, 245, 255), person))))
    arrow = ['  #  ', ' ### ', '#####', '  #  ', '  #  ']
    write(os.path.join(tray, 'icon_update.ico'), ico(png_bytes(16, 16, badge(GREEN, arrow))))
    write(os.path.join(skin, 'AppFramework', 'loginpanel', 'pvanormal.lxt'), png_bytes(300, 50, hover))


if __name__ == '__main__':
    main(sys.argv[1])
