#!/usr/bin/env python3
"""Writes the game scene (content/scenes/game.json), the loading scene and the level
materials from the compact level descriptions in levels.py.

Deterministic: the same descriptions always give the same bytes, so the generated files are
committed and a fresh clone needs no generation step. Run from anywhere:

    python3 tools/levels/generate_levels.py

Pieces that other templates provide (agents, the player's body, props, buildings, HUD
widgets) are placed as instances when their template file exists under content/; until
then the spot is kept as an empty object whose name ends in "(awaiting the <folder> <name>
template)", which
the validator reports, so nothing missing passes as finished.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no cache files beside the descriptions
sys.path.insert(0, HERE)
import levels as L  # noqa: E402

CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

# Levels sit far apart so that a level never shows another one behind it.
LEVEL_SPACING = 400.0
# The level selector lifts the chosen camera by this much when the level starts.
CAMERA_LIFT = 2.2
# Look limits of the rifle (total ranges, half to each side): enemies must lie inside them.
YAW_RANGE = 100.0
PITCH_RANGE = 40.0

TEMPLATES = {
    "enemy": "templates/agents/enemy.json",
    "civilian": "templates/agents/civilian.json",
    "player": "templates/player/player.json",
    "barrel": "templates/environment/barrel.json",
    "enemy_bullet": "templates/agents/enemy_bullet.json",
    "health_bar": "templates/agents/health_bar.json",
    "screens": "templates/ui/screens.json",
}


def navmesh_path(n):
    """The level's navigation mesh, baked beside the scene by longshot-bake-navmesh."""
    return "scenes/navmesh/level_%02d.navmesh" % n


def exists(path):
    return os.path.isfile(os.path.join(CONTENT, path))


