#!/usr/bin/env python3
"""Makes the fighters' and weapons' models, content/models/{Skin,Agent,Weapon}_N.glb, with Blender in
background mode. Run it with plain Python (it starts Blender itself) or under Blender:

    content/tools/make_models.py [--only Skin_0,Weapon_2] [--preview DIR]
    blender -b --factory-startup --python content/tools/make_models.py -- [same options]

Needs Debian's blender and python3-numpy (its glTF exporter uses numpy); the game's build does not.
--preview also renders line-ups of the models in the fighting guard and close-ups to DIR as PNG files.

The models are written in the game's own coordinates (+X the fighter's right, +Y up, +Z its front; Blender
position = (x, -z, y) so that the Y-up export gives them back unchanged). Every fighter is skinned to the bones
of BONES: joint nodes named as the bones with identity rotations, so that the inverse bind
matrices are pure translations. The limbs are rigid segments that meet in ball joints (a cap centred on each
joint), so a bent elbow or knee stays closed and never thins; the torso, the skirts and the cloaks blend between
the bones they hang from. A weapon is one unskinned mesh in the weapon object's space: the grip at the origin
inside the fist, the blade along +Y from BLADE_START, its edges along X."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))
OUT_DIR = os.path.join(CONTENT, "models")

try:
    import bpy  # noqa: F401
    import bmesh  # noqa: F401
    from mathutils import Matrix, Quaternion, Vector  # noqa: F401
    IN_BLENDER = True
except ImportError:
    IN_BLENDER = False

sys.path.insert(0, HERE)
import animation_content  # noqa: E402
import blender_run  # noqa: E402
import generate_content  # noqa: E402
from skeleton import BONES  # noqa: E402

BLADE_START = animation_content.BLADE_START
MAX_TRIANGLES = 5000  # per fighter; a weapon stays far below


# --- small vector helpers -------------------------------------------------------------------------------------
def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    n = math.sqrt(v_dot(a, a))
    return v_mul(a, 1 / n) if n > 1e-12 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return a + (b - a) * t


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def rest_positions():
    """World position of every bone's joint in the rest pose."""
    table = {name: (parent, pos) for name, parent, pos, *_ in BONES}
    out = {}

    def solve(name):
        if name not in out:
            parent, pos = table[name]
            out[name] = tuple(pos) if parent is None else v_add(solve(parent), tuple(pos))
        return out[name]

    for name in table:
        solve(name)
    return out


JOINT = rest_positions()


# --- the mesh being built ---------------------------------------------------------------------------------------
class Model:
    """Vertices in game coordinates with per-vertex bone weights, faces with a material slot each."""

    def __init__(self):
        self.verts = []
        self.weights = []
        self.faces = []
        self.face_mat = []
        self.materials = []  # (name, hex colour, metallic, roughness)

    def material(self, name, colour, metallic=0.0, roughness=0.7):
        for i, m in enumerate(self.materials):
            if m[0] == name:
                return i
        self.materials.append((name, colour, metallic, roughness))
        return len(self.materials) - 1

    def vert(self, p, w):
        self.verts.append(tuple(p))
        self.weights.append(w(p) if callable(w) else dict(w))
        return len(self.verts) - 1

    def face(self, idx, mat):
        self.faces.append(tuple(idx))
        self.face_mat.append(mat)

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)


def frame_of(d, up_hint=None):
    """Two unit vectors across the direction d: u (the section's first axis) and v."""
    d = v_norm(d)
    ref = up_hint or ((1, 0, 0) if abs(d[0]) < 0.9 else (0, 0, 1))
    v = v_norm(v_cross(d, ref))
    u = v_norm(v_cross(v, d))
    return u, v


def superellipse(angle, exponent):
    c, s = math.cos(angle), math.sin(angle)
    e = 2.0 / exponent
    return math.copysign(abs(c) ** e, c), math.copysign(abs(s) ** e, s)


def loft(m, rings, seg, mat, w, u=(1, 0, 0), v=(0, 0, 1), cap0=True, cap1=True, exponent=2.0, phase=0.0):
    """A closed tube through rings (centre, ru, rv[, exponent]) whose sections lie in the plane of u and v. An end
    is closed by a fan to its ring's centre (cap True) or to a given point (a pole), or left open (False). `mat`
    is a material slot or a function of the face's centre that returns one."""
    idx = []
    for ring in rings:
        c, ru, rv = ring[0], ring[1], ring[2]
        ex = ring[3] if len(ring) > 3 else exponent
        row = []
        for k in range(seg):
            a = phase + 2 * math.pi * k / seg
            cu, cv = superellipse(a, ex)
            p = v_add(c, v_add(v_mul(u, cu * ru), v_mul(v, cv * rv)))
            row.append(m.vert(p, w))
        idx.append(row)

    def slot(face):
        if not callable(mat):
            return mat
        pts = [m.verts[i] for i in face]
        return mat(v_mul(tuple(map(sum, zip(*pts))), 1 / len(pts)))

    for r in range(len(rings) - 1):
        a, b = idx[r], idx[r + 1]
        for k in range(seg):
            k1 = (k + 1) % seg
            f = (a[k], a[k1], b[k1], b[k])
            m.face(f, slot(f))
    for end, row, cap in ((0, idx[0], cap0), (-1, idx[-1], cap1)):
        if cap is False or cap is None:
            continue
        centre = m.vert(rings[end][0] if cap is True else cap, w)
        for k in range(seg):
            k1 = (k + 1) % seg
            f = (row[k1], row[k], centre) if end == 0 else (row[k], row[k1], centre)
            m.face(f, slot(f))


def capsule(m, a, b, profile, seg, mat, w, cap_rings=3, exponent=2.0, round0=True, round1=True):
    """A tube from point a to point b with rounded ends centred on a and b (so two capsules that share a joint
    make a ball joint there). profile: [(t, ru, rv, du, dv)], t from 0 at a to 1 at b, the section's radii along
    u and v (u = X for an upright tube) and an offset of its centre."""
    d = v_sub(b, a)
    axis = v_norm(d)
    u, v = frame_of(axis)

    def at(t, du, dv):
        return v_add(v_add(a, v_mul(d, t)), v_add(v_mul(u, du), v_mul(v, dv)))

    def cap(entry, sign):
        rings = []
        r = min(entry[1], entry[2])
        for i in range(1, cap_rings):
            th = math.pi / 2 * i / cap_rings
            rings.append((v_add(at(entry[0], entry[3], entry[4]), v_mul(axis, sign * math.sin(th) * r)),
                          entry[1] * math.cos(th), entry[2] * math.cos(th)))
        return rings, v_add(at(entry[0], entry[3], entry[4]), v_mul(axis, sign * r))

    first, last = profile[0], profile[-1]
    rings0, pole0 = cap(first, -1) if round0 else ([], True)
    rings1, pole1 = cap(last, 1) if round1 else ([], True)
    rings = list(reversed(rings0)) + [(at(t, du, dv), ru, rv) for t, ru, rv, du, dv in profile] + rings1
    loft(m, rings, seg, mat, w, u, v, cap0=pole0, cap1=pole1, exponent=exponent)


def path_tube(m, points, radii, seg, mat, w, flat=1.0, ref=(1, 0, 0)):
    """A tube along a polyline (horns, plumes, spikes, crossguards): one radius per point, 0 ends in a point;
    `flat` scales the section across `ref`'s side, for blades of feathers and the like."""
    rings = []
    n = len(points)
    for i, p in enumerate(points):
        t = v_sub(points[min(i + 1, n - 1)], points[max(i - 1, 0)])
        u, v = frame_of(t, ref if abs(v_dot(v_norm(t), ref)) < 0.95 else (0, 1, 0))
        rings.append((p, radii[i], radii[i] * flat, u, v))
    # Per-ring frames: build the rings by hand, then loft them as a tube with the frame of each ring.
    idx = []
    for p, ru, rv, u, v in rings:
        row = []
        for k in range(seg):
            a = 2 * math.pi * k / seg
            row.append(m.vert(v_add(p, v_add(v_mul(u, math.cos(a) * ru), v_mul(v, math.sin(a) * rv))), w))
        idx.append(row)
    for r in range(n - 1):
        a, b = idx[r], idx[r + 1]
        for k in range(seg):
            k1 = (k + 1) % seg
            m.face((a[k], a[k1], b[k1], b[k]), mat)
    for end, row in ((0, idx[0]), (-1, idx[-1])):
        centre = m.vert(points[end], w)
        for k in range(seg):
            k1 = (k + 1) % seg
            m.face((row[k1], row[k], centre) if end == 0 else (row[k], row[k1], centre), mat)


def ellipsoid(m, centre, r, seg, rings, mat, w, exponent=2.0):
    """An ellipsoid of radii r = (rx, ry, rz) made of `rings` bands from its bottom pole to its top pole."""
    rx, ry, rz = r
    out = []
    for i in range(rings - 1, 0, -1):
        th = math.pi * i / rings
        out.append((v_add(centre, (0, math.cos(th) * ry, 0)), rx * math.sin(th), rz * math.sin(th)))
    loft(m, out, seg, mat, w, cap0=v_add(centre, (0, -ry, 0)), cap1=v_add(centre, (0, ry, 0)), exponent=exponent)


