"""The fighters' animation: keyframed clips for every state, and the player's, the opponent's and the preview
models' animator controllers. Poses are Euler angles (degrees) per bone, applied Z, then X, then Y, as the
engine does; a bone left out keeps its rest pose.

The poses are built on the rig of skeleton.BONES with a little forward kinematics: legs are placed by
two-bone IK so that the feet stay on the floor, and each attack aims the straight sword arm at points on the
other fighter as it stands in its fighting idle FIGHT_DISTANCE away. On a downward bone (arms, legs) X = -90
points it straight ahead, more negative raises it, less lowers it; Y turns it to the fighter's right (+) or
left (-). On the upward spine, positive X leans forward. torvane-pose --sweep shows what each attack touches."""
import math

import skeleton

FIGHT_DISTANCE = 1.5

# --- rotations (quaternions as (x, y, z, w), the engine's conventions) ----------------------------------------


def q_axis(deg, axis):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def q_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def q_rot(q, v):
    x, y, z, w = q
    tx, ty, tz = 2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + y * tz - z * ty, v[1] + w * ty + z * tx - x * tz, v[2] + w * tz + x * ty - y * tx)


def q_inv(q):
    return (-q[0], -q[1], -q[2], q[3])


def euler(e):
    return q_mul(q_mul(q_axis(e[1], (0, 1, 0)), q_axis(e[0], (1, 0, 0))), q_axis(e[2], (0, 0, 1)))


def to_euler(q):
    """The Euler degrees [x, y, z] of a rotation, in the engine's order (Z, then X, then Y: q = Ry Rx Rz)."""
    x, y, z, w = q
    m02 = 2 * (x * z + w * y)
    m22 = 1 - 2 * (x * x + y * y)
    m12 = 2 * (y * z - w * x)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    ax = math.degrees(math.asin(max(-1.0, min(1.0, -m12))))
    return [round(ax, 2), round(math.degrees(math.atan2(m02, m22)), 2), round(math.degrees(math.atan2(m10, m11)), 2)]


def q_between(a, b):
    """The shortest rotation that turns unit vector a onto unit vector b."""
    c = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
    if d < -0.999999:  # opposite: half a turn about any axis across a
        axis = (1, 0, 0) if abs(a[0]) < 0.9 else (0, 0, 1)
        return q_axis(180, axis)
    q = (c[0], c[1], c[2], 1 + d)
    n = math.sqrt(sum(v * v for v in q))
    return tuple(v / n for v in q)


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def length(a):
    return math.sqrt(sum(x * x for x in a))


# --- the rig --------------------------------------------------------------------------------------------------
_RIG = None


def rig():
    """{bone: (parent, local position)} from the skeleton's BONES."""
    global _RIG
    if _RIG is None:
        _RIG = {name: (parent, pos) for name, parent, pos, *_ in skeleton.BONES}
    return _RIG


HIPS = [0, 0.95, 0]
ANKLE_ABOVE_FLOOR = 0.07  # the foot box reaches 0.06 below the ankle; 1 cm of air keeps it off the floor
THIGH, SHIN = 0.42, 0.40
HIP_X, HIP_DROP = 0.10, 0.06
# The weapon record places the weapon at the hand turned 180 degrees about X, so the blade runs on along the
# forearm; the blade itself starts 0.12 m up the weapon's +Y.
GRIP_OFFSET, GRIP_TURN, BLADE_START = (0, -0.02, 0), (180, 0, 0), 0.12


def frames(pose):
    """World position and rotation of every bone of a fighter at the origin facing +Z."""
    out = {}

    def solve(name):
        if name in out:
            return out[name]
        parent, pos = rig()[name]
        if name == "Hips" and "_hips" in pose:
            pos = pose["_hips"]
        local = euler(pose.get(name, [0, 0, 0]))
        if parent is None:
            out[name] = (tuple(pos), local)
        else:
            ppos, prot = solve(parent)
            out[name] = (add(ppos, q_rot(prot, pos)), q_mul(prot, local))
        return out[name]

    for b in rig():
        solve(b)
    return out


