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
LEVELS = [  # (name, floor colour, scenery colour)
    ("Courtyard", "#9C8F7A", "#6E6455"),
    ("Forest", "#4F6B3A", "#2F4A24"),
    ("Desert", "#D9C08C", "#B08D57"),
    ("Snowfield", "#E8EEF2", "#9FB3C2"),
    ("Volcano", "#3A2A26", "#B8441E"),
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
                      {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}] + components
    return {"object": {"name": name, "components": components}}


def level(name, floor, scenery):
    children = [{"name": "Floor", "position": [0, -0.05, 0.75],
                 "components": [shape("Box", [12, 0.1, 12], floor),
                                {"type": "BoxCollider", "fields": {"size": [12, 0.1, 12]}}]}]
    for i in range(8):
        a = i / 8 * 2 * math.pi
        children.append({"name": f"Pillar{i}", "position": [round(5 * math.cos(a), 3), 1.2, round(0.85 + 5 * math.sin(a), 3)],
                         "components": [shape("Cylinder", [0.5, 2.4, 0], scenery)]})
    return {"object": {"name": name, "children": children}}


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
    for i, (name, floor, scenery) in enumerate(LEVELS):
        write(f"templates/levels/Level_{i}.json", level(f"Level_{i}_{name}", floor, scenery))
    write_sprites()
    write_shop_entry()
    write_animation()


def write_animation():
    animation_content.write_all(write)


def write_sprites():
    sprites = {
        "btn_icon_gold": {"color": "#F2C230", "shape": "round", "glyph": "$"},
        "btn_icon_ad": {"color": "#3FA9F5", "shape": "icon", "glyph": "AD"},
        "ui_panel": {"color": "#1E2433E6"},
        "ui_button": {"color": "#3C6DF0"},
        "ui_button_alt": {"color": "#4CAF50"},
        "ui_bar_bg": {"color": "#202020"},
        "ui_bar_health": {"color": "#E04040"},
        "ui_bar_power": {"color": "#F0A030"},
        "ui_phase": {"color": "#FFFFFF", "shape": "round"},
        "ui_arrow": {"color": "#FFFFFF", "shape": "icon", "glyph": ">"},
        "ui_lock": {"color": "#000000B0", "shape": "icon", "glyph": "L"},
        "ui_coin": {"color": "#F2C230", "shape": "round", "glyph": "$"},
        "ui_sound": {"color": "#FFFFFF", "shape": "icon", "glyph": "S"},
        "ui_vibrate": {"color": "#FFFFFF", "shape": "icon", "glyph": "V"},
        "ui_tutorial": {"color": "#FFFFFF", "shape": "icon", "glyph": "?"},
    }
    for i, (name, body, accent, _) in enumerate(SKINS):
        sprites[f"icon_skin_{i}"] = {"color": body, "shape": "icon", "glyph": name[0]}
    for i, (name, body, accent, _) in enumerate(AGENTS):
        sprites[f"icon_agent_{i}"] = {"color": body, "shape": "icon", "glyph": name[0]}
    for i, (name, blade, hilt, _) in enumerate(WEAPONS):
        sprites[f"icon_weapon_{i}"] = {"color": blade, "shape": "icon", "glyph": name[0]}
    write("sprites/sprites.json", {"sprites": sprites})


def write_shop_entry():
    entry = {"object": {
        "name": "ShopItem",
        "components": [
            {"type": "Image", "fields": {"sprite": "ui_panel", "size": [140, 160]}},
            {"type": "ShopItem", "fields": {
                "iconImg": "Icon", "itemLockGraphics": ["LockUnlock", "LockClaim"], "textState": "State",
                "selectedColor": "#FFD54A", "deselectedColor": "#FFFFFF",
                "selectImgIndicators": ["Frame"]}},
            {"type": "Button", "fields": {"onClick": [{"target": ".", "operation": "Select"}]}},
        ],
        "children": [
            {"name": "Frame", "components": [{"type": "Image", "fields": {"sprite": "ui_panel", "size": [148, 168],
                                                                          "color": "#FFFFFF"}}]},
            {"name": "Icon", "position": [0, 14, 0], "components": [{"type": "Image", "fields": {"size": [100, 100]}}]},
            {"name": "State", "position": [0, -60, 0],
             "components": [{"type": "Text", "fields": {"fontSize": 22, "size": [140, 30]}}]},
            {"name": "LockClaim", "components": [{"type": "Image", "fields": {"sprite": "ui_lock", "size": [140, 160],
                                                                              "color": "#00000060"}}]},
            {"name": "LockUnlock", "components": [{"type": "Image", "fields": {"sprite": "ui_lock", "size": [140, 160]}}]},
        ]}}
    write("templates/ui/ShopItem.json", entry)




