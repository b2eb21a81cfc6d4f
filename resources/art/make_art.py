#!/usr/bin/env python3
"""Generates every picture in resources/ from geometry defined here.

What it draws:
  * The application icon "MAINICON": a faceted violet gem seen from the side
    (crown of five triangular facets, pavilion of three) with a white glint,
    and a golden quill standing at its lower right.  Each size is rendered
    from the vector shapes with supersampling, so small sizes stay crisp.
      resources/mainicon.png                          256x256 RGBA PNG
      resources/icons/hicolor/NxN/apps/mirut_e.png    N = 16 32 48 64 128 256
      resources/mainicon.ico                          16, 32, 48 (32-bit DIB)
                                                      and 256 (PNG) entries
  * The About box background: a pale twilight sky (lavender fading to peach)
    with a soft glow, faint stars, a few small drifting crystals and
    translucent crystal clusters rising from the lower corners.  Light and low in contrast so that black text
    with a grey shadow stays readable over it.
      resources/aboutback.bmp    300x200, 8-bit, 256-colour palette
  * The About box's small picture: the icon's gem and quill on the dialog's
    light grey.
      resources/aboutimage.bmp   32x32, 4-bit, 16-colour palette

How to run (from the repository root, Python 3 standard library only):
    python3 resources/art/make_art.py           # (re)write all outputs
    python3 resources/art/make_art.py --check   # compare with files on disk

Everything is deterministic (fixed seeds, no time stamps), so a rerun
writes the same bytes.  The BMPs are uncompressed; the PNG streams come
from zlib's deflate at level 9, so a different deflate library (zlib-ng,
say) may pack the same pixels into other bytes, which --check reports.
After writing, the script reads every file back and checks its headers,
sizes, depths, palettes and pixels.
"""

import math
import os
import random
import struct
import sys
import zlib
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

ICON_SIZES = (16, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 32, 48, 256)
DIALOG_GREY = (240, 240, 240)   # the panel colour the small picture sits on
TEXT_COLOURS = ((0, 0, 0), (128, 128, 128))  # About box text and its shadow


