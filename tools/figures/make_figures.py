#!/usr/bin/env python3
"""Writes the authored figures of the agents and the player as content files: the enemy and
civilian templates (bones of primitive shapes, body-part colliders, muzzle, health-bar anchor,
two ragdolls with minced parts), the enemy bullet, the player's body and its three rifle models,
their materials, animator controllers and clips. Run from the repository root:

    python3 tools/figures/make_figures.py [--check]

The output is deterministic; the files it writes are committed under content/. --check writes
nothing and lists the committed files that differ from what the script would write.
"""
import json
import math
import os
import sys

import rifle_models

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


# With --check nothing is written: the files that differ from what would be written are listed.
CHECK = {"on": False, "stale": []}


def write(path, data):
    full = os.path.join(ROOT, path)
    text = json.dumps(data, indent=2) + "\n"
    if CHECK["on"]:
        try:
            with open(full) as f:
                if f.read() != text:
                    CHECK["stale"].append(path)
        except OSError:
            CHECK["stale"].append(path)
        return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def write_bytes(path, data):
    full = os.path.join(ROOT, path)
    if CHECK["on"]:
        try:
            with open(full, "rb") as f:
                if f.read() != data:
                    CHECK["stale"].append(path)
        except OSError:
            CHECK["stale"].append(path)
        return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def r(v):
    return [round(x, 4) for x in v]


# --- Materials --------------------------------------------------------------------------------

MATERIALS = {
    # Enemies: dark military colours.
    "enemy_uniform": "#3F4A2B",
    "enemy_trousers": "#4A4636",
    "enemy_vest": "#2B3020",
    "enemy_helmet": "#2F3A24",
    "enemy_boots": "#1B1B18",
    "enemy_pack": "#3A3526",
    # Civilians: bright clothes.
    "civilian_shirt": "#E8483B",
    "civilian_trousers": "#2F6FD6",
    "civilian_hair": "#7A4A1E",
    "civilian_shoes": "#F2F2F2",
    # Shared.
    "skin": "#C98E69",
    "flesh": "#8E1010",
    "rifle_metal": "#1E1F22",
    "rifle_wood": "#6B4423",
}
UNLIT = {"tracer": "#FFD36A"}


def material(name):
    return "templates/agents/materials/%s.json" % name


def write_materials():
    for name, colour in MATERIALS.items():
        write("templates/agents/materials/%s.json" % name, {"asset": "Material", "fields": {"color": colour}})
    for name, colour in UNLIT.items():
        write("templates/agents/materials/%s.json" % name,
              {"asset": "Material", "fields": {"color": colour, "unlit": True}})
    player = {"player_sleeve": "#3C4654", "player_glove": "#262626", "player_vest": "#2E3540"}
    for name, colour in player.items():
        write("templates/player/materials/%s.json" % name, {"asset": "Material", "fields": {"color": colour}})


# --- Building blocks ---------------------------------------------------------------------------

def mesh(name, primitive, mat, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, extra=None, active=True):
    o = {"name": name, "position": r(position), "scale": r(scale),
         "components": [{"type": "MeshRenderer", "fields": {"primitive": primitive, "material": mat}}]}
    if rotation is not None:
        o["rotation"] = r(rotation)
    if not active:
        o["active"] = False
    if extra:
        o["components"] += extra
    return o


def body_part(part):
    return {"type": "BodyPartMono", "fields": {"BodyPart": part}}


# The figure, standing, its root at its feet, facing +z. All lengths in world units.
HIPS_Y = 0.95
SPINE = (0, 0.10, 0)          # from the hips
SHOULDER_X, SHOULDER_Y = 0.27, 0.47  # from the spine
NECK_Y = 0.57                 # from the spine
HIP_X, HIP_Y = 0.11, -0.05    # from the hips
UPPER_ARM, FOREARM = 0.30, 0.28
THIGH, SHIN = 0.42, 0.43


class Kind:
    def __init__(self, enemy):
        self.enemy = enemy
        self.top = material("enemy_uniform" if enemy else "civilian_shirt")
        self.legs = material("enemy_trousers" if enemy else "civilian_trousers")
        self.feet = material("enemy_boots" if enemy else "civilian_shoes")
        self.skin = material("skin")
        self.name = "Enemy" if enemy else "Civilian"