# --- the match scene ----------------------------------------------------------------------------------------
def ui(name, pos=(0, 0), size=(100, 100), components=(), children=(), active=True):
    node = {"name": name, "position": [pos[0], pos[1], 0]}
    if not active:
        node["active"] = False
    comps = list(components)
    for c in comps:
        c.setdefault("fields", {})
        if c["type"] in ("Image", "Text"):
            c["fields"].setdefault("size", list(size))
    if comps:
        node["components"] = comps
    if children:
        node["children"] = list(children)
    return node


def img(sprite=None, color=None, fill=None, filled=False):
    f = {}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    if fill is not None:
        f["fillAmount"] = fill
    if filled:
        f["filled"] = True
    return {"type": "Image", "fields": f}


def txt(text="", size=32, align="center", color=None):
    f = {"text": text, "fontSize": size, "alignment": align}
    if color:
        f["color"] = color
    return {"type": "Text", "fields": f}


def button(*calls):
    return {"type": "Button", "fields": {"onClick": [
        {"target": t, "operation": op, **({"argument": arg} if arg else {})} for t, op, arg in calls]}}


def label_button(name, pos, size, caption, *calls, sprite="ui_button", active=True):
    return ui(name, pos, size, [img(sprite), button(*calls)],
              [ui("Label", (0, 0), size, [txt(caption, 30)])], active=active)


def nav(event):
    return ("Canvas", "Navigate", event)


def phase_row(name, pos, spacing=34):
    return ui(name, pos, (10 * spacing, 30), [], [
        ui(f"Phase{i}", (round((i - 4.5) * spacing), 0), (24, 24), [img("ui_phase", "#FFFFFF40")]) for i in range(10)])


def fighter_panel(name, pos, bar_color):
    return ui(name, pos, (420, 90), [img("ui_panel")], [
        ui("Icon", (-165, 0), (70, 70), [img()]),
        ui("HealthBar", (40, 18), (300, 22), [img("ui_bar_bg"), {"type": "Slider", "fields": {"maxValue": 100, "value": 100}}],
           [ui("Fill", (0, 0), (300, 22), [img("ui_bar_health", filled=True)])]),
        ui("HealthText", (40, 18), (300, 22), [txt("100", 20)]),
        ui("PowerBar", (40, -16), (300, 16), [img("ui_bar_bg"), {"type": "Slider", "fields": {"maxValue": 16, "value": 16}}],
           [ui("Fill", (0, 0), (300, 16), [img(bar_color, filled=True)])]),
        ui("PowerText", (40, -16), (300, 16), [txt("16", 16)]),
    ])


def fighter_fields(panel, slot):
    base = f"Canvas/HUD/{panel}"
    return {"sfxSource": f"Fighters/{slot}", "bladeSfxSource": f"Fighters/{slot}Blade",
            "healthText": f"{base}/HealthText", "powerText": f"{base}/PowerText",
            "healthSlider": f"{base}/HealthBar", "powerSlider": f"{base}/PowerBar", "IconImg": f"{base}/Icon"}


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


def effect(name, colour, burst, speed, size, lifetime, children=()):
    node = {"name": name, "components": [{"type": "ParticleSystem", "fields": {
        "burstCount": burst, "lifetime": lifetime, "startSpeed": speed, "startSize": size, "color": colour,
        "duration": 0.2, "spreadAngle": 60, "gravity": 2}}]}
    if children:
        node["children"] = list(children)
    return node


def upgrade_button(name, pos, caption, operation, price):
    return ui(name, pos, (220, 110), [img("ui_button_alt"), button(("GameManager", operation, None))], [
        ui("Label", (0, 25), (220, 40), [txt(caption, 28)]),
        ui(f"{price}Price", (0, -22), (200, 40), [], [ui("Text", (0, 0), (200, 40), [txt("", 26)])]),
        ui(f"{price}WatchAD", (0, -22), (200, 40), [img("btn_icon_ad")], [ui("Text", (0, 0), (200, 40), [txt("WATCH AD", 22)])],
           active=False),
    ])


