#!/usr/bin/env python3
"""Makes the five arenas the levels are fought in, content/models/arenas/Arena_N_{Ground,Props}.glb, with
Blender in background mode. Run it with plain Python (it starts Blender itself) or under Blender:

    content/tools/make_arenas.py [--only 0,3] [--preview DIR]
    blender -b --factory-startup --python content/tools/make_arenas.py -- [same options]

Needs Debian's blender and python3-numpy (its glTF exporter uses numpy); the game's build does not.
--preview renders each arena from the match camera with Workbench to DIR as PNG files.

Each arena is two rigid meshes in the game's coordinates (+X right, +Y up, +Z towards the opponent; Blender
position = (x, -z, y), exported Y-up): the ground, which only receives shadows, and the props, which cast them.
Every face carries its colour as a vertex colour (linear, as glTF has it) on one white material, so a file is
one primitive and one draw call. The fight stands at the origin (the player) and FIGHT_DISTANCE ahead (the
opponent); every camera of the match stands on the +X side looking across to -X. So the props stand at the
edges: a clear disc around the fight, nothing on the cameras' side of it, the tall pieces behind the fighters
and at the far sides, where they frame the picture without covering a fighter."""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))
OUT_DIR = os.path.join(CONTENT, "models", "arenas")

try:
    import bpy  # noqa: F401
    import bmesh  # noqa: F401
    IN_BLENDER = True
except ImportError:
    IN_BLENDER = False

sys.path.insert(0, HERE)
import blender_run  # noqa: E402

FOCUS = (0.0, 0.0, 0.75)  # the middle of the fight on the ground
CLEAR = 3.6               # metres around FOCUS where nothing stands but the ground
CAMERA_SIDE = 1.2         # no prop with x above this nearer than SAFE_FAR: the cameras stand there
SAFE_FAR = 9.0
MAX_TRIANGLES = 9000      # per file: the window's frame budget on a software rasteriser


# --- colours and the mesh being built --------------------------------------------------------------------------
def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def shade(colour, k):
    """A display colour (hex or tuple) scaled by k, clamped."""
    c = rgb(colour) if isinstance(colour, str) else colour
    return tuple(max(0.0, min(1.0, x * k)) for x in c)


def mix(a, b, t):
    a = rgb(a) if isinstance(a, str) else a
    b = rgb(b) if isinstance(b, str) else b
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Mesh:
    """Vertices in game coordinates, faces (counter-clockwise seen from outside, in the right-handed frame of
    the numbers as written) with a display colour each, or one a corner. A smooth mesh shares its vertices
    between faces (a corner's colour is then its vertex's); a faceted one gives every face its own."""

    def __init__(self, smooth=False):
        self.verts = []
        self.faces = []
        self.colours = []  # per face: one colour, or a list of one per corner
        self.smooth = smooth

    def vert(self, p):
        self.verts.append((float(p[0]), float(p[1]), float(p[2])))
        return len(self.verts) - 1

    def face(self, idx, colour):
        self.faces.append(tuple(idx))
        if isinstance(colour, list):
            self.colours.append([rgb(c) if isinstance(c, str) else tuple(c) for c in colour])
        else:
            self.colours.append(rgb(colour) if isinstance(colour, str) else tuple(colour))

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)


def rot_y(p, angle):
    c, s = math.cos(angle), math.sin(angle)
    return (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)


def place(p, at, angle=0.0, scale=(1, 1, 1)):
    q = rot_y((p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]), angle)
    return (q[0] + at[0], q[1] + at[1], q[2] + at[2])


def box(m, at, size, colour, angle=0.0, top=None):
    """A box standing on `at` (its bottom's centre), turned by `angle` about Y; `top` colours its top face."""
    sx, sy, sz = size[0] / 2, size[1], size[2] / 2
    corners = [(-sx, 0, -sz), (sx, 0, -sz), (sx, 0, sz), (-sx, 0, sz),
               (-sx, sy, -sz), (sx, sy, -sz), (sx, sy, sz), (-sx, sy, sz)]
    i = [m.vert(place(c, at, angle)) for c in corners]
    side = colour
    m.face([i[0], i[1], i[2], i[3]], shade(side, 0.8))
    m.face([i[4], i[7], i[6], i[5]], top or side)
    m.face([i[0], i[4], i[5], i[1]], side)
    m.face([i[1], i[5], i[6], i[2]], shade(side, 0.95))
    m.face([i[2], i[6], i[7], i[3]], side)
    m.face([i[3], i[7], i[4], i[0]], shade(side, 0.95))