# ---------------------------------------------------------------------------
# Rasteriser: premultiplied RGBA sample buffer, polygons filled by scanline
# at sample centres, box-filtered down to the output size.
# ---------------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height, ss):
        self.w = width
        self.h = height
        self.ss = ss
        self.sw = width * ss
        self.sh = height * ss
        n = self.sw * self.sh
        self.ch = [array('d', bytes(8 * n)) for _ in range(4)]

    # Shapes are given in unit coordinates: (0,0) top left, (1,1) bottom
    # right of the picture along its width (x) and height (y).
    def _spans(self, pts):
        sx, sy = self.sw, self.sh
        p = [(x * sx, y * sy) for x, y in pts]
        ys = [q[1] for q in p]
        y0 = max(0, int(math.ceil(min(ys) - 0.5)))
        y1 = min(sy - 1, int(math.floor(max(ys) - 0.5)))
        edges = []
        for i in range(len(p)):
            ax, ay = p[i]
            bx, by = p[(i + 1) % len(p)]
            if ay != by:
                edges.append((ax, ay, bx, by))
        for row in range(y0, y1 + 1):
            yc = row + 0.5
            xs = []
            for ax, ay, bx, by in edges:
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                a = max(0, int(math.ceil(xs[k] - 0.5)))
                b = min(sx, int(math.ceil(xs[k + 1] - 0.5)))
                if b > a:
                    yield row, a, b

    def fill(self, pts, colour):
        """colour: (r, g, b) or (r, g, b, alpha 0..1), or a function
        (u, v) -> (r, g, b, alpha) evaluated per sample."""
        R, G, B, A = self.ch
        if callable(colour):
            sw, sh = self.sw, self.sh
            for row, a, b in self._spans(pts):
                v = (row + 0.5) / sh
                base = row * sw
                for i in range(a, b):
                    r, g, bl, al = colour((i + 0.5) / sw, v)
                    j = base + i
                    k = 1.0 - al
                    R[j] = r / 255.0 * al + R[j] * k
                    G[j] = g / 255.0 * al + G[j] * k
                    B[j] = bl / 255.0 * al + B[j] * k
                    A[j] = al + A[j] * k
            return
        r, g, b = colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0
        al = colour[3] if len(colour) > 3 else 1.0
        if al >= 1.0:
            for row, a, e in self._spans(pts):
                j0 = row * self.sw
                n = e - a
                R[j0 + a:j0 + e] = array('d', [r]) * n
                G[j0 + a:j0 + e] = array('d', [g]) * n
                B[j0 + a:j0 + e] = array('d', [b]) * n
                A[j0 + a:j0 + e] = array('d', [1.0]) * n
            return
        k = 1.0 - al
        pr, pg, pb = r * al, g * al, b * al
        for row, a, e in self._spans(pts):
            j0 = row * self.sw
            for j in range(j0 + a, j0 + e):
                R[j] = pr + R[j] * k
                G[j] = pg + G[j] * k
                B[j] = pb + B[j] * k
                A[j] = al + A[j] * k

    def stroke(self, pts, width, colour, closed=True):
        """Round-jointed line of the given width (unit coordinates) along
        pts; drawn as quads and discs, which is exact for opaque colours."""
        hw = width / 2.0
        n = len(pts)
        segs = n if closed else n - 1
        aspect = self.sw / self.sh
        for i in range(segs):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
            dx, dy = (bx - ax) * aspect, by - ay
            ln = math.hypot(dx, dy)
            if ln == 0:
                continue
            nx, ny = -dy / ln * hw / aspect, dx / ln * hw
            self.fill([(ax + nx, ay + ny), (bx + nx, by + ny),
                       (bx - nx, by - ny), (ax - nx, ay - ny)], colour)
        for x, y in pts:
            self.fill(circle(x, y, hw / aspect, hw, 16), colour)

    def rect(self, colour):
        self.fill([(0, 0), (1, 0), (1, 1), (0, 1)], colour)

    def resolve(self):
        """Box-filter to the output size; returns rows of straight-alpha
        (r, g, b, a) byte tuples."""
        ss, sw, w = self.ss, self.sw, self.w
        norm = 1.0 / (ss * ss)
        out = []
        sums = [[0.0] * w for _ in range(4)]
        for y in range(self.h):
            for c in range(4):
                acc = sums[c]
                for x in range(w):
                    acc[x] = 0.0
                src = self.ch[c]
                for sy in range(y * ss, y * ss + ss):
                    base = sy * sw
                    for x in range(w):
                        s = base + x * ss
                        acc[x] += sum(src[s:s + ss])
            row = []
            for x in range(w):
                a = sums[3][x] * norm
                if a <= 1e-6:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(to_byte(sums[c][x] * norm / a)
                                 for c in range(3)) + (to_byte(a),))
            out.append(row)
        return out


def to_byte(v):
    return max(0, min(255, int(v * 255.0 + 0.5)))


