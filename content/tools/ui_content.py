"""The match scene's UI: the canvas with every screen, its navigation table, the shop entry template, the UI
sprites and the UI references of the match controller. generate_content.py writes them.

Layout: the canvas is authored for a 1280x720 landscape screen and shows at any shape (see the engine's
ui/Canvas.h): the shorter side spans 720 units. Each rectangle is anchored to a point (or a span) of its
parent's rectangle, and its position is the offset from there, so panels keep to the screen's edges and the
safe area. A portrait screen (720 units wide, 1280 or more tall) takes a rectangle's `portrait` values where
it has them: the controls move to the bottom, the top bar stays at the top.

Colours are chosen so that every label reads against what is under it (white on the dark blue, dark green
and dark sky-blue buttons, contrast 4:1 or better)."""

# Anchor points of a parent's rectangle.
CENTRE = (0.5, 0.5)
TOP, BOTTOM, LEFT, RIGHT = (0.5, 1), (0.5, 0), (0, 0.5), (1, 0.5)
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = (0, 1), (1, 1), (0, 0), (1, 0)

# The palette of the UI.
BUTTON = "#2F5FD0"       # main actions
BUTTON_ALT = "#23913F"   # rewards, upgrades, revive
BUTTON_AD = "#1B74C7"    # advertisement offers (WATCH AD, CLAIM)
TOGGLE = "#2C3A58"       # settings toggles: white when on, light grey when off
TOGGLE_OFF = "#A3ACBE"
PANEL = "#1E2433E6"
GOLD = "#F2C230"
REACHED = "#FFD54A"

BAR_TOP = 100     # units the top bar takes from the top of the screen
SIDE = 20         # margin at the screen's sides
# The least height (and width) of a control. A phone 390 CSS px across shows 720 units on its shorter side, so
# a finger's 44 px are 81 units; every button keeps to 88 or more in both orientations.
TAP = 88


def sprites():
    return {
        "btn_icon_gold": {"color": GOLD, "shape": "round", "glyph": "$"},
        "btn_icon_ad": {"color": BUTTON_AD, "shape": "icon", "glyph": "AD"},
        "ui_panel": {"color": PANEL},
        "ui_pill": {"color": "#10141CB0"},
        "ui_button": {"color": BUTTON},
        "ui_button_alt": {"color": BUTTON_ALT},
        "ui_toggle": {"color": TOGGLE},
        "ui_bar_bg": {"color": "#202020"},
        "ui_bar_health": {"color": "#E04040"},
        "ui_bar_trail": {"color": "#FFF0C0"},
        "ui_bar_power": {"color": "#C0600E"},  # deep enough for its white number
        "ui_phase": {"color": "#FFFFFF", "shape": "round"},
        "ui_arrow": {"color": "#FFFFFF", "shape": "icon", "glyph": ">"},
        "ui_lock": {"color": "#000000B0", "shape": "icon", "glyph": "L"},
        "ui_coin": {"color": GOLD, "shape": "round", "glyph": "$"},
        # Pictures made by make_icons.py; the glyph is what shows where pictures are not drawn.
        "ui_sound": {"color": "#FFFFFF", "shape": "icon", "glyph": "S", "image": "sprites/icons/speaker.png"},
        "ui_vibrate": {"color": "#FFFFFF", "shape": "icon", "glyph": "V", "image": "sprites/icons/vibrate.png"},
        "ui_music": {"color": "#FFFFFF", "shape": "icon", "glyph": "M", "image": "sprites/icons/music.png"},
        "ui_tutorial": {"color": "#FFFFFF", "shape": "icon", "glyph": "?"},
        "ui_glint": {"color": "#FFFFFF", "shape": "icon", "glyph": "\u2605"},
    }


# --- building blocks ---------------------------------------------------------------------------------------

def portrait(pos=None, size=None, anchor=None, anchor_max=None, pivot=None, scale=None):
    """What a portrait screen changes of a rectangle."""
    p = {}
    if anchor is not None:
        p["anchorMin"] = list(anchor)
        p["anchorMax"] = list(anchor_max or anchor)
    if pivot is not None:
        p["pivot"] = list(pivot)
    if size is not None:
        p["size"] = list(size)
    if pos is not None:
        p["position"] = list(pos)
    if scale is not None:
        p["scale"] = scale
    return p