def prism(m, at, r0, r1, height, seg, colour, angle=0.0, cap=True, top_colour=None, lean=(0, 0)):
    """A cylinder, cone (r1 = 0) or frustum standing on `at`, `seg` sides; `lean` moves its top sideways."""
    bottom = [m.vert(place((r0 * math.cos(2 * math.pi * k / seg), 0, r0 * math.sin(2 * math.pi * k / seg)), at,
                           angle)) for k in range(seg)]
    if r1 > 0:
        top = [m.vert(place((lean[0] + r1 * math.cos(2 * math.pi * k / seg), height,
                             lean[1] + r1 * math.sin(2 * math.pi * k / seg)), at, angle)) for k in range(seg)]
    else:
        tip = m.vert(place((lean[0], height, lean[1]), at, angle))
    for k in range(seg):
        a, b = bottom[k], bottom[(k + 1) % seg]
        tone = shade(colour, 0.86 + 0.14 * math.cos(2 * math.pi * (k + 0.5) / seg + 0.7))
        if r1 > 0:
            m.face([a, top[k], top[(k + 1) % seg], b], tone)
        else:
            m.face([a, tip, b], tone)
    if cap:
        m.face(bottom, shade(colour, 0.7))
        if r1 > 0:
            m.face(list(reversed(top)), top_colour or colour)


def blob(m, at, radii, colour, rng, rings=4, seg=7, jitter=0.18, flat_bottom=False):
    """A lumpy low-poly ball: a rock, a bush, a canopy, a snow heap."""
    rows = []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        y = math.cos(theta)
        ring = []
        for k in range(seg if 0 < r < rings else 1):
            phi = 2 * math.pi * k / seg + (0.5 if r % 2 else 0)
            s = math.sin(theta)
            j = 1 + rng.uniform(-jitter, jitter)
            p = (radii[0] * s * math.cos(phi) * j, radii[1] * y * j, radii[2] * s * math.sin(phi) * j)
            if flat_bottom and p[1] < 0:
                p = (p[0], p[1] * 0.25, p[2])
            ring.append(m.vert((at[0] + p[0], at[1] + p[1], at[2] + p[2])))
        rows.append(ring)
    for r in range(rings):
        a, b = rows[r], rows[r + 1]
        for k in range(seg):
            tone = shade(colour, 1.05 - 0.3 * r / rings + rng.uniform(-0.05, 0.05))
            if len(a) == 1:
                m.face([a[0], b[(k + 1) % seg], b[k]], tone)
            elif len(b) == 1:
                m.face([a[k], a[(k + 1) % seg], b[0]], tone)
            else:
                m.face([a[k], a[(k + 1) % seg], b[(k + 1) % seg], b[k]], tone)


def ground(m, height, colour, tile=1.5, near=10.0, far=40.0):
    """The ground around FOCUS: a grid of `tile`-metre cells out to `near` metres (flagstones, patches of
    grass), coarser cells growing out to `far`, past the fog. `height(x, z)` lifts it, `colour(x, z)` paints
    each cell of a faceted mesh (flagstones), each vertex of a smooth one (grass, sand, snow: shared vertices,
    a quarter of a faceted grid's). Faces point up."""
    steps = [0.0]
    while steps[-1] < near:
        steps.append(steps[-1] + tile)
    size = tile
    while steps[-1] < far:
        size *= 1.5
        steps.append(steps[-1] + size)
    xs = [-v for v in reversed(steps[1:])] + steps
    index = {}

    def vert(i, j):
        if (i, j) not in index:
            x, z = FOCUS[0] + xs[i], FOCUS[2] + xs[j]
            index[(i, j)] = m.vert((x, height(x, z), z))
        return index[(i, j)]

    def at(i, j):
        return colour(FOCUS[0] + xs[i], FOCUS[2] + xs[j])
    for i in range(len(xs) - 1):
        for j in range(len(xs) - 1):
            corners = [(i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)]
            if m.smooth:
                paint = [at(a, b) for a, b in corners]
            else:
                paint = colour(FOCUS[0] + (xs[i] + xs[i + 1]) / 2, FOCUS[2] + (xs[j] + xs[j + 1]) / 2)
            m.face([vert(a, b) for a, b in corners], paint)
    return m


