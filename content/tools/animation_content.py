"""The fighters' animation: keyframed clips for every state, and the player's, the opponent's and the preview
models' animator controllers. Poses are Euler angles (degrees) per bone; a bone left out keeps its rest pose.

Geometry the poses rely on: the fighters stand FIGHT_DISTANCE apart, facing each other; the right shoulder is
at (0.22, 1.35, 0) in the fighter's space; arm, hand and the blade (held along the forearm) reach about
1.6 m from the shoulder. X = -90 points an arm straight ahead; more negative raises it, less lowers it; Y turns
it to the fighter's right (+) or left (-)."""

FIGHT_DISTANCE = 1.5

# Arm pitch (X) that puts the blade at the other fighter's head, torso and legs at the fighting distance.
PITCH = {"High": -103, "Mid": -91, "Low": -62}

REST = {}
SWORD_IDLE = {"RightUpperArm": [-25, 0, 8], "RightLowerArm": [-20, 0, 0], "LeftUpperArm": [-5, 0, -8],
              "LeftLowerArm": [-15, 0, 0]}
GUARD = {"RightUpperArm": [-70, 25, 0], "RightLowerArm": [-25, 0, 0], "LeftUpperArm": [-35, -20, -10],
         "LeftLowerArm": [-60, 0, 0], "Spine": [5, 0, 0], "LeftUpperLeg": [-15, 0, 0], "LeftLowerLeg": [20, 0, 0],
         "RightUpperLeg": [10, 0, 0], "RightLowerLeg": [15, 0, 0]}


def key(t, v):
    return {"time": round(t, 4), "value": v}


def clip(length, poses, loop=False, events=(), positions=None):
    """poses: [(time, {bone: euler})]; every bone named anywhere gets a key at every pose time (rest when
    a pose leaves it out), so interpolation runs pose to pose."""
    bones = sorted({b for _, pose in poses for b in pose})
    curves = []
    for b in bones:
        curve = {"bone": b, "rotation": [key(t, pose.get(b, [0, 0, 0])) for t, pose in poses]}
        if positions and b in positions:
            curve["position"] = [key(t, v) for t, v in positions[b]]
        curves.append(curve)
    for b, keys in (positions or {}).items():
        if b not in bones:
            curves.append({"bone": b, "position": [key(t, v) for t, v in keys]})
    out = {"length": length, "loop": loop, "bones": curves}
    if events:
        out["events"] = [{"time": round(t, 4), "function": f, "stringParameter": p} for t, f, p in events]
    return out


def merged(base, **bones):
    out = dict(base)
    out.update(bones)
    return out


HIPS = [0, 0.95, 0]

# name: (height, side, length, yaw from, yaw to)
ATTACKS = {
    "Sword_Attack_R_Whirlwind_fast": ("High", True, 0.75, 65, -45),
    "Sword_Attack_Sp_R": ("High", True, 0.85, 60, -40),
    "Sword_Attack_Sp_RRound_fast": ("Mid", False, 0.75, -65, 45),
    "Attack_Move_slow_Backtrick": ("Mid", True, 0.95, 65, -45),
    "Attack_Move_slow_whirl_L_2": ("Low", False, 0.95, -60, 40),
    "Attack_Move_slow_Lup": ("Low", True, 0.9, 60, -40),
    "Attack_Place_slow_Rdown_1": ("Low", False, 0.9, -60, 40),
    "Attack_Move_slow_Rdown_1": ("Mid", False, 0.95, -65, 45),
}
DODGES = {  # name: (height dodged, hips offset, spine lean)
    "Sword1h_ShortDodge_1": ("High", [0, 0.62, -0.05], [40, 0, 0]),
    "Sword1h_ShortDodge_Mid2": ("Mid", [0, 0.9, -0.35], [-30, 0, 0]),
    "Sword1h_ShortDodge_Low2": ("Low", [0, 1.25, -0.1], [10, 0, 0]),
}
HITS = {  # name: bone that takes the blow and how it turns
    "Sword1h_Hit_Head_Front": {"Neck": [-30, 0, 0], "Head": [-25, 0, 0], "Spine": [-10, 0, 0]},
    "Sword1h_Hit_Torso_Right": {"Spine": [-10, 0, 20], "Chest": [0, -25, 10]},
    "Sword1h_Hit_Torso_Left": {"Spine": [-10, 0, -20], "Chest": [0, 25, -10]},
    "Sword1h_Hit_Legs_Right": {"RightUpperLeg": [-30, 0, 0], "RightLowerLeg": [60, 0, 0], "Spine": [20, 0, 0]},
    "Sword1h_Hit_Legs_Left": {"LeftUpperLeg": [-30, 0, 0], "LeftLowerLeg": [60, 0, 0], "Spine": [20, 0, 0]},
}
VICTORIES = {
    "Sword1h_Vicotry_1": {"RightUpperArm": [-175, 0, 0], "RightLowerArm": [0, 0, 0], "Head": [-15, 0, 0]},
    "Sword1h_Victory_2": {"RightUpperArm": [-150, 30, 20], "LeftUpperArm": [-150, -30, -20], "Chest": [-10, 0, 0]},
    "Sword1h_Victory_3": {"RightUpperArm": [-40, 0, 30], "RightLowerArm": [-90, 0, 0], "Spine": [10, 0, 0],
                          "Head": [15, 0, 0]},
    "Sword1h_Victory_4": {"RightUpperArm": [-120, 60, 0], "LeftUpperArm": [-20, 0, -40], "Chest": [0, 20, 0]},
}