def blade_line(pose, blade_length):
    """The blade's base and tip in the fighter's space."""
    hand_pos, hand_rot = frames(pose)["RightHand"]
    grip_rot = q_mul(hand_rot, euler(GRIP_TURN))
    grip = add(hand_pos, q_rot(hand_rot, GRIP_OFFSET))
    up = q_rot(grip_rot, (0, 1, 0))
    return add(grip, scale(up, BLADE_START)), add(grip, scale(up, BLADE_START + blade_length))


def arm_toward(pose, point, side="Right"):
    """Upper-arm Euler that points the straight arm (and the blade running on from it) at a point given in the
    fighter's space, through the shoulder of the pose's chest."""
    shoulder, _ = frames(pose)[side + "UpperArm"]
    chest_rot = frames(pose)["Chest"][1]
    d = q_rot(q_inv(chest_rot), sub(point, shoulder))
    d = scale(d, 1 / length(d))
    x = -math.degrees(math.acos(max(-1.0, min(1.0, -d[1]))))
    y = math.degrees(math.atan2(d[0], d[2]))
    return [round(x, 2), round(y, 2), 0]


def aim_arm(pose, upper, blade, side="Right"):
    """Upper- and lower-arm Eulers that point the upper arm along `upper` and the forearm (and so the blade,
    which runs on from it) along `blade`, both directions in the fighter's space, through the pose's chest."""
    down = (0, -1, 0)
    chest_rot = frames(pose)["Chest"][1]
    u = scale(upper, 1 / length(upper))
    b = scale(blade, 1 / length(blade))
    upper_world = q_between(down, u)
    upper_local = q_mul(q_inv(chest_rot), upper_world)
    lower_world = q_between(u, b)
    lower_local = q_mul(q_inv(upper_world), q_mul(lower_world, upper_world))
    return {side + "UpperArm": to_euler(upper_local), side + "LowerArm": to_euler(lower_local)}


def leg_ik(hip, ankle):
    """Thigh and shin X rotations that put the ankle at `ankle` (y, z) from the hip joint (y, z), knee forward."""
    dy, dz = ankle[0] - hip[0], ankle[1] - hip[1]
    d = min(math.hypot(dy, dz), THIGH + SHIN - 1e-4)
    phi = math.atan2(dz, -dy)
    alpha = math.acos((THIGH ** 2 + d ** 2 - SHIN ** 2) / (2 * THIGH * d))
    knee = math.pi - math.acos((THIGH ** 2 + SHIN ** 2 - d ** 2) / (2 * THIGH * SHIN))
    return [round(-math.degrees(phi + alpha), 2), 0, 0], [round(math.degrees(knee), 2), 0, 0]


def stance(left_z, right_z, hips_z=0.0, bend=0.95, drop=0.0):
    """Legs with both feet flat on the floor at the given z, the hips over hips_z as high as the legs allow at
    `bend` of their length, lowered further by `drop`. Returns the leg bones and the hips position."""
    reach = (THIGH + SHIN) * bend
    height = min(math.sqrt(max(reach ** 2 - (z - hips_z) ** 2, 0.01)) for z in (left_z, right_z))
    hips_y = min(ANKLE_ABOVE_FLOOR + height + HIP_DROP, HIPS[1]) - drop
    pose = {"_hips": [0, round(hips_y, 4), round(hips_z, 4)]}
    for side, z in (("Left", left_z), ("Right", right_z)):
        upper, lower = leg_ik((hips_y - HIP_DROP, hips_z), (ANKLE_ABOVE_FLOOR, z))
        pose[side + "UpperLeg"] = upper
        pose[side + "LowerLeg"] = lower
    return pose


def merged(*poses, **bones):
    out = {}
    for p in poses:
        out.update(p)
    out.update(bones)
    return out


# --- poses ----------------------------------------------------------------------------------------------------
# A fencer's stance: the sword foot leads, the knees give a little.
FIGHT_STANCE = stance(left_z=-0.18, right_z=0.16)
# The guard: sword hand in front of the chest, the blade raised high over the middle, clear of the other
# fighter even with the longest blade; the free hand near the chest.
GUARD = merged(FIGHT_STANCE, Spine=[6, 0, 0], Chest=[0, 8, 0], Head=[-6, -6, 0],
               RightUpperArm=[-30, -15, 5], RightLowerArm=[-105, 0, 0],
               LeftUpperArm=[-20, -10, -18], LeftLowerArm=[-95, 20, 0])