def box(m, centre, size, mat, w, roundness=0.5, seg=12, bands=4):
    """A rounded box (roundness 0 is nearly sharp, 1 an ellipsoid): superellipse sections along Y."""
    sx, sy, sz = (s / 2 for s in size)
    ex = 2 + 6 * (1 - roundness)
    out = []
    for i in range(bands - 1, 0, -1):
        th = math.pi * i / bands
        cy, cs = superellipse(th - math.pi / 2, ex)
        out.append((v_add(centre, (0, -cs * sy, 0)), sx * max(cy, 0.05), sz * max(cy, 0.05)))
    out.sort(key=lambda ring: ring[0][1])
    loft(m, out, seg, mat, w, cap0=v_add(centre, (0, -sy, 0)), cap1=v_add(centre, (0, sy, 0)), exponent=ex,
         phase=math.pi / seg)


def band(m, centre, profile, seg, mat, w):
    """A solid ring of revolution about the vertical through `centre` (belts, cuffs, crowns, brims, domes): the
    rows of a shell, closed flat at both ends where a shell would need an inner surface; half the vertices."""
    rings = [((centre[0], row[0], centre[2] + (row[3] if len(row) > 3 else 0.0)), max(row[1], 1e-3), max(row[2], 1e-3))
             for row in reversed(profile)]
    loft(m, rings, seg, mat, w)


def shell(m, centre, profile, seg, thick, mat, w, a0=0.0, a1=2 * math.pi, ripple=None):
    """A shell of revolution about the vertical through `centre`: rows [(y, rx, rz[, dz])] from top to bottom, the
    angle from the front (+Z) towards the right (+X) running a0..a1 (the whole way round by default). The shell
    has a thickness `thick` inward and closed edges. ripple(angle) scales the radius (fur, folds)."""
    full = abs((a1 - a0) - 2 * math.pi) < 1e-6
    cols = seg if full else seg + 1

    def point(row, k, inset):
        y, rx, rz = row[:3]
        dz = row[3] if len(row) > 3 else 0.0
        a = a0 + (a1 - a0) * k / seg
        s = ripple(a) if ripple else 1.0
        rxi, rzi = max(rx * s - inset, 0.0), max(rz * s - inset, 0.0)
        return (centre[0] + math.sin(a) * rxi, y, centre[2] + dz + math.cos(a) * rzi)

    outer = [[m.vert(point(row, k, 0), w) for k in range(cols)] for row in profile]
    inner = [[m.vert(point(row, k, thick), w) for k in range(cols)] for row in profile]
    rows = len(profile)
    spans = seg if full else seg
    for r in range(rows - 1):
        for k in range(spans):
            k1 = (k + 1) % cols
            m.face((outer[r][k], outer[r + 1][k], outer[r + 1][k1], outer[r][k1]), mat)
            m.face((inner[r][k1], inner[r + 1][k1], inner[r + 1][k], inner[r][k]), mat)
    for r in (0, rows - 1):  # top and bottom rims
        for k in range(spans):
            k1 = (k + 1) % cols
            f = (outer[r][k], outer[r][k1], inner[r][k1], inner[r][k])
            m.face(f if r == rows - 1 else tuple(reversed(f)), mat)
    if not full:  # the two side edges
        for r in range(rows - 1):
            for k, flip in ((0, False), (cols - 1, True)):
                f = (outer[r][k], inner[r][k], inner[r + 1][k], outer[r + 1][k])
                m.face(tuple(reversed(f)) if flip else f, mat)


# --- weights --------------------------------------------------------------------------------------------------
def rigid(bone):
    return {bone: 1.0}


def mixed(**weights):
    total = sum(weights.values())
    return {b: x / total for b, x in weights.items() if x > 0}


def torso_weight(p):
    """Hips, spine and chest blended by height, so a bend or a twist of the torso runs smoothly through it."""
    y = p[1]
    hs = smoothstep(1.0, 1.12, y)
    sc = smoothstep(1.15, 1.27, y)
    out = {"Hips": (1 - hs), "Spine": hs * (1 - sc), "Chest": sc}
    if y > 1.42:
        n = smoothstep(1.42, 1.48, y)
        out = {"Chest": 1 - n, "Neck": n}
    return {b: x for b, x in out.items() if x > 1e-3}


def hanging_weight(top, bottom, legs=0.75):
    """Cloth hanging from the hips: at the belt the hips alone, towards the hem more and more the leg on the
    vertex's side, so a stride swings the hem instead of pushing the thigh through it."""
    def w(p):
        f = smoothstep(top, bottom, p[1]) * legs
        side = smoothstep(-0.08, 0.08, p[0])
        out = {"Hips": 1 - f, "RightUpperLeg": f * side, "LeftUpperLeg": f * (1 - side)}
        return {b: x for b, x in out.items() if x > 1e-3}
    return w


def back_weight(p):
    """A cloak down the back: chest at the shoulders, then spine and hips, a little of the legs at the hem."""
    y = p[1]
    if y > 1.0:
        return torso_weight((p[0], max(y, 1.05), p[2]))
    f = smoothstep(0.95, 0.45, y) * 0.45
    side = smoothstep(-0.1, 0.1, p[0])
    out = {"Hips": 1 - f, "RightUpperLeg": f * side, "LeftUpperLeg": f * (1 - side)}
    return {b: x for b, x in out.items() if x > 1e-3}


# --- the fighters ---------------------------------------------------------------------------------------------
SIDES = (("Left", -1), ("Right", 1))
LIMB, CAP = 8, 2  # sides of a limb's section, rings of its rounded ends
CLOSED_HELMS = {"great", "crowned", "spiked"}  # they hide the face, so none is made under them