def ui(name, pos=(0, 0), size=(100, 100), components=(), children=(), active=True, anchor=CENTRE,
       anchor_max=None, pivot=None, tall=None, scale=None):
    """A UI object: its rectangle (anchored at `anchor`, or stretched to `anchor_max`), its components and
    children. `tall` is its portrait variant."""
    node = {"name": name, "position": [pos[0], pos[1], 0]}
    if scale is not None:
        node["scale"] = [scale, scale, 1]
    if not active:
        node["active"] = False
    rect = {"size": list(size)}
    if anchor != CENTRE or anchor_max:
        rect["anchorMin"] = list(anchor)
        rect["anchorMax"] = list(anchor_max or anchor)
    if pivot:
        rect["pivot"] = list(pivot)
    if tall:
        rect["portrait"] = tall
    node["components"] = [{"type": "RectTransform", "fields": rect}] + [dict(c) for c in components]
    if children:
        node["children"] = list(children)
    return node


def stretch(name, components=(), children=(), active=True, inset=(0, 0, 0, 0), tall=None):
    """A rectangle that fills its parent's, less (left, top, right, bottom) units."""
    left, top, right, bottom = inset
    return ui(name, ((left - right) / 2, (bottom - top) / 2), (-(left + right), -(top + bottom)), components, children,
              active, anchor=(0, 0), anchor_max=(1, 1), tall=tall)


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


def txt(text="", size=32, align="center", color=None, one_line=False):
    f = {"text": text, "fontSize": size, "alignment": align}
    if color:
        f["color"] = color
    if one_line:
        f["oneLine"] = True
    return {"type": "Text", "fields": f}


def button(*calls):
    return {"type": "Button", "fields": {"onClick": [
        {"target": t, "operation": op, **({"argument": arg} if arg else {})} for t, op, arg in calls]}}


def label_button(name, pos, size, caption, *calls, sprite="ui_button", active=True, anchor=CENTRE, tall=None,
                 font=30):
    return ui(name, pos, size, [img(sprite), button(*calls)], [ui("Label", (0, 0), size, [txt(caption, font)])],
              active=active, anchor=anchor, tall=tall)


def nav(event):
    return ("Canvas", "Navigate", event)


def phase_row(name, pos, spacing=34, anchor=CENTRE, tall=None):
    return ui(name, pos, (10 * spacing, 30), [], [
        ui(f"Phase{i}", (round((i - 4.5) * spacing), 0), (24, 24), [img("ui_phase", "#FFFFFF40")]) for i in range(10)],
        anchor=anchor, tall=tall)


def bar(panel, name, y, height, sprite, label_size, label_color=None, trail=False):
    """A fighter's bar: its back, the trailing chunk (health only), the slider with its fill, the number.
    The bar spans the panel from 90 units in from the left to 12 in from the right."""
    span = dict(anchor=(0, 0.5), anchor_max=(1, 0.5))
    nodes = [ui(f"{name}Back", (39, y), (-102, height), [img("ui_bar_bg")], **span)]
    if trail:
        nodes.append(ui(f"{name}Trail", (39, y), (-102, height), [
            img("ui_bar_trail", filled=True),
            {"type": "SliderTrail", "fields": {"slider": f"Canvas/HUD/{panel}/{name}Bar"}}], **span))
    nodes.append(ui(f"{name}Bar", (39, y), (-102, height), [{"type": "Slider", "fields": {"maxValue": 100, "value": 100}}],
                    [stretch("Fill", [img(sprite, filled=True)])], **span))
    nodes.append(ui(f"{name}Text", (39, y), (-102, height), [txt("100", label_size, color=label_color)], **span))
    return nodes


def fighter_panel(name, anchor, x):
    """A fighter's panel in a top corner: portrait, health bar (with its trailing chunk) and power bar."""
    pivot = (anchor[0], 1)
    children = [ui("Icon", (45, 0), (70, 70), [img()], anchor=(0, 0.5))]
    children += bar(name, "Health", 18, 24, "ui_bar_health", 20, trail=True)
    children += bar(name, "Power", -17, 20, "ui_bar_power", 18)
    return ui(name, (x, -BAR_TOP - 4), (420, 90), [img("ui_panel")], children, anchor=anchor, pivot=pivot,
              tall=portrait(size=(334, 90)))