def r(v):
    """Rounds for stable, readable output."""
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    f = round(float(v), 3)
    return int(f) if f == int(f) else f


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, active=True, layer=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    if position is not None:
        o["position"] = r(position)
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        o["rotation"] = r(rotation)
    if scale is not None:
        o["scale"] = r(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def material(name):
    return "materials/%s.json" % name


def still_mesh(primitive, mat):
    """The renderer of level geometry that never moves: drawn in the static batches."""
    return comp("MeshRenderer", primitive=primitive, material=material(mat), static=True)


def solid(name, center, size, mat, kind, layer="Default", yaw=0.0, primitive="Box", collider=True):
    """A box-shaped piece of level geometry: drawn, hit by shots and known to the navigation mesh."""
    comps = [still_mesh(primitive, mat)]
    if collider:
        comps.append(comp("BoxCollider"))
    if kind is not None:
        comps.append(comp("NavMeshSource", kind=kind))
    return obj(name, position=center, rotation=[0, yaw, 0], scale=size, components=comps, layer=layer)


def visual(name, center, size, mat, yaw=0.0, primitive="Box", pitch=0.0):
    return obj(name, position=center, rotation=[pitch, yaw, 0], scale=size,
               components=[still_mesh(primitive, mat)])


def instance_or_marker(name, template, position, yaw=0.0, overrides=None):
    if exists(template):
        o = {"name": name, "instance": template, "position": r(position)}
        if abs(yaw) > 1e-9:
            o["rotation"] = r([0, yaw, 0])
        if overrides:
            o["overrides"] = overrides
        return o
    label = template[len("templates/"):-len(".json")].replace("/", " ")
    return obj("%s (awaiting the %s template)" % (name, label), position=position, rotation=[0, yaw, 0])


def pitched_instance(name, template, pitch):
    o = instance_or_marker(name, template, [0, 0, 0])
    if abs(pitch) > 1e-9:
        o["rotation"] = r([pitch, 0, 0])
    return o


def template_or_none(path):
    return path if exists(path) else None


def yaw_towards(frm, to):
    dx, dz = to[0] - frm[0], to[2] - frm[2]
    return math.degrees(math.atan2(dx, dz))


def angle_diff(a, b):
    d = (a - b + 180.0) % 360.0 - 180.0
    return d


# --- One level -------------------------------------------------------------------------------

def lighting(lv):
    """The Light object of a level: its sun, turned to shine along its heading, and its air."""
    key, heading = lv["light"]
    if key not in L.LIGHTING:
        raise SystemExit("%s: unknown light %r" % (lv["name"], key))
    t = L.LIGHTING[key]
    return obj("Light", rotation=[t["elevation"], heading, 0], components=[
        comp("DirectionalLight", color=t["color"], intensity=t["intensity"], shadows=True,
             shadowStrength=t["shadowStrength"], shadowDistance=90),
        comp("SceneLighting", ambientSkyColor=t["ambientSky"], ambientGroundColor=t["ambientGround"],
             fog=True, fogColor=t["fogColor"], fogStart=t["fogStart"], fogEnd=t["fogEnd"],
             sky=True, skyTopColor=t["skyTop"], skyHorizonColor=t["skyHorizon"], skyGroundColor=t["skyGround"]),
    ])


def build_level(index, lv):
    n = index + 1
    origin = [index * LEVEL_SPACING, 0.0, 0.0]
    fire = lv["fire"]  # local firing point (feet), x y z
    eye = [fire[0], fire[1] + CAMERA_LIFT, fire[2]]
    focus = lv["focus"]  # local point the view starts on
    yaw = yaw_towards(eye, focus)
    flat = math.hypot(focus[0] - eye[0], focus[2] - eye[2])
    pitch = math.degrees(math.atan2(eye[1] - focus[1], flat))  # positive looks down

    def check_in_view(what, p, height=1.0):
        y = yaw_towards(eye, p)
        d = math.hypot(p[0] - eye[0], p[2] - eye[2])
        pt = math.degrees(math.atan2(eye[1] - (p[1] + height), d))
        if abs(angle_diff(y, yaw)) > YAW_RANGE / 2 - 4 or abs(pt - pitch) > PITCH_RANGE / 2 - 2:
            raise SystemExit("level %d (%s): %s at %s lies outside the look limits" % (n, lv["name"], what, p))

    children = []
    level_name = "Level %d - %s" % (n, lv["name"])

    # Footprints (centre x, z, half width, half depth, yaw) of everything carved out of the
    # navigation mesh, so that no agent stands, and no enemy runs, inside a wall.
    footprints = []
    for c in lv["cover"]:
        footprints.append((c[0], c[1], c[2] / 2.0, c[4] / 2.0, c[6] if len(c) > 6 else 0))
    for b in lv["platform"]:
        footprints.append((b[0], b[2], b[3] / 2.0, b[5] / 2.0, 0))
    for b in lv["backdrop"]:
        if b[0] == "house":
            footprints.append((b[1], b[2], b[3] / 2.0, b[5] / 2.0, b[8] if len(b) > 8 else 0))
        elif b[0] == "block" and b[2] - b[5] / 2.0 < 2.0:
            footprints.append((b[1], b[3], b[4] / 2.0, b[6] / 2.0, b[8] if len(b) > 8 else 0))
        elif b[0] in ("tree", "pole"):
            footprints.append((b[1], b[2], 0.25, 0.25, 0))
        elif b[0] == "tank":
            footprints.append((b[1], b[2], b[3], b[3], 0))
    for b in lv.get("barrels", []):
        footprints.append((b[0], b[2], 0.32, 0.32, 0))
    for w in lv.get("water", []):
        footprints.append((w[0], w[1], w[2] / 2.0, w[3] / 2.0, 0))
    clearance = 0.75  # an agent's radius and a little room

    def check_clear(what, p):
        for (cx, cz, hw, hd, yw) in footprints:
            a = math.radians(yw)
            dx, dz = p[0] - cx, p[2] - cz
            # Into the box's frame (a turn of yw about y).
            lx = dx * math.cos(a) - dz * math.sin(a)
            lz = dx * math.sin(a) + dz * math.cos(a)
            if abs(lx) < hw + clearance and abs(lz) < hd + clearance:
                raise SystemExit("level %d (%s): %s at %s is inside an obstacle at (%s, %s)" %
                                 (n, lv["name"], what, p, cx, cz))

    # Boxes (centre, half size, yaw) a shot could strike on its way, for the line of sight.
    solids = []
    for c in lv["cover"]:
        solids.append(((c[0], c[3] / 2.0, c[1]), (c[2] / 2.0, c[3] / 2.0, c[4] / 2.0), c[6] if len(c) > 6 else 0, "cover at (%s, %s)" % (c[0], c[1])))
    for b in lv["platform"]:
        solids.append(((b[0], b[1], b[2]), (b[3] / 2.0, b[4] / 2.0, b[5] / 2.0), 0, "the firing platform"))
    for b in lv["backdrop"]:
        if b[0] == "house":
            solids.append(((b[1], (b[4] + 0.8) / 2.0, b[2]), (b[3] / 2.0 + 0.3, (b[4] + 0.8) / 2.0, b[5] / 2.0 + 0.3),
                           b[8] if len(b) > 8 else 0, "a house at (%s, %s)" % (b[1], b[2])))
        elif b[0] == "block":
            solids.append(((b[1], b[2], b[3]), (b[4] / 2.0, b[5] / 2.0, b[6] / 2.0), b[8] if len(b) > 8 else 0,
                           "a block at (%s, %s)" % (b[1], b[3])))
        elif b[0] == "tank":
            solids.append(((b[1], b[4] / 2.0, b[2]), (b[3], b[4] / 2.0, b[3]), 0, "a tank at (%s, %s)" % (b[1], b[2])))
        elif b[0] == "pole":
            solids.append(((b[1], b[3] / 2.0, b[2]), (0.15, b[3] / 2.0, 0.15), 0, "a pole at (%s, %s)" % (b[1], b[2])))
        elif b[0] == "tree":
            solids.append(((b[1], b[3] * 0.3, b[2]), (0.25, b[3] * 0.3, 0.25), 0, "a tree trunk at (%s, %s)" % (b[1], b[2])))
            solids.append(((b[1], b[3] * 0.72, b[2]), (b[3] * 0.25, b[3] * 0.275, b[3] * 0.25), 0,
                           "a tree crown at (%s, %s)" % (b[1], b[2])))

    def blocked(frm, to):
        """The first box the segment from `frm` to `to` passes through, or None."""
        for (c, h, yw, what) in solids:
            a = math.radians(yw)
            def local(p):
                dx, dy, dz = p[0] - c[0], p[1] - c[1], p[2] - c[2]
                return (dx * math.cos(a) - dz * math.sin(a), dy, dx * math.sin(a) + dz * math.cos(a))
            p0, p1 = local(frm), local(to)
            t0, t1 = 0.0, 1.0
            hit = True
            for k in range(3):
                d = p1[k] - p0[k]
                if abs(d) < 1e-9:
                    if abs(p0[k]) > h[k]:
                        hit = False
                        break
                    continue
                ta, tb = (-h[k] - p0[k]) / d, (h[k] - p0[k]) / d
                if ta > tb:
                    ta, tb = tb, ta
                t0, t1 = max(t0, ta), min(t1, tb)
                if t0 > t1:
                    hit = False
                    break
            if hit:
                return what
        return None

    def check_in_sight(what, p):
        head = (p[0], p[1] + 1.65, p[2])
        obstacle = blocked(eye, head)
        if obstacle is not None:
            raise SystemExit("level %d (%s): %s at %s cannot be seen from the firing position: %s is in the way" %
                             (n, lv["name"], what, p, obstacle))

    # Ground and paths.
    g = lv["ground"]
    ground = [solid("Ground", [g["center"][0], -0.5, g["center"][1]], [g["size"][0], 1, g["size"][1]], g["material"], "Walkable")]
    for i, p in enumerate(lv.get("paths", [])):
        x, z, w, d, mat = p[:5]
        yw = p[5] if len(p) > 5 else 0
        # Each path lies a centimetre above the one before, so that a stripe painted on a road
        # is seen over it rather than flickering through it where the two would share a depth.
        ground.append(visual("Path %d" % (i + 1), [x, 0.01 + 0.01 * i, z], [w, 0.02, d], mat, yaw=yw))
    for i, p in enumerate(lv.get("water", [])):
        x, z, w, d = p
        ground.append(solid("Water %d" % (i + 1), [x, -0.2, z], [w, 0.4, d], "water", "Obstacle", collider=False))
    children.append(obj("Ground", children=ground))

    # The firing platform the player stands on.
    plat = []
    pf = lv["platform"]
    for i, b in enumerate(pf):
        x, y, z, w, h, d, mat = b[:7]
        plat.append(solid("Platform %d" % (i + 1), [x, y, z], [w, h, d], mat, "Obstacle", layer="Building"))
    children.append(obj("Firing platform", children=plat))

    # Cover: low walls, crates, vehicles, sandbags. On "Default", carved out of the mesh.
    cover = []
    for i, c in enumerate(lv["cover"]):
        x, z, w, h, d, mat = c[:6]
        yw = c[6] if len(c) > 6 else 0
        cover.append(solid("Cover %d" % (i + 1), [x, h / 2.0, z], [w, h, d], mat, "Obstacle", yaw=yw))
    children.append(obj("Cover", children=cover))

    # Backdrop: houses, sheds, hills, trees. Walls on "Building" so shots that miss strike them.
    back = []
    for i, b in enumerate(lv["backdrop"]):
        kind = b[0]
        if kind == "house":
            _, x, z, w, h, d, wall, roof = b[:8]
            yw = b[8] if len(b) > 8 else 0
            back.append(obj("House %d" % (i + 1), position=[x, 0, z], rotation=[0, yw, 0], children=[
                solid("Walls", [0, h / 2.0, 0], [w, h, d], wall, "Obstacle", layer="Building"),
                visual("Roof", [0, h + 0.4, 0], [w + 0.6, 0.8, d + 0.6], roof),
                visual("Door", [0, 1.1, -d / 2.0 - 0.03], [1.2, 2.2, 0.06], "wood_dark"),
                visual("Window L", [-w / 4.0, h * 0.62, -d / 2.0 - 0.03], [1.0, 1.0, 0.06], "glass"),
                visual("Window R", [w / 4.0, h * 0.62, -d / 2.0 - 0.03], [1.0, 1.0, 0.06], "glass"),
            ]))
        elif kind == "block":
            _, x, y, z, w, h, d, mat = b[:8]
            yw = b[8] if len(b) > 8 else 0
            back.append(solid("Block %d" % (i + 1), [x, y, z], [w, h, d], mat, "Obstacle", layer="Building", yaw=yw))
        elif kind == "tank":
            _, x, z, radius, h, mat = b
            # The cylinder primitive is 1 across and 2 tall; its collider is the box around it.
            back.append(obj("Tank %d" % (i + 1), position=[x, h / 2.0, z], scale=[radius * 2, h / 2.0, radius * 2],
                            layer="Building", components=[
                                still_mesh("Cylinder", mat),
                                comp("BoxCollider", size=[1, 2, 1]), comp("NavMeshSource", kind="Obstacle", size=[1, 2, 1])]))
            back.append(visual("Tank %d roof" % (i + 1), [x, h + 0.15, z], [radius * 2.05, 0.15, radius * 2.05], "metal",
                               primitive="Cylinder"))
        elif kind == "hill":
            _, x, z, w, h, d, mat = b
            back.append(visual("Hill %d" % (i + 1), [x, 0, z], [w, h, d], mat, primitive="Sphere"))
        elif kind == "tree":
            _, x, z, h = b
            back.append(obj("Tree %d" % (i + 1), position=[x, 0, z], children=[
                solid("Trunk", [0, h * 0.3, 0], [0.5, h * 0.6, 0.5], "bark", "Obstacle", primitive="Cylinder"),
                visual("Crown", [0, h * 0.72, 0], [h * 0.5, h * 0.55, h * 0.5], "foliage", primitive="Sphere"),
            ]))
        elif kind == "pole":
            _, x, z, h, mat = b
            back.append(solid("Pole %d" % (i + 1), [x, h / 2.0, z], [0.3, h, 0.3], mat, "Obstacle", primitive="Cylinder"))
        else:
            raise SystemExit("unknown backdrop kind " + kind)
    children.append(obj("Backdrop", children=back))

    # Agents and where they run to when the first shot alerts them.
    agents = []
    cover_points = []
    player_eye = eye
    for i, e in enumerate(lv["enemies"]):
        p = [e[0], e[1], e[2]]
        check_in_view("enemy %d" % (i + 1), p)
        check_clear("enemy %d" % (i + 1), p)
        check_in_sight("enemy %d" % (i + 1), p)
        yw = yaw_towards(p, player_eye) + (e[4] if len(e) > 4 else 0)
        overrides = None
        if e[3] is not None:
            dest = e[3]
            check_in_view("enemy %d's cover point" % (i + 1), dest)
            check_clear("enemy %d's cover point" % (i + 1), dest)
            check_in_sight("enemy %d's cover point" % (i + 1), dest)
            cover_points.append(obj("Enemy %d" % (i + 1), position=dest))
            overrides = {"AgentView": {"_targetPosition": "Levels/%s/Cover points/Enemy %d" % (level_name, i + 1)}}
        agents.append(instance_or_marker("Enemy %d" % (i + 1), TEMPLATES["enemy"], p, yw, overrides))
    for i, c in enumerate(lv.get("civilians", [])):
        p = [c[0], c[1], c[2]]
        yw = c[3] if len(c) > 3 else 0
        check_clear("civilian %d" % (i + 1), p)
        agents.append(instance_or_marker("Civilian %d" % (i + 1), TEMPLATES["civilian"], p, yw))
    children.append(obj("Agents", children=agents))
    children.append(obj("Cover points", children=cover_points))

    # Explosive barrels beside groups of enemies.
    barrels = [instance_or_marker("Barrel %d" % (i + 1), TEMPLATES["barrel"], [b[0], b[1], b[2]])
               for i, b in enumerate(lv.get("barrels", []))]
    children.append(obj("Barrels", children=barrels))

    # Breakable props and collapsing buildings.
    props = [instance_or_marker("%s %d" % (p[0].capitalize(), i + 1), "templates/props/%s.json" % p[0],
                                [p[1], p[2], p[3]], p[4] if len(p) > 4 else 0)
             for i, p in enumerate(lv.get("props", []))]
    children.append(obj("Props", children=props))
    buildings = [instance_or_marker("%s %d" % (b[0].capitalize(), i + 1), "templates/buildings/%s.json" % b[0],
                                    [b[1], b[2], b[3]], b[4] if len(b) > 4 else 0)
                 for i, b in enumerate(lv.get("buildings", []))]
    children.append(obj("Buildings", children=buildings))

    # The level's own sun and air: the level object is active only while it is played, so its
    # DirectionalLight and SceneLighting are the ones in force then.
    children.append(lighting(lv))

    level = obj(level_name, position=origin, active=False,
                components=[comp("NavMeshSurface", bakedMesh=navmesh_path(n))], children=children)

    world_fire = [origin[0] + fire[0], fire[1], fire[2]]
    camera = obj("Camera", components=[comp(
        "Camera", fieldOfView=60, nearClipPlane=0.2, farClipPlane=700, backgroundColor=lv.get("sky", "#9CC8EC"))])
    camera["tag"] = "MainCamera"
    position = obj("Level %d" % n, position=world_fire, active=False, children=[
        # The body hangs from the pivot with the camera, so the arms and the rifle turn with the
        # view; turned back by the pivot's pitch, it stands upright when the level starts.
        obj("Pivot", rotation=[pitch, yaw, 0], children=[
            camera, pitched_instance("Player", TEMPLATES["player"], -pitch)]),
    ])
    summary = {
        "level": n, "name": lv["name"], "enemies": len(lv["enemies"]), "civilians": len(lv.get("civilians", [])),
        "barrels": len(lv.get("barrels", [])), "props": len(lv.get("props", [])),
        "buildings": len(lv.get("buildings", [])),
        "destinations": sum(1 for e in lv["enemies"] if e[3] is not None),
    }
    return level, position, summary


# --- The scene around the levels ---------------------------------------------------------------

def rect(anchor_min, anchor_max, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), pivot=list(pivot),
                sizeDelta=list(size), anchoredPosition=list(pos))