def live_figure(kind):
    """The animated body: bones (child objects) with meshes and tagged colliders."""
    e = kind.enemy
    spine_children = [
        mesh("TorsoMesh", "Box", kind.top, (0, 0.25, 0), (0.42, 0.5, 0.24),
             extra=[{"type": "BoxCollider"}, body_part("Torso")]),
    ]
    if e:
        spine_children += [mesh("Vest", "Box", material("enemy_vest"), (0, 0.22, 0.015), (0.46, 0.36, 0.28)),
                           mesh("Backpack", "Box", material("enemy_pack"), (0, 0.28, -0.2), (0.32, 0.36, 0.16))]
    else:
        spine_children += [mesh("Collar", "Box", kind.top, (0, 0.48, 0), (0.3, 0.05, 0.22))]
    head_children = [mesh("HeadMesh", "Sphere", kind.skin, (0, 0.12, 0), (0.26, 0.26, 0.26),
                          extra=[{"type": "SphereCollider"}, body_part("Head")])]
    if e:
        head_children.append(mesh("Helmet", "Sphere", material("enemy_helmet"), (0, 0.19, 0), (0.31, 0.17, 0.33)))
    else:
        head_children.append(mesh("Hair", "Box", material("civilian_hair"), (0, 0.21, -0.02), (0.27, 0.1, 0.27)))
    spine_children.append({"name": "Head", "position": [0, NECK_Y, 0], "children": head_children})
    for side, sign in (("L", -1), ("R", 1)):
        hand = mesh("Hand" + side, "Sphere", kind.skin, (0, -FOREARM - 0.03, 0), (0.09, 0.09, 0.09))
        if side == "R":
            hand["name"] = "WeaponHand"
        forearm = {"name": "Forearm" + side, "position": [0, -UPPER_ARM, 0], "children": [
            mesh("ForearmMesh", "Box", kind.top if e else kind.skin, (0, -0.14, 0), (0.09, FOREARM, 0.09),
                 extra=[{"type": "BoxCollider"}, body_part("Torso")]),
            hand]}
        spine_children.append({"name": "Arm" + side, "position": r([sign * SHOULDER_X, SHOULDER_Y, 0]), "children": [
            mesh("UpperArmMesh", "Box", kind.top, (0, -0.15, 0), (0.1, UPPER_ARM, 0.1),
                 extra=[{"type": "BoxCollider"}, body_part("Torso")]),
            forearm]})
    if e:
        spine_children.append(rifle_held())
    hips_children = [
        mesh("PelvisMesh", "Box", kind.legs, (0, 0, 0), (0.36, 0.2, 0.22), extra=[{"type": "BoxCollider"}, body_part("Torso")]),
        {"name": "Spine", "position": list(SPINE), "children": spine_children},
    ]
    for side, sign, part in (("L", -1, "LeftLeg"), ("R", 1, "RightLeg")):
        shin = {"name": "Shin" + side, "position": [0, -THIGH - 0.01, 0], "children": [
            mesh("ShinMesh", "Box", kind.legs, (0, -0.2, 0), (0.13, 0.4, 0.13), extra=[{"type": "BoxCollider"}, body_part(part)]),
            mesh("Foot", "Box", kind.feet, (0, -SHIN + 0.04, 0.05), (0.12, 0.08, 0.25))]}
        hips_children.append({"name": "Leg" + side, "position": r([sign * HIP_X, HIP_Y, 0]), "children": [
            mesh("ThighMesh", "Box", kind.legs, (0, -0.21, 0), (0.15, THIGH, 0.15), extra=[{"type": "BoxCollider"}, body_part(part)]),
            shin]})
    return {"name": "Hips", "position": [0, HIPS_Y, 0], "children": hips_children}


def rifle_held():
    """The enemy's rifle, carried at the chest; its collider starts off and is switched on when
    it drops. Its muzzle point is beyond the barrel's end, clear of the body's colliders."""
    metal, wood = material("rifle_metal"), material("rifle_wood")
    return {"name": "Weapon", "position": [0.12, 0.3, 0.24], "rotation": [25, 0, 0],
            "components": [{"type": "BoxCollider", "enabled": False,
                            "fields": {"size": [0.08, 0.16, 1.0], "center": [0, 0, 0.18]}}],
            "children": [
                mesh("Stock", "Box", wood, (0, -0.02, -0.16), (0.06, 0.11, 0.3)),
                mesh("Body", "Box", metal, (0, 0.01, 0.12), (0.07, 0.09, 0.3)),
                mesh("Barrel", "Box", metal, (0, 0.03, 0.45), (0.035, 0.035, 0.4)),
                mesh("Magazine", "Box", metal, (0, -0.09, 0.12), (0.045, 0.13, 0.07), rotation=(-15, 0, 0)),
                {"name": "Muzzle", "position": [0, 0.03, 0.72]},
            ]}


RAGDOLL_MASS_SCALE = 3.0