SWORD_IDLE = merged(stance(left_z=-0.04, right_z=0.06, bend=0.99), RightUpperArm=[-10, 0, 16],
                    RightLowerArm=[-35, 0, 0], LeftUpperArm=[-4, 0, -14], LeftLowerArm=[-15, 0, 0])
# The shop's pose: at ease, the blade lowered at the sword side with its point back by the feet and the free
# hand on the hip, so that the whole blade shows beside the figure and even the longest stays inside the
# preview's frame (resting on the shoulder, the blade hid behind the figure).
PREVIEW_IDLE = merged(SWORD_IDLE, aim_arm(SWORD_IDLE, (0.12, -0.97, 0.15), (0.3, -0.82, -0.45)),
                      aim_arm(SWORD_IDLE, (-0.75, -0.6, -0.15), (0.55, -0.65, 0.35), side="Left"), Head=[0, -10, 0])


def opponent_point(bone, offset=(0, 0, 0)):
    """A point of the other fighter, standing in its guard FIGHT_DISTANCE away and facing us, in our space."""
    pos, rot = frames(GUARD)[bone]
    p = add(pos, q_rot(rot, offset))
    return (-p[0], p[1], FIGHT_DISTANCE - p[2])


# The centres the attacks aim through: the head, the torso between spine and chest, the thighs.
TARGET_HEIGHT = {
    "High": opponent_point("Head", (0, 0.11, 0))[1],
    "Mid": opponent_point("Chest")[1],
    "Low": opponent_point("LeftUpperLeg", (0, -0.24, 0))[1],
}


def key(t, v):
    return {"time": round(t, 4), "value": v}


def clip(length, poses, loop=False, events=()):
    """poses: [(time, pose)]; every bone named anywhere gets a key at every pose time (rest when a pose leaves
    it out), so interpolation runs pose to pose. The hips' position ("_hips") is keyed the same way."""
    bones = sorted({b for _, pose in poses for b in pose if not b.startswith("_")})
    curves = [{"bone": b, "rotation": [key(t, pose.get(b, [0, 0, 0])) for t, pose in poses]} for b in bones]
    if any("_hips" in pose for _, pose in poses):
        hips = [key(t, pose.get("_hips", HIPS)) for t, pose in poses]
        for c in curves:
            if c["bone"] == "Hips":
                c["position"] = hips
                break
        else:
            curves.append({"bone": "Hips", "position": hips})
    out = {"length": length, "loop": loop, "bones": curves}
    if events:
        out["events"] = [{"time": round(t, 4), "function": f, "stringParameter": p} for t, f, p in events]
    return out


# --- attacks --------------------------------------------------------------------------------------------------
# name: (height, from the right, length in seconds, style)
#   style: "move" steps into the blow, "place" strikes from where it stands, "spin" turns the torso through it,
#   "rising" comes up from below, "falling" comes down from above.
ATTACKS = {
    "Sword_Attack_R_Whirlwind_fast": ("High", True, 0.82, "spin"),
    "Sword_Attack_Sp_R": ("High", True, 0.85, "falling"),
    "Sword_Attack_Sp_RRound_fast": ("Mid", False, 0.87, "spin"),
    "Attack_Move_slow_Backtrick": ("Mid", True, 0.95, "move"),
    "Attack_Move_slow_whirl_L_2": ("Low", False, 0.95, "spin"),
    "Attack_Move_slow_Lup": ("Low", True, 0.9, "rising"),
    "Attack_Place_slow_Rdown_1": ("Low", False, 0.9, "place"),
    "Attack_Move_slow_Rdown_1": ("Mid", False, 0.95, "falling"),
}
# Normalized times of an attack: the wind-up (blade drawn back, away from the other fighter), the weapon going
# live, the blade cocked at the attack's side, entering the other fighter's width, passing its centre, leaving
# it, the follow-through, the weapon going harmless, the recovery and the guard again. The blade slows while it
# crosses the body, so that a frame always finds it there.
WIND, LIVE, COCKED, ENTER, THROUGH, EXIT, FOLLOW, DEAD, RECOVER = 0.2, 0.24, 0.42, 0.5, 0.58, 0.66, 0.74, 0.78, 0.87
RECOVERED_ARM = {"RightUpperArm": [-15, -5, 15], "RightLowerArm": [-120, 0, 0]}  # the dodges' sword arm