def image(color, raycast=False, sprite=None, **extra):
    fields = {"color": color, "raycastTarget": raycast}
    if sprite is not None:
        fields["sprite"] = sprite
    fields.update(extra)
    return comp("Image", **fields)


def sprite_or_none(path):
    return path if exists(path) else None


def controls_canvas():
    """The level's touch controls and scope overlay, which the rifle and the look controller use."""
    scope = sprite_or_none("sprites/ui/reticle.png")
    aim = sprite_or_none("sprites/ui/small_aim.png")
    fire = sprite_or_none("sprites/ui/fire_button.png")
    children = [
        obj("LookArea", components=[rect((0, 0), (1, 1)), image([1, 1, 1, 0], raycast=True),
                                    comp("CameraRotate"), comp("CameraZoom")]),
        obj("Aim", active=False, components=[rect((0, 0), (1, 1)), comp("CanvasGroup", alpha=0, blocksRaycasts=False)],
            children=[obj("Scope", components=[rect((0, 0), (1, 1)), image([0, 0, 0, 1] if scope is None else [1, 1, 1, 1], sprite=scope)])]
            if scope is not None else [
                obj("Left", components=[rect((0, 0), (0.2, 1)), image([0.02, 0.02, 0.02, 1])]),
                obj("Right", components=[rect((0.8, 0), (1, 1)), image([0.02, 0.02, 0.02, 1])]),
                obj("Horizontal", components=[rect((0.2, 0.499), (0.8, 0.501)), image([0, 0, 0, 0.85])]),
                obj("Vertical", components=[rect((0.499, 0), (0.501, 1)), image([0, 0, 0, 0.85])]),
            ]),
        obj("SmallAim", components=[rect((0.5, 0.5), (0.5, 0.5), size=(18, 18)),
                                    image([1, 1, 1, 0.9] if aim else [1, 0.2, 0.2, 0.9], sprite=aim)]),
        obj("AimButton", components=[rect((1, 0), (1, 0), size=(190, 190), pos=(-150, 150)),
                                     image([1, 1, 1, 1] if fire else [0.85, 0.2, 0.15, 0.85], raycast=True, sprite=fire),
                                     comp("CameraZoom", _isZoomButton=True), comp("CameraRotate", _isZoomButton=True)]),
        obj("Hud", components=[comp("UIGamePlay", bulletsBar="Canvas/Hud/Bullets", reloadBar="Canvas/Hud/Reload")],
            children=[obj("Bullets", components=[rect((0, 0), (0, 0), size=(300, 40), pos=(170, 40))]),
                      obj("Reload", active=False, components=[rect((0, 0), (0, 0), size=(300, 12), pos=(170, 80))])]),
    ]
    return obj("Canvas", components=[comp("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[1200, 900],
                                          matchWidthOrHeight=0.5)], children=children)