def write_match_scene():
    canvas_children = [
        ui("TopBar", (0, 320), (1280, 80), [], [
            ui("Coins", (-520, 0), (240, 50), [txt("", 34, "left")]),
            ui("LevelText", (0, 10), (300, 50), [txt("LEVEL 1", 36)]),
            phase_row("PhaseRow", (0, -30)),
        ]),
        ui("Menu", (0, 0), (1280, 640), [], [
            ui("Title", (0, 180), (800, 90), [txt("TORVANE", 72)]),
            label_button("StartButton", (0, -40), (320, 100), "FIGHT!", ("GameManager", "StartGame", None),
                         nav("StartMatch")),
            label_button("ShopButton", (-420, -220), (200, 80), "SHOP", nav("OpenShop")),
            label_button("SettingsButton", (420, -220), (200, 80), "SETTINGS", nav("OpenSettings")),
            upgrade_button("HealthUpgrade", (-130, -220), "HEALTH", "UpgradeHealth", "Health"),
            upgrade_button("PowerUpgrade", (130, -220), "POWER", "UprgradePower", "Power"),
        ]),
        ui("HUD", (0, 0), (1280, 720), [], [
            fighter_panel("PlayerPanel", (-400, 240), "ui_bar_power"),
            fighter_panel("AgentPanel", (400, 240), "ui_bar_power"),
            ui("Arrow", (0, -220), (120, 120), [img("ui_arrow")]),
            ui("Evasion", (0, 120), (500, 80), [txt("EVADED!", 56, color="#7FE0FF")]),
        ], active=False),
        ui("Shop", (0, -60), (1280, 600), [img("ui_panel")], [
            ui("Title", (0, 260), (600, 60), [txt("SHOP", 48)]),
            # The rows stand left of the 3D preview, which the window draws at the right of the panel.
            ui("Skins", (-150, 120), (930, 180), [{"type": "LayoutGroup", "fields": {"spacing": 154}}]),
            ui("Weapons", (-150, -90), (930, 180), [{"type": "LayoutGroup", "fields": {"spacing": 154}}]),
            label_button("Back", (0, -250), (200, 70), "BACK", nav("CloseShop")),
        ], active=False),
        ui("Settings", (0, 0), (600, 420), [img("ui_panel")], [
            ui("Title", (0, 160), (500, 60), [txt("SETTINGS", 48)]),
            ui("Sfx", (0, 60), (420, 80), [img("ui_button"), button(("GameManager", "SetSfxSettings", None))], [
                ui("Icon", (-160, 0), (56, 56), [img("ui_sound")]),
                ui("Text", (30, 0), (320, 60), [txt("SFX: ON", 32)])]),
            ui("Vibrate", (0, -40), (420, 80), [img("ui_button"), button(("GameManager", "SetVibrateSettings", None))], [
                ui("Icon", (-160, 0), (56, 56), [img("ui_vibrate")]),
                ui("Text", (30, 0), (320, 60), [txt("VIBRATE: ON", 32)])]),
            label_button("Back", (0, -150), (200, 70), "BACK", nav("CloseSettings")),
        ], active=False),
        ui("Tutorial", (0, 0), (800, 460), [img("ui_panel")], [
            ui("Title", (0, 170), (700, 60), [txt("HOW TO FIGHT", 44)]),
            ui("Body", (0, 20), (720, 220), [txt("Swipe in any direction to attack.\nSwipe LEFT to dodge the enemy's strike.", 30)]),
            label_button("Close", (0, -170), (220, 70), "GOT IT", nav("CloseTutorial")),
        ], active=False),
        ui("GameOver", (0, 0), (900, 620), [img("ui_panel")], [
            ui("LevelCaption", (0, 250), (400, 40), [txt("LEVEL", 28)]),
            ui("CurLevel", (0, 210), (200, 50), [txt("1", 40)]),
            phase_row("PhaseRow", (0, 160), spacing=44),
            ui("CoinsReward", (0, -140), (600, 50), [txt("", 34)]),
            ui("Win", (0, 0), (900, 620), [], [
                ui("WinText", (0, 80), (700, 80), [txt("YOU WIN!", 64)]),
                ui("RewardItem", (0, -30), (160, 160),
                   [{"type": "RewardItemClaimer", "fields": {"button": "Canvas/GameOver/Win/RewardItem/Claim"}}], [
                    ui("Bg", (0, 0), (140, 140), [img(color="#FFFFFF40")]),
                    ui("Fill", (0, 0), (140, 140), [img(filled=True, fill=0)]),
                    ui("UnlockFX", (0, 0), (160, 160), [{"type": "ParticleSystem", "fields": {
                        "emissionRate": 40, "lifetime": 0.8, "startSpeed": 120, "startSize": 12,
                        "color": "#FFE27A", "looping": True, "playOnAwake": True, "spreadAngle": 180}}],
                       active=False),
                    ui("Claim", (0, -95), (160, 50),
                       [img("btn_icon_ad"), button(("Canvas/GameOver/Win/RewardItem", "Claim", None))],
                       [ui("Text", (0, 0), (160, 50), [txt("CLAIM", 24)])]),
                ]),
                ui("Coins", (0, -30), (10, 10), [], [
                    ui(f"Coin{i}", (0, 0), (40, 40), [img("ui_coin"), {"type": "RewardCoinImg", "fields": {
                        "rect": f"Canvas/GameOver/Win/Coins/Coin{i}"}}]) for i in range(8)]),
                label_button("Next", (160, -240), (260, 80), "NEXT", ("GameManager", "LoadLevel", "Match")),
                label_button("Collect", (-160, -240), (260, 80), "COLLECT", ("GameManager", "AnimateRewardCoins", None),
                             sprite="ui_button_alt"),
            ]),
            ui("Lose", (0, 0), (900, 620), [], [
                ui("LoseText", (0, 80), (700, 80), [txt("DEFEATED", 64)]),
                label_button("Revive", (-160, -240), (260, 80), "REVIVE", ("GameManager", "OnPlayerRevive", "Match"),
                             sprite="ui_button_alt"),
                label_button("Continue", (-160, -240), (260, 80), "CONTINUE", ("GameManager", "LoadLevel", "Match"),
                             active=False),
                label_button("Retry", (160, -240), (260, 80), "RETRY", ("GameManager", "LoadLevel", "Match")),
            ]),
        ], active=False),
    ]
    navigation = [
        {"event": "StartMatch", "hide": ["Canvas/Menu"], "show": ["Canvas/HUD"]},
        {"event": "OpenShop", "hide": ["Canvas/Menu"], "show": ["Canvas/Shop", "ShopPreview"]},
        {"event": "CloseShop", "hide": ["Canvas/Shop", "ShopPreview"], "show": ["Canvas/Menu"]},
        {"event": "OpenSettings", "hide": ["Canvas/Menu"], "show": ["Canvas/Settings"]},
        {"event": "CloseSettings", "hide": ["Canvas/Settings"], "show": ["Canvas/Menu"]},
        {"event": "VeiwTutorial_Event", "show": ["Canvas/Tutorial"]},
        {"event": "CloseTutorial", "hide": ["Canvas/Tutorial"]},
        {"event": "GameOverWin", "hide": ["Canvas/HUD", "Canvas/GameOver/Lose"],
         "show": ["Canvas/GameOver", "Canvas/GameOver/Win"]},
        {"event": "GameOverLose", "hide": ["Canvas/HUD", "Canvas/GameOver/Win"],
         "show": ["Canvas/GameOver", "Canvas/GameOver/Lose"]},
        {"event": "PlayerRevive", "hide": ["Canvas/GameOver"], "show": ["Canvas/HUD"]},
    ]
    gm_fields = {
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
        "cointext": "Canvas/TopBar/Coins", "levelText": "Canvas/TopBar/LevelText",
        "PhaseReachedColor": "#FFD54A",
        "phaseIndicators": [f"Canvas/TopBar/PhaseRow/Phase{i}" for i in range(10)],
        "healthPrice": "Canvas/Menu/HealthUpgrade/HealthPrice",
        "healthWatchAD": "Canvas/Menu/HealthUpgrade/HealthWatchAD",
        "healthPriceText": "Canvas/Menu/HealthUpgrade/HealthPrice/Text",
        "powerPrice": "Canvas/Menu/PowerUpgrade/PowerPrice",
        "powerWatchAD": "Canvas/Menu/PowerUpgrade/PowerWatchAD",
        "powerPriceText": "Canvas/Menu/PowerUpgrade/PowerPrice/Text",
        "ArrowImg": "Canvas/HUD/Arrow",
        "shopItemTemplate": "templates/ui/ShopItem.json",
        "shopPreviewContentHolder": "ShopPreview",
        "skinsContentHolder": "Canvas/Shop/Skins", "weaponsContentHolder": "Canvas/Shop/Weapons",
        "gameOverButton_continue": "Canvas/GameOver/Lose/Continue",
        "gameOverButton_watchAd": "Canvas/GameOver/Lose/Revive",
        "gameOverCurLevel_Text": "Canvas/GameOver/CurLevel",
        "gameOverPhaseIndicators": [f"Canvas/GameOver/PhaseRow/Phase{i}" for i in range(10)],
        "coinsRewardText": "Canvas/GameOver/CoinsReward",
        "winText": "Canvas/GameOver/Win/WinText",
        "rewardItemBgImg": "Canvas/GameOver/Win/RewardItem/Bg",
        "rewardItemFillImg": "Canvas/GameOver/Win/RewardItem/Fill",
        "rewardItemUnlockedFX": "Canvas/GameOver/Win/RewardItem/UnlockFX",
        "rewardItemClaimbtn": "Canvas/GameOver/Win/RewardItem",
        "rewardItemsView": "Canvas/GameOver/Win/RewardItem",
        "rewardCoinAnimEase": "InQuad",
        "rewardCoinsAnimAngles": [20, 45, 70, 110, 135, 160],
        "rewardCoins_Objs": [f"Canvas/GameOver/Win/Coins/Coin{i}" for i in range(8)],
        "animateCoinText": True,
        "settingsManager": {
            "onColor": "#FFFFFF", "offColor": "#7A7A7A",
            "sfxText": "Canvas/Settings/Sfx/Text", "vibrateText": "Canvas/Settings/Vibrate/Text",
            "sfxImg": "Canvas/Settings/Sfx/Icon", "vibrateImg": "Canvas/Settings/Vibrate/Icon"},
    }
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
            effect("Hit0", "#FFF2B0", 24, 3.0, 0.05, 0.35),
            effect("Hit1", "#FFD070", 18, 2.5, 0.07, 0.4, [effect("Sparks", "#FFFFFF", 10, 4.0, 0.02, 0.25)]),
            effect("Death0", "#B01818", 40, 1.5, 0.08, 1.2),
            effect("Death1", "#801010", 30, 1.0, 0.12, 1.5, [effect("Mist", "#40000080", 12, 0.4, 0.3, 2.0)]),
            effect("Upgrade0", "#FFB030", 30, 2.0, 0.06, 0.8),
            effect("Upgrade1", "#40E060", 30, 2.0, 0.06, 0.8),
        ]},
        {"name": "Environment"},
        {"name": "Fighters", "children": [
            {"name": "Player", "components": [
                {"type": "Player", "fields": dict(fighter_fields("PlayerPanel", "Player"), **{
                    "gamePlayText": "Canvas/HUD/Evasion", "gpTextAnimEase": "OutBack", "gpScaleTextDur": 0.4,
                    "gdTextScaleEndValue": 1.3})},
                voice_source()]},
            {"name": "Agent", "position": [0, 0, animation_content.FIGHT_DISTANCE], "rotation": [0, 180, 0],
             "components": [{"type": "Agent", "fields": fighter_fields("AgentPanel", "Agent")}, voice_source()]},
            blade_source("PlayerBlade"),
            blade_source("AgentBlade"),
        ]},
        music(),
        {"name": "Cameras", "children": [
            {"name": "Focus", "position": [0, 1.2, 0.85]},
            {"name": "Main", "position": [3.2, 1.9, -0.6],
             "components": [{"type": "VirtualCamera", "fields": {"priority": 10, "lookAt": "Cameras/Focus"}},
                            {"type": "CameraNoise", "fields": {"amplitude": 0.06, "frequency": 6}}]},
            # The winners' cameras frame the standing fighter from the front, over the fallen one's side.
            {"name": "PlayerWin", "position": [-2.0, 1.7, 2.6], "active": False,
             "components": [{"type": "VirtualCamera", "fields": {
                 "priority": 20, "lookAt": "Fighters/Player", "lookAtOffset": [0, 1.1, 0], "fieldOfView": 40}}]},
            {"name": "AgentWin", "position": [2.0, 1.7, -1.1], "active": False,
             "components": [{"type": "VirtualCamera", "fields": {
                 "priority": 20, "lookAtOffset": [0, 1.1, 0], "fieldOfView": 40}}]},
        ]},
        {"name": "ShopPreview", "position": [0, 0, -6], "rotation": [0, 200, 0]},
        {"name": "Canvas", "components": [{"type": "UINavigation", "fields": {"entries": navigation}}],
         "children": canvas_children},
    ]}
    write("scenes/Match.json", scene)


def main():
    write_templates()
    write_match_scene()


if __name__ == "__main__":
    main()