def attack_clip(height, length, yaw_from, yaw_to):
    pitch = PITCH[height]
    wind = {"RightUpperArm": [pitch + (-15 if height != "Low" else 10), yaw_from * 1.2, 0],
            "RightLowerArm": [-35, 0, 0], "Chest": [0, yaw_from * 0.3, 0]}
    strike_start = {"RightUpperArm": [pitch, yaw_from, 0], "RightLowerArm": [0, 0, 0],
                    "Chest": [0, yaw_from * 0.2, 0]}
    strike_end = {"RightUpperArm": [pitch, yaw_to, 0], "RightLowerArm": [0, 0, 0], "Chest": [0, yaw_to * 0.2, 0]}
    low_legs = {"LeftUpperLeg": [-35, 0, 0], "LeftLowerLeg": [45, 0, 0], "RightUpperLeg": [15, 0, 0],
                "RightLowerLeg": [30, 0, 0], "Spine": [25, 0, 0]} if height == "Low" else {}
    t = lambda f: f * length
    poses = [(t(0), merged(GUARD)), (t(0.3), merged(GUARD, **wind, **low_legs)),
             (t(0.42), merged(GUARD, **strike_start, **low_legs)), (t(0.68), merged(GUARD, **strike_end, **low_legs)),
             (t(1.0), merged(GUARD))]
    bool_name = f"Is{height}Attack"
    events = [(t(0.40), "IOnActivateWeapon", bool_name), (t(0.72), "IOnDeactivateWeapon", bool_name)]
    return clip(length, poses, events=events)


def dodge_clip(hips, lean):
    length = 0.6
    pose = merged(GUARD, Spine=lean, RightUpperArm=[-40, 30, 0], LeftUpperArm=[-40, -30, 0])
    if hips[1] < 0.9:  # ducking bends the knees
        pose.update(LeftUpperLeg=[-70, 0, 0], LeftLowerLeg=[110, 0, 0], RightUpperLeg=[-70, 0, 0],
                    RightLowerLeg=[110, 0, 0])
    if hips[1] > 1.0:  # a hop tucks the legs
        pose.update(LeftUpperLeg=[-45, 0, 0], LeftLowerLeg=[80, 0, 0], RightUpperLeg=[-45, 0, 0],
                    RightLowerLeg=[80, 0, 0])
    poses = [(0, merged(GUARD)), (0.12, pose), (0.38, pose), (length, merged(GUARD))]
    positions = {"Hips": [(0, HIPS), (0.12, hips), (0.38, hips), (length, HIPS)]}
    return clip(length, poses, events=[(0.08, "IOCharacterDodge", "IsParrying")], positions=positions)


def hit_clip(reaction):
    length = 0.5
    return clip(length, [(0, merged(GUARD)), (0.12, merged(GUARD, **reaction)), (length, merged(GUARD))])


def victory_clip(pose):
    return clip(1.0, [(0, merged(GUARD)), (0.6, merged(SWORD_IDLE, **pose)), (1.0, merged(SWORD_IDLE, **pose))])


def clips():
    out = {
        "Sword Idle": clip(2.0, [(0, SWORD_IDLE), (1.0, merged(SWORD_IDLE, Chest=[3, 0, 0])), (2.0, SWORD_IDLE)],
                           loop=True),
        "Fight Idle": clip(1.0, [(0, GUARD), (0.5, merged(GUARD, Spine=[8, 0, 0], RightUpperArm=[-74, 22, 0])),
                                 (1.0, GUARD)], loop=True),
        "Preview Idle": clip(2.0, [(0, merged(SWORD_IDLE, RightUpperArm=[-60, 20, 0])),
                                   (2.0, merged(SWORD_IDLE, RightUpperArm=[-60, 20, 0]))], loop=True),
    }
    for name, (height, _, length, a, b) in ATTACKS.items():
        out[name] = attack_clip(height, length, a, b)
    for name, (_, hips, lean) in DODGES.items():
        out[name] = dodge_clip(hips, lean)
    for name, reaction in HITS.items():
        out[name] = hit_clip(reaction)
    for name, pose in VICTORIES.items():
        out[name] = victory_clip(pose)
    return out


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
            "sendEventOnUpdate": True, "sendEventTimeRange": [0.35, 0.9]}}]
    states.append(fight_idle)
    for name, (height, right, _, _, _) in ATTACKS.items():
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