def gun_wiring():
    if exists(TEMPLATES["screens"]):
        return {"_aimScreen": "Screens/Hud/AimScreen", "_aimButton": "Screens/Hud/FireButton",
                "_moveButtons": ["Screens/Hud/MoveButtons/Left", "Screens/Hud/MoveButtons/Right"],
                "_smallAim": "Screens/Hud/SmallAim"}
    return {"_aimScreen": "Canvas/Aim", "_aimButton": "Canvas/AimButton", "_smallAim": "Canvas/SmallAim"}


def screens_or_controls():
    """The screens' canvas (HUD with the look and fire controls, menu, result windows) when it is
    authored; until then the bare controls the rifle needs."""
    if exists(TEMPLATES["screens"]):
        return {"name": "Screens", "instance": TEMPLATES["screens"]}
    return controls_canvas()


def health_bars():
    """Enemy health bars sit in a pixel-sized overlay under the screens."""
    fields = {"healthsParent": "Health bars"}
    fields["enemyHealthTemplate"] = template_or_none(TEMPLATES["health_bar"])
    return obj("Health bars", components=[comp("Canvas", sortOrder=-1, scaleMode="ConstantPixelSize", scaleFactor=1),
                                          comp("HealthBarsManager", **fields)])


def overlay_canvas():
    """Above everything: the black patch that hides scene switches. Authored showing, so the
    very first frame of a new copy of the scene is black until the patch fades out."""
    return obj("Overlay", components=[comp("Canvas", sortOrder=100, scaleMode="ScaleWithScreenSize",
                                           referenceResolution=[1200, 900], matchWidthOrHeight=0.5)],
               children=[obj("BlackPatch", components=[rect((0, 0), (1, 1)), image([0, 0, 0, 1], raycast=True)])])