def fighter_fields(panel, slot):
    base = f"Canvas/HUD/{panel}"
    return {"sfxSource": f"Fighters/{slot}", "healthText": f"{base}/HealthText", "powerText": f"{base}/PowerText",
            "healthSlider": f"{base}/HealthBar", "powerSlider": f"{base}/PowerBar", "IconImg": f"{base}/Icon"}


def upgrade_button(name, pos, caption, operation, price, anchor, tall):
    """The caption, the figure it buys (now and after the purchase) and the price, or the advertisement marker
    when the coins fall short."""
    return ui(name, pos, (240, 130), [img("ui_button_alt"), button(("GameManager", operation, None))], [
        ui("Label", (0, 40), (240, 36), [txt(caption, 26)]),
        ui("Figure", (0, 6), (230, 32), [txt("", 24, color="#E8FFE8", one_line=True)]),
        ui(f"{price}Price", (0, -34), (210, 40), [], [ui("Text", (0, 0), (210, 40), [txt("", 26)])]),
        ui(f"{price}WatchAD", (0, -34), (210, 40), [img("btn_icon_ad")], [ui("Text", (0, 0), (210, 40), [txt("WATCH AD", 22)])],
           active=False),
    ], anchor=anchor, tall=tall)


def heading(name, pos, text, anchor, tall=None):
    return ui(name, pos, (400, 34), [txt(text, 26, "left", "#C8D2E6")], anchor=anchor, pivot=(0, 0.5), tall=tall)


# --- the shop entry ----------------------------------------------------------------------------------------

def shop_entry():
    """One entry of a shop row: its frame, icon and lock graphics. The unlock condition is written inside the
    claim lock, the last drawn, so it reads on the lock's shade and hides with the lock once the entry is
    claimed: a claimed entry shows its icon and the selection colour only."""
    def part(name, pos, size, components):
        return ui(name, pos, size, components)
    return {"object": {
        "name": "ShopItem",
        "components": [
            {"type": "RectTransform", "fields": {"size": [140, 160]}},
            {"type": "Image", "fields": {"sprite": "ui_panel"}},
            {"type": "ShopItem", "fields": {
                "iconImg": "Icon", "itemLockGraphics": ["LockUnlock", "LockClaim"], "textState": "LockClaim/State",
                "selectedColor": REACHED, "deselectedColor": "#FFFFFF",
                "selectImgIndicators": ["Frame"]}},
            {"type": "Button", "fields": {"onClick": [{"target": ".", "operation": "Select"}]}},
        ],
        "children": [
            part("Frame", (0, 0), (148, 168), [img("ui_panel", "#FFFFFF")]),
            part("Icon", (0, 14), (100, 100), [img()]),
            part("LockUnlock", (0, 0), (140, 160), [img("ui_lock")]),
            ui("LockClaim", (0, 0), (140, 160), [img("ui_lock", "#00000060")], [
                ui("State", (0, -60), (140, 30), [txt("", 24)])]),
        ]}}


# --- the canvas ----------------------------------------------------------------------------------------------

def top_bar():
    """The coins at the left, the level caption and phase row in the middle; always at the top."""
    return ui("TopBar", (0, 0), (0, BAR_TOP), [], [
        ui("CoinsBack", (SIDE, -6), (210, 56), [img("ui_pill")], anchor=(0, 1), pivot=(0, 1)),
        # However many coins a player saves, the count stays on one line inside its pill.
        ui("Coins", (SIDE + 105, -34), (196, 56), [txt("", 34, one_line=True)], anchor=(0, 1)),
        ui("LevelText", (0, -30), (300, 50), [txt("LEVEL 1", 36)], anchor=TOP),
        phase_row("PhaseRow", (0, -74), anchor=TOP),
    ], anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1))