def ragdoll(kind, name, arms_out):
    """A ragdoll of eleven jointed bones, flat under its root, in the live figure's pose (arms
    down) or with the arms thrown out; minced groups for the head and the two lower legs."""
    bones = []
    rb_paths = []
    root = kind.name + "/" + name

    def bone(bname, position, size, mass, children, rotation=(0, 0, 0), collider="Box", joint=None):
        # The masses below are in proportion; scaled, the eleven bones weigh about 53 kg, a
        # grown man's weight, so that a barrel's blast (which pushes every bone once for each of
        # the live figure's colliders it reaches) throws a figure a few metres, not out of sight.
        comps = [{"type": "Rigidbody", "fields": {"mass": round(mass * RAGDOLL_MASS_SCALE, 3), "angularDrag": 0.5}}]
        if collider == "Sphere":
            comps.append({"type": "SphereCollider", "fields": {"radius": size[0] / 2}})
        else:
            comps.append({"type": "BoxCollider", "fields": {"size": r(size)}})
        if joint:
            comps.append(joint)
        bones.append({"name": bname, "layer": "Ragdoll", "position": r(position), "rotation": r(rotation),
                      "components": comps, "children": children})
        rb_paths.append(root + "/" + bname)

    def cone(to, anchor, axis, s1, s2, twist):
        return {"type": "ConeTwistJoint", "fields": {"connectedBody": root + "/" + to, "anchor": anchor, "axis": axis,
                                                   "swingSpan1": s1, "swingSpan2": s2, "twistSpan": twist}}

    def hinge(to, anchor, low, high):
        return {"type": "HingeJoint", "fields": {"connectedBody": root + "/" + to, "anchor": anchor, "axis": [1, 0, 0],
                                               "lowerLimit": low, "upperLimit": high}}

    e = kind.enemy
    spine_y = HIPS_Y + SPINE[1]
    bone("Pelvis", (0, HIPS_Y, 0), (0.36, 0.2, 0.22), 3.0, [mesh("Mesh", "Box", kind.legs, scale=(0.36, 0.2, 0.22))])
    torso_children = [mesh("Mesh", "Box", kind.top, scale=(0.42, 0.5, 0.24))]
    if e:
        torso_children += [mesh("Vest", "Box", material("enemy_vest"), (0, -0.03, 0.015), (0.46, 0.36, 0.28)),
                           mesh("Backpack", "Box", material("enemy_pack"), (0, 0.03, -0.2), (0.32, 0.36, 0.16))]
    bone("Torso", (0, spine_y + 0.25, 0), (0.42, 0.5, 0.24), 4.0, torso_children,
         joint=cone("Pelvis", [0, -0.25, 0], [0, 1, 0], 25, 25, 20))
    head_main = [mesh("Mesh", "Sphere", kind.skin, scale=(0.26, 0.26, 0.26))]
    if e:
        head_main.append(mesh("Helmet", "Sphere", material("enemy_helmet"), (0, 0.07, 0), (0.31, 0.17, 0.33)))
    else:
        head_main.append(mesh("Hair", "Box", material("civilian_hair"), (0, 0.09, -0.02), (0.27, 0.1, 0.27)))
    head_minced = {"name": "Minced", "active": False, "children": [
        mesh("Chunk%d" % i, "Box", material("flesh") if i % 2 == 0 else kind.skin, p, (0.07, 0.06, 0.07), rotation=rot)
        for i, (p, rot) in enumerate([((0.04, -0.02, 0.03), (10, 30, 0)), ((-0.05, 0.01, -0.02), (40, 10, 20)),
                                       ((0.0, 0.05, -0.04), (0, 60, 15)), ((-0.03, -0.05, 0.05), (25, 0, 45)),
                                       ((0.06, 0.03, -0.05), (70, 20, 0))])]}
    bone("Head", (0, spine_y + NECK_Y + 0.12, 0), (0.26, 0.26, 0.26), 1.0, head_main + [head_minced], collider="Sphere",
         joint=cone("Torso", [0, -0.12, 0], [0, 1, 0], 35, 35, 30))
    for side, sign in (("L", -1), ("R", 1)):
        shoulder = (sign * SHOULDER_X, spine_y + SHOULDER_Y)
        angle = (sign * 80.0) if arms_out else 0.0
        rad = math.radians(angle)
        direction = (math.sin(rad), -math.cos(rad))
        upper = (shoulder[0] + 0.15 * direction[0], shoulder[1] + 0.15 * direction[1])
        elbow = (shoulder[0] + UPPER_ARM * direction[0], shoulder[1] + UPPER_ARM * direction[1])
        fore = (elbow[0] + 0.14 * direction[0], elbow[1] + 0.14 * direction[1])
        bone("UpperArm" + side, (upper[0], upper[1], 0), (0.1, UPPER_ARM, 0.1), 0.8,
             [mesh("Mesh", "Box", kind.top, scale=(0.1, UPPER_ARM, 0.1))], rotation=(0, 0, angle),
             joint=cone("Torso", [0, 0.15, 0], [0, -1, 0], 75, 75, 40))
        bone("Forearm" + side, (fore[0], fore[1], 0), (0.09, FOREARM, 0.09), 0.6,
             [mesh("Mesh", "Box", kind.top if e else kind.skin, scale=(0.09, FOREARM, 0.09)),
              mesh("Hand", "Sphere", kind.skin, (0, -0.17, 0), (0.09, 0.09, 0.09))], rotation=(0, 0, angle),
             joint=hinge("UpperArm" + side, [0, 0.14, 0], -130, 0))
    for side, sign in (("L", -1), ("R", 1)):
        hip = (sign * HIP_X, HIPS_Y + HIP_Y)
        bone("Thigh" + side, (hip[0], hip[1] - 0.21, 0), (0.15, THIGH, 0.15), 2.0,
             [mesh("Mesh", "Box", kind.legs, scale=(0.15, THIGH, 0.15))],
             joint=cone("Pelvis", [0, 0.21, 0], [0, -1, 0], 55, 25, 15))
        minced = {"name": "Minced", "active": False, "children": [
            mesh("Chunk%d" % i, "Box", material("flesh") if i % 2 == 0 else kind.legs, p, (0.08, 0.07, 0.08), rotation=rot)
            for i, (p, rot) in enumerate([((0.02, 0.12, 0.02), (15, 20, 0)), ((-0.03, 0.0, -0.02), (40, 0, 30)),
                                           ((0.01, -0.1, 0.03), (0, 45, 10)), ((0.03, -0.17, -0.03), (20, 10, 60))])]}
        bone("Shin" + side, (hip[0], hip[1] - THIGH - 0.01 - 0.2, 0), (0.13, 0.4, 0.13), 1.5,
             [mesh("Mesh", "Box", kind.legs, scale=(0.13, 0.4, 0.13)),
              mesh("Foot", "Box", kind.feet, (0, -0.19, 0.05), (0.12, 0.08, 0.25)), minced],
             joint=hinge("Thigh" + side, [0, 0.2, 0], 0, 130))

    minced_parts = [
        {"BodyPart": "Head", "MainObjects": [root + "/Head/Mesh", root + "/Head/" + ("Helmet" if e else "Hair")],
         "MincedParents": [root + "/Head/Minced"]},
        {"BodyPart": "LeftLeg", "MainObjects": [root + "/ShinL/Mesh", root + "/ShinL/Foot"],
         "MincedParents": [root + "/ShinL/Minced"]},
        {"BodyPart": "RightLeg", "MainObjects": [root + "/ShinR/Mesh", root + "/ShinR/Foot"],
         "MincedParents": [root + "/ShinR/Minced"]},
    ]
    return {"name": name, "active": False,
            "components": [{"type": "RigidbodyHolder", "fields": {"Rigidbodies": rb_paths, "BodyMincedParts": minced_parts}}],
            "children": bones}