class Fighter:
    """A look made into a Model: the body, then the pieces of its outfit."""

    def __init__(self, look):
        self.look = look
        self.b = dict(BUILD_DEFAULT, **look.get("build", {}))
        self.m = Model()
        palette = dict(PALETTE_DEFAULT, **look["colours"])
        self.mats = {role: self.m.material(role, colour, *FINISH.get(role, (0.0, 0.7)))
                     for role, colour in palette.items()}

    def mat(self, role):
        role = self.look.get("roles", {}).get(role, role)
        while role not in self.mats:
            role = FALLBACK[role]
        return self.mats[role]

    # The body ---------------------------------------------------------------------------------------------------
    def torso(self):
        b = self.b
        s, c, wa, hp = b["shoulders"], b["chest"], b["waist"], b["hips"]
        rows = [  # (y, half width, half depth, forward offset)
            (0.83, 0.125 * hp, 0.09, 0.0),
            (0.88, 0.155 * hp, 0.105, 0.0),
            (0.95, 0.158 * hp, 0.108, 0.0),
            (1.03, 0.13 * wa, 0.095, 0.004),
            (1.11, 0.142 * lerp(wa, c, 0.5), 0.104 * c, 0.008),
            (1.19, 0.158 * min(c, 1.08), 0.122 * c, 0.018),
            (1.27, 0.166 * min(s, 1.08), 0.13 * c, 0.018),
            (1.34, 0.17 * s, 0.118 * c, 0.008),
            (1.40, 0.135 * s, 0.09, -0.004),
            (1.445, 0.07 * b["neck"], 0.062 * b["neck"], -0.004),
        ]
        self.torso_rows = rows
        rings = [((0, y, dz), rx, rz) for y, rx, rz, dz in rows]
        waistline = self.look.get("waistline", 0.98)
        lower, upper = self.mat("legs"), self.mat("torso")
        loft(self.m, rings, 16, lambda p: lower if p[1] < waistline else upper, torso_weight,
             cap0=(0, 0.8, 0), cap1=True, exponent=2.3)

    def neck_and_head(self):
        b = self.b
        n = b["neck"]
        capsule(self.m, (0, 1.42, -0.005), (0, 1.56, 0.0), [(0, 0.052 * n, 0.05 * n, 0, 0), (1, 0.046 * n, 0.048 * n, 0, 0)],
                10, self.mat("skin"), rigid("Neck"))
        h = b["head"]
        pivot = JOINT["Head"]

        def at(p):
            return v_add(pivot, v_mul(v_sub(p, pivot), h))

        rows = [(1.505, 0.028, 0.03, 0.045), (1.52, 0.058, 0.065, 0.03), (1.55, 0.08, 0.088, 0.012),
                (1.60, 0.092, 0.104, 0.004), (1.65, 0.096, 0.106, -0.002), (1.70, 0.086, 0.097, -0.008),
                (1.735, 0.055, 0.066, -0.01)]
        rings = [(at((0, y, dz)), rx * h, rz * h) for y, rx, rz, dz in rows]
        self.head_at = at
        if any(p[0] == "helm" and p[1] in CLOSED_HELMS for p in self.look.get("pieces", []) if isinstance(p, tuple)):
            return
        skin, eye = self.mat("skin"), self.mat("eyes")
        loft(self.m, rings, 14, skin, rigid("Head"), cap0=True, cap1=at((0, 1.752, -0.01)))
        ellipsoid(self.m, at((0, 1.605, 0.104)), (0.014 * h, 0.024 * h, 0.018 * h), 6, 4, skin, rigid("Head"))
        for sx in (-1, 1):
            ellipsoid(self.m, at((sx * 0.036, 1.632, 0.091)), (0.015 * h, 0.011 * h, 0.01 * h), 8, 4, eye,
                      rigid("Head"))
            ellipsoid(self.m, at((sx * 0.038, 1.653, 0.094)), (0.024 * h, 0.007 * h, 0.012 * h), 6, 4,
                      self.mat("brows"), rigid("Head"))

    def arms(self):
        b = self.b
        a = b["arms"]
        hand = b["hands"]
        for side, sx in SIDES:
            sh, el, wr = JOINT[side + "UpperArm"], JOINT[side + "LowerArm"], JOINT[side + "Hand"]
            sleeve = self.mat("sleeves")
            capsule(self.m, sh, el, [(0, 0.064 * a * b["shoulders"], 0.062 * a, 0, 0),
                                     (0.3, 0.058 * a, 0.06 * a, sx * 0.004, 0),
                                     (0.6, 0.05 * a, 0.056 * a, 0, 0.006), (1, 0.044 * a, 0.046 * a, 0, 0)],
                    LIMB, sleeve, rigid(side + "UpperArm"), cap_rings=CAP)
            cuff_y = lerp(el[1], wr[1], self.look.get("bracer", 1.0))
            fore, bracer = self.mat("forearms"), self.mat("bracers")
            capsule(self.m, el, wr, [(0, 0.046 * a, 0.048 * a, 0, 0), (0.3, 0.053 * a, 0.052 * a, sx * 0.003, 0),
                                     (1, 0.037 * a, 0.034 * a, 0, 0)],
                    LIMB, lambda p, cy=cuff_y: bracer if p[1] < cuff_y else fore, rigid(side + "LowerArm"),
                    cap_rings=CAP)
            # A fist round the grip, which runs on along the forearm; the thumb closes over it in front.
            glove = self.mat("hands")
            box(self.m, v_add(wr, (0, -0.048 * hand, 0.004)), (0.074 * hand, 0.1 * hand, 0.092 * hand), glove,
                rigid(side + "Hand"), roundness=0.6)
            capsule(self.m, v_add(wr, (-sx * 0.03 * hand, -0.02 * hand, 0.035 * hand)),
                    v_add(wr, (-sx * 0.012 * hand, -0.07 * hand, 0.05 * hand)),
                    [(0, 0.017 * hand, 0.017 * hand, 0, 0), (1, 0.015 * hand, 0.015 * hand, 0, 0)], 6, glove,
                    rigid(side + "Hand"), cap_rings=2)

    def legs(self):
        b = self.b
        g = b["legs"]
        boot_top = self.look.get("boot_top", 0.3)
        for side, sx in SIDES:
            hip, knee, ankle = JOINT[side + "UpperLeg"], JOINT[side + "LowerLeg"], JOINT[side + "Foot"]
            capsule(self.m, hip, knee, [(0, 0.076 * g, 0.08 * g, sx * 0.004, 0), (0.3, 0.074 * g, 0.078 * g, 0, 0.006),
                                        (1, 0.052 * g, 0.056 * g, 0, 0.004)],
                    LIMB, self.mat("legs"), rigid(side + "UpperLeg"), cap_rings=CAP)
            shin, boot = self.mat("legs"), self.mat("boots")
            capsule(self.m, knee, ankle, [(0, 0.053 * g, 0.057 * g, 0, 0.004), (0.28, 0.058 * g, 0.062 * g, 0, -0.012),
                                          (1, 0.037 * g, 0.041 * g, 0, 0)],
                    LIMB, lambda p: boot if p[1] < boot_top else shin, rigid(side + "LowerLeg"), cap_rings=CAP)
            # The boot's cuff and the foot; the sole stays a centimetre above the floor, as the foot's collider.
            band(self.m, (ankle[0], 0, 0.0), [(boot_top + 0.035, 0.064 * g, 0.068 * g), (boot_top - 0.01, 0.061 * g, 0.066 * g)],
                 LIMB + 2, boot, rigid(side + "LowerLeg"))
            box(self.m, v_add(ankle, (0, -0.028, 0.045)), (0.098 * b["feet"], 0.07, 0.235 * b["feet"]), boot,
                rigid(side + "Foot"), roundness=0.55)

    # Outfit pieces ------------------------------------------------------------------------------------------------
    def belt(self):
        w = rigid("Hips")
        hp = self.b["hips"]
        band(self.m, (0, 0, 0.0), [(1.0, 0.15 * hp, 0.107), (0.955, 0.163 * hp, 0.113)], 16, self.mat("belt"), w)
        box(self.m, (0, 0.978, 0.112), (0.06, 0.05, 0.02), self.mat("metal"), w, roundness=0.3, seg=8, bands=3)

    def tabard(self, hem=0.56, top=1.36, back=True, role="accent"):
        """Panels front (and back) from the chest to above the knee."""
        hp = self.b["hips"]

        def weight(p):
            return torso_weight(p) if p[1] > 0.98 else hanging_weight(0.98, hem, legs=0.85)(p)

        # Over the torso it follows the torso's own sections, a little outside them.
        rows = [(y, rx + 0.012, rz + 0.012, dz) for y, rx, rz, dz in self.torso_rows if 0.98 < y <= top]
        rows.reverse()
        rows += [(0.98, 0.168 * hp, 0.118), (0.85, 0.18 * hp, 0.128), (hem, 0.19 * hp, 0.135)]
        for a0, a1 in ((-0.5, 0.5),) + (((math.pi - 0.55, math.pi + 0.55),) if back else ()):
            shell(self.m, (0, 0, 0.0), rows, 6, 0.012, self.mat(role), weight, a0, a1)

    def skirt(self, hem, flare=0.06, role="accent", top=1.0, plates=0):
        hp = self.b["hips"]
        rows = [(top, 0.152 * hp, 0.108), (lerp(top, hem, 0.35), 0.17 * hp + flare * 0.4, 0.125 + flare * 0.4),
                (hem, 0.175 * hp + flare, 0.13 + flare)]
        ripple = (lambda a: 1.0 + 0.04 * math.cos(plates * a)) if plates else None
        shell(self.m, (0, 0, 0.0), rows, 18, 0.012, self.mat(role), hanging_weight(top - 0.02, hem, legs=0.9),
              ripple=ripple)

    def cloak(self, hem=0.45, role="cloak", spread=1.15):
        c = self.b["shoulders"]
        rows = [(1.43, 0.16 * c, 0.12), (1.36, 0.2 * c, 0.14), (1.2, 0.21 * c, 0.16), (0.95, 0.22, 0.19),
                (hem, 0.25, 0.22)]
        shell(self.m, (0, 0, -0.01), rows, 10, 0.012, self.mat(role), back_weight, math.pi - spread, math.pi + spread)

    def collar(self, role="cloak"):
        band(self.m, (0, 0, -0.005), [(1.47, 0.085, 0.08), (1.4, 0.15, 0.12)], 14, self.mat(role), rigid("Chest"))

    def pauldrons(self, kind, role="metal"):
        s = self.b["shoulders"]
        for side, sx in SIDES:
            j = JOINT[side + "UpperArm"]
            w = mixed(**{side + "UpperArm": 0.75, "Chest": 0.25})
            centre = (j[0] + sx * 0.012, 0, j[2])
            if kind in ("round", "spiked", "big"):
                k = 1.25 if kind == "big" else 1.0
                band(self.m, centre, [(j[1] + 0.085 * k, 0.012, 0.012), (j[1] + 0.075 * k, 0.07 * k * s, 0.072 * k),
                                      (j[1] + 0.04 * k, 0.1 * k * s, 0.1 * k), (j[1] - 0.01, 0.112 * k * s, 0.108 * k)],
                     12, self.mat(role), w)
                band(self.m, centre, [(j[1] - 0.02, 0.105 * k * s, 0.1 * k), (j[1] - 0.06 * k, 0.1 * k * s, 0.094 * k)],
                     12, self.mat(self.look.get("pauldron_trim", role)), w)
                if kind == "spiked":
                    for dz, lean in ((-0.04, -0.25), (0.0, 0.0), (0.04, 0.25)):
                        base = (j[0] + sx * 0.05, j[1] + 0.06, j[2] + dz)
                        tip = (j[0] + sx * 0.13, j[1] + 0.19, j[2] + dz + lean * 0.1)
                        path_tube(self.m, [base, tip], [0.022, 0.0], 6, self.mat("trim"), w)
            elif kind == "plates":  # square plates hanging at the shoulders' outside
                box(self.m, (j[0] + sx * 0.075, j[1] - 0.07, j[2]), (0.03, 0.17, 0.17), self.mat(role), w,
                    roundness=0.15, seg=8, bands=3)
                box(self.m, (j[0] + sx * 0.055, j[1] + 0.02, j[2]), (0.07, 0.04, 0.15), self.mat("trim"), w,
                    roundness=0.3, seg=8, bands=3)
            elif kind == "leather":
                band(self.m, centre, [(j[1] + 0.07, 0.01, 0.01), (j[1] + 0.06, 0.06 * s, 0.065),
                                       (j[1] + 0.02, 0.085 * s, 0.085), (j[1] - 0.03, 0.09 * s, 0.088)],
                      10, self.mat(role), w)

    def fur_mantle(self, role="fur"):
        shell(self.m, (0, 0, -0.01), [(1.49, 0.09, 0.085), (1.46, 0.17, 0.14), (1.4, 0.26, 0.17), (1.33, 0.26, 0.16),
                                      (1.3, 0.2, 0.13)], 20, 0.03, self.mat(role), rigid("Chest"),
              ripple=lambda a: 1.0 + 0.07 * math.sin(7 * a) + 0.04 * math.sin(13 * a + 1))

    # Heads ----------------------------------------------------------------------------------------------------
    def hrows(self, rows):
        """Shell rows given on the unscaled head, moved and scaled with the head's size."""
        h = self.b["head"]
        return [(self.head_at((0, y, 0))[1], rx * h, rz * h) + tuple(rest) for y, rx, rz, *rest in rows]

    def helm(self, kind):
        at = self.head_at
        w = rigid("Head")
        metal = self.mat("helm")
        if kind in ("great", "crowned", "spiked"):
            rows = [(1.505, 0.108, 0.118), (1.56, 0.117, 0.127), (1.66, 0.12, 0.13), (1.73, 0.112, 0.12),
                    (1.77, 0.085, 0.092), (1.785, 0.04, 0.045)]
            loft(self.m, [(at((0, y, 0.004)), rx * self.b["head"], rz * self.b["head"]) for y, rx, rz in rows], 16,
                 metal, w, cap0=True, cap1=at((0, 1.79, 0.004)), exponent=2.4)
            box(self.m, at((0, 1.632, 0.127)), (0.17, 0.02, 0.02), self.mat("eyes"), w, roundness=0.4, seg=8,
                bands=3)
            box(self.m, at((0, 1.59, 0.131)), (0.022, 0.09, 0.02), self.mat("trim"), w, roundness=0.4, seg=6,
                bands=3)
            if kind in ("crowned", "spiked"):
                band(self.m, at((0, 0, 0.004)), self.hrows([(1.765, 0.115, 0.124), (1.72, 0.124, 0.134)]),
                     16, self.mat("trim"), w)
                for k in range(7 if kind == "crowned" else 5):
                    a = 2 * math.pi * k / (7 if kind == "crowned" else 5)
                    base = at((math.sin(a) * 0.118, 1.76, math.cos(a) * 0.128))
                    up = 0.06 if kind == "crowned" else 0.13
                    out = 0.0 if kind == "crowned" else 0.05
                    tip = at((math.sin(a) * (0.118 + out), 1.76 + up, math.cos(a) * (0.128 + out)))
                    path_tube(self.m, [base, tip], [0.02, 0.0], 6, self.mat("trim"), w)
        elif kind in ("dome", "winged", "horned", "kabuto"):
            rows = [(1.58, 0.112, 0.123), (1.64, 0.114, 0.125), (1.71, 0.102, 0.112), (1.755, 0.07, 0.078),
                    (1.775, 0.03, 0.034)]
            loft(self.m, [(at((0, y, -0.006)), rx * self.b["head"], rz * self.b["head"]) for y, rx, rz in rows], 16,
                 metal, w, cap0=True, cap1=at((0, 1.782, -0.006)), exponent=2.1)
            box(self.m, at((0, 1.615, 0.118)), (0.024, 0.075, 0.018), metal, w, roundness=0.5, seg=6, bands=3)
            if kind == "winged":
                for sx in (-1, 1):
                    for lift, reach in ((0.0, 1.0), (-0.045, 0.8)):  # two feathers a wing
                        pts = [at((sx * 0.11, 1.67 + lift, -0.01)), at((sx * 0.16, 1.72 + lift, -0.05)),
                               at((sx * 0.19, 1.79 + lift * 1.5, -0.1 * reach)), at((sx * 0.2, 1.86 + lift * 2, -0.17 * reach))]
                        path_tube(self.m, pts, [0.035, 0.05, 0.042, 0.0], 6, self.mat("trim"), w, flat=0.22,
                                  ref=(1, 0, 0))
            if kind == "horned":
                for sx in (-1, 1):
                    pts = [at((sx * 0.1, 1.7, 0.0)), at((sx * 0.19, 1.73, 0.02)), at((sx * 0.24, 1.8, 0.05)),
                           at((sx * 0.24, 1.88, 0.07)), at((sx * 0.21, 1.93, 0.08))]
                    path_tube(self.m, pts, [0.036, 0.03, 0.022, 0.012, 0.0], 8, self.mat("horn"), w)
            if kind == "kabuto":
                shell(self.m, at((0, 0, -0.02)), self.hrows([(1.63, 0.125, 0.13), (1.5, 0.2, 0.19)]),
                      12, 0.012, metal, w, 1.2, 2 * math.pi - 1.2)
                for sx in (-1, 1):
                    pts = [at((sx * 0.02, 1.68, 0.125)), at((sx * 0.07, 1.76, 0.15)), at((sx * 0.13, 1.87, 0.15)),
                           at((sx * 0.15, 1.95, 0.12))]
                    path_tube(self.m, pts, [0.022, 0.024, 0.018, 0.0], 6, self.mat("trim"), w, flat=0.3,
                              ref=(0, 0, 1))
                ellipsoid(self.m, at((0, 1.69, 0.125)), (0.03, 0.025, 0.015), 8, 4, self.mat("trim"), w)
        elif kind == "hood":
            cloth = self.mat("hood")
            shell(self.m, at((0, 0, -0.035)), self.hrows([(1.8, 0.01, 0.01), (1.78, 0.075, 0.09),
                                                (1.72, 0.118, 0.135), (1.63, 0.128, 0.145),
                                                (1.53, 0.122, 0.14)]),
                  12, 0.015, cloth, w, 0.75, 2 * math.pi - 0.75)
            path_tube(self.m, [at((0, 1.74, -0.12)), at((0, 1.7, -0.2)), at((0, 1.6, -0.22))], [0.05, 0.035, 0.0], 6,
                      cloth, w)
            band(self.m, (0, 0, -0.01), [(1.53, 0.1, 0.1), (1.46, 0.14, 0.13), (1.38, 0.2, 0.15)], 16, cloth,
                 rigid("Chest"))
        elif kind == "hat_pointed":
            hat = self.mat("hat")
            band(self.m, at((0, 0, -0.01)), self.hrows([(1.725, 0.12, 0.13), (1.7, 0.25, 0.26)]), 18, hat, w)
            pts = [(0, 1.7, -0.01), (0, 1.82, -0.03), (0, 1.93, -0.08), (0, 2.0, -0.16)]
            path_tube(self.m, [at(p) for p in pts], [0.12, 0.08, 0.04, 0.0], 12, hat, w)
            band(self.m, at((0, 0, -0.01)), self.hrows([(1.745, 0.117, 0.127), (1.72, 0.122, 0.132)]), 16,
                 self.mat("trim"), w)
        elif kind == "hat_brim":
            hat = self.mat("hat")
            band(self.m, at((0, 0, 0.0)), self.hrows([(1.73, 0.1, 0.11), (1.715, 0.2, 0.21), (1.735, 0.23, 0.24)]), 18,
                 hat, w)
            loft(self.m, [(at((0, y, -0.004)), rx, rz) for y, rx, rz in
                          ((1.7, 0.102, 0.112), (1.79, 0.095, 0.104), (1.81, 0.085, 0.094))], 14, hat, w)
            path_tube(self.m, [at((0.09, 1.77, -0.02)), at((0.14, 1.85, -0.1)), at((0.16, 1.9, -0.2))],
                      [0.02, 0.03, 0.0], 6, self.mat("trim"), w, flat=0.25, ref=(1, 0, 0))
        elif kind == "mask":
            shell(self.m, at((0, 0, 0.003)), self.hrows([(1.618, 0.1, 0.112), (1.56, 0.088, 0.104),
                                               (1.515, 0.06, 0.075)]),
                  10, 0.01, self.mat("mask"), w, -1.3, 1.3)

    def plume(self, role="plume"):
        at = self.head_at
        pts = [at((0, 1.77, 0.05)), at((0, 1.83, 0.0)), at((0, 1.84, -0.08)), at((0, 1.78, -0.17)),
               at((0, 1.66, -0.22))]
        path_tube(self.m, pts, [0.03, 0.045, 0.05, 0.04, 0.0], 8, self.mat(role), rigid("Head"), flat=0.45)

    def hair(self, kind):
        at = self.head_at
        w = rigid("Head")
        hair = self.mat("hair")
        if kind in ("short", "long", "braid", "bun"):
            shell(self.m, at((0, 0, -0.012)), self.hrows([(1.77, 0.03, 0.03), (1.745, 0.075, 0.085),
                                                (1.69, 0.103, 0.112), (1.63, 0.104, 0.112),
                                                (1.57 if kind != "short" else 1.6, 0.096, 0.104)]),
                  11, 0.012, hair, w, 0.9, 2 * math.pi - 0.9)
            loft(self.m, [(at((0, 1.745, 0.04)), 0.07, 0.05), (at((0, 1.72, 0.09)), 0.085, 0.025)], 10, hair, w)
        if kind == "long":
            shell(self.m, at((0, 0, -0.02)), self.hrows([(1.6, 0.105, 0.112), (1.42, 0.13, 0.12)]),
                  12, 0.015, hair, w, 2.0, 2 * math.pi - 2.0)
        if kind == "braid":
            pts = [at((0, 1.6, -0.1)), (0, 1.5, -0.14), (0, 1.4, -0.15), (0, 1.3, -0.15)]
            path_tube(self.m, pts, [0.035, 0.03, 0.026, 0.0], 8, hair, w)
        if kind == "bun":
            ellipsoid(self.m, at((0, 1.72, -0.1)), (0.05, 0.045, 0.045), 10, 6, hair, w)

    def beard(self, big=False):
        at = self.head_at
        k = 1.35 if big else 1.0
        shell(self.m, at((0, 0, 0.0)), self.hrows([(1.585, 0.097, 0.109), (1.545, 0.09 * k, 0.104 * k),
                                                     (1.5 - 0.02 * k, 0.062 * k, 0.092 * k),
                                                     (1.46 - 0.04 * k, 0.02, 0.06 * k)]),
              10, 0.02, self.mat("hair"), rigid("Head"), -1.65, 1.65)
        for sx in (-1, 1):  # the moustache
            path_tube(self.m, [at((0, 1.585, 0.118)), at((sx * 0.035, 1.58, 0.112)), at((sx * 0.06, 1.555, 0.098))],
                      [0.012, 0.011, 0.0], 6, self.mat("hair"), rigid("Head"))

    def build(self):
        self.torso()
        self.neck_and_head()
        self.arms()
        self.legs()
        look = self.look
        for piece in look.get("pieces", []):
            name, *args = piece if isinstance(piece, tuple) else (piece,)
            kwargs = args.pop() if args and isinstance(args[-1], dict) else {}
            getattr(self, name)(*args, **kwargs)
        return self.m