def menu():
    """Landscape: the upgrades and the shop down the left, the fight and the settings on the right, the
    fighters free between them. Portrait: the controls stacked at the bottom."""
    return stretch("Menu", children=[
        # The title keeps clear of the fighters: over the left column in landscape, under the top bar upright.
        ui("Title", (SIDE + 170, -160), (360, 80), [txt("TORVANE", 64)], anchor=TOP_LEFT,
           tall=portrait(anchor=TOP, pos=(0, -150))),
        upgrade_button("HealthUpgrade", (SIDE + 170, 345), "HEALTH", "UpgradeHealth", "Health", BOTTOM_LEFT,
                       portrait(anchor=BOTTOM, pos=(-128, 196))),
        upgrade_button("PowerUpgrade", (SIDE + 170, 205), "POWER", "UprgradePower", "Power", BOTTOM_LEFT,
                       portrait(anchor=BOTTOM, pos=(128, 196))),
        label_button("ShopButton", (SIDE + 170, 70), (240, TAP), "SHOP", nav("OpenShop"), anchor=BOTTOM_LEFT,
                     tall=portrait(anchor=BOTTOM, pos=(-128, 70))),
        label_button("SettingsButton", (-SIDE - 170, 70), (240, TAP), "SETTINGS", nav("OpenSettings"),
                     anchor=BOTTOM_RIGHT, tall=portrait(anchor=BOTTOM, pos=(128, 70))),
        label_button("StartButton", (-SIDE - 170, 205), (320, 110), "FIGHT!", ("GameManager", "StartGame", None),
                     nav("StartMatch"), anchor=BOTTOM_RIGHT, font=40,
                     tall=portrait(anchor=BOTTOM, pos=(0, 340), size=(496, 110))),
    ])


def hud():
    return stretch("HUD", children=[
        fighter_panel("PlayerPanel", TOP_LEFT, SIDE),
        fighter_panel("AgentPanel", TOP_RIGHT, -SIDE),
        ui("Arrow", (0, -220), (120, 120), [img("ui_arrow")], tall=portrait(pos=(0, -420))),
        ui("Evasion", (0, 120), (500, 80), [txt("EVADED!", 56, color="#7FE0FF")], tall=portrait(pos=(0, 240))),
        # The window pauses on a tap here (a phone has no Esc key): the button binds nothing of the game's own.
        label_button("PauseButton", (-SIDE - 50, 60), (96, 96), "II", anchor=BOTTOM_RIGHT, font=44, sprite="ui_panel"),
    ], active=False)


def popups():
    """Numbers that float up from a struck fighter; above the HUD, under the game-over panel."""
    labels = [ui(f"Damage{i}", (0, 0), (200, 70), [txt("", 46), {"type": "FloatingText"}]) for i in range(6)]
    numbers = {"type": "DamageNumbers", "fields": {
        "player": "Fighters/Player", "agent": "Fighters/Agent",
        "labels": [f"Canvas/Popups/Damage{i}" for i in range(6)],
        "playerHitColor": "#FF5A4E", "agentHitColor": "#FFE45C"}}
    return stretch("Popups", [numbers], labels)


def shop():
    """Landscape: two rows with their headings left of the 3D preview. Portrait: the preview on top, the
    rows under it at a smaller scale."""
    row = {"type": "LayoutGroup", "fields": {"spacing": 150}}
    rows_x = -165
    return stretch("Shop", [img("ui_panel")], [
        ui("Title", (0, -34), (600, 60), [txt("SHOP", 46)], anchor=TOP),
        heading("SkinsHeading", (12, -74), "SKINS", TOP_LEFT, portrait(anchor=BOTTOM_LEFT, pos=(10, 488))),
        ui("Skins", (rows_x, -180), (900, 170), [row], anchor=TOP,
           tall=portrait(anchor=BOTTOM, pos=(0, 400), scale=0.75)),
        heading("WeaponsHeading", (12, -286), "WEAPONS", TOP_LEFT, portrait(anchor=BOTTOM_LEFT, pos=(10, 303))),
        ui("Weapons", (rows_x, -390), (900, 170), [row], anchor=TOP,
           tall=portrait(anchor=BOTTOM, pos=(0, 215), scale=0.75)),
        # The 3D preview is drawn in the rectangle of Preview (the window's inset): the right column in
        # landscape; in portrait a fixed frame in the middle of the band between the title and the rows.
        ui("PreviewArea", (-170, -20), (300, 470), [], [
            stretch("Preview", tall=portrait(anchor=CENTRE, pos=(0, 0), size=(420, 540)))], anchor=RIGHT,
           tall=portrait(anchor=BOTTOM, anchor_max=TOP, pivot=(0.5, 0), pos=(0, 525), size=(420, -(525 + 90)))),
        ui("Message", (0, 122), (700, 40), [txt("", 28, color="#FFD54A"), {"type": "Toast"}], anchor=BOTTOM),
        label_button("Back", (0, 52), (200, TAP), "BACK", nav("CloseShop"), anchor=BOTTOM),
    ], active=False, inset=(SIDE, BAR_TOP + 10, SIDE, 12))