def agent(kind):
    name = kind.name
    view = {
        "_isCivil": not kind.enemy,
        "_navMeshAgent": name,
        "_bulletsSpawnPos": name + ("/Hips/Spine/Weapon/Muzzle" if kind.enemy else "/Muzzle"),
        "_rigidbodies": [name + "/Ragdoll A", name + "/Ragdoll B"],
        "startHealth": 100,
        "healthBarPosition": name + "/HealthBar",
        "headCollider": name + "/Hips/Spine/Head/HeadMesh",
    }
    if kind.enemy:
        view["_weapon"] = name + "/Hips/Spine/Weapon"
    children = [live_figure(kind), {"name": "HealthBar", "position": [0, 2.15, 0]}]
    if not kind.enemy:
        children.append({"name": "Muzzle", "position": [0, 1.3, 0.5]})
    children += [ragdoll(kind, "Ragdoll A", False), ragdoll(kind, "Ragdoll B", True)]
    return {"template": {
        "name": name,
        "components": [
            {"type": "ObjectContext"},
            {"type": "AgentInstaller"},
            {"type": "Animator", "fields": {"controller": "animators/%s.json" % ("enemy" if kind.enemy else "civilian")}},
            {"type": "AgentAnimEventsListener"},
            {"type": "NavMeshAgent", "fields": {"speed": 3.5 if kind.enemy else 4.0, "angularSpeed": 240,
                                                "acceleration": 10, "stoppingDistance": 0.1, "radius": 0.35, "height": 1.8}},
            {"type": "AgentView", "fields": view},
        ],
        "children": children}}


# --- Clips -------------------------------------------------------------------------------------

def key(t, euler):
    return [round(t, 4), r(euler)]


def clip(name, length, loop, bones, events=()):
    out = {"clip": name, "length": length, "loop": loop}
    if events:
        out["events"] = [{"time": t, "operation": op} for t, op in events]
    out["bones"] = bones
    return out


def rot(*keys):
    return {"rotation": [key(t, e) for t, e in keys]}


def rotpos(rkeys, pkeys):
    return {"rotation": [key(t, e) for t, e in rkeys], "position": [key(t, p) for t, p in pkeys]}


S = "Hips/Spine"
ARM_L, ARM_R = S + "/ArmL", S + "/ArmR"
FORE_L, FORE_R = ARM_L + "/ForearmL", ARM_R + "/ForearmR"
LEG_L, LEG_R = "Hips/LegL", "Hips/LegR"
SHIN_L, SHIN_R = LEG_L + "/ShinL", LEG_R + "/ShinR"
HEAD = S + "/Head"
WEAPON = S + "/Weapon"


