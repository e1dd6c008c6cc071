#!/usr/bin/env python3
"""Writes the generated part of the content: model templates (fighters, previews, weapons, levels), the shop
entry template, the sprite sheet and the match scene. Run from anywhere; it writes next to itself (../).

resources.json is authored by hand and by torvane-author; this script does not touch it."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import animation_content  # noqa: E402
import ui_content  # noqa: E402
from skeleton import BODY_PARTS, BONES  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def shape(kind, size, color, offset=None, rotation=None):
    s = {"type": "Shape", "fields": {"kind": kind, "size": size, "color": color}}
    if offset:
        s["fields"]["offset"] = offset
    if rotation:
        s["fields"]["rotation"] = rotation
    return s


# --- palettes ---------------------------------------------------------------------------------------------
SKINS = [  # (name, body colour, accent colour, sex)
    ("Knight", "#8A9BB0", "#2E4A7A", "male"),
    ("Ranger", "#5E7D4A", "#C8B273", "male"),
    ("Valkyrie", "#C9C2D6", "#7A2E5C", "female"),
    ("Samurai", "#A8322D", "#1E1E1E", "male"),
    ("Shadow", "#3A3A46", "#8F2BD9", "female"),
    ("Paladin", "#E3C76A", "#FFFFFF", "male"),
]
AGENTS = [
    ("Brute", "#6B4E3D", "#B03A2E", "male"),
    ("Duelist", "#44546A", "#E0E0E0", "male"),
    ("Witch", "#4A3B5C", "#4FB06A", "female"),
    ("Berserker", "#7A3B1F", "#D9A441", "male"),
    ("Assassin", "#2B2B2B", "#C0392B", "female"),
    ("Warlord", "#5C5C5C", "#D4AF37", "male"),
]
WEAPONS = [  # (name, blade colour, hilt colour, blade length)
    ("Shortsword", "#C0C6CC", "#6B4E2E", 0.85),
    ("Broadsword", "#A9B3BC", "#3B2A1A", 0.95),
    ("Katana", "#E6ECF0", "#1C1C1C", 1.0),
    ("Scimitar", "#D8C8A0", "#7A2E2E", 0.9),
    ("Runeblade", "#6FC3DF", "#2A2A5A", 1.0),
    ("Greatsword", "#8C8C96", "#4A3B2A", 1.1),
]
# The levels' arenas (content/models/arenas, made by make_arenas.py) and the sky and sun each is seen under.
# Levels 6 to 8 fight again in the first three arenas at another time of day: the same models tinted, under a
# sky of their own. Sun and ambient colours are linear light, the sky's display colours.
def sky(zenith, horizon, ground_far, sun, sun_colour, sky_ambient, ground_ambient, fog=(14, 45)):
    return {"zenith": zenith, "horizon": horizon, "groundFar": ground_far, "sunDirection": list(sun),
            "sunColor": list(sun_colour), "skyAmbient": list(sky_ambient), "groundAmbient": list(ground_ambient),
            "fogStart": fog[0], "fogEnd": fog[1]}


LEVELS = [  # (name, arena, tint, sky)
    ("Courtyard", 0, None, sky("#3F7FC0", "#CFE0EA", "#9C907C", (-0.55, -1.0, 0.45), (1.0, 0.95, 0.88),
                               (0.36, 0.42, 0.50), (0.26, 0.23, 0.19))),
    ("Forest", 1, None, sky("#4F8FB0", "#D2E2D0", "#4F6E3E", (-0.35, -1.0, 0.6), (0.98, 0.96, 0.82),
                            (0.34, 0.42, 0.40), (0.18, 0.22, 0.14), fog=(12, 40))),
    ("Desert", 2, None, sky("#3D86C8", "#EBDDB8", "#D2B47E", (-0.7, -1.0, 0.2), (1.1, 1.0, 0.84),
                            (0.40, 0.42, 0.48), (0.34, 0.28, 0.20), fog=(16, 48))),
    ("Snowfield", 3, None, sky("#6F8FB2", "#DCE4EC", "#E4EAF0", (-0.8, -0.55, 0.5), (0.95, 0.92, 0.9),
                               (0.42, 0.46, 0.56), (0.36, 0.38, 0.42), fog=(10, 38))),
    ("Hall", 4, None, sky("#2A2550", "#E08A5A", "#4A3A38", (-0.9, -0.5, -0.3), (1.0, 0.62, 0.34),
                          (0.26, 0.22, 0.34), (0.26, 0.16, 0.12), fog=(12, 40))),
    ("Courtyard at sunset", 0, "#FFE0C8", sky("#4A4A8A", "#F0A070", "#7A6050", (-0.95, -0.35, 0.1),
                                               (1.05, 0.66, 0.40), (0.30, 0.28, 0.40), (0.28, 0.18, 0.14))),
    ("Forest at dawn", 1, "#E8E4FF", sky("#7A8CC0", "#F2C8B0", "#5A6A4E", (0.2, -0.45, 0.9), (1.0, 0.8, 0.7),
                                         (0.36, 0.38, 0.48), (0.20, 0.20, 0.18), fog=(8, 32))),
    ("Desert at night", 2, "#B8C8F0", sky("#0E1838", "#3A4A78", "#2A2E40", (0.4, -1.0, 0.3), (0.50, 0.58, 0.80),
                                          (0.22, 0.26, 0.40), (0.12, 0.12, 0.16), fog=(12, 40))),
]

# --- the fighters: the skeleton's bones with their colliders, the modelled mesh on the root ---------------------
def shape_offset(kind, size, name):
    # Limbs hang down from their joint; the torso parts and the head sit above it.
    if name.endswith("Foot"):
        return [0, -0.03, 0.05]
    if kind == "Capsule" and name != "Neck":
        return [0, -size[1] / 2, 0]
    if name in ("Spine", "Chest", "Head"):
        return [0, size[1] / 2, 0]
    return None


def collider(kind, size, offset):
    centre = offset or [0, 0, 0]
    if kind == "Box":
        return {"type": "BoxCollider", "fields": {"center": centre, "size": size}}
    if kind == "Sphere":
        return {"type": "SphereCollider", "fields": {"center": centre, "radius": size[0] / 2}}
    return {"type": "CapsuleCollider", "fields": {"center": centre, "radius": size[0] / 2 + 0.01,
                                                  "height": size[1] + size[0], "direction": 1}}


def skeleton(physical):
    """The bones; the mesh draws the body, so a bone carries only its ragdoll collider, where it has one."""
    nodes = {}
    roots = []
    for name, parent, pos, kind, size, _ in BONES:
        node = {"name": name, "position": pos}
        if physical and name in BODY_PARTS:
            node["tag"] = "Ragdoll"
            node["components"] = [collider(kind, size, shape_offset(kind, size, name))]
        nodes[name] = node
        if parent:
            nodes[parent].setdefault("children", []).append(node)
        else:
            roots.append(node)
    return roots


def mesh(model):
    """The modelled mesh of content/models (made by make_models.py), skinned to the bones when it has a skin."""
    return {"type": "MeshRenderer", "fields": {"mesh": f"models/{model}.glb"}}


def character(name, model, controller):
    """A fighter model: animator and event relay on the root, one ragdoll body part per major bone."""
    return {"object": {"name": name, "components": [
        {"type": "Animator", "fields": {"controller": controller}},
        {"type": "CharacterAnimEventReciever"},
        {"type": "Puppet", "fields": {"totalMass": 70}},
        mesh(model),
    ], "children": skeleton(True)}}


def preview(name, model):
    """A shop preview: the same model without physics, posed by its animator."""
    return {"object": {"name": name, "components": [
        {"type": "Animator", "fields": {"controller": "animation/Preview.controller.json"}},
        {"type": "DummyAnimEventReciever"},
        mesh(model),
    ], "children": skeleton(False)}}


def weapon(name, model, length, with_weapon):
    components = [mesh(model)]
    if with_weapon:
        # The blade's collider stays off until the first strike; the body follows the hand kinematically.
        blade_centre = [0, animation_content.BLADE_START + length / 2, 0]
        components = [{"type": "Weapon", "fields": {"col": ".", "hitInterval": 0.35}},
                      {"type": "CapsuleCollider", "enabled": False,
                       "fields": {"center": blade_centre, "radius": 0.03, "height": length}},
                      {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
                      # A ribbon along the blade's path while its collider is live.
                      {"type": "BladeTrail"}] + components
    return {"object": {"name": name, "components": components}}


def level(name, arena, tint, look):
    """An arena: its ground, which only receives shadows (as a caster it would fill the whole shadow map), and
    its props, which cast them; the floor's collider, which the falling body lands on, is the only one: the
    props stand at the edges, out of reach of the fight."""
    def model(part, cast):
        # The props stand beyond the fighters' shadows: drawn without the shadow lookup, cheaper to fill.
        fields = {"mesh": f"models/arenas/Arena_{arena}_{part}.glb", "castShadow": cast, "receiveShadows": not cast}
        if tint:
            fields["tint"] = tint
        return {"type": "MeshRenderer", "fields": fields}
    return {"object": {"name": name, "components": [{"type": "SkyLight", "fields": look}], "children": [
        # The props first: drawn before the ground, they hide the ground behind them from its costlier shading.
        {"name": "Props", "components": [model("Props", True)]},
        {"name": "Ground", "components": [model("Ground", False)]},
        {"name": "Floor", "position": [0, -0.05, 0.75],
         "components": [{"type": "BoxCollider", "fields": {"size": [12, 0.1, 12]}}]},
    ]}}


def write_templates():
    for i, (name, *_) in enumerate(SKINS):
        write(f"templates/characters/Skin_{i}.json",
              character(f"Skin_{i}_{name}", f"Skin_{i}", "animation/Player.controller.json"))
        write(f"templates/shop/Preview_Skin_{i}.json", preview(f"Preview_Skin_{i}", f"Skin_{i}"))
    for i, (name, *_) in enumerate(AGENTS):
        write(f"templates/characters/Agent_{i}.json",
              character(f"Agent_{i}_{name}", f"Agent_{i}", "animation/Agent.controller.json"))
    for i, (name, _, _, length) in enumerate(WEAPONS):
        write(f"templates/weapons/Weapon_{i}.json", weapon(f"Weapon_{i}_{name}", f"Weapon_{i}", length, True))
        write(f"templates/shop/Preview_Weapon_{i}.json", weapon(f"Preview_Weapon_{i}", f"Weapon_{i}", length, False))
    for i, (name, arena, tint, look) in enumerate(LEVELS):
        write(f"templates/levels/Level_{i}.json", level(f"Level_{i}_{name.replace(' ', '_')}", arena, tint, look))
    write_sprites()
    write_shop_entry()
    write_animation()


def write_animation():
    animation_content.write_all(write)


def write_sprites():
    sprites = ui_content.sprites()
    # Portraits and item icons are drawn from the models when the renderer starts (white: shown as they are);
    # the letter tile is what a renderer without the picture shows.
    def model_icon(name, template):
        return {"color": "#FFFFFF", "shape": "icon", "glyph": name[0], "model": template}
    for i, (name, *_) in enumerate(SKINS):
        sprites[f"icon_skin_{i}"] = model_icon(name, f"templates/shop/Preview_Skin_{i}.json")
    for i, (name, *_) in enumerate(AGENTS):
        sprites[f"icon_agent_{i}"] = model_icon(name, f"templates/characters/Agent_{i}.json")
    for i, (name, *_) in enumerate(WEAPONS):
        sprites[f"icon_weapon_{i}"] = model_icon(name, f"templates/shop/Preview_Weapon_{i}.json")
    write("sprites/sprites.json", {"sprites": sprites})


def write_shop_entry():
    write("templates/ui/ShopItem.json", ui_content.shop_entry())


# --- the match scene ----------------------------------------------------------------------------------------
def voice_source():
    return {"type": "AudioSource", "fields": {"playOnAwake": False, "outputGroup": "Sfx"}}


def blade_source(name):
    """The blade's own source: its swoosh and clash never re-pitch the fighter's voice on the voice's source."""
    return {"name": name, "components": [voice_source()]}