def toggle(name, y, caption, operation, icon):
    return ui(name, (0, y), (420, TAP), [img("ui_toggle"), button(("GameManager", operation, None))], [
        ui("Icon", (-160, 0), (56, 56), [img(icon)]),
        ui("Text", (30, 0), (320, 60), [txt(caption, 32)])])


def settings():
    return ui("Settings", (0, -20), (600, 560), [img("ui_panel")], [
        ui("Title", (0, 228), (500, 60), [txt("SETTINGS", 48)]),
        toggle("Sfx", 122, "SFX: ON", "SetSfxSettings", "ui_sound"),
        toggle("Vibrate", 22, "VIBRATE: ON", "SetVibrateSettings", "ui_vibrate"),
        toggle("Music", -78, "MUSIC: ON", "SetMusicSettings", "ui_music"),
        label_button("Back", (0, -205), (200, TAP), "BACK", nav("CloseSettings")),
    ], active=False)


def tutorial_dim():
    """Shades the menu while the tutorial is up, and keeps presses off it."""
    return stretch("TutorialDim", [img(color="#05070CA0")], active=False)


def tutorial():
    """The keys, then the cue that tells when to dodge: the glint that runs along the opponent's blade as it
    turns live, drawn here as the star the match draws."""
    return ui("Tutorial", (0, 0), (800, 520), [img("ui_panel")], [
        ui("Title", (0, 200), (700, 60), [txt("HOW TO FIGHT", 44)]),
        ui("Body", (0, 85), (720, 120), [txt("Swipe in any direction to attack.\nSwipe LEFT to dodge the enemy's strike.", 30)],
           tall=portrait(size=(600, 150))),
        ui("CueGlint", (-330, -45), (64, 64), [img("ui_glint", "#FFF2B0")], tall=portrait(pos=(-270, -55))),
        ui("Cue", (30, -45), (640, 90), [txt("When the enemy's blade flashes, swipe LEFT", 30, color=REACHED)],
           tall=portrait(pos=(40, -55), size=(480, 110))),
        label_button("Close", (0, -195), (220, TAP), "GOT IT", nav("CloseTutorial")),
    ], active=False, tall=portrait(size=(680, 560)))