def write_clips():
    hips = [0, HIPS_Y, 0]
    # Idle: breathing, the rifle at low ready.
    write("clips/enemy_idle.json", clip("EnemyIdle", 2.4, True, {
        S: rot((0, (2, 0, 0)), (1.2, (4, 0, 0)), (2.4, (2, 0, 0))),
        HEAD: rot((0, (0, -5, 0)), (1.2, (3, 6, 0)), (2.4, (0, -5, 0))),
        ARM_R: rot((0, (-35, 0, 8)), (2.4, (-35, 0, 8))),
        FORE_R: rot((0, (-60, 0, 0)), (2.4, (-60, 0, 0))),
        ARM_L: rot((0, (-50, 0, -25)), (1.2, (-52, 0, -25)), (2.4, (-50, 0, -25))),
        FORE_L: rot((0, (-70, 20, 0)), (2.4, (-70, 20, 0))),
        WEAPON: rot((0, (25, -10, 0)), (2.4, (25, -10, 0))),
    }))
    # The shot reaction: a startled flinch that crouches and looks round; it loops, and each
    # cycle ends with the reaction's end event.
    write("clips/enemy_shot_react.json", clip("EnemyShotReact", 1.0, True, {
        "Hips": rotpos([(0, (0, 0, 0)), (0.3, (12, 0, 0)), (1.0, (0, 0, 0))],
                       [(0, hips), (0.3, [0, HIPS_Y - 0.12, 0]), (1.0, hips)]),
        S: rot((0, (2, 0, 0)), (0.3, (18, -15, 0)), (0.7, (10, 20, 0)), (1.0, (2, 0, 0))),
        HEAD: rot((0, (0, 0, 0)), (0.3, (-10, -30, 0)), (0.7, (-5, 35, 0)), (1.0, (0, 0, 0))),
        LEG_L: rot((0, (0, 0, 0)), (0.3, (-25, 0, 0)), (1.0, (0, 0, 0))),
        LEG_R: rot((0, (0, 0, 0)), (0.3, (-25, 0, 0)), (1.0, (0, 0, 0))),
        SHIN_L: rot((0, (0, 0, 0)), (0.3, (40, 0, 0)), (1.0, (0, 0, 0))),
        SHIN_R: rot((0, (0, 0, 0)), (0.3, (40, 0, 0)), (1.0, (0, 0, 0))),
        ARM_R: rot((0, (-35, 0, 8)), (0.3, (-70, 0, 10)), (1.0, (-35, 0, 8))),
        FORE_R: rot((0, (-60, 0, 0)), (0.3, (-50, 0, 0)), (1.0, (-60, 0, 0))),
        ARM_L: rot((0, (-50, 0, -25)), (0.3, (-75, 0, -30)), (1.0, (-50, 0, -25))),
        WEAPON: rot((0, (25, -10, 0)), (0.3, (5, 0, 0)), (1.0, (25, -10, 0))),
    }, events=[(1.0, "OnShotReactAnimEnd")]))
    # Run: legs and arms swing, the rifle held across the chest.
    swing = 35
    write("clips/enemy_run.json", clip("EnemyRun", 0.7, True, {
        "Hips": rotpos([(0, (8, 0, 0)), (0.7, (8, 0, 0))],
                       [(0, hips), (0.175, [0, HIPS_Y + 0.05, 0]), (0.35, hips), (0.525, [0, HIPS_Y + 0.05, 0]), (0.7, hips)]),
        S: rot((0, (10, 8, 0)), (0.35, (10, -8, 0)), (0.7, (10, 8, 0))),
        LEG_L: rot((0, (-swing, 0, 0)), (0.35, (swing, 0, 0)), (0.7, (-swing, 0, 0))),
        LEG_R: rot((0, (swing, 0, 0)), (0.35, (-swing, 0, 0)), (0.7, (swing, 0, 0))),
        SHIN_L: rot((0, (20, 0, 0)), (0.175, (70, 0, 0)), (0.35, (10, 0, 0)), (0.7, (20, 0, 0))),
        SHIN_R: rot((0, (10, 0, 0)), (0.35, (20, 0, 0)), (0.525, (70, 0, 0)), (0.7, (10, 0, 0))),
        ARM_R: rot((0, (-40, 0, 10)), (0.35, (-30, 0, 10)), (0.7, (-40, 0, 10))),
        FORE_R: rot((0, (-70, 0, 0)), (0.7, (-70, 0, 0))),
        ARM_L: rot((0, (-55, 0, -25)), (0.35, (-45, 0, -25)), (0.7, (-55, 0, -25))),
        FORE_L: rot((0, (-70, 20, 0)), (0.7, (-70, 20, 0))),
        WEAPON: rot((0, (35, -25, 0)), (0.7, (35, -25, 0))),
        HEAD: rot((0, (-8, 0, 0)), (0.7, (-8, 0, 0))),
    }))
    # Shooting: aimed at the shoulder, one shot per cycle with its recoil.
    write("clips/enemy_shoot.json", clip("EnemyShoot", 2.4, True, {
        S: rot((0, (0, 10, 0)), (0.8, (0, 10, 0)), (0.85, (-6, 10, 0)), (1.2, (0, 10, 0)), (2.4, (0, 10, 0))),
        HEAD: rot((0, (5, -10, 0)), (2.4, (5, -10, 0))),
        ARM_R: rot((0, (-75, -20, 10)), (0.8, (-75, -20, 10)), (0.85, (-82, -20, 10)), (1.2, (-75, -20, 10)), (2.4, (-75, -20, 10))),
        FORE_R: rot((0, (-50, 0, 0)), (2.4, (-50, 0, 0))),
        ARM_L: rot((0, (-85, 25, -10)), (2.4, (-85, 25, -10))),
        FORE_L: rot((0, (-30, 0, 0)), (2.4, (-30, 0, 0))),
        WEAPON: rot((0, (-4, -10, 0)), (0.8, (-4, -10, 0)), (0.85, (-12, -10, 0)), (1.2, (-4, -10, 0)), (2.4, (-4, -10, 0))),
        LEG_L: rot((0, (-10, 0, 0)), (2.4, (-10, 0, 0))),
        LEG_R: rot((0, (12, 0, 0)), (2.4, (12, 0, 0))),
        SHIN_L: rot((0, (15, 0, 0)), (2.4, (15, 0, 0))),
    }, events=[(0.8, "OnShot")]))
    # The hit reaction: thrown back and recovering.
    write("clips/enemy_hit.json", clip("EnemyHit", 0.7, False, {
        S: rot((0, (0, 0, 0)), (0.12, (-25, 10, 8)), (0.7, (0, 0, 0))),
        HEAD: rot((0, (0, 0, 0)), (0.12, (-30, 0, 10)), (0.7, (0, 0, 0))),
        ARM_R: rot((0, (-35, 0, 8)), (0.12, (-10, 0, 40)), (0.7, (-35, 0, 8))),
        ARM_L: rot((0, (-50, 0, -25)), (0.12, (-10, 0, -50)), (0.7, (-50, 0, -25))),
        LEG_L: rot((0, (0, 0, 0)), (0.12, (-15, 0, 0)), (0.7, (0, 0, 0))),
        WEAPON: rot((0, (25, -10, 0)), (0.12, (50, -30, 0)), (0.7, (25, -10, 0))),
    }, events=[(0.7, "OnGetHitAnimEnd")]))

    # Civilians.
    write("clips/civilian_idle.json", clip("CivilianIdle", 3.0, True, {
        S: rot((0, (0, 0, 0)), (1.5, (3, 4, 0)), (3.0, (0, 0, 0))),
        HEAD: rot((0, (0, -15, 0)), (1.5, (5, 20, 0)), (3.0, (0, -15, 0))),
        ARM_L: rot((0, (0, 0, -8)), (1.5, (5, 0, -10)), (3.0, (0, 0, -8))),
        ARM_R: rot((0, (0, 0, 8)), (1.5, (-5, 0, 10)), (3.0, (0, 0, 8))),
        FORE_L: rot((0, (-10, 0, 0)), (3.0, (-10, 0, 0))),
        FORE_R: rot((0, (-10, 0, 0)), (3.0, (-10, 0, 0))),
    }))
    # The fearful pose: crouched low, hands over the head, trembling; it loops with the
    # reaction's end event on each cycle.
    low = [0, HIPS_Y - 0.35, 0]
    write("clips/civilian_fear.json", clip("CivilianFear", 1.2, True, {
        "Hips": rotpos([(0, (20, 0, 0)), (1.2, (20, 0, 0))], [(0, low), (0.6, [0, HIPS_Y - 0.37, 0]), (1.2, low)]),
        S: rot((0, (40, 0, 0)), (0.3, (42, 3, 2)), (0.6, (40, -3, -2)), (0.9, (42, 3, 2)), (1.2, (40, 0, 0))),
        HEAD: rot((0, (30, 0, 0)), (1.2, (30, 0, 0))),
        ARM_L: rot((0, (-160, 0, -30)), (0.6, (-158, 0, -32)), (1.2, (-160, 0, -30))),
        ARM_R: rot((0, (-160, 0, 30)), (0.6, (-158, 0, 32)), (1.2, (-160, 0, 30))),
        FORE_L: rot((0, (-110, 0, 0)), (1.2, (-110, 0, 0))),
        FORE_R: rot((0, (-110, 0, 0)), (1.2, (-110, 0, 0))),
        LEG_L: rot((0, (-80, 0, -5)), (1.2, (-80, 0, -5))),
        LEG_R: rot((0, (-80, 0, 5)), (1.2, (-80, 0, 5))),
        SHIN_L: rot((0, (120, 0, 0)), (1.2, (120, 0, 0))),
        SHIN_R: rot((0, (120, 0, 0)), (1.2, (120, 0, 0))),
    }, events=[(1.2, "OnShotReactAnimEnd")]))
    write("clips/civilian_run.json", clip("CivilianRun", 0.6, True, {
        "Hips": rotpos([(0, (12, 0, 0)), (0.6, (12, 0, 0))],
                       [(0, hips), (0.15, [0, HIPS_Y + 0.06, 0]), (0.3, hips), (0.45, [0, HIPS_Y + 0.06, 0]), (0.6, hips)]),
        S: rot((0, (8, 10, 0)), (0.3, (8, -10, 0)), (0.6, (8, 10, 0))),
        LEG_L: rot((0, (-40, 0, 0)), (0.3, (40, 0, 0)), (0.6, (-40, 0, 0))),
        LEG_R: rot((0, (40, 0, 0)), (0.3, (-40, 0, 0)), (0.6, (40, 0, 0))),
        SHIN_L: rot((0, (20, 0, 0)), (0.15, (80, 0, 0)), (0.3, (10, 0, 0)), (0.6, (20, 0, 0))),
        SHIN_R: rot((0, (10, 0, 0)), (0.3, (20, 0, 0)), (0.45, (80, 0, 0)), (0.6, (10, 0, 0))),
        # Arms flung up in panic.
        ARM_L: rot((0, (-150, 0, -20)), (0.3, (-120, 0, -30)), (0.6, (-150, 0, -20))),
        ARM_R: rot((0, (-120, 0, 30)), (0.3, (-150, 0, 20)), (0.6, (-120, 0, 30))),
        FORE_L: rot((0, (-40, 0, 0)), (0.6, (-40, 0, 0))),
        FORE_R: rot((0, (-40, 0, 0)), (0.6, (-40, 0, 0))),
    }))
    write("clips/civilian_hit.json", clip("CivilianHit", 0.6, False, {
        S: rot((0, (0, 0, 0)), (0.1, (-30, -10, -8)), (0.6, (0, 0, 0))),
        HEAD: rot((0, (0, 0, 0)), (0.1, (-35, 0, -10)), (0.6, (0, 0, 0))),
        ARM_L: rot((0, (0, 0, -8)), (0.1, (-30, 0, -70)), (0.6, (0, 0, -8))),
        ARM_R: rot((0, (0, 0, 8)), (0.1, (-30, 0, 70)), (0.6, (0, 0, 8))),
    }, events=[(0.6, "OnGetHitAnimEnd")]))

    write_player_clips()