def clear_of_fight(x, z, margin=0.0):
    """Whether a prop of `margin` metres' reach at (x, z) keeps out of the fight and the cameras' way."""
    d = math.hypot(x - FOCUS[0], z - FOCUS[2])
    if d < CLEAR + margin:
        return False
    return not (x > CAMERA_SIDE - margin and d < SAFE_FAR)


def scatter(rng, count, r_min, r_max, margin, arc=(0, 2 * math.pi), tries=400):
    """Points around FOCUS between two radii, clear of the fight, spread apart."""
    out = []
    for _ in range(tries):
        if len(out) >= count:
            break
        a = rng.uniform(*arc)
        r = math.sqrt(rng.uniform(r_min ** 2, r_max ** 2))
        x, z = FOCUS[0] + r * math.cos(a), FOCUS[2] + r * math.sin(a)
        if not clear_of_fight(x, z, margin):
            continue
        if any(math.hypot(x - px, z - pz) < margin * 2.2 for px, pz in out):
            continue
        out.append((x, z))
    return out


def noise(x, z, seed=0.0):
    return (math.sin(x * 1.7 + seed) * math.cos(z * 1.3 - seed * 0.7) + math.sin((x + z) * 0.6 + seed * 2.1)) / 2


# --- the arenas ----------------------------------------------------------------------------------------------------
def courtyard():
    """A castle courtyard: flagstones, curtain walls with crenels and two towers behind, banners, a gate, crates,
    barrels and a well at the sides."""
    rng = random.Random(10)
    g = Mesh(smooth=True)
    stone = ("#A99C86", "#988B76", "#B5A990", "#8E826E")

    def flag(x, z):  # worn paving: a stone colour hashed from each vertex of the grid
        i = (int(round(x / 1.5)) * 73856093) ^ (int(round(z / 1.5)) * 19349663)
        base = stone[i % 4]
        d = math.hypot(x - FOCUS[0], z - FOCUS[2])
        return shade(base, 1.0 - 0.15 * max(0, d - 14) / 20)
    ground(g, lambda x, z: 0.0, flag)
    p = Mesh()
    wall, wall_dark, roof = "#8F8677", "#6F675B", "#5A3A2E"
    # The curtain wall: an arc behind the fight, from the far left round to the far right.
    radius = 13.0
    steps = 24
    a0, a1 = math.radians(100), math.radians(265)
    for k in range(steps):
        a = a0 + (a1 - a0) * (k + 0.5) / steps
        x, z = FOCUS[0] + radius * math.cos(a), FOCUS[2] + radius * math.sin(a)
        seg_len = radius * (a1 - a0) / steps + 0.05
        turn = -a + math.pi / 2
        box(p, (x, 0, z), (seg_len, 3.4, 1.2), wall, turn, top=shade(wall, 1.1))
        for c in (-0.25, 0.25):  # crenels
            off = rot_y((c * seg_len, 0, 0), turn)
            box(p, (x + off[0], 3.4, z + off[2]), (seg_len * 0.3, 0.6, 1.2), wall, turn)
        if k % 4 == 2:  # a banner hanging down the wall's face
            inward = (-math.cos(a) * 0.62, 0, -math.sin(a) * 0.62)
            # Green and ochre: the fighters are told apart by their blue and red in the window tests.
            colour = "#2F6B3A" if k % 8 == 2 else "#B8862B"
            box(p, (x + inward[0], 1.0, z + inward[2]), (0.9, 2.2, 0.05), colour, turn)
            box(p, (x + inward[0] * 1.04, 2.2, z + inward[2] * 1.04), (0.3, 0.3, 0.05), "#E3C76A", turn)
    # Two towers where the wall turns, and the gatehouse in the middle.
    for a in (math.radians(128), math.radians(232)):
        x, z = FOCUS[0] + radius * math.cos(a), FOCUS[2] + radius * math.sin(a)
        prism(p, (x, 0, z), 2.0, 1.9, 5.5, 10, wall_dark)
        for k in range(10):
            b = 2 * math.pi * k / 10
            if k % 2 == 0:
                box(p, (x + 1.85 * math.cos(b), 5.5, z + 1.85 * math.sin(b)), (0.5, 0.6, 0.5), wall_dark, -b)
        prism(p, (x, 5.5, z), 2.2, 0.0, 3.0, 10, roof, cap=False)
    a = math.radians(180)
    gx, gz = FOCUS[0] + radius * math.cos(a) + 0.2, FOCUS[2]
    box(p, (gx, 0, gz - 2.0), (1.6, 4.6, 1.4), wall_dark, math.pi / 2)
    box(p, (gx, 0, gz + 2.0), (1.6, 4.6, 1.4), wall_dark, math.pi / 2)
    box(p, (gx, 3.6, gz), (1.6, 1.0, 2.6), wall_dark, math.pi / 2)
    box(p, (gx + 0.1, 0, gz), (0.2, 3.6, 2.6), "#3E2B1E", math.pi / 2)  # the gate's door
    # Crates, barrels and a well at the sides of the picture, clear of the fight.
    for (x, z) in scatter(rng, 7, 5.0, 9.5, 0.7):
        if rng.random() < 0.5:
            box(p, (x, 0, z), (0.8, 0.8, 0.8), "#8A6238", rng.uniform(0, 1.5), top="#9E7444")
            if rng.random() < 0.5:
                box(p, (x, 0.8, z), (0.55, 0.55, 0.55), "#7A5430", rng.uniform(0, 1.5))
        else:
            prism(p, (x, 0, z), 0.36, 0.36, 0.95, 8, "#6E4A2A", top_colour="#5A3C22")
            prism(p, (x, 0.3, z), 0.39, 0.39, 0.08, 8, "#3A3A3A", cap=False)
            prism(p, (x, 0.65, z), 0.39, 0.39, 0.08, 8, "#3A3A3A", cap=False)
    wx, wz = FOCUS[0] - 5.5, FOCUS[2] + 5.0
    prism(p, (wx, 0, wz), 1.0, 1.0, 0.8, 12, "#8C8272", top_colour="#2A3440")
    for s in (-1, 1):
        box(p, (wx + 0.9 * s, 0.8, wz), (0.15, 1.5, 0.15), "#5A3C22")
    prism(p, (wx, 2.3, wz), 1.3, 0.0, 0.8, 4, roof, angle=math.pi / 4, cap=False)
    return g, p