def game_over():
    """The win and lose panels, compact so the fight stays in view: at the right side in landscape (the
    winners' cameras keep both fighters left of it), a card along the bottom upright (the cameras keep them
    above it). From the top: the level caption over the phase row, the title, the reward item with its name,
    its progress toward the unlock and its claim control, the reward line, and a row of two controls; the row
    under it is kept free for two more. It comes in once the fall has read."""
    def both(name, land, tall_pos, size, components=(), children=(), tall_size=None, **more):
        return ui(name, land, size, components, children, tall=portrait(pos=tall_pos, size=tall_size), **more)

    row1 = -125  # the controls' row; the row under it holds the replays' WATCH and SHARE
    row2 = -225
    side = (110, 165)        # a control's centre from the middle, landscape and portrait
    wide = ((205, TAP), (300, TAP))

    def control(name, left, caption, call, row=row1, **more):
        x = -side[0] if left else side[0]
        xt = -side[1] if left else side[1]
        return label_button(name, (x, row), wide[0], caption, call, tall=portrait(pos=(xt, row), size=wide[1]),
                            **more)

    def host_control(name, left, caption, action, confirmation=None):
        # The program around the game answers these (HostAction); one that does not offer the action hides it.
        # In the toggles' quieter colour: they look back at the match, the row above goes on from it.
        node = control(name, left, caption, (f"Canvas/GameOver/{name}", "Request", None), row=row2,
                       sprite="ui_toggle")
        fields = {"action": action}
        if confirmation:
            fields["confirmation"] = confirmation
        node["components"].append({"type": "HostAction", "fields": fields})
        return node
    reward = ui("RewardItem", (-165, 60), (110, 110),
                [{"type": "RewardItemClaimer", "fields": {"button": "Canvas/GameOver/Win/RewardItem/Claim"}}], [
        ui("Bg", (0, 0), (110, 110), [img(color="#FFFFFF40")]),
        ui("Fill", (0, 0), (110, 110), [img(filled=True, fill=0)]),
        ui("UnlockFX", (0, 0), (130, 130), [{"type": "ParticleSystem", "fields": {
            "emissionRate": 40, "lifetime": 0.8, "startSpeed": 120, "startSize": 12,
            "color": "#FFE27A", "looping": True, "playOnAwake": True, "spreadAngle": 180}}], active=False),
        # Beside the icon, left-aligned from one edge: the item's name over its progress.
        ui("Name", (60, 32), (165, 36), [txt("", 28, "left", one_line=True)], pivot=(0, 0.5),
           tall=portrait(pos=(80, 32), size=(250, 36))),
        ui("Progress", (60, -10), (120, 36), [txt("", 28, "left", REACHED)], pivot=(0, 0.5),
           tall=portrait(pos=(80, -10))),
        ui("Claim", (305, -20), (170, TAP),
           [img("btn_icon_ad"), button(("Canvas/GameOver/Win/RewardItem", "Claim", None))],
           [ui("Text", (0, 0), (170, TAP), [txt("CLAIM", 26)])], tall=portrait(pos=(430, -20), size=(200, TAP))),
    ], tall=portrait(pos=(-250, 60)))
    win = ui("Win", (0, 0), (0, 0), [], [
        both("WinText", (0, 160), (0, 160), (450, 70), [txt("YOU WIN!", 52, one_line=True)], tall_size=(640, 70)),
        reward,
        ui("Coins", (0, -40), (10, 10), [], [
            ui(f"Coin{i}", (0, 0), (40, 40), [img("ui_coin"), {"type": "RewardCoinImg", "fields": {
                "rect": f"Canvas/GameOver/Win/Coins/Coin{i}"}}]) for i in range(8)]),
        control("Collect", True, "COLLECT", ("GameManager", "AnimateRewardCoins", None), sprite="ui_button_alt"),
        control("Next", False, "NEXT", ("GameManager", "LoadLevel", "Match")),
    ])
    lose = ui("Lose", (0, 0), (0, 0), [], [
        both("LoseText", (0, 160), (0, 160), (450, 70), [txt("DEFEATED", 52, one_line=True)], tall_size=(640, 70)),
        control("Revive", True, "REVIVE", ("GameManager", "OnPlayerRevive", "Match"), sprite="ui_button_alt"),
        control("Continue", True, "CONTINUE", ("GameManager", "LoadLevel", "Match"), active=False),
        control("Retry", False, "RETRY", ("GameManager", "LoadLevel", "Match")),
    ])
    return ui("GameOver", (-SIDE, -50), (470, 580), [
        img("ui_panel"), {"type": "CanvasGroup"},
        {"type": "PanelEntrance", "fields": {"delay": 0.8, "duration": 0.35, "fromScale": 0.85}}], [
        # "LEVEL" and the number read as one caption, the words meeting at the centre.
        ui("LevelCaption", (-50, 255), (148, 44), [txt("LEVEL", 32, "right")]),
        ui("CurLevel", (110, 255), (148, 44), [txt("1", 32, "left")]),
        phase_row("PhaseRow", (0, 216), spacing=40),
        ui("CoinsReward", (0, -40), (440, 50), [txt("", 32)], tall=portrait(size=(600, 50))),
        win,
        lose,
        # The match again (any tap leaves it), and in a browser its link; the link's confirmation sits under the row.
        host_control("Watch", True, "WATCH", "watch"),
        host_control("Share", False, "SHARE", "share", confirmation="Canvas/GameOver/ShareMessage"),
        ui("ShareMessage", (0, -274), (440, 30), [txt("", 22, color=REACHED), {"type": "Toast"}]),
    ], active=False, anchor=RIGHT, pivot=(1, 0.5),
        tall=portrait(size=(680, 580), anchor=BOTTOM, pivot=(0.5, 0), pos=(0, 16)))