def game_scene(descriptions):
    levels, positions, summaries = [], [], []
    for i, lv in enumerate(descriptions):
        level, position, summary = build_level(i, lv)
        levels.append(level)
        positions.append(position)
        summaries.append(summary)
    objects = [
        obj("Context", components=[comp("SceneContext"), comp("ChosenLevelInstaller"),
                                   comp("SceneInstaller", _bulletTemplate=template_or_none(TEMPLATES["enemy_bullet"]))]),
        obj("Bullets", components=[comp("BulletsManager")]),
        obj("Level selection", components=[comp("LevelsManager",
                                       _playerPositions=["Positions/" + p["name"] for p in positions],
                                       _levels=["Levels/" + l["name"] for l in levels])]),
        obj("Gun", components=[comp("GunController", **gun_wiring(),
                                    _bulletTemplate="templates/environment/rifle_bullet.json",
                                    _agentParticles="templates/environment/agent_hit.json"),
                               comp("BulletImpactSpawner", _scale=1, _bulletHitTemplate="templates/environment/bullet_hit.json")]),
        obj("Sound", components=[comp("AudioSource"), comp("SoundPlayer", _audioSource="Sound")]),
        # The level's short effects, made before play and used again, and the blast's shake.
        obj("Effects", components=[comp("EffectPool", explosion="templates/environment/explosion.json",
                                        fire="templates/environment/fire.json",
                                        dust="templates/environment/impact_dust.json",
                                        sparks="templates/environment/impact_sparks.json",
                                        blood="templates/environment/agent_hit.json"),
                                   comp("CameraShake")]),
        obj("Reloader", components=[comp("ReloadSceneManager", blackPatch="Overlay/BlackPatch")]),
        screens_or_controls(),
        health_bars(),
        overlay_canvas(),
        obj("Positions", children=positions),
        obj("Levels", children=levels),
    ]
    return {"scene": "Game", "objects": objects}, summaries