def attack_body(height, style, phase):
    """Legs and torso of an attack at a phase: "wind" gathers on the back foot, "strike" steps in (the back foot
    follows half a step) or, in place, lunges from where the feet stand."""
    step = style in ("move", "spin", "falling", "rising")
    low = height == "Low"
    if phase == "wind":
        return merged(stance(-0.2, 0.12, hips_z=-0.04, bend=0.93 if not low else 0.9), Spine=[0, 0, 0])
    hips_z = (0.28 if step else 0.14) + (0.04 if low else 0)
    body = stance(-0.06 if step else -0.18, 0.62 if step else 0.4, hips_z=hips_z, bend=0.9 if not low else 0.84)
    return merged(body, Spine=[34 if low else 8, 0, 0])


# Each height has its own wind-up, so that a player reads high, middle and low from the shape before the blade
# goes live: high raises the blade over the head, tall on the back foot; middle draws it back flat at the waist
# with the torso turned far away; low sinks into a crouch with the blade down by the knee. Directions of the
# upper arm and of the blade in the fighter's space, for a blow from the right and from the left.
# The third direction is the blade's half way in, on a path that keeps it clear of both fighters and of the
# attacker's own head: from the right the blade rises first, then goes back; from the left it goes out to the
# left side and down from there. A fourth, where given, is the upper arm's half way (else midway between the
# guard's and the wind-up's): an elbow that drops on its way would bring the blade back through the head.
WIND_ARM = {
    ("High", True): ((0.35, 0.9, -0.15), (0.25, 0.5, -1.0), (0.3, 0.85, -0.45)),
    ("High", False): ((-0.2, 0.95, 0.05), (-0.7, 0.55, -0.6), (-0.3, 0.9, 0.2)),
    ("Mid", True): ((0.7, -0.65, -0.3), (0.5, -0.05, -1.0), (0.5, 0.7, -0.5), (0.8, 0.1, 0.0)),
    ("Mid", False): ((-0.2, -0.55, 0.8), (-0.95, -0.05, -0.15), (-0.5, 0.75, 0.35)),
    ("Low", True): ((0.4, -0.85, -0.3), (0.55, -0.45, -0.7), (0.6, 0.5, -0.6), (0.8, -0.2, -0.1)),
    ("Low", False): ((-0.5, -0.8, 0.35), (-0.8, -0.3, -0.45), (-0.8, 0.3, 0.45)),
}


def windup(height, right, style):
    side = 1 if right else -1
    turn = 1.2 if style == "spin" else 1.0
    if height == "High":
        body = merged(stance(-0.24, 0.1, hips_z=-0.06, bend=0.97), Spine=[-6, 0, 0], Chest=[0, side * 25 * turn, 0],
                      Head=[-8, -side * 18 * turn, 0], LeftUpperArm=[-75, 10, -10], LeftLowerArm=[-30, 0, 0])
    elif height == "Mid":
        body = merged(stance(-0.22, 0.12, hips_z=-0.05, bend=0.92), Spine=[4, 0, 0], Chest=[0, side * 45 * turn, 0],
                      Head=[0, -side * 32 * turn, 0], LeftUpperArm=[-80, -20 if right else 30, -15],
                      LeftLowerArm=[-25, 0, 0])
    else:
        body = merged(stance(-0.3, 0.2, hips_z=-0.04, bend=0.82, drop=0.08), Spine=[28, 0, 0],
                      Chest=[0, side * 28 * turn, 0], Head=[-22, -side * 20 * turn, 0],
                      LeftUpperArm=[-40, -60, -30], LeftLowerArm=[-20, 0, 0])
    pose = merged(GUARD, body)
    upper, blade = WIND_ARM[(height, right)][:2]
    return merged(pose, aim_arm(pose, upper, blade))