def forest():
    """A forest clearing: grass with a trodden earth ring, leafy trees all round, bushes, stumps, a fallen log,
    mossy rocks, mushrooms."""
    rng = random.Random(20)
    g = Mesh(smooth=True)

    def grass(x, z):
        d = math.hypot(x - FOCUS[0], z - FOCUS[2])
        n = noise(x, z, 1.3)
        if d < 3.2:
            return mix("#7A6444", "#6B5A3C", 0.5 + 0.5 * n)
        base = mix("#4E7A34", "#628C3E", 0.5 + 0.5 * n)
        return mix(base, "#3C5E2C", min(1.0, max(0, d - 10) / 20))
    ground(g, lambda x, z: 0.0 if math.hypot(x, z) < 12 else 0.05 * (math.hypot(x, z) - 12) *
           (1 + noise(x, z, 3)), grass)
    p = Mesh()
    trunk, leaves = "#5C4030", ("#3F6B2A", "#4B7D31", "#355C25", "#5A8A36")
    spots = scatter(rng, 22, 6.0, 16.0, 1.3)
    for (x, z) in spots:
        h = rng.uniform(2.0, 3.2)
        prism(p, (x, 0, z), 0.22, 0.16, h, 6, trunk, cap=False)
        for layer in range(rng.choice((2, 3))):
            r = rng.uniform(1.0, 1.5) * (1 - 0.18 * layer)
            off = (rng.uniform(-0.3, 0.3), h + 0.5 + layer * 0.9, rng.uniform(-0.3, 0.3))
            blob(p, (x + off[0], off[1], z + off[2]), (r, r * 0.85, r), rng.choice(leaves), rng, rings=3, seg=6)
    for (x, z) in scatter(rng, 10, 4.2, 8.0, 0.6):
        kind = rng.random()
        if kind < 0.45:
            blob(p, (x, 0.25, z), (0.6, 0.45, 0.55), rng.choice(leaves), rng, flat_bottom=True)
        elif kind < 0.7:
            blob(p, (x, 0.15, z), (0.5, 0.35, 0.45), "#7D7F78", rng, flat_bottom=True)
            blob(p, (x, 0.42, z), (0.35, 0.12, 0.3), "#5C7A3A", rng, rings=3, seg=6)  # moss on top
        elif kind < 0.85:
            prism(p, (x, 0, z), 0.32, 0.28, 0.45, 8, trunk, top_colour="#C8A878")
        else:
            for k in range(3):
                mx, mz = x + rng.uniform(-0.3, 0.3), z + rng.uniform(-0.3, 0.3)
                prism(p, (mx, 0, mz), 0.04, 0.04, 0.18, 5, "#EDE6D6", cap=False)
                prism(p, (mx, 0.16, mz), 0.14, 0.0, 0.1, 7, "#B8322A", cap=False)
    # A fallen log at the back left.
    lx, lz = FOCUS[0] - 5.2, FOCUS[2] + 3.8
    n = 8
    ring0 = [p.vert((lx + 0.3 * math.cos(2 * math.pi * k / n) * 0.3, 0.3 + 0.3 * math.sin(2 * math.pi * k / n),
                     lz - 1.6 + 0.3 * math.cos(2 * math.pi * k / n))) for k in range(n)]
    ring1 = [p.vert((lx + 0.3 * math.cos(2 * math.pi * k / n) * 0.3 - 0.6, 0.3 + 0.3 * math.sin(2 * math.pi * k / n),
                     lz + 1.6 + 0.3 * math.cos(2 * math.pi * k / n))) for k in range(n)]
    for k in range(n):
        p.face([ring0[k], ring0[(k + 1) % n], ring1[(k + 1) % n], ring1[k]], shade(trunk, 0.85 + 0.1 * (k % 2)))
    p.face(list(reversed(ring0)), "#C8A878")
    p.face(ring1, "#C8A878")
    return g, p