def loading_scene():
    # Light on dark, so every word reads at a glance: the name, a bar that fills as the game
    # loads, and a tip for the level ahead.
    bar_back = obj("BarBack", components=[rect((0.2, 0.2), (0.8, 0.24)), image([0.36, 0.42, 0.46, 1])])
    fill = obj("FillBar", components=[rect((0.2, 0.2), (0.8, 0.24)),
                                      image([0.96, 0.72, 0.0, 1], type="Filled", fillMethod="Horizontal",
                                            fillOrigin=0, fillAmount=0)])
    title = obj("Title", components=[rect((0.1, 0.55), (0.9, 0.75)),
                                     comp("Text", text="LONGSHOT", fontSize=96, alignment="MiddleCenter",
                                          color="#F5B800")])
    caption = obj("Caption", components=[rect((0.1, 0.25), (0.9, 0.31)),
                                         comp("Text", text="Loading", fontSize=28, alignment="MiddleCenter",
                                              color="#FFFFFF")])
    tip = obj("Tip", components=[rect((0.05, 0.09), (0.95, 0.15)),
                                 comp("Text", text="Tip: a barrel by a wall brings it down",
                                      fontSize=26, alignment="MiddleCenter", color="#C8D2DA")])
    background = obj("Background", components=[rect((0, 0), (1, 1)), image([0.08, 0.1, 0.13, 1])])
    stripe = obj("Horizon", components=[rect((0, 0.4), (1, 0.41)), image([0.96, 0.72, 0.0, 1])])
    canvas = obj("Canvas", components=[comp("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[1200, 900],
                                            matchWidthOrHeight=0.5),
                                       comp("LoaderManager", fillBar="Canvas/FillBar")],
                 children=[background, stripe, title, bar_back, fill, caption, tip])
    # Saved progress is read once here and kept across every later scene.
    progress = obj("Progress", components=[comp("SaveManager")])
    return {"scene": "Loading", "objects": [progress, canvas]}