# --- the looks ----------------------------------------------------------------------------------------------
# A build scales girths (the bones, and so the heights, are the same for everyone); a palette gives each role
# its colour; "roles" sends a body region to another palette role; "pieces" are the outfit's parts in order.
# Heroic proportions that read at phone size: big hands, feet and head, limbs fuller than life.
BUILD_DEFAULT = {"shoulders": 1.0, "chest": 1.0, "waist": 1.0, "hips": 1.0, "arms": 1.14, "legs": 1.1,
                 "head": 1.17, "neck": 1.0, "hands": 1.25, "feet": 1.12}
PALETTE_DEFAULT = {"skin": "#E0AC84", "eyes": "#1A1A22", "brows": "#3B2A20", "hair": "#3B2A20",
                   "metal": "#B8C0C8", "trim": "#D4AF37", "leather": "#5A3D28", "belt": "#4A3222"}
# A role a palette leaves out takes the colour of another.
FALLBACK = {"helm": "metal", "plume": "accent", "hood": "cloak", "cloak": "accent", "mask": "accent", "hat": "accent",
            "fur": "leather", "horn": "trim", "pauldron": "metal", "accent": "torso", "bracers": "forearms",
            "forearms": "sleeves", "sleeves": "torso", "boots": "leather", "hands": "skin", "legs": "torso"}