def desert():
    """Desert ruins: wind-rippled sand with dunes beyond, broken sandstone columns, a wall with an arch, fallen
    drums, an obelisk, scrub."""
    rng = random.Random(30)
    g = Mesh(smooth=True)

    def sand_height(x, z):
        d = math.hypot(x - FOCUS[0], z - FOCUS[2])
        if d < 9:
            return 0.0
        return (d - 9) * 0.12 * (1.2 + noise(x * 0.4, z * 0.4, 5))

    def sand(x, z):
        n = noise(x * 1.5, z * 1.5, 2.2)
        return mix("#D9BD86", "#E6CC98", 0.5 + 0.5 * n)
    ground(g, sand_height, sand)
    p = Mesh()
    stone = "#C9A66B"
    ring = 8.5
    for k, a_deg in enumerate((105, 130, 155, 205, 230, 255)):
        a = math.radians(a_deg)
        x, z = FOCUS[0] + ring * math.cos(a), FOCUS[2] + ring * math.sin(a)
        h = (4.8, 2.1, 3.6, 4.8, 1.4, 3.0)[k]
        box(p, (x, 0, z), (1.1, 0.35, 1.1), shade(stone, 0.9))
        prism(p, (x, 0.35, z), 0.42, 0.38, h, 10, stone, top_colour=shade(stone, 1.1))
        if h > 4:
            box(p, (x, 0.35 + h, z), (1.1, 0.35, 1.1), shade(stone, 0.95))
    # A wall with an arch behind the fight.
    wx = FOCUS[0] - 11.0
    for s in (-1, 1):
        box(p, (wx, 0, FOCUS[2] + s * 2.4), (1.0, 4.4, 2.6), stone, 0)
        box(p, (wx, 0, FOCUS[2] + s * 5.2), (1.0, 2.6 - 0.8 * (s > 0), 3.0), shade(stone, 0.92), 0)
    box(p, (wx, 3.3, FOCUS[2]), (1.0, 1.1, 2.4), shade(stone, 1.04), 0)
    # Fallen drums and blocks, an obelisk, scrub.
    for (x, z) in scatter(rng, 6, 4.5, 8.0, 0.8):
        if rng.random() < 0.5:
            a = rng.uniform(0, math.pi)
            n = 10
            c, s = math.cos(a), math.sin(a)
            ends = []
            for e in (-0.5, 0.5):
                ends.append([p.vert((x + e * c + 0.4 * math.cos(2 * math.pi * k / n) * -s, 0.4 + 0.4 *
                                     math.sin(2 * math.pi * k / n), z + e * s + 0.4 * math.cos(2 * math.pi * k / n) * c))
                             for k in range(n)])
            for k in range(n):
                p.face([ends[0][k], ends[0][(k + 1) % n], ends[1][(k + 1) % n], ends[1][k]],
                       shade(stone, 0.85 + 0.15 * math.sin(k)))
            p.face(ends[0], shade(stone, 1.08))
            p.face(list(reversed(ends[1])), shade(stone, 1.08))
        else:
            box(p, (x, 0, z), (rng.uniform(0.7, 1.2), rng.uniform(0.4, 0.8), rng.uniform(0.6, 1.0)),
                shade(stone, rng.uniform(0.85, 1.0)), rng.uniform(0, 1.5))
    ox, oz = FOCUS[0] - 7.0, FOCUS[2] - 7.5
    box(p, (ox, 0, oz), (1.4, 0.5, 1.4), shade(stone, 0.9))
    prism(p, (ox, 0.5, oz), 0.55, 0.35, 5.0, 4, "#B8935A", angle=math.pi / 4, top_colour="#B8935A")
    prism(p, (ox, 5.5, oz), 0.35, 0.0, 0.6, 4, "#D4AF37", angle=math.pi / 4, cap=False)
    for (x, z) in scatter(rng, 8, 5.0, 12.0, 0.5):
        blob(p, (x, 0.15, z), (0.4, 0.25, 0.4), rng.choice(("#8A8A4A", "#7A7040")), rng, rings=3, seg=6,
             flat_bottom=True)
    return g, p