def count_in(o, types, depth=0, active_only=False):
    """Components of the given types in an object tree, template instances expanded; with
    `active_only`, only on objects that are active as authored (what is drawn at the start)."""
    if depth > 20 or (active_only and depth > 0 and o.get("active", True) is False):
        return 0
    if "instance" in o:
        path = os.path.join(CONTENT, o["instance"])
        if not os.path.isfile(path):
            return 0
        with open(path, encoding="utf-8") as f:
            return count_in(json.load(f)["template"], types, depth + 1, active_only)
    n = sum(1 for c in o.get("components", []) if c.get("type") in types)
    return n + sum(count_in(ch, types, depth + 1, active_only) for ch in o.get("children", []))


def readme_table(summaries):
    rows = ["| level | place | enemies | civilians | barrels | props | buildings | enemies with cover | meshes drawn at start | fragments |",
            "|---|---|---|---|---|---|---|---|---|---|"]
    for s in summaries:
        rows.append("| %(level)d | %(name)s | %(enemies)d | %(civilians)d | %(barrels)d | %(props)d | %(buildings)d | "
                    "%(destinations)d | %(meshes)d | %(fragments)d |" % s)
    busiest = max(summaries, key=lambda s: (s["enemies"] + s["civilians"], s["fragments"], s["meshes"]))
    rows.append("")
    rows.append("The busiest level, for the benchmarks: level %d, %s (%d agents, %d fragments, %d drawn meshes "
                "before anything breaks)." % (busiest["level"], busiest["name"], busiest["enemies"] + busiest["civilians"],
                                              busiest["fragments"], busiest["meshes"]))
    return "\n".join(rows) + "\n"