# Base colour roles that are metal, with their roughness; everything else is cloth or skin.
FINISH = {"metal": (0.6, 0.35), "helm": (0.6, 0.35), "trim": (0.7, 0.3), "eyes": (0.0, 0.3)}
MALE = {"shoulders": 1.12, "chest": 1.06, "waist": 0.95, "arms": 1.2, "legs": 1.12}
FEMALE = {"shoulders": 0.92, "chest": 0.92, "waist": 0.82, "hips": 1.04, "arms": 0.98, "legs": 1.03, "neck": 0.88,
          "hands": 1.12, "feet": 1.02}


def build(base, **more):
    return dict(base, **more)


LOOKS = {
    # The player's skins.
    "Skin_0": {  # Knight: plate, a blue tabard and plume, a closed great helm
        "build": MALE,
        "colours": {"torso": "#8A9BB0", "legs": "#6F7E92", "sleeves": "#8A9BB0", "forearms": "#8A9BB0",
                    "bracers": "#A9B6C6", "hands": "#A9B6C6", "boots": "#6F7E92", "accent": "#2E4A7A",
                    "helm": "#A9B6C6", "metal": "#A9B6C6", "trim": "#D4AF37", "plume": "#2E4A7A"},
        "pieces": ["belt", ("tabard", {"role": "accent"}), ("pauldrons", "round"), ("helm", "great"),
                   ("plume", "plume")],
    },
    "Skin_1": {  # Ranger: leather and a green hooded cloak
        "build": build(MALE, shoulders=1.04, chest=0.98, arms=1.12),
        "colours": {"torso": "#6B5236", "legs": "#4D5A36", "sleeves": "#5E7D4A", "forearms": "#5E7D4A",
                    "bracers": "#C8B273", "hands": "#5A3D28", "boots": "#5A3D28", "cloak": "#5E7D4A",
                    "hood": "#5E7D4A", "metal": "#8C7A55", "belt": "#C8B273", "hair": "#6B4A2B"},
        "bracer": 0.45, "boot_top": 0.36,
        "pieces": ["belt", ("cloak", {"hem": 0.5}), ("pauldrons", "leather", "leather"), ("helm", "hood"),
                   ("beard",)],
    },
    "Skin_2": {  # Valkyrie: silver mail, a plum skirt, a winged helm and a braid
        "build": FEMALE,
        "colours": {"torso": "#C9C2D6", "legs": "#7A2E5C", "sleeves": "#C9C2D6", "forearms": "#EDE8F2",
                    "bracers": "#B0A8BE", "hands": "#B0A8BE", "boots": "#7A2E5C", "accent": "#7A2E5C",
                    "helm": "#D8D4E2", "metal": "#D8D4E2", "trim": "#F4F0FA", "hair": "#E8C96A",
                    "skin": "#F0C4A4"},
        "bracer": 0.4, "boot_top": 0.38,
        "pieces": ["belt", ("skirt", 0.6, {"role": "accent", "plates": 8}), ("pauldrons", "round"),
                   ("hair", "braid"), ("helm", "winged")],
    },
    "Skin_3": {  # Samurai: red lacquer plates, black cloth, a crested kabuto
        "build": build(MALE, shoulders=1.1, waist=1.0),
        "colours": {"torso": "#A8322D", "legs": "#1E1E1E", "sleeves": "#1E1E1E", "forearms": "#1E1E1E",
                    "bracers": "#A8322D", "hands": "#1E1E1E", "boots": "#2A2A2A", "accent": "#A8322D",
                    "helm": "#2A2A2A", "metal": "#A8322D", "trim": "#D4AF37", "belt": "#D4AF37",
                    "skin": "#E2B48C"},
        "bracer": 0.35,
        "pieces": ["belt", ("skirt", 0.66, {"role": "accent", "plates": 6, "flare": 0.09}),
                   ("pauldrons", "plates"), ("helm", "kabuto"), ("helm", "mask")],
        "roles": {"mask": "eyes"},
    },
    "Skin_4": {  # Shadow: dark hooded cloak and mask, purple sash
        "build": build(FEMALE, shoulders=0.95),
        "colours": {"torso": "#3A3A46", "legs": "#2C2C36", "sleeves": "#3A3A46", "forearms": "#3A3A46",
                    "bracers": "#8F2BD9", "hands": "#24242C", "boots": "#24242C", "cloak": "#2C2C36",
                    "hood": "#3A3A46", "mask": "#24242C", "belt": "#8F2BD9", "metal": "#8F2BD9",
                    "eyes": "#C77DFF", "skin": "#D9A98A"},
        "bracer": 0.5, "boot_top": 0.36,
        "pieces": ["belt", ("cloak", {"hem": 0.4}), ("pauldrons", "leather", "bracers"), ("helm", "hood"),
                   ("helm", "mask")],
    },
    "Skin_5": {  # Paladin: gold plate, a white tabard and cape, a crowned helm
        "build": build(MALE, shoulders=1.18, chest=1.1, arms=1.24, legs=1.16),
        "colours": {"torso": "#E3C76A", "legs": "#C9AE55", "sleeves": "#E3C76A", "forearms": "#E3C76A",
                    "bracers": "#F2DC8A", "hands": "#F2DC8A", "boots": "#C9AE55", "accent": "#FFFFFF",
                    "cloak": "#F4F4F4", "helm": "#E3C76A", "metal": "#F2DC8A", "trim": "#FFFFFF",
                    "pauldron": "#F2DC8A"},
        "pieces": ["belt", ("cloak", {"hem": 0.42}), ("tabard", {"role": "accent"}), ("pauldrons", "big", "pauldron"),
                   ("helm", "crowned")],
    },
    # The opponents.
    "Agent_0": {  # Brute: bare arms, a beard, a red loincloth and a spiked shoulder
        "build": build(MALE, shoulders=1.2, chest=1.15, waist=1.12, arms=1.34, legs=1.22, head=1.2, neck=1.25),
        "colours": {"torso": "#6B4E3D", "legs": "#4A3628", "sleeves": "#C68B63", "forearms": "#C68B63",
                    "bracers": "#B03A2E", "hands": "#C68B63", "boots": "#4A3628", "accent": "#B03A2E",
                    "belt": "#B03A2E",
                    "skin": "#C68B63", "hair": "#5A3520", "brows": "#3A2214", "metal": "#7A7A80",
                    "trim": "#9A9AA0"},
        "bracer": 0.5, "boot_top": 0.33,
        "pieces": ["belt", ("tabard", {"role": "accent", "top": 0.98, "hem": 0.55}), ("pauldrons", "spiked"),
                   ("beard", True), ("hair", "bun")],
    },
    "Agent_1": {  # Duelist: a long slate coat, white shirt, a plumed wide hat
        "build": build(MALE, shoulders=1.0, chest=0.96, waist=0.88, arms=1.07, legs=1.06),
        "colours": {"torso": "#44546A", "legs": "#2E3848", "sleeves": "#44546A", "forearms": "#E0E0E0",
                    "bracers": "#44546A", "hands": "#2B2B2B", "boots": "#2B2B2B", "accent": "#44546A",
                    "hat": "#2E3848", "trim": "#E0E0E0", "metal": "#C0C0C8", "hair": "#1E1E1E"},
        "bracer": 0.75, "boot_top": 0.42,
        "pieces": ["belt", ("skirt", 0.5, {"role": "accent", "flare": 0.05}), "collar", ("hair", "short"),
                   ("helm", "hat_brim")],
        "roles": {"cloak": "trim"},
    },
    "Agent_2": {  # Witch: a purple robe, green trims, a pointed hat, long hair
        "build": FEMALE,
        "colours": {"torso": "#4A3B5C", "legs": "#3A2E4A", "sleeves": "#4A3B5C", "forearms": "#4A3B5C",
                    "bracers": "#4FB06A", "hands": "#C9D9B8", "boots": "#2A2236", "accent": "#4A3B5C",
                    "hat": "#3A2E4A", "trim": "#4FB06A", "hair": "#1E1A24", "skin": "#C9D9B8",
                    "eyes": "#4FB06A"},
        "bracer": 0.7, "boot_top": 0.3,
        "pieces": [("belt",), ("skirt", 0.36, {"role": "accent", "flare": 0.1}), ("hair", "long"),
                   ("helm", "hat_pointed")],
        "roles": {"belt": "trim"},
    },
    "Agent_3": {  # Berserker: fur mantle, bare arms, a horned helm
        "build": build(MALE, shoulders=1.16, chest=1.1, arms=1.28, legs=1.18),
        "colours": {"torso": "#7A3B1F", "legs": "#4E3322", "sleeves": "#D6A07A", "forearms": "#D6A07A",
                    "bracers": "#D9A441", "hands": "#5A3D28", "boots": "#5A3D28", "accent": "#7A3B1F",
                    "fur": "#8A6A48", "helm": "#8C8C94", "horn": "#EDE3C8", "trim": "#D9A441",
                    "skin": "#D6A07A", "hair": "#B0521E"},
        "bracer": 0.45, "boot_top": 0.34,
        "pieces": ["belt", ("skirt", 0.62, {"role": "accent", "plates": 5}), "fur_mantle", ("beard", True),
                   ("helm", "horned")],
    },
    "Agent_4": {  # Assassin: black leathers, a red hood-less mask and sash, a high bun
        "build": build(FEMALE, waist=0.8, arms=0.96),
        "colours": {"torso": "#2B2B2B", "legs": "#222222", "sleeves": "#2B2B2B", "forearms": "#2B2B2B",
                    "bracers": "#C0392B", "hands": "#1A1A1A", "boots": "#1A1A1A", "accent": "#C0392B",
                    "mask": "#C0392B", "belt": "#C0392B", "metal": "#C0392B", "hair": "#101010",
                    "cloak": "#C0392B", "skin": "#E0B090"},
        "bracer": 0.45, "boot_top": 0.4,
        "pieces": ["belt", ("tabard", {"role": "accent", "top": 0.98, "hem": 0.6, "back": False}),
                   ("pauldrons", "leather", "torso"), ("hair", "bun"), ("helm", "mask"), "collar"],
    },
    "Agent_5": {  # Warlord: dark plate, gold trims, spiked pauldrons, a crimson cape, a spiked crown helm
        "build": build(MALE, shoulders=1.2, chest=1.12, arms=1.24, legs=1.18, head=1.18),
        "colours": {"torso": "#5C5C5C", "legs": "#444444", "sleeves": "#5C5C5C", "forearms": "#5C5C5C",
                    "bracers": "#6C6C6C", "hands": "#6C6C6C", "boots": "#444444", "accent": "#5C5C5C",
                    "cloak": "#7A1620", "helm": "#4A4A4A", "metal": "#6C6C6C", "trim": "#D4AF37"},
        "pauldron_trim": "trim",
        "pieces": ["belt", ("cloak", {"hem": 0.38, "spread": 1.3}), ("skirt", 0.64, {"role": "metal", "plates": 7}),
                   ("pauldrons", "spiked"), ("helm", "spiked")],
    },
}