def snowfield():
    """A snowfield: drifts, snow-laden pines in stands, grey boulders with snow caps, mountains on the horizon."""
    rng = random.Random(40)
    g = Mesh(smooth=True)

    def drift(x, z):
        d = math.hypot(x - FOCUS[0], z - FOCUS[2])
        return 0.0 if d < 6 else (d - 6) * 0.04 * (1 + noise(x * 0.5, z * 0.5, 7))

    def snow(x, z):
        n = noise(x * 0.9, z * 0.9, 4.4)
        return mix("#E6EDF3", "#F4F7FA", 0.5 + 0.5 * n)
    ground(g, drift, snow)
    p = Mesh()
    needles, snowcap = ("#24442E", "#2C5236", "#1F3B28"), "#EEF3F7"
    for (x, z) in scatter(rng, 18, 6.0, 17.0, 1.1):
        h = rng.uniform(3.0, 5.0)
        y0 = drift(x, z)
        prism(p, (x, y0, z), 0.16, 0.12, 0.8, 5, "#4A3626", cap=False)
        layers = 3
        for k in range(layers):
            r = (1.2 - 0.3 * k) * h / 4
            base = y0 + 0.6 + k * h * 0.24
            prism(p, (x, base, z), r, 0.0, h * 0.42, 7, rng.choice(needles), cap=True)
            prism(p, (x, base + h * 0.42 * 0.55, z), r * 0.47, 0.0, h * 0.42 * 0.45, 7, snowcap, cap=False)
    for (x, z) in scatter(rng, 9, 4.5, 12.0, 0.9):
        s = rng.uniform(0.5, 1.1)
        blob(p, (x, 0.2 * s, z), (0.9 * s, 0.6 * s, 0.8 * s), "#7E858C", rng, flat_bottom=True)
        blob(p, (x, 0.62 * s, z), (0.7 * s, 0.22 * s, 0.6 * s), snowcap, rng, rings=3, seg=7, jitter=0.1)
    # Mountains round the back, in the fog.
    for k in range(9):
        a = math.radians(95 + k * 21 + rng.uniform(-5, 5))
        r = rng.uniform(30, 36)
        x, z = FOCUS[0] + r * math.cos(a), FOCUS[2] + r * math.sin(a)
        h = rng.uniform(9, 15)
        prism(p, (x, 0, z), rng.uniform(7, 10), 0.0, h, 6, "#8C9AAA", angle=rng.uniform(0, 1), cap=False)
        prism(p, (x, h * 0.62, z), 0.0001 + 0.38 * 8.5, 0.0, h * 0.38, 6, "#F0F4F8", cap=False)
    return g, p