def write_player_clips():
    grip = hold()
    place, base = grip["mount"]
    arm_l, arm_r = grip["ArmL"][1], grip["ArmR"][1]

    def off(e, d):
        return [e[i] + d[i] for i in range(3)]

    write("clips/player_idle.json", clip("PlayerIdle", 3.0, True, {
        "WeaponPlace": rot((0, base), (1.5, off(base, (1, 0, 0))), (3.0, base)),
        "Body/ArmL": rot((0, arm_l), (1.5, off(arm_l, (-1, 0, 0))), (3.0, arm_l)),
    }))
    # The rifle drawn back and rolled onto its left side, muzzle up, so the bolt faces the
    # player while the right hand works it; then back on target.
    low = off(place, (-0.03, -0.05, -0.05))
    low_turn = off(base, (-10, -6, 32))
    write("clips/player_reload.json", clip("PlayerReload", 1.4, False, {
        "WeaponPlace": rotpos([(0, base), (0.3, low_turn), (1.1, low_turn), (1.4, base)],
                              [(0, place), (0.3, low), (1.1, low), (1.4, place)]),
        "Body/ArmL": rot((0, arm_l), (0.4, off(arm_l, (30, -10, 0))), (0.6, off(arm_l, (15, 10, 0))),
                         (0.8, off(arm_l, (30, -10, 0))), (1.2, arm_l), (1.4, arm_l)),
        "Body/ArmR": rot((0, arm_r), (0.3, off(arm_r, (15, 0, 0))), (1.1, off(arm_r, (15, 0, 0))), (1.4, arm_r)),
    }))


