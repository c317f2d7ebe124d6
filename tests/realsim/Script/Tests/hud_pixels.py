"""Where our host's HUD picture has the aircraft's text, the simulator's
screen must show HUD-coloured pixels.

    hud_pixels.py SCREEN.xwd HOST.png APERTURE CAMX CAMY CAMZ LABEL:X:Y ...

SCREEN is an X screenshot of the simulator in the virtual cockpit, HOST our
host's picture of the same HUD (256 x 256, the aircraft's HUD surface).
APERTURE is the camera's half vertical field of view (rad), CAM the camera's
position in the vessel frame (m). Each LABEL:X:Y names a text line the
aircraft draws with its top left at (X, Y) of the HUD surface. The HUD is the
square the aircraft's cockpit registers: edge 1.5 m, centre (0, 3.8, 0) in the
vessel frame, facing the camera, which looks along +z.

For each line: the line's pixels in our host's picture (the green ones from
its anchor to the first gap wider than a character), and the count of
HUD-green pixels of the screen inside the same box projected onto it. One
line of output per text line: LABEL HOST_PIXELS SCREEN_PIXELS SCREEN_AREA.
"""
import math
import struct
import sys
import zlib

HUD_SURFACE_PX = 256
HUD_CENTRE = (0.0, 3.8, 0.0)
HUD_EDGE_M = 1.5


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bits, line_bytes, colours = (
        header[0], header[4], header[5], header[11], header[12], header[19])
    pixels = data[header_size + 12 * colours:]
    step = bits // 8

    def rgb(x, y):
        i = y * line_bytes + x * step
        return pixels[i + 2], pixels[i + 1], pixels[i]  # least significant byte first
    return width, height, rgb


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), path + ": 8-bit RGB(A) only"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def green(r, g, b):
    return g > 120 and g > r + 50 and g > b + 50


def text_box(host, x0, y0):
    """The box of a text line's green pixels from its anchor: rows y0 - 2 ..
    y0 + 13, columns from x0 to the first gap of more than 10 columns."""
    _, _, rgb = host
    rows = range(max(0, y0 - 2), min(HUD_SURFACE_PX, y0 + 14))
    xs, ys, count, gap, x = [], [], 0, 0, x0
    while x < HUD_SURFACE_PX and gap <= 10:
        column = [y for y in rows if green(*rgb(x, y))]
        gap = 0 if column else gap + 1
        if column:
            xs.append(x)
            ys += column
            count += len(column)
        x += 1
    if not xs:
        return None, 0
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), count


def project(u, v, cam, focal, centre):
    # The HUD surface's (u, v) in pixels, 0..256 from the top left.
    px = HUD_CENTRE[0] + (u / HUD_SURFACE_PX - 0.5) * HUD_EDGE_M - cam[0]
    py = HUD_CENTRE[1] + (0.5 - v / HUD_SURFACE_PX) * HUD_EDGE_M - cam[1]
    pz = HUD_CENTRE[2] - cam[2]
    return centre[0] + px / pz * focal, centre[1] - py / pz * focal


def main(argv):
    screen_path, host_path, aperture = argv[1], argv[2], float(argv[3])
    cam = tuple(float(a) for a in argv[4:7])
    width, height, screen = read_xwd(screen_path)
    host = read_png(host_path)
    # The simulator's window sits at the top left of the screen; below and
    # right of it the screen stays black.
    view_h = height
    while view_h > 1 and screen(0, view_h - 1) == (0, 0, 0):
        view_h -= 1
    view_w = width
    while view_w > 1 and screen(view_w - 1, 0) == (0, 0, 0):
        view_w -= 1
    focal = view_h / 2 / math.tan(aperture)
    centre = (view_w / 2, view_h / 2)
    for item in argv[7:]:
        label, x, y = item.rsplit(":", 2)
        box, host_pixels = text_box(host, int(x), int(y))
        if box is None:
            print(label, 0, 0, 0)
            continue
        sx0, sy0 = project(box[0], box[1], cam, focal, centre)
        sx1, sy1 = project(box[2], box[3], cam, focal, centre)
        lit, area = 0, 0
        for sy in range(int(sy0), int(sy1) + 1):
            for sx in range(int(sx0), int(sx1) + 1):
                area += 1
                lit += green(*screen(sx, sy))
        print(label, host_pixels, lit, area)


if __name__ == "__main__":
    main(sys.argv)