# --- the weapons ----------------------------------------------------------------------------------------------
# In the weapon object's space: the hand holds the grip from y = -0.02 to 0.08 (the fist), the guard sits at
# 0.11 and the blade runs from BLADE_START along +Y, its edges along X and its flats facing Z.
WEAPON_LOOKS = {
    "Weapon_0": {"blade": "arming", "width": 0.05, "guard": "cross", "guard_width": 0.17, "grip": 0.1,
                 "pommel": "disc", "colours": {"blade": "#C0C6CC", "hilt": "#6B4E2E", "guard": "#8C8C94"}},
    "Weapon_1": {"blade": "broad", "width": 0.075, "guard": "cross", "guard_width": 0.22, "grip": 0.1,
                 "pommel": "ball", "colours": {"blade": "#A9B3BC", "hilt": "#3B2A1A", "guard": "#B08D57"}},
    "Weapon_2": {"blade": "katana", "width": 0.034, "guard": "tsuba", "grip": 0.14, "pommel": "cap",
                 "curve": 0.035, "colours": {"blade": "#E6ECF0", "hilt": "#1C1C1C", "guard": "#B08D57",
                                             "wrap": "#E6E0D0"}},
    "Weapon_3": {"blade": "scimitar", "width": 0.055, "guard": "knuckle", "guard_width": 0.13, "grip": 0.1,
                 "pommel": "ball", "curve": 0.07, "colours": {"blade": "#D8C8A0", "hilt": "#7A2E2E",
                                                             "guard": "#D4AF37"}},
    "Weapon_4": {"blade": "rune", "width": 0.055, "guard": "winged", "guard_width": 0.2, "grip": 0.1,
                 "pommel": "gem", "colours": {"blade": "#6FC3DF", "hilt": "#2A2A5A", "guard": "#C0C8E0",
                                              "gem": "#9FF0FF", "rune": "#2A6A9A"}},
    "Weapon_5": {"blade": "great", "width": 0.08, "guard": "cross", "guard_width": 0.28, "grip": 0.14,
                 "pommel": "ball", "colours": {"blade": "#8C8C96", "hilt": "#4A3B2A", "guard": "#5A5A62"}},
}
WEAPON_FINISH = {"blade": (0.6, 0.25), "guard": (0.6, 0.35), "gem": (0.2, 0.15), "rune": (0.3, 0.4)}


def make_weapon(look, length):
    m = Model()
    mats = {role: m.material(role, colour, *WEAPON_FINISH.get(role, (0.0, 0.6)))
            for role, colour in look["colours"].items()}
    w = {}
    kind = look["blade"]
    width = look["width"]
    curve = look.get("curve", 0.0)
    thick = 0.008 if kind != "great" else 0.011
    y0, y1 = 0.1, BLADE_START + length
    rings = []
    steps = 14
    for i in range(steps + 1):
        t = i / steps
        if kind in ("katana",):
            half = width / 2 * (1 - 0.25 * t)
        elif kind == "scimitar":
            half = width / 2 * (0.8 + 0.7 * math.sin(math.pi * min(t * 1.1, 1.0) * 0.85))
        elif kind == "broad" or kind == "great":
            half = width / 2 * (1 - 0.15 * t)
        else:
            half = width / 2 * (1 - 0.3 * t)
        taper = 0.16 if kind != "katana" else 0.1
        if t > 1 - taper:  # the point
            half *= max((1 - t) / taper, 0.0) ** (0.8 if kind != "katana" else 0.6)
        x = curve * t * t
        if kind == "katana" and t > 1 - taper:  # the point rises to the back of the curve
            x += 0.3 * half
        rings.append(((x, lerp(y0, y1, t), 0.0), max(half, 0.0012), thick * (1 - 0.5 * t) + 0.001))
    loft(m, rings, 6, mats["blade"], w, cap0=True, cap1=(curve + (0.004 if kind == "katana" else 0), y1 + 0.004, 0.0))
    if kind == "rune":  # a fuller of glowing runes on both flats
        for side in (-1, 1):
            for k in range(5):
                y = BLADE_START + 0.1 + k * (length - 0.3) / 4
                box(m, (0, y, side * 0.0075), (0.012, 0.05, 0.004), mats["rune"], w, roundness=0.4, seg=6, bands=3)
    # The guard.
    guard = mats["guard"]
    gw = look.get("guard_width", 0.15) / 2
    g = look["guard"]
    if g == "cross":
        path_tube(m, [(-gw, 0.115, 0), (-gw * 0.5, 0.11, 0), (gw * 0.5, 0.11, 0), (gw, 0.115, 0)],
                  [0.016, 0.017, 0.017, 0.016], 8, guard, w)
        for sx in (-1, 1):
            ellipsoid(m, (sx * gw, 0.117, 0), (0.02, 0.02, 0.02), 8, 5, guard, w)
    elif g == "tsuba":
        ellipsoid(m, (0, 0.108, 0), (0.045, 0.008, 0.04), 16, 4, guard, w)
    elif g == "knuckle":
        path_tube(m, [(-gw, 0.13, 0), (-gw * 0.4, 0.11, 0), (gw * 0.4, 0.11, 0), (gw, 0.1, 0)],
                  [0.012, 0.016, 0.016, 0.014], 8, guard, w)
        path_tube(m, [(gw, 0.1, 0), (gw * 1.1, 0.04, 0), (gw * 0.8, -0.02, 0), (0.02, -0.04, 0)],
                  [0.012, 0.011, 0.01, 0.01], 6, guard, w)
    elif g == "winged":
        for sx in (-1, 1):
            path_tube(m, [(0, 0.105, 0), (sx * gw * 0.5, 0.105, 0), (sx * gw * 0.9, 0.13, 0), (sx * gw, 0.17, 0)],
                      [0.02, 0.016, 0.012, 0.0], 8, guard, w, flat=0.6, ref=(0, 0, 1))
        ellipsoid(m, (0, 0.11, 0), (0.03, 0.025, 0.02), 10, 5, mats.get("gem", guard), w)
    # The grip, wrapped where the colours have a wrap, and the pommel below the fist.
    grip_top = 0.1
    grip_bottom = grip_top - look["grip"]
    wrap = mats.get("wrap")
    grip_mat = (lambda p: wrap if int((p[1] - grip_bottom) / 0.018) % 2 else mats["hilt"]) if wrap else mats["hilt"]
    loft(m, [((0, grip_bottom, 0), 0.015, 0.017), ((0, lerp(grip_bottom, grip_top, 0.5), 0), 0.017, 0.019),
             ((0, grip_top, 0), 0.015, 0.017)], 8, grip_mat, w)
    p = look["pommel"]
    py = grip_bottom - 0.012
    if p == "disc":
        ellipsoid(m, (0, py, 0), (0.026, 0.016, 0.026), 10, 5, guard, w)
    elif p == "ball":
        ellipsoid(m, (0, py - 0.004, 0), (0.024, 0.024, 0.024), 10, 6, guard, w)
    elif p == "cap":
        ellipsoid(m, (0, grip_bottom, 0), (0.017, 0.012, 0.019), 8, 4, guard, w)
    elif p == "gem":
        ellipsoid(m, (0, py, 0), (0.02, 0.03, 0.02), 8, 5, mats["gem"], w)
    return m