def music():
    """The menu's and the match's loops, cross-faded by screen; the player survives the match scene's reloads."""
    def track(name, clip):
        return {"name": name, "components": [{"type": "AudioSource", "fields": {
            "clip": clip, "loop": True, "playOnAwake": False, "volume": 0, "outputGroup": "Music"}}]}

    cues = [("StartMatch", "Match"), ("PlayerRevive", "Match"), ("GameOverWin", "Menu"), ("GameOverLose", "Menu")]
    return {"name": "Music", "components": [{"type": "MusicPlayer", "fields": {
        "tracks": [{"name": "Menu", "source": "Music/Menu", "volume": 0.55},
                   {"name": "Match", "source": "Music/Match", "volume": 0.45}],
        "cues": [{"event": e, "track": t} for e, t in cues], "startTrack": "Menu", "fadeSeconds": 1.5}}],
        "children": [track("Menu", "audio/music_menu.ogg"), track("Match", "audio/music_match.ogg")]}


def effect(name, colour, burst, speed, size, lifetime, children=(), **look):
    """A burst effect; `look` sets further fields of the ParticleSystem (gravity, spreadAngle, speedVariation,
    stretch). The burst counts stay as they are: every particle draws its direction from the game's shared
    generator, so changing a count would change the game's later draws."""
    fields = {"burstCount": burst, "lifetime": lifetime, "startSpeed": speed, "startSize": size, "color": colour,
              "duration": 0.2, "spreadAngle": 60, "gravity": 2}
    fields.update(look)
    node = {"name": name, "components": [{"type": "ParticleSystem", "fields": fields}]}
    if children:
        node["children"] = list(children)
    return node