def circle(cx, cy, rx, ry, n):
    return [(cx + rx * math.cos(2 * math.pi * i / n),
             cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(lerp(a, b, t) for a, b in zip(c1, c2))


def luminance(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def sparkle(cx, cy, r, aspect=1.0, waist=0.22):
    """Four-pointed star; aspect = height / width of the target picture."""
    pts = []
    for i in range(8):
        ang = math.pi / 2 * (i // 2) + (math.pi / 4 if i % 2 else 0.0)
        rr = r if i % 2 == 0 else r * waist
        pts.append((cx + rr * math.cos(ang), cy - rr * math.sin(ang) * aspect))
    return pts


# ---------------------------------------------------------------------------
# Icon
# ---------------------------------------------------------------------------

GEM_OUTLINE = (52, 24, 92)
QUILL_OUTLINE = (84, 52, 22)
QUILL_LIGHT = (255, 232, 160)
QUILL_DARK = (236, 190, 92)


def gem_geometry(x0=0.05, x1=0.79, top=0.10, girdle=0.36, culet=0.86):
    cx = (x0 + x1) / 2
    hw = (x1 - x0) / 2
    t0, t1 = cx - hw * 0.50, cx + hw * 0.50      # table corners
    gi0, gi1 = cx - hw * 0.30, cx + hw * 0.30    # inner girdle points
    T0, TM, T1 = (t0, top), (cx, top), (t1, top)
    G0, G1, G2, G3 = (x0, girdle), (gi0, girdle), (gi1, girdle), (x1, girdle)
    C = (cx, culet)
    # light falls from the upper left
    facets = [
        ([G0, T0, G1], (176, 128, 236)),
        ([T0, TM, G1], (214, 180, 250)),
        ([G1, TM, G2], (154, 104, 222)),
        ([TM, T1, G2], (186, 144, 240)),
        ([G2, T1, G3], (126, 80, 198)),
        ([G0, G1, C], (136, 86, 208)),
        ([G1, G2, C], (108, 62, 182)),
        ([G2, G3, C], (82, 42, 150)),
    ]
    outline = [T0, T1, G3, C, G0]
    return facets, outline, (T0, TM, T1, G0, G1, G2, G3, C)


def quill_geometry(size):
    nib = (0.585, 0.965)
    tip = (0.965, 0.335)
    ax, ay = tip[0] - nib[0], tip[1] - nib[1]
    ln = math.hypot(ax, ay)
    ux, uy = ax / ln, ay / ln
    nx, ny = -uy, ux          # points to the lower right of the axis
    bow = 0.035

    def at(t, off):
        b = bow * math.sin(math.pi * t)
        return (nib[0] + ax * t + nx * (off + b), nib[1] + ay * t + ny * (off + b))

    v0 = 0.24
    steps = 28 if size >= 48 else 10
    left, right = [], []
    for i in range(steps + 1):
        t = v0 + (1 - v0) * i / steps
        s = (t - v0) / (1 - v0)
        prof = math.sin(math.pi * min(1.0, s * 1.08)) ** 0.75 if s < 0.925 else 0.0
        prof = max(prof, 0.0)
        wl = 0.118 * prof * (0.85 + 0.15 * s)
        wr = 0.088 * prof
        left.append(at(t, -wl))
        right.append(at(t, wr))
    # small cuts in the vane (barbs parted) where there is room for them
    if size >= 48:
        for idx, depth in ((9, 0.55), (17, 0.5)):
            px, py = left[idx]
            cx, cy = at(v0 + (1 - v0) * (idx - 1.6) / steps, 0)
            left[idx] = (lerp(px, cx, depth), lerp(py, cy, depth))
        for idx, depth in ((13, 0.5),):
            px, py = right[idx]
            cx, cy = at(v0 + (1 - v0) * (idx - 1.6) / steps, 0)
            right[idx] = (lerp(px, cx, depth), lerp(py, cy, depth))
    vane_l = [at(v0, 0)] + left[1:] + [at(1.0, 0)]
    vane_r = [at(v0, 0)] + right[1:] + [at(1.0, 0)]
    vane = left + right[::-1]
    shaft = [at(0.08, 0), at(1.0, 0)]
    hw = 0.032
    nib_poly = [nib, at(0.10, -hw * 0.55), at(0.255, -hw), at(0.255, hw), at(0.10, hw * 0.55)]
    return vane, vane_l, vane_r, shaft, nib_poly


def draw_icon(size, background=None):
    ss = 4 if size >= 128 else max(4, 512 // size)
    cv = Canvas(size, size, ss)
    px = 1.0 / size
    if background is not None:
        cv.rect(background)
    facets, outline, pts = gem_geometry()
    ow = max(1.0 * px, 0.026)
    cv.stroke(outline, ow * 2, GEM_OUTLINE)
    cv.fill(outline, GEM_OUTLINE)
    for poly, col in facets:
        cv.fill(poly, col)
    T0, TM, T1, G0, G1, G2, G3, C = pts
    if size >= 32:
        # facet edges, a shade darker than the facets they part
        lw = max(0.75 * px, 0.007)
        for a, b in ((G0, G3), (T0, G1), (G1, TM), (TM, G2), (G2, T1),
                     (G1, C), (G2, C)):
            cv.stroke([a, b], lw, (98, 58, 170, 0.55), closed=False)
    # glint on the upper left facets
    cv.fill([(0.135, 0.335), (0.215, 0.17), (0.255, 0.17), (0.19, 0.335)],
            (255, 255, 255, 0.45))
    if size >= 48:
        cv.fill(sparkle(0.245, 0.145, 0.13, waist=0.2), (255, 255, 255))
    else:
        # a thin star would blur to grey here: a plus sitting on whole pixels
        cx, cy, arm = int(0.25 * size), int(0.16 * size), max(1, size // 14)
        for x0, y0, x1, y1 in ((cx - arm, cy, cx + arm + 1, cy + 1),
                               (cx, cy - arm, cx + 1, cy + arm + 1)):
            cv.fill([(x0 * px, y0 * px), (x1 * px, y0 * px),
                     (x1 * px, y1 * px), (x0 * px, y1 * px)], (255, 255, 255))

    vane, vane_l, vane_r, shaft, nib_poly = quill_geometry(size)
    qw = max((1.0 if size >= 32 else 0.6) * px, 0.024)
    cv.stroke(vane, qw * 2, QUILL_OUTLINE)
    cv.stroke(nib_poly, qw * 2, QUILL_OUTLINE)
    cv.stroke(shaft, qw * 2 + min(0.02, px), QUILL_OUTLINE, closed=False)
    cv.fill(vane_l, QUILL_LIGHT)
    cv.fill(vane_r, QUILL_DARK)
    cv.fill(nib_poly, (200, 150, 60))
    cv.stroke(shaft, max(px if size >= 24 else 0.9 * px, 0.014),
              (168, 112, 40), closed=False)
    return cv.resolve()


# ---------------------------------------------------------------------------
# About box background
# ---------------------------------------------------------------------------

BACK_W, BACK_H = 300, 200


def draw_background():
    W, H = BACK_W, BACK_H
    asp = W / H
    cv = Canvas(W, H, 3)
    top = (204, 200, 242)
    mid = (226, 220, 248)
    low = (250, 234, 226)
    glow_c, glow_x, glow_y = (255, 250, 238), 0.80, 0.16

    def sky(u, v):
        c = mix(top, mid, v / 0.5) if v < 0.5 else mix(mid, low, (v - 0.5) / 0.5)
        d = math.hypot((u - glow_x) * asp, v - glow_y)
        g = math.exp(-(d / 0.22) ** 2) * 0.85
        c = mix(c, glow_c, g)
        return c[0], c[1], c[2], 1.0

    cv.fill([(0, 0), (1, 0), (1, 1), (0, 1)], sky)

    rnd = random.Random(20240611)
    # faint stars, fewer towards the warm lower sky
    for _ in range(70):
        u, v = rnd.random(), rnd.random() ** 1.6 * 0.75
        r = 0.0035 + rnd.random() * 0.004
        col = (255, 255, 255) if rnd.random() < 0.7 else (255, 244, 200)
        a = 0.55 + rnd.random() * 0.45
        cv.fill(circle(u, v, r, r * asp, 8), col + (a,))
    for u, v, r in ((0.13, 0.12, 0.030), (0.38, 0.07, 0.020), (0.62, 0.22, 0.024),
                    (0.91, 0.40, 0.018), (0.23, 0.36, 0.016), (0.70, 0.06, 0.016),
                    (0.80, 0.16, 0.036)):
        cv.fill(sparkle(u, v, r, aspect=asp, waist=0.18), (255, 255, 255, 0.95))

    # crystal clusters: hexagonal prisms with pointed tips
    def crystal(bx, by, ang, length, width, tint, alpha):
        # lengths in picture heights; ang leans the prism from upright
        sa, ca = math.sin(ang), math.cos(ang)

        def p(t, s):
            return ((bx * asp + sa * length * t + ca * width * s) / asp,
                    by - ca * length * t + sa * width * s)

        shoulder = 0.78
        left = [p(0, -1), p(shoulder, -1), p(1, 0), p(shoulder + 0.05, -0.15), p(0, -0.15)]
        front = [p(0, -0.15), p(shoulder + 0.05, -0.15), p(1, 0), p(shoulder + 0.08, 0.45), p(0, 0.45)]
        right = [p(0, 0.45), p(shoulder + 0.08, 0.45), p(1, 0), p(shoulder, 1), p(0, 1)]
        cv.fill(left, mix(tint, (255, 255, 255), 0.3) + (alpha,))
        cv.fill(front, tint + (alpha,))
        cv.fill(right, mix(tint, (60, 40, 120), 0.35) + (alpha,))

    violet, blue, rose = (176, 150, 226), (150, 170, 226), (214, 160, 206)
    # lower left cluster
    crystal(0.10, 1.04, -0.30, 0.44, 0.040, violet, 0.30)
    crystal(0.045, 1.04, -0.62, 0.30, 0.032, blue, 0.26)
    crystal(0.17, 1.04, 0.10, 0.56, 0.046, violet, 0.32)
    crystal(0.245, 1.04, 0.42, 0.34, 0.036, rose, 0.26)
    # lower right cluster
    crystal(0.86, 1.04, 0.22, 0.50, 0.044, blue, 0.30)
    crystal(0.94, 1.04, 0.55, 0.34, 0.034, violet, 0.26)
    crystal(0.79, 1.04, -0.28, 0.36, 0.036, rose, 0.26)
    crystal(0.72, 1.04, -0.08, 0.22, 0.030, violet, 0.22)
    # small crystals drifting in the sky: two-faced rhombi
    for u, v, r, col in ((0.36, 0.50, 0.035, blue), (0.58, 0.40, 0.028, violet),
                         (0.66, 0.66, 0.022, rose), (0.08, 0.46, 0.024, violet)):
        hx, hy = r * 0.55 / asp, r * 1.1
        cv.fill([(u, v - hy), (u, v + hy), (u - hx, v)],
                mix(col, (255, 255, 255), 0.3) + (0.30,))
        cv.fill([(u, v - hy), (u + hx, v), (u, v + hy)],
                mix(col, (60, 40, 120), 0.3) + (0.30,))

    rows = cv.resolve()
    return [[px[:3] for px in row] for row in rows]


# ---------------------------------------------------------------------------
# Colour reduction
# ---------------------------------------------------------------------------

def median_cut(hist, n):
    """hist: {rgb: count}. Splits the most populous-by-range box until n
    boxes; returns their weighted means."""
    boxes = [list(hist.items())]

    def score(box):
        if len(box) < 2:
            return -1
        rng = max(max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3))
        return rng * math.sqrt(sum(c[1] for c in box))

    while len(boxes) < n:
        best = max(range(len(boxes)), key=lambda i: score(boxes[i]))
        box = boxes[best]
        if score(box) <= 0:
            break
        ranges = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
        k = ranges.index(max(ranges))
        box.sort(key=lambda c: (c[0][k], c[0]))
        total = sum(c[1] for c in box)
        acc, cut = 0, 1
        for i, c in enumerate(box):
            acc += c[1]
            if acc * 2 >= total:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    pal = []
    for box in boxes:
        t = sum(c[1] for c in box)
        pal.append(tuple(int(sum(c[0][k] * c[1] for c in box) / t + 0.5) for k in range(3)))
    return pal


def refine(hist, pal, rounds):
    """A few k-means rounds; deterministic."""
    for _ in range(rounds):
        acc = [[0, 0, 0, 0] for _ in pal]
        for c, n in hist.items():
            i = nearest(pal, c)
            a = acc[i]
            a[0] += c[0] * n
            a[1] += c[1] * n
            a[2] += c[2] * n
            a[3] += n
        pal = [tuple(int(a[k] / a[3] + 0.5) for k in range(3)) if a[3] else p
               for a, p in zip(acc, pal)]
    return pal


def nearest(pal, c):
    best, bd = 0, None
    for i, p in enumerate(pal):
        d = 3 * (p[0] - c[0]) ** 2 + 4 * (p[1] - c[1]) ** 2 + 2 * (p[2] - c[2]) ** 2
        if bd is None or d < bd:
            best, bd = i, d
    return best


def quantise(rows, ncolours, rounds=4, fixed=()):
    hist = {}
    for row in rows:
        for c in row:
            hist[c] = hist.get(c, 0) + 1
    pal = median_cut(hist, ncolours - len(fixed))
    pal = refine(hist, list(fixed) + pal, rounds)
    pal[:len(fixed)] = list(fixed)
    # distinct entries, sorted light to dark, padded to the full size
    uniq = sorted(set(pal), key=lambda p: (-luminance(p), p))
    while len(uniq) < ncolours:
        uniq.append(uniq[0])
    cache = {}
    idx = []
    for row in rows:
        out = []
        for c in row:
            i = cache.get(c)
            if i is None:
                i = cache[c] = nearest(uniq, c)
            out.append(i)
        idx.append(out)
    return uniq, idx


# ---------------------------------------------------------------------------
# File formats
# ---------------------------------------------------------------------------

def png_bytes(rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    prev = bytes(w * 4)
    for row in rows:
        cur = bytes(v for px in row for v in px)
        best = None
        for ft in range(5):
            f = png_filter(ft, cur, prev)
            cost = sum(b if b < 128 else 256 - b for b in f)
            if best is None or cost < best[0]:
                best = (cost, ft, f)
        raw.append(best[1])
        raw += best[2]
        prev = cur

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            chunk(b'IEND', b''))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_filter(ft, cur, prev):
    n = len(cur)
    out = bytearray(n)
    for i in range(n):
        a = cur[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        pred = (0, a, b, (a + b) // 2, paeth(a, b, c) if ft == 4 else 0)[ft]
        out[i] = (cur[i] - pred) & 0xff
    return out


def png_read(data):
    """Decodes the 8-bit RGBA PNGs written above; returns (w, h, rows)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'PNG signature'
    pos, idat, hdr = 8, b'', None
    while pos < len(data):
        ln, = struct.unpack('>I', data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + ln]
        crc, = struct.unpack('>I', data[pos + 8 + ln:pos + 12 + ln])
        assert crc == zlib.crc32(kind + body) & 0xffffffff, 'PNG chunk CRC'
        if kind == b'IHDR':
            hdr = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + ln
    w, h, depth, ctype = hdr[0], hdr[1], hdr[2], hdr[3]
    assert (depth, ctype) == (8, 6), 'PNG must be 8-bit RGBA'
    raw = zlib.decompress(idat)
    stride = w * 4
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[ft]
            line[i] = (line[i] + pred) & 0xff
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(w)])
        prev = line
    return w, h, rows


def bmp_bytes(idx_rows, palette, bits):
    h, w = len(idx_rows), len(idx_rows[0])
    ncol = 1 << bits
    assert len(palette) == ncol
    stride = ((w * bits + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(idx_rows):          # bottom-up
        line = bytearray()
        if bits == 8:
            line += bytes(row)
        else:
            for x in range(0, w, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < w else 0
                line.append(hi << 4 | lo)
        line += bytes(stride - len(line))
        pixels += line
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    off = 14 + 40 + len(pal)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(pixels),
                       2835, 2835, ncol, 0)
    head = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    return head + info + pal + bytes(pixels)


def bmp_read(data):
    """Parses the palettised BMPs written above; returns (w, h, bits,
    palette, index rows top-down)."""
    magic, fsize, _, _, off = struct.unpack('<2sIHHI', data[:14])
    assert magic == b'BM' and fsize == len(data), 'BMP file header'
    (size, w, h, planes, bits, comp, isize, _, _, used,
     _) = struct.unpack('<IiiHHIIiiII', data[14:54])
    assert size == 40 and planes == 1 and comp == 0 and h > 0, 'BITMAPINFOHEADER'
    ncol = used or (1 << bits)
    assert ncol == 1 << bits, 'full palette'
    pal = [tuple(data[54 + 4 * i:57 + 4 * i][::-1]) for i in range(ncol)]
    assert off == 54 + 4 * ncol, 'pixel offset'
    stride = ((w * bits + 31) // 32) * 4
    assert isize == stride * h and off + isize == len(data), 'pixel size'
    rows = []
    for y in range(h):
        line = data[off + (h - 1 - y) * stride:off + (h - y) * stride]
        if bits == 8:
            rows.append(list(line[:w]))
        else:
            rows.append([(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15
                         for x in range(w)])
    return w, h, bits, pal, rows


def dib_icon_bytes(rows):
    """32-bit DIB entry for an .ico: BGRA rows bottom-up, then the AND mask."""
    h, w = len(rows), len(rows[0])
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mstride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mstride)
        for x, px in enumerate(row):
            if px[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0,
                       len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(mask)


def ico_bytes(entries):
    """entries: list of (size, payload bytes)."""
    head = struct.pack('<HHH', 0, 1, len(entries))
    off = 6 + 16 * len(entries)
    dirs, blobs = b'', b''
    for size, blob in entries:
        dim = 0 if size >= 256 else size
        dirs += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(blob), off)
        blobs += blob
        off += len(blob)
    return head + dirs + blobs


def ico_read(data):
    """Returns {size: rows} for each entry of an .ico written above."""
    res, typ, n = struct.unpack('<HHH', data[:6])
    assert res == 0 and typ == 1, 'ICO header'
    out = {}
    for i in range(n):
        w, h, _, _, planes, bpp, ln, off = struct.unpack(
            '<BBBBHHII', data[6 + 16 * i:22 + 16 * i])
        w, h = w or 256, h or 256
        blob = data[off:off + ln]
        assert len(blob) == ln, 'ICO entry inside the file'
        if blob[:8] == b'\x89PNG\r\n\x1a\n':
            pw, ph, rows = png_read(blob)
            assert (pw, ph) == (w, h), 'ICO PNG entry size'
        else:
            size, bw, bh, _, bits = struct.unpack('<IiiHH', blob[:16])
            assert size == 40 and bits == 32 and (bw, bh) == (w, 2 * h), 'ICO DIB entry'
            assert ln == 40 + w * h * 4 + ((w + 31) // 32) * 4 * h, 'ICO DIB length'
            rows = []
            for y in range(h):
                base = 40 + (h - 1 - y) * w * 4
                rows.append([(blob[base + 4 * x + 2], blob[base + 4 * x + 1],
                              blob[base + 4 * x], blob[base + 4 * x + 3])
                             for x in range(w)])
        out[w] = rows
    return out


# ---------------------------------------------------------------------------

def build():
    """Returns {relative path: bytes} and the pixel data for the checks."""
    files, expect = {}, {}
    icons = {}
    for s in ICON_SIZES:
        icons[s] = draw_icon(s)
        rel = 'icons/hicolor/%dx%d/apps/mirut_e.png' % (s, s)
        files[rel] = png_bytes(icons[s])
        expect[rel] = ('png', s, icons[s])
    files['mainicon.png'] = files['icons/hicolor/256x256/apps/mirut_e.png']
    expect['mainicon.png'] = ('png', 256, icons[256])
    files['mainicon.ico'] = ico_bytes(
        [(s, files['icons/hicolor/256x256/apps/mirut_e.png'] if s >= 256
          else dib_icon_bytes(icons[s])) for s in ICO_SIZES])
    expect['mainicon.ico'] = ('ico', None, {s: icons[s] for s in ICO_SIZES})

    back = draw_background()
    pal, idx = quantise(back, 256, rounds=3)
    files['aboutback.bmp'] = bmp_bytes(idx, pal, 8)
    expect['aboutback.bmp'] = ('bmp', (BACK_W, BACK_H, 8), (pal, idx))

    small = [[px[:3] for px in row] for row in draw_icon(32, background=DIALOG_GREY)]
    pal, idx = quantise(small, 16, rounds=6,
                        fixed=(DIALOG_GREY, (255, 255, 255), GEM_OUTLINE,
                               QUILL_OUTLINE, QUILL_LIGHT, QUILL_DARK))
    files['aboutimage.bmp'] = bmp_bytes(idx, pal, 4)
    expect['aboutimage.bmp'] = ('bmp', (32, 32, 4), (pal, idx))
    return files, expect


def verify(rel, data, exp):
    kind, dims, content = exp
    if kind == 'png':
        w, h, rows = png_read(data)
        assert (w, h) == (dims, dims) and rows == content, rel + ': PNG pixels'
    elif kind == 'ico':
        got = ico_read(data)
        assert sorted(got) == sorted(content), rel + ': ICO sizes'
        for s in content:
            assert got[s] == content[s], rel + ': ICO %d px pixels' % s
    else:
        w, h, bits, pal, rows = bmp_read(data)
        assert (w, h, bits) == dims, rel + ': BMP size or depth'
        assert (pal, rows) == content, rel + ': BMP pixels'
        for c in pal:
            assert c not in TEXT_COLOURS, rel + ': palette holds a text colour'
        if rel == 'aboutback.bmp':
            used = {i for row in rows for i in row}
            dark = min(luminance(pal[i]) for i in used)
            assert dark > 150, rel + ': too dark for the text (%.1f)' % dark


def main(argv):
    check_only = '--check' in argv[1:]
    files, expect = build()
    stale = []
    for rel in sorted(files):
        path = os.path.join(RES, rel)
        if check_only:
            try:
                with open(path, 'rb') as f:
                    on_disk = f.read()
            except OSError:
                on_disk = None
            if on_disk != files[rel]:
                stale.append(rel)
                continue
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            tmp = path + '.tmp'
            with open(tmp, 'wb') as f:
                f.write(files[rel])
                f.flush()
                os.fsync(f.fileno())
            os.replace(tmp, path)
            with open(path, 'rb') as f:
                if f.read() != files[rel]:
                    raise SystemExit(rel + ': read back differs from what was written')
        verify(rel, files[rel], expect[rel])
        print(('ok      ' if check_only else 'wrote   ') + rel)
    if stale:
        for rel in stale:
            print('differs ' + rel)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