def gather(wind, height, right):
    """Half way into the wind-up, with the blade on its clear path (WIND_ARM's third direction)."""
    f_guard, f_wind = frames(GUARD), frames(wind)
    direction = lambda f: sub(f["RightLowerArm"][0], f["RightUpperArm"][0])  # noqa: E731
    upper = add(scale(direction(f_guard), 1 / THIGH), scale(direction(f_wind), 1 / THIGH))
    pose = {b: [(a + c) / 2 for a, c in zip(GUARD.get(b, [0, 0, 0]), wind.get(b, [0, 0, 0]))]
            for b in set(GUARD) | set(wind) if not b.startswith("_")}
    pose["_hips"] = [(a + c) / 2 for a, c in zip(GUARD["_hips"], wind["_hips"])]
    pose = merged({k: v for k, v in pose.items() if not k.startswith("Right") or "Arm" not in k})
    table = WIND_ARM[(height, right)]
    return merged(pose, aim_arm(pose, table[3] if len(table) > 3 else upper, table[2]))


def attack_clip(height, right, length, style):
    side = 1 if right else -1
    y = TARGET_HEIGHT[height]
    # The chest turns with the blow: towards the attack's side while cocked, through to the far side after.
    turn = 1.5 if style == "spin" else 1.0
    twist = {"wind": 30 * turn, "cocked": 20 * turn, "enter": 10 * turn, "through": 0, "exit": -10 * turn,
             "follow": -22 * turn}

    def strike(phase, point):
        body = attack_body(height, style, "strike")
        pose = merged(GUARD, body, Chest=[0, side * twist[phase], 0], Head=[0, -side * twist[phase] * 0.7, 0])
        pose["RightUpperArm"] = arm_toward(pose, point)
        pose["RightLowerArm"] = [0, 0, 0]
        # The free arm swings out of the blade's way, to the other side of the blow.
        pose["LeftUpperArm"] = [-35, -35 if right else 10, -25]
        pose["LeftLowerArm"] = [-70, 0, 0]
        return pose

    # A falling blow comes from above the target, a rising one from below; level ones stay at its height.
    rise = {"falling": 0.45, "rising": -0.15 if height == "Low" else -0.35}.get(style, 0.0)
    d = FIGHT_DISTANCE
    keys = {
        "cocked": (side * 0.95, y + rise + 0.05, d - 0.45),
        "enter": (side * 0.42, y + rise * 0.4, d - 0.1),
        "through": (side * 0.02, y + rise * 0.1, d),
        "exit": (-side * 0.42, y - rise * 0.2, d - 0.1),
        "follow": (-side * 0.9, y - rise * 0.6 - 0.05, d - 0.4),
    }
    wind = windup(height, right, style)
    follow = strike("follow", keys["follow"])
    # The recovery folds the blade up on the far side before the arm comes back, so it never crosses the other
    # fighter on its way home.
    recover = merged(GUARD, attack_body(height, style, "wind"), RightUpperArm=follow["RightUpperArm"],
                     RightLowerArm=[-110, 0, 0], Chest=[0, side * twist["exit"], 0])
    t = lambda f: f * length
    poses = [(t(0), GUARD), (t(WIND / 2), gather(wind, height, right)), (t(WIND), wind),
             (t(COCKED), strike("cocked", keys["cocked"])),
             (t(ENTER), strike("enter", keys["enter"])), (t(THROUGH), strike("through", keys["through"])),
             (t(EXIT), strike("exit", keys["exit"])), (t(FOLLOW), follow), (t(RECOVER), recover),
             (t(1.0), GUARD)]
    bool_name = f"Is{height}Attack"
    events = [(t(LIVE), "IOnActivateWeapon", bool_name), (t(DEAD), "IOnDeactivateWeapon", bool_name)]
    return clip(length, poses, events=events)


# --- dodges, hit reactions, victories -------------------------------------------------------------------------
# A dodge or a hit that cuts into the fighter's own attack never reaches that attack's deactivation event: the
# blade goes harmless as the new state begins, instead of staying live through the dodge or the stagger.
SHEATHE = (0, "IOnDeactivateWeapon", "IsAttacking")
DODGES = {"Sword1h_ShortDodge_1": "High", "Sword1h_ShortDodge_Mid2": "Mid", "Sword1h_ShortDodge_Low2": "Low"}
DODGE_LENGTH = 0.6
DODGE_EVENT = 0.05  # seconds: the evasion counts almost at once, so a quick answer beats the blow