def win_camera(name, position, look_at, shift, depth):
    """A winner's camera at `position`, looking at `look_at` (set by the game when None). On a wide screen it
    aims `shift` metres to the winner's right as seen from the camera; upright, `depth` moves its aim along Z,
    towards the fallen fighter."""
    to_fight = [-position[0], 0, (animation_content.FIGHT_DISTANCE if look_at is None else 0) - position[2]]
    length = math.hypot(to_fight[0], to_fight[2])
    right = [to_fight[2] / length, 0, -to_fight[0] / length]  # the screen's right, seen from the camera
    wide = [round(right[0] * shift, 3), 0.85, round(right[2] * shift, 3)]
    upright = [0, -0.3, depth]
    fields = {"priority": 20, "lookAtOffset": wide, "fieldOfView": 40, "narrowScreenView": 0.7,
              "narrowScreenLookOffset": [round(u - w, 3) for u, w in zip(upright, wide)]}
    if look_at:
        fields["lookAt"] = look_at
    return {"name": name, "position": position, "active": False,
            "components": [{"type": "VirtualCamera", "fields": fields}]}


def write_match_scene():
    gm_fields = dict(ui_content.game_manager_fields(), **{
        "resourcesManager": "resources.json",
        "virtualCamera_main": "Cameras/Main", "virtualCamera_player": "Cameras/PlayerWin",
        "virtualCamera_agent": "Cameras/AgentWin",
        "agent": "Fighters/Agent", "player": "Fighters/Player", "environmentHolder": "Environment",
        "slowMotion": True,
        "inGameFX": [
            {"id": "Weapon Hit", "fx": ["FX/Hit0", "FX/Hit1"]},
            {"id": "Death", "fx": ["FX/Death0", "FX/Death1"]},
            {"id": "Upgrade", "fx": ["FX/Upgrade0", "FX/Upgrade1"]},
        ],
        "sfxSource": "GameManager",
        "inGameSFX": [
            {"id": "None"},
            {"id": "Hit", "clip": ["audio/hit_0.wav", "audio/hit_1.wav"]},
            {"id": "None"},
            {"id": "Voice", "clip": ["audio/voice_0.wav", "audio/voice_1.wav"]},
            {"id": "Death Cry", "clip": ["audio/death_0.wav"]},
            {"id": "Victory Voice", "clip": ["audio/victory_0.wav"]},
            {"id": "Upgrade", "clip": ["audio/upgrade_0.wav", "audio/upgrade_1.wav"]},
            {"id": "Coin", "clip": ["audio/coin_0.wav", "audio/coin_1.wav"]},
            # A blade going live, one variant per attack height (high, middle, low), and an evaded blow.
            {"id": "Swoosh", "clip": ["audio/swoosh_high.ogg", "audio/swoosh_mid.ogg", "audio/swoosh_low.ogg"]},
            {"id": "Clash", "clip": ["audio/clash_0.ogg"]},
        ],
        "shopPreviewContentHolder": "ShopPreview",
    })
    scene = {"name": "Match", "objects": [
        # For a match scene opened directly; after the start-up scene this duplicate removes itself.
        {"name": "SDK", "components": [{"type": "SDK_Implementation"}]},
        {"name": "GameManager", "components": [
            {"type": "GameManager", "fields": gm_fields},
            {"type": "AudioSource", "fields": {"playOnAwake": False, "outputGroup": "Sfx"}},
            {"type": "MixerSetup", "fields": {"exposed": [{"parameter": "Sfx Volume", "group": "Sfx"},
                                                          {"parameter": "Music Volume", "group": "Music"}]}},
            {"type": "SwipeRouter", "fields": {"routes": [
                {"direction": d, "target": "Fighters/Player", "operation": "Swipe" + n} for d, n in [
                    ("N", "North"), ("NE", "NorthEast"), ("E", "East"), ("SE", "SouthEast"), ("S", "South"),
                    ("SW", "SouthWest"), ("W", "West"), ("NW", "NorthWest")]]}},
        ]},
        # Effects live at the scene root and are only moved, re-parented, played and stopped.
        {"name": "FX", "children": [
            # A blade's hit: hot streaks flung out and falling (big enough to read on a phone), or a white
            # bloom at the contact with streaks around it.
            effect("Hit0", "#FFC850", 24, 6.0, 0.06, 0.42, gravity=9, spreadAngle=75, speedVariation=0.85,
                   stretch=0.03),
            effect("Hit1", "#FFF4D6", 18, 0.9, 0.3, 0.16, [
                effect("Sparks", "#FFB840", 10, 6.5, 0.05, 0.38, gravity=9, spreadAngle=80, speedVariation=0.6,
                       stretch=0.035)], gravity=0, spreadAngle=90, speedVariation=0.6),
            effect("Death0", "#B01818", 40, 1.5, 0.08, 1.2),
            effect("Death1", "#801010", 30, 1.0, 0.12, 1.5, [effect("Mist", "#40000080", 12, 0.4, 0.3, 2.0)]),
            effect("Upgrade0", "#FFB030", 30, 2.0, 0.06, 0.8),
            effect("Upgrade1", "#40E060", 30, 2.0, 0.06, 0.8),
        ]},
        {"name": "Environment"},
        {"name": "Fighters", "children": [
            {"name": "Player", "components": [
                {"type": "Player", "fields": dict(ui_content.fighter_fields("PlayerPanel", "Player"),
                                                  bladeSfxSource="Fighters/PlayerBlade", **ui_content.player_fields())},
                voice_source()]},
            {"name": "Agent", "position": [0, 0, animation_content.FIGHT_DISTANCE], "rotation": [0, 180, 0],
             "components": [{"type": "Agent", "fields": dict(ui_content.fighter_fields("AgentPanel", "Agent"),
                                                              bladeSfxSource="Fighters/AgentBlade")}, voice_source()]},
            blade_source("PlayerBlade"),
            blade_source("AgentBlade"),
        ]},
        music(),
        {"name": "Cameras", "children": [
            {"name": "Focus", "position": [0, 1.2, 0.85]},
            {"name": "Main", "position": [3.2, 1.9, -0.6],
             "components": [{"type": "VirtualCamera", "fields": {"priority": 10, "lookAt": "Cameras/Focus",
                                                                 "narrowScreenView": 0.55,
                                                                 "narrowScreenLookOffset": [0, -0.5, 0]}},
                            {"type": "CameraNoise", "fields": {"amplitude": 0.06, "frequency": 6}}]},
            # The winners' cameras frame the standing fighter from the front, over the fallen one's side. Both
            # stand on the main camera's side of the fight, so the blend to them never passes through a fighter.
            # On a wide screen they aim to the right of the winner, which puts both fighters left of the game-over
            # panel at the right side (the fallen player lies left of the opponent, so that camera turns less);
            # upright they aim below the winner, which lifts both above the card along the bottom.
            win_camera("PlayerWin", [2.4, 1.7, 2.8], "Fighters/Player", 1.25, 0.45),
            win_camera("AgentWin", [2.6, 1.9, -1.7], None, 0.45, -0.45),
        ]},
        {"name": "ShopPreview", "position": [0, 0, -6], "rotation": [0, 200, 0]},
        ui_content.canvas(),
    ]}
    write("scenes/Match.json", scene)


def main():
    write_templates()
    write_match_scene()


if __name__ == "__main__":
    main()