def controller(name, clips, idle, civilian=False):
    states = [
        {"name": "Idle", "clip": clips["idle"], "cycleOffsetParameter": "Offset"},
        {"name": "ShotReact", "clip": clips["react"], "cycleOffsetParameter": "Offset"},
        {"name": "Run", "clip": clips["run"]},
        {"name": "GetHitReact", "clip": clips["hit"]},
    ]
    if not civilian:
        states.append({"name": "Shooting", "clip": clips["shoot"], "speedParameter": "ShootingSpeedMul"})
    transitions = [
        {"anyState": True, "to": "ShotReact", "trigger": "ShotReact", "duration": 0.15, "canTransitionToSelf": False},
        {"anyState": True, "to": "Run", "trigger": "Run", "duration": 0.2, "canTransitionToSelf": False},
        {"anyState": True, "to": "GetHitReact", "trigger": "GetHitReact", "duration": 0.05},
        # A hit reaction with nothing to follow it settles into the alarmed loop.
        {"from": "GetHitReact", "to": "ShotReact", "exitTime": 1.0, "duration": 0.2},
    ]
    if not civilian:
        transitions.insert(2, {"anyState": True, "to": "Shooting", "trigger": "Shooting", "duration": 0.25,
                               "canTransitionToSelf": False})
    return {
        "animator": name,
        "parameters": [
            {"name": "Offset", "type": "Float", "default": 0},
            # Shooting runs at half pace until the first turn to the player is done.
            {"name": "ShootingSpeedMul", "type": "Float", "default": 0.5},
            {"name": "ShotReact", "type": "Trigger"},
            {"name": "Run", "type": "Trigger"},
            {"name": "Shooting", "type": "Trigger"},
            {"name": "GetHitReact", "type": "Trigger"},
        ],
        "defaultState": idle,
        "states": states,
        "transitions": transitions,
    }