def dodge_clip(height):
    if height == "High":  # duck under the blade: deep knees, head down
        body = merged(stance(-0.3, 0.25, hips_z=-0.02, bend=0.62), Spine=[35, 0, 0], Head=[20, 0, 0])
    elif height == "Mid":  # sway back out of reach
        body = merged(stance(-0.5, 0.05, hips_z=-0.3, bend=0.9), Spine=[-28, 0, 0], Chest=[-10, 0, 0],
                      Head=[15, 0, 0])
    else:  # hop over the blade, legs tucked
        body = {"_hips": [0, 1.2, -0.1], "Spine": [12, 0, 0], "LeftUpperLeg": [-55, 0, 0],
                "LeftLowerLeg": [95, 0, 0], "RightUpperLeg": [-40, 0, 0], "RightLowerLeg": [85, 0, 0]}
    # The sword comes in close and upright, the free arm out for balance.
    pose = merged(GUARD, body, RECOVERED_ARM, LeftUpperArm=[-30, -30, -30], LeftLowerArm=[-60, 0, 0])
    poses = [(0, GUARD), (0.12, pose), (0.36, pose), (DODGE_LENGTH, GUARD)]
    return clip(DODGE_LENGTH, poses, events=[SHEATHE, (DODGE_EVENT, "IOCharacterDodge", "IsParrying")])


def mirrored(pose):
    """The pose reflected through the fighter's middle: left and right bones swap, turns about Y and Z reverse."""
    out = {}
    for bone, value in pose.items():
        if bone == "_hips":
            out[bone] = [-value[0], value[1], value[2]]
            continue
        other = bone.replace("Left", "\0").replace("Right", "Left").replace("\0", "Right")
        out[other] = [value[0], -value[1], -value[2]]
    return out


# The hit reactions: each the same strength (the head thrown 20 to 25 cm, the chest 13 to 15), away from the
# blow, and the two sides of a height exact mirror images. A blow from the attacker's right lands on this
# fighter's left. The feet stand square while the body takes it, so that neither side is the stronger.
HIT_FEET = stance(-0.14, -0.02, hips_z=-0.1)
_TORSO_HIT = merged(HIT_FEET, Spine=[-6, 0, -12], Chest=[-4, -26, -6], Neck=[0, 0, -8], Head=[-10, 16, -10],
                    LeftUpperArm=[-45, -35, -35], LeftLowerArm=[-80, 0, 0])
_LEGS_HIT = merged(stance(-0.14, -0.02, hips_z=-0.04, bend=0.88, drop=0.07), Spine=[18, 0, -13], Chest=[4, 8, -4],
                   Head=[6, 0, 6], LeftUpperLeg=[-58, 0, 0], LeftLowerLeg=[104, 0, 0])
HITS = {  # name: how the body takes the blow
    "Sword1h_Hit_Head_Front": merged(HIT_FEET, Spine=[-8, 0, 0], Chest=[-5, 0, 0], Neck=[-10, 0, 0],
                                     Head=[-14, 0, 0], LeftUpperArm=[-40, -30, -30], LeftLowerArm=[-90, 0, 0]),
    "Sword1h_Hit_Torso_Right": _TORSO_HIT,
    "Sword1h_Hit_Torso_Left": mirrored(_TORSO_HIT),
    "Sword1h_Hit_Legs_Right": _LEGS_HIT,
    "Sword1h_Hit_Legs_Left": mirrored(_LEGS_HIT),
}
STANDING = stance(-0.08, 0.1, bend=0.98)
VICTORIES = {  # held once reached
    # 1: the sword thrust up; 2: both arms raised; 3: the blade pointing down at the fallen foe, the free hand on
    # the hip; 4: the blade upright before the face.
    "Sword1h_Vicotry_1": merged(STANDING, RightUpperArm=[-175, 0, 5], RightLowerArm=[-10, 0, 0], Head=[-15, 0, 0],
                                LeftUpperArm=[-5, 0, -20], LeftLowerArm=[-20, 0, 0]),
    "Sword1h_Victory_2": merged(STANDING, RightUpperArm=[-160, 25, 25], RightLowerArm=[-15, 0, 0],
                                LeftUpperArm=[-160, -25, -25], LeftLowerArm=[-15, 0, 0], Chest=[-10, 0, 0],
                                Head=[-20, 0, 0]),
    "Sword1h_Victory_3": merged(STANDING, RightUpperArm=[-48, 5, 0], RightLowerArm=[-5, 0, 0],
                                LeftUpperArm=[-10, 20, -35], LeftLowerArm=[-100, 0, 0], Spine=[6, 0, 0],
                                Head=[18, 0, 0]),
    "Sword1h_Victory_4": merged(STANDING, RightUpperArm=[-60, -25, 0], RightLowerArm=[-110, 0, 0],
                                LeftUpperArm=[-15, 0, -15], LeftLowerArm=[-20, 0, 0], Head=[-5, 0, 0]),
}