def hall():
    """A torch-lit hall at dusk, open to the sky: flagstones with a red runner under the fight, two rows of
    pillars with torches, the back wall with tall windows and a throne on its dais, banners."""
    rng = random.Random(50)
    g = Mesh(smooth=True)

    def floor(x, z):
        i = (int(round(x / 1.5)) * 73856093) ^ (int(round(z / 1.5)) * 19349663)
        return ("#5E5852", "#55504A", "#67605A")[i % 3]
    ground(g, lambda x, z: 0.0, floor)
    p = Mesh()
    # The red runner down the hall, under the fight and on to the throne.
    box(p, (FOCUS[0] - 4.0, 0, FOCUS[2]), (15.0, 0.02, 2.4), "#7A1E22")
    pillar, wall = "#6A625A", "#4E4842"
    # Pillars along both sides of the runner, each with a torch facing the fight.
    for s in (-1, 1):
        for k in range(5):
            x = FOCUS[0] - 9 + k * 3.0
            z = FOCUS[2] + s * 5.0
            if not clear_of_fight(x, z, 0.6):
                continue
            box(p, (x, 0, z), (1.0, 0.4, 1.0), shade(pillar, 0.9))
            prism(p, (x, 0.4, z), 0.4, 0.4, 5.6, 8, pillar)
            box(p, (x, 6.0, z), (1.1, 0.5, 1.1), shade(pillar, 0.95))
            tz = z - s * 0.5
            box(p, (x, 2.2, tz), (0.12, 0.5, 0.12), "#3A2A1E")
            prism(p, (x, 2.7, tz), 0.13, 0.17, 0.14, 6, "#2A2A2A", top_colour="#FFB347")
            prism(p, (x, 2.84, tz), 0.16, 0.0, 0.45, 6, "#FFB02E", cap=False)
            prism(p, (x, 2.86, tz), 0.09, 0.0, 0.3, 6, "#FFF1A8", cap=False)
    # The back wall with tall windows of the dusk sky, the dais and the throne.
    wx = FOCUS[0] - 12.0
    for k in range(-4, 5):
        z = FOCUS[2] + k * 2.2
        box(p, (wx, 0, z), (1.0, 7.0 if k % 2 == 0 else 1.5, 1.2 if k % 2 == 0 else 1.0), wall, 0)
        if k % 2:
            box(p, (wx, 5.6, z), (1.0, 1.4, 1.0), wall, 0)
            box(p, (wx - 0.2, 1.5, z), (0.4, 4.1, 0.9), "#E89A5C" if k % 4 == 1 else "#C0607A", 0)
    box(p, (wx + 1.6, 0, FOCUS[2]), (2.4, 0.4, 4.0), shade(pillar, 0.85))
    box(p, (wx + 1.3, 0.4, FOCUS[2]), (0.9, 0.6, 1.1), "#7A1E22")
    box(p, (wx + 0.95, 0.4, FOCUS[2]), (0.2, 2.2, 1.1), "#D4AF37")
    for s in (-1, 1):
        box(p, (wx + 1.0, 0, FOCUS[2] + s * 3.4), (0.1, 4.0, 1.0), "#5A1E4A", math.pi / 2)
        box(p, (wx + 0.55, 0, FOCUS[2] + s * 3.4), (1.2, 4.2, 0.12), "#7A2E5C", 0)
    # Benches and braziers in the side aisles.
    for (x, z) in scatter(rng, 4, 6.5, 10.0, 0.8):
        prism(p, (x, 0, z), 0.3, 0.45, 0.9, 8, "#3A3A3A", top_colour="#FF9A2E")
        prism(p, (x, 0.9, z), 0.32, 0.0, 0.55, 7, "#FFB02E", cap=False)
    return g, p


ARENAS = [("Courtyard", courtyard), ("Forest", forest), ("Desert", desert), ("Snowfield", snowfield),
          ("Hall", hall)]


# --- Blender: objects, export, checks, previews ---------------------------------------------------------------
def to_blender(p):
    return (p[0], -p[2], p[1])