def canvas():
    navigation = [
        {"event": "StartMatch", "hide": ["Canvas/Menu"], "show": ["Canvas/HUD"]},
        {"event": "OpenShop", "hide": ["Canvas/Menu"], "show": ["Canvas/Shop", "ShopPreview"]},
        {"event": "CloseShop", "hide": ["Canvas/Shop", "ShopPreview"], "show": ["Canvas/Menu"]},
        {"event": "OpenSettings", "hide": ["Canvas/Menu"], "show": ["Canvas/Settings"]},
        {"event": "CloseSettings", "hide": ["Canvas/Settings"], "show": ["Canvas/Menu"]},
        {"event": "VeiwTutorial_Event", "show": ["Canvas/TutorialDim", "Canvas/Tutorial"]},
        {"event": "CloseTutorial", "hide": ["Canvas/TutorialDim", "Canvas/Tutorial"]},
        # The game-over panel has its own level caption and phase row: the top bar's leave with the HUD.
        {"event": "GameOverWin", "hide": ["Canvas/HUD", "Canvas/GameOver/Lose", "Canvas/TopBar/LevelText",
                                          "Canvas/TopBar/PhaseRow"],
         "show": ["Canvas/GameOver", "Canvas/GameOver/Win"]},
        {"event": "GameOverLose", "hide": ["Canvas/HUD", "Canvas/GameOver/Win", "Canvas/TopBar/LevelText",
                                           "Canvas/TopBar/PhaseRow"],
         "show": ["Canvas/GameOver", "Canvas/GameOver/Lose"]},
        {"event": "PlayerRevive", "hide": ["Canvas/GameOver"],
         "show": ["Canvas/HUD", "Canvas/TopBar/LevelText", "Canvas/TopBar/PhaseRow"]},
    ]
    return {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UINavigation", "fields": {"entries": navigation}}],
            "children": [top_bar(), menu(), hud(), popups(), shop(), settings(), tutorial_dim(), tutorial(),
                         game_over()]}


def game_manager_fields():
    """The match controller's references into the canvas."""
    return {
        "cointext": "Canvas/TopBar/Coins", "levelText": "Canvas/TopBar/LevelText",
        "PhaseReachedColor": REACHED,
        "phaseIndicators": [f"Canvas/TopBar/PhaseRow/Phase{i}" for i in range(10)],
        "healthPrice": "Canvas/Menu/HealthUpgrade/HealthPrice",
        "healthWatchAD": "Canvas/Menu/HealthUpgrade/HealthWatchAD",
        "healthPriceText": "Canvas/Menu/HealthUpgrade/HealthPrice/Text",
        "powerPrice": "Canvas/Menu/PowerUpgrade/PowerPrice",
        "powerWatchAD": "Canvas/Menu/PowerUpgrade/PowerWatchAD",
        "powerPriceText": "Canvas/Menu/PowerUpgrade/PowerPrice/Text",
        "healthFigureText": "Canvas/Menu/HealthUpgrade/Figure",
        "powerFigureText": "Canvas/Menu/PowerUpgrade/Figure",
        "ArrowImg": "Canvas/HUD/Arrow",
        "shopItemTemplate": "templates/ui/ShopItem.json",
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
        "rewardItemNameText": "Canvas/GameOver/Win/RewardItem/Name",
        "rewardItemProgressText": "Canvas/GameOver/Win/RewardItem/Progress",
        "rewardCoinAnimEase": "InQuad",
        "rewardCoinsAnimAngles": [20, 45, 70, 110, 135, 160],
        "rewardCoins_Objs": [f"Canvas/GameOver/Win/Coins/Coin{i}" for i in range(8)],
        "animateCoinText": True,
        "settingsManager": {
            "onColor": "#FFFFFF", "offColor": TOGGLE_OFF,
            "sfxText": "Canvas/Settings/Sfx/Text", "vibrateText": "Canvas/Settings/Vibrate/Text",
            "sfxImg": "Canvas/Settings/Sfx/Icon", "vibrateImg": "Canvas/Settings/Vibrate/Icon",
            "musicText": "Canvas/Settings/Music/Text", "musicImg": "Canvas/Settings/Music/Icon"},
    }


def player_fields():
    return {"gamePlayText": "Canvas/HUD/Evasion", "gpTextAnimEase": "OutBack", "gpScaleTextDur": 0.4,
            "gdTextScaleEndValue": 1.3}