def hit_clip(reaction):
    length = 0.5
    # A snap into the blow, a short hold, the recovery to the guard.
    return clip(length, [(0, GUARD), (0.08, merged(GUARD, reaction)), (0.2, merged(GUARD, reaction)),
                         (length, GUARD)], events=[SHEATHE])


def inhaled(pose):
    """A breath in: the chest lifts and opens, the shoulders rise, the hips come up a little."""
    hips = pose.get("_hips", HIPS)
    add_to = lambda bone, d: [a + b for a, b in zip(pose.get(bone, [0, 0, 0]), d)]  # noqa: E731
    return merged(pose, _hips=[hips[0], round(hips[1] + 0.008, 4), hips[2]], Spine=add_to("Spine", [-2, 0, 0]),
                  Chest=add_to("Chest", [-4, 0, 0]), Head=add_to("Head", [3, 0, 0]),
                  RightUpperArm=add_to("RightUpperArm", [0, 0, 3]), LeftUpperArm=add_to("LeftUpperArm", [0, 0, -3]))


def settled(pose):
    """The low of the guard's bounce: knees give 2.5 cm, the chest sinks with the breath out; the sword hand
    rises a touch to keep the blade clear of the other fighter."""
    add_to = lambda bone, d: [a + b for a, b in zip(pose.get(bone, [0, 0, 0]), d)]  # noqa: E731
    return merged(pose, stance(-0.18, 0.16, drop=0.025), Spine=add_to("Spine", [4, 0, 0]),
                  Chest=add_to("Chest", [3, 0, 0]), Head=add_to("Head", [-6, 0, 0]),
                  RightUpperArm=add_to("RightUpperArm", [-4, 0, 0]),
                  RightLowerArm=add_to("RightLowerArm", [-4, 0, 0]), LeftUpperArm=add_to("LeftUpperArm", [4, 0, 2]))


def victory_clip(pose):
    return clip(1.0, [(0, GUARD), (0.6, pose), (1.0, pose)])


def clips():
    out = {
        "Sword Idle": clip(2.0, [(0, SWORD_IDLE), (1.0, inhaled(SWORD_IDLE)), (2.0, SWORD_IDLE)], loop=True),
        # The fighting idle keeps its one second (the opponent's attacks are timed on it): a bounce in the knees
        # with a breath, the guard held.
        "Fight Idle": clip(1.0, [(0, GUARD), (0.5, settled(GUARD)), (1.0, GUARD)], loop=True),
        "Preview Idle": clip(2.0, [(0, PREVIEW_IDLE), (1.0, merged(inhaled(PREVIEW_IDLE), Head=[-3, 8, 0])),
                                   (2.0, PREVIEW_IDLE)], loop=True),
    }
    for name, (height, right, length, style) in ATTACKS.items():
        out[name] = attack_clip(height, right, length, style)
    for name, height in DODGES.items():
        out[name] = dodge_clip(height)
    for name, reaction in HITS.items():
        out[name] = hit_clip(reaction)
    for name, pose in VICTORIES.items():
        out[name] = victory_clip(pose)
    return out



def q_slerp(a, b, t):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b, d = tuple(-x for x in b), -d
    if d > 0.9995:
        q = tuple(x + (y - x) * t for x, y in zip(a, b))
    else:
        th = math.acos(d)
        q = tuple((math.sin((1 - t) * th) * x + math.sin(t * th) * y) / math.sin(th) for x, y in zip(a, b))
    n = math.sqrt(sum(x * x for x in q))
    return tuple(x / n for x in q)