def write_controllers():
    write("animators/enemy.json", controller("Enemy", {
        "idle": "clips/enemy_idle.json", "react": "clips/enemy_shot_react.json", "run": "clips/enemy_run.json",
        "hit": "clips/enemy_hit.json", "shoot": "clips/enemy_shoot.json"}, "Idle"))
    write("animators/civilian.json", controller("Civilian", {
        "idle": "clips/civilian_idle.json", "react": "clips/civilian_fear.json", "run": "clips/civilian_run.json",
        "hit": "clips/civilian_hit.json"}, "Idle", civilian=True))
    write("animators/player.json", {
        "animator": "Player",
        "parameters": [{"name": "Reload", "type": "Trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "clips/player_idle.json"},
                   {"name": "Reload", "clip": "clips/player_reload.json"}],
        "transitions": [{"from": "Idle", "to": "Reload", "trigger": "Reload", "duration": 0.1},
                        {"from": "Reload", "to": "Idle", "exitTime": 1.0, "duration": 0.2}],
    })


# --- Bullet, player and rifles -------------------------------------------------------------------

def write_bullet():
    write("templates/agents/enemy_bullet.json", {"template": {
        "name": "EnemyBullet", "layer": "EnemyBullet",
        "components": [
            {"type": "BulletView"},
            {"type": "BulletLifetime", "fields": {"lifetime": 4.0}},
            {"type": "Rigidbody", "fields": {"mass": 0.02, "useGravity": False, "angularDrag": 0}},
            {"type": "SphereCollider", "fields": {"radius": 0.05}},
        ],
        # A bright streak trailing behind the bullet's head.
        "children": [mesh("Tracer", "Box", material("tracer"), (0, 0, -0.7), (0.035, 0.035, 1.4)),
                     mesh("Head", "Sphere", material("tracer"), (0, 0, 0), (0.09, 0.09, 0.09))],
    }})


def pm(name):
    return "templates/player/materials/%s.json" % name


# --- The player's hold on the rifle ---------------------------------------------------------------
# The player's body is only ever seen through the level's camera, which the level selection lifts
# EYE_Y above the firing position (the body's root). The rifle is held so that, at the camera's
# usual downward look, it lies along the lower right of the view with its muzzle short of the
# crosshair; the arms reach from the shoulders to its grip and fore-end.
EYE_Y = 2.2
VIEW_PITCH = 19.0                   # degrees down; the levels start between 15 and 26
HOLD = (0.18, -0.215, 0.55)         # the rifle's grip in the camera's frame: right, up, forward
HOLD_TURN = (1.0, 0.0, -14.0)      # the rifle's own turn off the view direction: pitch, yaw, roll
# A rifleman's stance: the left shoulder ahead of the right one, towards the fore-end.
PLAYER_SHOULDERS = {"R": (0.2, 1.86, -0.02), "L": (-0.12, 1.55, 0.22)}
UPPER, LOWER = 0.3, 0.32            # shoulder to elbow, elbow to the middle of the glove
# Where each glove holds the rifle, in the rifle's frame: the right hand on the pistol grip, the
# left under the fore-end.
HAND_HOLDS = {"R": (0.0, -0.1, -0.07), "L": (-0.01, -0.1, 0.28)}


def _rx(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def _ry(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def _rz(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def euler(e):
    """The engine's rotation from Euler angles: z first, then x, then y."""
    return _mul(_ry(e[1]), _mul(_rx(e[0]), _rz(e[2])))


def mount():
    """The weapon mount's position and rotation in the body's frame."""
    view = euler((VIEW_PITCH, 0, 0))
    offset = _apply(view, HOLD)
    position = [offset[0], EYE_Y + offset[1], offset[2]]
    rotation = [VIEW_PITCH + HOLD_TURN[0], HOLD_TURN[1], HOLD_TURN[2]]
    return position, rotation


def reach(shoulder, target):
    """The arm's turn at the shoulder and bend at the elbow that put the glove on `target`.
    The upper arm hangs along -y, the elbow bends about its x axis."""
    w = [target[i] - shoulder[i] for i in range(3)]
    d = min(math.sqrt(sum(x * x for x in w)), UPPER + LOWER - 1e-4)
    elbow = -math.degrees(math.acos((d * d - UPPER * UPPER - LOWER * LOWER) / (2 * UPPER * LOWER)))
    vy = -UPPER - LOWER * math.cos(math.radians(elbow))
    vz = -LOWER * math.sin(math.radians(elbow))
    alpha = math.atan2(vz, vy)
    length = math.sqrt(sum(x * x for x in w))
    pitch = math.acos(max(-1.0, min(1.0, w[1] / length))) - alpha
    yaw = math.atan2(w[0], w[2])
    return [round(math.degrees(pitch), 2), round(math.degrees(yaw), 2), 0], round(elbow, 2)


def hold():
    """The mount and both arms: {"mount": (position, rotation), "ArmL"/"ArmR": (shoulder, turn, elbow)}."""
    position, rotation = mount()
    frame = euler(rotation)

    def on_rifle(local):
        p = _apply(frame, local)
        return [position[i] + p[i] for i in range(3)]

    out = {"mount": (r(position), r(rotation))}
    for side, local in sorted(HAND_HOLDS.items(), reverse=True):
        shoulder = list(PLAYER_SHOULDERS[side])
        turn, elbow = reach(shoulder, on_rifle(local))
        out["Arm" + side] = (shoulder, turn, elbow)
    return out


def write_player():
    sleeve, glove, vest = pm("player_sleeve"), pm("player_glove"), pm("player_vest")
    grip = hold()

    def arm(side):
        shoulder, turn, elbow = grip["Arm" + side]
        return {"name": "Arm" + side, "position": r(shoulder), "rotation": turn, "children": [
            mesh("UpperArm", "Box", sleeve, (0, -UPPER / 2, 0), (0.11, UPPER + 0.01, 0.11)),
            {"name": "Forearm", "position": [0, -UPPER, 0], "rotation": [elbow, 0, 0], "children": [
                mesh("ForearmMesh", "Box", sleeve, (0, -(LOWER - 0.04) / 2, 0), (0.1, LOWER - 0.03, 0.1)),
                mesh("Glove", "Box", glove, (0, -LOWER, 0), (0.09, 0.09, 0.11))]}]}

    place, place_rotation = grip["mount"]
    write("templates/player/player.json", {"template": {
        "name": "Player",
        "components": [
            {"type": "Animator", "fields": {"controller": "animators/player.json"}},
            {"type": "PlayerView", "fields": {"_animator": "Player", "_weaponPlace": "Player/WeaponPlace",
                                              "_mesh": "Player/Body"}},
            # The arms and rifle keep their place on the screen on wider and narrower screens.
            {"type": "ViewModelFit", "fields": {"parts": ["Player/Body", "Player/WeaponPlace"],
                                                "anchor": "Player/WeaponPlace", "referenceAspect": 1.7778}},
        ],
        "children": [
            # What enemy bullets hit: the whole standing body.
            {"name": "Hitbox", "layer": "Player", "position": [0, 0.9, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [0.7, 1.8, 0.6]}}]},
            {"name": "Body", "position": [0, 0, 0],
             "components": [{"type": "MeshRenderer", "fields": {"primitive": "None"}}],
             "scale": [1, 1, 1],
             "children": [
                 mesh("Torso", "Box", vest, (0, 1.15, -0.05), (0.5, 0.6, 0.3)),
                 mesh("Hips", "Box", sleeve, (0, 0.78, -0.05), (0.42, 0.2, 0.26)),
                 arm("L"),
                 arm("R"),
             ]},
            {"name": "WeaponPlace", "position": place, "rotation": place_rotation},
        ]}})

    rifle_models.write_rifles(write, write_bytes)


def write_health_bar():
    write("templates/agents/health_bar.json", {"template": {
        "name": "EnemyHealthBar",
        "components": [{"type": "UiRect", "fields": {"sizeDelta": [64, 9], "pivot": [0.5, 0.5]}},
                       {"type": "Image", "fields": {"color": "#1A1A1ACC", "raycastTarget": False}},
                       {"type": "EnemyHealthBarItem", "fields": {"barImage": "EnemyHealthBar/Fill"}}],
        "children": [{"name": "Fill", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-2, -2]}},
            {"type": "Image", "fields": {"color": "#D8312B", "type": "Filled", "fillMethod": "Horizontal",
                                         "raycastTarget": False}}]}]}})


def main(argv):
    CHECK["on"] = "--check" in argv
    write_materials()
    write("templates/agents/enemy.json", agent(Kind(True)))
    write("templates/agents/civilian.json", agent(Kind(False)))
    write_bullet()
    write_health_bar()
    write_clips()
    write_controllers()
    write_player()
    if CHECK["stale"]:
        print("out of date:", ", ".join(CHECK["stale"]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