# --- Blender: objects, export, checks, previews ----------------------------------------------------------------
def to_blender(p):
    return (p[0], -p[2], p[1])


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def rgba(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(srgb_to_linear(int(h[i:i + 2], 16) / 255) for i in (0, 2, 4)) + (1.0,)


def make_material(name, colour, metallic, roughness):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = rgba(colour)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    mat.diffuse_color = rgba(colour)
    mat.metallic = metallic
    mat.roughness = roughness
    return mat


def mesh_object(model, name, skinned):
    me = bpy.data.meshes.new(name)
    me.from_pydata([to_blender(p) for p in model.verts], [], [list(f) for f in model.faces])
    for i, (mname, colour, metallic, roughness) in enumerate(model.materials):
        me.materials.append(make_material(f"{name}_{mname}", colour, metallic, roughness))
    for poly, slot in zip(me.polygons, model.face_mat):
        poly.material_index = slot
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    if skinned:  # before the clean-up below renumbers the vertices; the weights travel with them
        groups = {bone: obj.vertex_groups.new(name=bone) for bone, *_ in BONES}
        for i, weights in enumerate(model.weights):
            strongest = sorted(weights.items(), key=lambda kv: -kv[1])[:4]
            strongest = [(b, x) for b, x in strongest if x >= 0.01]
            total = sum(x for _, x in strongest)
            for bone, x in strongest:
                groups[bone].add([i], x / total, "REPLACE")
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.dissolve_degenerate(bm, dist=1e-6, edges=bm.edges[:])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bm.to_mesh(me)
    bm.free()
    # Smooth surfaces, with the sharp edges of blades, boxes and rims kept.
    for poly in me.polygons:
        poly.use_smooth = True
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(60)
    return obj


def make_armature(name):
    arm = bpy.data.armatures.new(name + "_Rig")
    rig = bpy.data.objects.new(name + "_Rig", arm)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    # Every bone points straight up (the game's +Y) with no roll: the joints export with identity rotations.
    for bone, parent, *_ in BONES:
        eb = arm.edit_bones.new(bone)
        eb.head = to_blender(JOINT[bone])
        eb.tail = to_blender(v_add(JOINT[bone], (0, 0.08, 0)))
        eb.roll = 0
        if parent:
            eb.parent = arm.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


def bind(obj, rig):
    obj.parent = rig
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = rig


def export(objects, path):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_yup=True,
                              export_skins=True, export_animations=False, export_morph=False,
                              export_texcoords=False, export_normals=True, export_tangents=False,
                              export_colors=False, export_apply=False, export_extras=False)


def read_glb(path):
    import json
    import struct
    data = open(path, "rb").read()
    magic, _, total = struct.unpack("<4sII", data[:12])
    assert magic == b"glTF" and total == len(data), path
    length, kind = struct.unpack("<I4s", data[12:20])
    assert kind == b"JSON"
    doc = json.loads(data[20:20 + length])
    blob_at = 20 + length
    blob_length = struct.unpack("<I", data[blob_at:blob_at + 4])[0]
    return doc, data[blob_at + 8:blob_at + 8 + blob_length]


def check_fighter_glb(path):
    """What the game's loader relies on: every bone a joint of that name, identity joint rotations, the rest
    translations of the rig, inverse bind matrices that are pure translations, weights that sum to one."""
    import struct
    doc, blob = read_glb(path)
    nodes = doc["nodes"]
    skin = doc["skins"][0]
    names = [nodes[j]["name"] for j in skin["joints"]]
    bones = {b for b, *_ in BONES}
    assert set(names) == bones, f"{path}: joints {sorted(set(names) ^ bones)}"
    local = {b: pos for b, _, pos, *_ in BONES}
    for j in skin["joints"]:
        n = nodes[j]
        assert "rotation" not in n or max(abs(a - b) for a, b in zip(n["rotation"], (0, 0, 0, 1))) < 1e-6, n
        t = n.get("translation", [0, 0, 0])
        assert max(abs(a - b) for a, b in zip(t, local[n["name"]])) < 1e-5, (n["name"], t)

    def accessor(index):
        a = doc["accessors"][index]
        view = doc["bufferViews"][a["bufferView"]]
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4, "MAT4": 16}[a["type"]]
        fmt = {5126: "f", 5121: "B", 5123: "H", 5125: "I"}[a["componentType"]]
        size = struct.calcsize(fmt)
        stride = view.get("byteStride", width * size)
        start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
        return [struct.unpack_from("<" + fmt * width, blob, start + i * stride) for i in range(a["count"])]

    for k, m in enumerate(accessor(skin["inverseBindMatrices"])):
        rest = JOINT[names[k]]
        assert max(abs(a - b) for a, b in zip(m[:12], (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0))) < 1e-6, names[k]
        assert max(abs(a + b) for a, b in zip(m[12:15], rest)) < 1e-5, (names[k], m[12:15])
    triangles = 0
    for mesh in doc["meshes"]:
        for prim in mesh["primitives"]:
            weights = accessor(prim["attributes"]["WEIGHTS_0"])
            assert all(abs(sum(w) - 1) < 2e-3 for w in weights), path
            triangles += doc["accessors"][prim["indices"]]["count"] // 3
    return triangles


def clear_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def build_fighter(name):
    model = Fighter(LOOKS[name]).build()
    rig = make_armature(name)
    obj = mesh_object(model, name, True)
    bind(obj, rig)
    return rig, obj, model


def build_weapon(name, length):
    model = make_weapon(WEAPON_LOOKS[name], length)
    return mesh_object(model, name, False), model


def weapon_lengths():
    return {f"Weapon_{i}": length for i, (_, _, _, length) in enumerate(generate_content.WEAPONS)}


def write_models(only):
    lengths = weapon_lengths()
    report = []
    for name in LOOKS:
        if only and name not in only:
            continue
        clear_scene()
        rig, obj, model = build_fighter(name)
        path = os.path.join(OUT_DIR, name + ".glb")
        export([rig, obj], path)
        triangles = check_fighter_glb(path)
        assert triangles <= MAX_TRIANGLES, f"{name}: {triangles} triangles"
        report.append((name, triangles, os.path.getsize(path)))
    for name, length in lengths.items():
        if only and name not in only:
            continue
        clear_scene()
        obj, model = build_weapon(name, length)
        path = os.path.join(OUT_DIR, name + ".glb")
        export([obj], path)
        report.append((name, model.triangles(), os.path.getsize(path)))
    for name, triangles, size in report:
        print(f"{name}: {triangles} triangles, {size / 1024:.0f} KB")


# Previews: the models posed by the game's own forward kinematics and rendered with Workbench.


def pose_rig(rig, pose):
    frames = animation_content.frames(pose)
    c = Matrix(((1, 0, 0), (0, 0, -1), (0, 1, 0)))
    for bone, *_ in BONES:  # parents come first in the table
        pos, q = frames[bone]
        rot = c @ Quaternion((q[3], q[0], q[1], q[2])).to_matrix() @ c.transposed()
        rest = rig.data.bones[bone].matrix_local.to_3x3()
        m = (rot @ rest).to_4x4()
        m.translation = Vector(to_blender(pos))
        rig.pose.bones[bone].matrix = m
        bpy.context.view_layer.update()