def pose_at(data, seconds):
    """The pose a clip (as clips() makes it) holds at a time, blended between its keys as the engine blends:
    rotations by slerp, the hips' position linearly. For previews."""
    def between(keys, value_of, blend):
        if seconds <= keys[0]["time"]:
            return value_of(keys[0])
        for a, b in zip(keys, keys[1:]):
            if seconds <= b["time"]:
                return blend(value_of(a), value_of(b), (seconds - a["time"]) / max(b["time"] - a["time"], 1e-9))
        return value_of(keys[-1])

    pose = {}
    for curve in data["bones"]:
        if "rotation" in curve:
            pose[curve["bone"]] = to_euler(between(curve["rotation"], lambda k: euler(k["value"]), q_slerp))
        if "position" in curve:
            pose["_hips"] = list(between(curve["position"], lambda k: k["value"],
                                         lambda a, b, t: [x + (y - x) * t for x, y in zip(a, b)]))
    return pose


def clip_path(name):
    return "animation/clips/" + name.replace(" ", "_") + ".json"


PARAMETERS = [{"name": n, "kind": "bool"} for n in
              ("IsHighAttack", "IsMidAttack", "IsLowAttack", "IsParrying", "IsAttacking", "IsRight")] + \
             [{"name": "GameStart", "kind": "trigger"}]

BACK_TO_FIGHT = [{"to": "Fight Idle", "hasExitTime": True, "exitTime": 0.95, "duration": 0.15}]


def controller(opponent):
    states = [
        {"name": "Sword Idle", "clip": clip_path("Sword Idle"),
         "transitions": [{"to": "Fight Idle", "conditions": [{"param": "GameStart", "mode": "if"}],
                          "duration": 0.2}]},
    ]
    fight_idle = {"name": "Fight Idle", "clip": clip_path("Fight Idle")}
    if opponent:
        # The opponent's rhythm: one attack request at a random moment of each visit of the fight idle.
        fight_idle["behaviours"] = [{"type": "AnimSendEvent", "fields": {
            "sendEventOnUpdate": True, "sendEventTimeRange": [0.15, 0.55]}}]
    states.append(fight_idle)
    for name, (height, right, _, _) in ATTACKS.items():
        behaviours = [
            {"type": "AnimBoolState", "fields": {"param": f"Is{height}Attack", "value": True, "reset": True,
                                                 "IsRight": right}},
            {"type": "AnimBoolState", "fields": {"param": "IsAttacking", "value": True, "reset": True,
                                                 "setHitDirection": False}},
        ]
        if opponent:  # sometimes one attack follows another
            behaviours.append({"type": "AnimSendEvent", "fields": {"sendEventOnExit": True,
                                                                   "comboProbability": [0, 3]}})
        states.append({"name": name, "clip": clip_path(name), "behaviours": behaviours,
                       "transitions": BACK_TO_FIGHT})
    for name in DODGES:
        states.append({"name": name, "clip": clip_path(name), "behaviours": [
            {"type": "AnimBoolState", "fields": {"param": "IsParrying", "value": True, "reset": True,
                                                 "setHitDirection": False}}], "transitions": BACK_TO_FIGHT})
    for name in HITS:
        states.append({"name": name, "clip": clip_path(name), "transitions": BACK_TO_FIGHT})
    for name in VICTORIES:  # victory poses hold
        states.append({"name": name, "clip": clip_path(name)})
    return {"parameters": PARAMETERS, "layers": [{"name": "Base Layer", "defaultState": "Sword Idle",
                                                  "states": states}]}


def preview_controller():
    return {"parameters": PARAMETERS, "layers": [{"name": "Base Layer", "defaultState": "Preview Idle", "states": [
        {"name": "Preview Idle", "clip": clip_path("Preview Idle")}]}]}


def write_all(write):
    for name, data in clips().items():
        write(clip_path(name), data)
    write("animation/Player.controller.json", controller(False))
    write("animation/Agent.controller.json", controller(True))
    write("animation/Preview.controller.json", preview_controller())