def update_readme(summaries):
    path = os.path.join(CONTENT, "README.md")
    begin, end = "<!-- levels: written by tools/levels/generate_levels.py -->", "<!-- end of levels -->"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    block = begin + "\n" + readme_table(summaries) + end
    if begin in text and end in text:
        text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    else:
        text = text.rstrip("\n") + "\n\n## Levels\n\n" + LEVELS_INTRO + "\n" + block + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


LEVELS_INTRO = """The game scene (scenes/game.json) holds the ten levels, each a place of its own 400 units from the
next, with its firing position under Positions/ (inactive as authored; the chosen one is readied
before the scene is composed). The scene, the loading scene and the level materials are written
by tools/levels/generate_levels.py from the compact descriptions in tools/levels/levels.py: edit
those and run the script (Python 3, no packages needed). Pieces whose templates are not authored
yet are kept as empty objects named "... (awaiting the <folder> <name> template)", which the
validator lists as pending (`longshot-validate --pending`).
"""


def write_json(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    for name, (color, unlit) in sorted(L.MATERIALS.items()):
        fields = {"color": color}
        if unlit:
            fields["unlit"] = True
        if name in L.METALLIC:
            fields["metallic"] = True
        write_json("materials/%s.json" % name, {"asset": "Material", "fields": fields})
    scene, summaries = game_scene(L.LEVELS)
    levels_root = [o for o in scene["objects"] if o["name"] == "Levels"][0]
    for summary, level in zip(summaries, levels_root["children"]):
        summary["meshes"] = count_in(level, {"MeshRenderer"}, active_only=True)
        summary["fragments"] = count_in(level, {"ConvexHullCollider"})
    # Every material a level names must exist.
    used = set()

    def walk(o):
        for c in o.get("components", []):
            m = c.get("fields", {}).get("material")
            if m:
                used.add(m)
        for ch in o.get("children", []):
            walk(ch)
    for o in scene["objects"]:
        walk(o)
    for m in sorted(used):
        if not exists(m):
            raise SystemExit("material %s is used but not described" % m)
    write_json("scenes/game.json", scene)
    write_json("scenes/loading.json", loading_scene())
    # What each level holds, for the tests and the content notes (not game content itself).
    with open(os.path.join(HERE, "summary.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps({"levels": summaries}, indent=1) + "\n")
    update_readme(summaries)
    for s in summaries:
        print("level %(level)2d %(name)-24s enemies %(enemies)d civilians %(civilians)d barrels %(barrels)d "
              "props %(props)d buildings %(buildings)d" % s)


if __name__ == "__main__":
    main()