def mesh_object(mesh, name, props):
    """The ground keeps its winding (an open sheet, faces up); the props are closed solids turned outwards by
    Blender. A faceted mesh keeps each face's colour; a smooth one shares its vertices, and their colours (the
    exporter keeps one colour a shared vertex), between the faces that meet there."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([to_blender(v) for v in mesh.verts], [], [list(f) for f in mesh.faces])
    attr = me.color_attributes.new("Col", "FLOAT_COLOR", "CORNER")
    for poly, colour in zip(me.polygons, mesh.colours):
        corners = colour if isinstance(colour, list) else [colour] * len(poly.loop_indices)
        for li, c in zip(poly.loop_indices, corners):
            attr.data[li].color = tuple(srgb_to_linear(x) for x in c) + (1.0,)
    me.color_attributes.active_color = attr
    mat = bpy.data.materials.new(name + "_Paint")
    mat.diffuse_color = (1, 1, 1, 1)
    me.materials.append(mat)
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    if props:
        bm = bmesh.new()
        bm.from_mesh(me)
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
        bm.to_mesh(me)
        bm.free()
    for poly in me.polygons:
        poly.use_smooth = mesh.smooth
    return obj


def export(obj, path):
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_yup=True,
                              export_skins=False, export_animations=False, export_morph=False,
                              export_texcoords=False, export_normals=True, export_tangents=False,
                              export_colors=True, export_apply=False, export_extras=False,
                              export_materials="EXPORT")


def check_glb(path, up_facing):
    """What the game's loader relies on: one mesh of triangles with positions, normals and colours; the ground's
    normals point up."""
    import json
    import struct
    data = open(path, "rb").read()
    magic, _, total = struct.unpack("<4sII", data[:12])
    assert magic == b"glTF" and total == len(data), path
    length = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + length])
    blob_at = 20 + length
    blob = data[blob_at + 8:]
    triangles = 0
    for mesh in doc["meshes"]:
        for prim in mesh["primitives"]:
            attrs = prim["attributes"]
            assert {"POSITION", "NORMAL", "COLOR_0"} <= set(attrs), (path, attrs)
            assert prim.get("mode", 4) == 4, path
            triangles += doc["accessors"][prim["indices"]]["count"] // 3
            if up_facing:
                a = doc["accessors"][attrs["NORMAL"]]
                view = doc["bufferViews"][a["bufferView"]]
                start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
                ys = [struct.unpack_from("<3f", blob, start + i * 12)[1] for i in range(a["count"])]
                assert min(ys) > 0.5, f"{path}: a ground normal points down ({min(ys):.2f})"
    assert triangles <= MAX_TRIANGLES, f"{path}: {triangles} triangles"
    return triangles


def clear_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def write_arenas(only):
    for i, (name, build) in enumerate(ARENAS):
        if only and i not in only:
            continue
        ground_mesh, props = build()
        for part, mesh, is_props in (("Ground", ground_mesh, False), ("Props", props, True)):
            clear_scene()
            obj = mesh_object(mesh, f"Arena_{i}_{part}", is_props)
            path = os.path.join(OUT_DIR, f"Arena_{i}_{part}.glb")
            export(obj, path)
            triangles = check_glb(path, part == "Ground")
            print(f"Arena_{i}_{part} ({name}): {triangles} triangles, {os.path.getsize(path) / 1024:.0f} KB")


def write_previews(directory, only):
    from mathutils import Vector
    os.makedirs(directory, exist_ok=True)
    for i, (name, build) in enumerate(ARENAS):
        if only and i not in only:
            continue
        clear_scene()
        ground_mesh, props = build()
        for part, mesh, is_props in (("Ground", ground_mesh, False), ("Props", props, True)):
            mesh_object(mesh, f"Arena_{i}_{part}", is_props)
        scene = bpy.context.scene
        scene.render.engine = "BLENDER_WORKBENCH"
        scene.display.shading.color_type = "VERTEX"
        scene.display.shading.light = "STUDIO"
        scene.render.resolution_x, scene.render.resolution_y = 960, 540
        cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
        scene.collection.objects.link(cam)
        cam.location = Vector(to_blender((3.2, 1.9, -0.6)))
        direction = Vector(to_blender((0, 1.2, 0.85))) - cam.location
        cam.rotation_euler = direction.to_track_quat("-Z", "Y").to_euler()
        cam.data.angle_y = math.radians(50)
        scene.camera = cam
        scene.render.filepath = os.path.join(directory, f"Arena_{i}_{name}.png")
        bpy.ops.render.render(write_still=True)


def parse(argv):
    only, preview = set(), None
    i = 0
    while i < len(argv):
        if argv[i] == "--only" and i + 1 < len(argv):
            try:
                only = {int(n) for n in argv[i + 1].split(",") if n}
            except ValueError:
                sys.exit(f"make_arenas.py: --only takes arena numbers, found '{argv[i + 1]}'")
            i += 2
        elif argv[i] == "--preview" and i + 1 < len(argv):
            preview = os.path.abspath(argv[i + 1])
            i += 2
        else:
            sys.exit(f"make_arenas.py: unknown argument '{argv[i]}' (use --only N,M, --preview DIR)")
    unknown = {n for n in only if not 0 <= n < len(ARENAS)}
    if unknown:
        sys.exit(f"make_arenas.py: no arena numbered {', '.join(map(str, sorted(unknown)))}")
    return only, preview


def main():
    argv = blender_run.script_arguments()
    if not IN_BLENDER:
        parse(argv)  # report a bad argument before Blender starts
        blender_run.run_in_blender(__file__, argv)
    only, preview = parse(argv)
    try:
        if preview:
            write_previews(preview, only)
        else:
            write_arenas(only)
    except Exception:
        import traceback
        traceback.print_exc()
        sys.exit(1)
    sys.exit(0)


if __name__ == "__main__":
    main()