def attach_weapon(obj, rig, hand_pose):
    """Places a weapon in the posed right hand as the weapon record does (0, -0.02, 0), turned 180 about X."""
    pos, q = hand_pose
    grip = animation_content.q_mul(q, animation_content.euler(animation_content.GRIP_TURN))
    base = animation_content.add(pos, animation_content.q_rot(q, animation_content.GRIP_OFFSET))
    c = Matrix(((1, 0, 0), (0, 0, -1), (0, 1, 0)))
    rot = c @ Quaternion((grip[3], grip[0], grip[1], grip[2])).to_matrix() @ c.transposed()
    m = rot.to_4x4()
    m.translation = Vector(to_blender(base))
    # The mesh is in game coordinates written as Blender's (x, -z, y): conjugate by the same change of axes.
    obj.matrix_world = m @ (c.transposed()).to_4x4() @ c.to_4x4()


def setup_render(resolution, camera_at, target, lens=50):
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "MATERIAL"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = True
    scene.display.shading.cavity_type = "WORLD"
    scene.render.resolution_x, scene.render.resolution_y = resolution
    scene.render.film_transparent = False
    world = bpy.data.worlds.new("World")
    scene.world = world
    world.color = (0.22, 0.24, 0.28)
    cam_data = bpy.data.cameras.new("Camera")
    cam_data.lens = lens
    cam = bpy.data.objects.new("Camera", cam_data)
    scene.collection.objects.link(cam)
    cam.location = Vector(to_blender(camera_at))
    direction = Vector(to_blender(target)) - cam.location
    cam.rotation_euler = direction.to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam


def render(path):
    bpy.context.scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def mirror_all():
    """The game's frame is left-handed: seen in Blender a model is mirrored. The previews mirror it back."""
    root = bpy.data.objects.new("Mirror", None)
    bpy.context.scene.collection.objects.link(root)
    for o in list(bpy.context.scene.objects):
        if o is not root and o.parent is None and o.type in ("MESH", "ARMATURE"):
            o.parent = root
    root.scale = (-1, 1, 1)


def write_previews(directory, only):
    os.makedirs(directory, exist_ok=True)
    lengths = weapon_lengths()
    guard = animation_content.GUARD
    for group in ("Skin", "Agent"):
        names = [n for n in LOOKS if n.startswith(group) and (not only or n in only)]
        if not names:
            continue
        for view, pose in (("guard", guard), ("rest", {})):
            clear_scene()
            for i, name in enumerate(names):
                rig, obj, _ = build_fighter(name)
                if pose:
                    pose_rig(rig, pose)
                weapon, _ = build_weapon(f"Weapon_{i % len(lengths)}", lengths[f"Weapon_{i % len(lengths)}"])
                attach_weapon(weapon, rig, animation_content.frames(pose)["RightHand"])
                offset = Matrix.Translation(Vector(to_blender(((i - (len(names) - 1) / 2) * 0.95, 0, 0))))
                rig.matrix_world = offset @ rig.matrix_world
                weapon.matrix_world = offset @ weapon.matrix_world
            mirror_all()
            setup_render((1800, 700), (0, 1.3, 6.4), (0, 0.95, 0), lens=40)
            render(os.path.join(directory, f"{group}_{view}.png"))
        # Close-ups of each, three-quarter from the front, and from behind.
        for name in names:
            for view, eye in (("front", (1.2, 1.6, 2.2)), ("back", (-1.0, 1.5, -2.2))):
                clear_scene()
                rig, obj, _ = build_fighter(name)
                pose_rig(rig, guard)
                weapon, _ = build_weapon("Weapon_0", lengths["Weapon_0"])
                attach_weapon(weapon, rig, animation_content.frames(guard)["RightHand"])
                mirror_all()
                setup_render((480, 640), eye, (0, 1.0, 0.1), lens=38)
                render(os.path.join(directory, f"{name}_{view}.png"))
    names = [n for n in lengths if not only or n in only]
    if names:
        clear_scene()
        for i, name in enumerate(names):
            obj, _ = build_weapon(name, lengths[name])
            # Lay each blade flat and side by side, point up.
            obj.location = Vector(to_blender(((i - (len(names) - 1) / 2) * 0.28, 0, 0)))
        setup_render((1200, 900), (0, 0.65, 1.7), (0, 0.6, 0), lens=40)
        render(os.path.join(directory, "Weapons.png"))


def write_pose_row(path, moments, fighter="Agent_0"):
    """One picture of the opponent at several moments [(state, normalized time)], as the player sees it from the
    match camera, side by side in time order."""
    clips = animation_content.clips()
    lengths = weapon_lengths()
    # The match camera in the opponent's own space (it stands FIGHT_DISTANCE away, turned to face the player).
    eye, focus = (-3.2, 1.9, 0.6 + animation_content.FIGHT_DISTANCE), (0, 1.2, animation_content.FIGHT_DISTANCE - 0.85)
    look = v_norm(v_sub(focus, eye))
    across = v_norm(v_cross(look, (0, 1, 0)))
    clear_scene()
    for col, (state, moment) in enumerate(moments):
        data = clips[state]
        pose = animation_content.pose_at(data, moment * data["length"])
        rig, obj, _ = build_fighter(fighter)
        pose_rig(rig, pose)
        weapon, _ = build_weapon("Weapon_1", lengths["Weapon_1"])
        attach_weapon(weapon, rig, animation_content.frames(pose)["RightHand"])
        at = Matrix.Translation(Vector(to_blender(v_mul(across, ((len(moments) - 1) / 2 - col) * 1.9))))
        for o in (rig, weapon):
            o.matrix_world = at @ o.matrix_world
    mirror_all()
    # The picture the game draws: the scene and the camera mirrored together.
    flip = lambda p: (-p[0], p[1], p[2])  # noqa: E731
    distance = 2.5 * len(moments)
    setup_render((400 * len(moments), 480), flip(v_sub(focus, v_mul(look, distance))), flip(v_add(focus, (0, 0.1, 0))),
                 lens=50)
    render(path)


def write_match_view(path, player="Skin_0", agent="Agent_0", player_state=("Fight Idle", 0.0),
                     agent_state=("Fight Idle", 0.0), size=(640, 360)):
    """The two fighters as the match camera frames them, at phone-like size: does each read at a glance?"""
    clips = animation_content.clips()
    lengths = weapon_lengths()
    clear_scene()
    d = animation_content.FIGHT_DISTANCE
    turn = Matrix.Translation(Vector(to_blender((0, 0, d)))) @ Matrix.Rotation(math.pi, 4, "Z")
    for name, (state, moment), place, blade in ((player, player_state, Matrix(), "Weapon_0"),
                                                (agent, agent_state, turn, "Weapon_1")):
        data = clips[state]
        pose = animation_content.pose_at(data, moment * data["length"])
        rig, obj, _ = build_fighter(name)
        pose_rig(rig, pose)
        weapon, _ = build_weapon(blade, lengths[blade])
        attach_weapon(weapon, rig, animation_content.frames(pose)["RightHand"])
        for o in (rig, weapon):
            o.matrix_world = place @ o.matrix_world
    mirror_all()
    flip = lambda p: (-p[0], p[1], p[2])  # noqa: E731
    setup_render(size, flip((3.2, 1.9, -0.6)), flip((0, 1.2, 0.85)), lens=32)
    render(path)


def write_attack_sheet(directory):
    """Each attack of the opponent: its guard, half way into the wind-up, the wind-up as the blade goes live, and
    the blade cocked to strike; then the hit reactions at their height and the idles' two ends."""
    ac = animation_content
    for name in ac.ATTACKS:
        write_pose_row(os.path.join(directory, f"Attack_{name}.png"),
                       [(name, m) for m in (0.0, ac.WIND / 2, ac.WIND, ac.COCKED)])
    write_pose_row(os.path.join(directory, "Hits.png"), [(name, 0.16 / 0.5) for name in ac.HITS])
    write_pose_row(os.path.join(directory, "Idles.png"), [("Fight Idle", 0), ("Fight Idle", 0.5), ("Sword Idle", 0),
                                                           ("Sword Idle", 0.5)])


def parse(argv):
    only, preview = set(), None
    i = 0
    while i < len(argv):
        if argv[i] == "--only" and i + 1 < len(argv):
            only = {n for n in argv[i + 1].split(",") if n}
            i += 2
        elif argv[i] == "--preview" and i + 1 < len(argv):
            preview = os.path.abspath(argv[i + 1])
            i += 2
        else:
            sys.exit(f"make_models.py: unknown argument '{argv[i]}' (use --only NAMES, --preview DIR)")
    unknown = only - set(LOOKS) - set(weapon_lengths())
    if unknown:
        sys.exit(f"make_models.py: no model named {', '.join(sorted(unknown))}")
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
            if not only:
                write_attack_sheet(preview)
                write_match_view(os.path.join(preview, "Match.png"))
                write_match_view(os.path.join(preview, "Match_high.png"), "Skin_3", "Agent_5",
                                 agent_state=("Sword_Attack_Sp_R", animation_content.WIND))
        else:
            write_models(only)
    except Exception:
        import traceback
        traceback.print_exc()
        sys.exit(1)
    sys.exit(0)


if __name__ == "__main__":
    main()
