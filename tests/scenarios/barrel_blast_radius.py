"""A barrel's blast radius: on level 5 the first shot hits the barrel beside the two-storey
house, while every figure still stands where the level puts it.

Catches: an explosion that reaches past its radius or falls short of it (a radius taken for
the force or the force for the radius, a diameter for a radius), figures inside it that
survive, props and buildings inside it that stay whole, and things outside it that break.
"""

import json
import math
import os

LEVEL = "Levels/Level 5 - Mountain checkpoint"
BARREL = LEVEL + "/Barrels/Barrel 2"

RUNS = [dict(args="--seed 1",
             save={"coins": 0, "currentLevel": 4, "currentWeapon": 1, "nextWeaponProgress": 0.0, "unlockedWeapons": [1]},
             script=f"""@60 down mouse 640 500
@62 up mouse 640 500
@70 look at "{BARREL}"
down finger 0 at Screens/Hud/FireButton
wait 40
up finger 0 at Screens/Hud/FireButton
wait 30
""")]

# How far from the centre a figure's or a prop's colliders reach beyond its authored position.
REACH = 1.5


def authored():
    with open(os.path.join(CONTENT, "scenes", "game.json")) as f:
        scene = json.load(f)
    levels = [o for o in scene["objects"] if o["name"] == "Levels"][0]
    level = [l for l in levels["children"] if LEVEL.endswith(l["name"])][0]
    placed = {}
    for group in level["children"]:
        for child in group.get("children", []):
            if "position" in child:
                placed[f"{LEVEL}/{group['name']}/{child['name']}"] = [a + b for a, b in zip(child["position"], level["position"])]
    return placed


def check(runs):
    t = runs[0]
    blast = t.first("explosion")
    assert blast["object"] == BARREL, blast["object"]
    radius = blast["radius"]
    assert radius == 6.0, f"the barrel's radius is 6, the explosion's {radius}"
    centre = blast["position"]
    placed = authored()
    assert math.dist(centre, placed[BARREL]) < 0.01, "the explosion is not at the barrel"
    killed = {t.first("agent", agent=h["agent"])["name"] for h in t.events("hit") if h["damage"] == 999}
    broken = {b["object"] for b in t.events("break") if b["cause"] == "explosion"}
    for path, at in placed.items():
        distance = math.dist(centre, at)
        name = path.rsplit("/", 1)[1]
        if "/Agents/" in path:
            if distance < radius - REACH:
                assert name in killed, f"{name} stood {distance:.1f} from the blast and lived"
            if distance > radius + REACH:
                assert name not in killed, f"{name} stood {distance:.1f} from the blast and was killed"
        if "/Props/" in path or "/Buildings/" in path:
            if distance > radius + 3.0:
                assert path not in broken, f"{path} broke {distance:.1f} from a blast of radius {radius}"
    house = LEVEL + "/Buildings/House_two_storey 1"
    assert house in broken, "the house beside the barrel stood"
    for reached in blast["reached"]:
        if reached in placed:
            assert math.dist(centre, placed[reached]) < radius + REACH + 3.0, f"{reached} was reached from afar"
