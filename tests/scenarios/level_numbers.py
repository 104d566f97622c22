"""Level numbers from saved progress: a saved level index of 12 is the third level of the
second loop.

Catches: an index that is not taken modulo the ten levels (or not taken from the saved
progress at all), a start report with the wrong level number, loop or name, a victory
window that names another level than "Level 13" by its dots, and a won level that does not
store index 13.
"""

import json
import os

RUNS = [dict(args="--autoplay 1 --seed 1",
             save={"coins": 100, "currentLevel": 12, "currentWeapon": 1, "nextWeaponProgress": 0.0, "unlockedWeapons": [1]})]


def check(runs):
    t = runs[0]
    start = t.first("analytics", name="level_start")
    for pair in (["level_number", 3], ["level_loop", 2], ["level_name", "level_3"]):
        assert pair in start["params"], f"the start report {start['params']} lacks {pair}"
    with open(os.path.join(CONTENT, "scenes", "game.json")) as f:
        scene = json.load(f)
    levels = [o for o in scene["objects"] if o["name"] == "Levels"][0]["children"]
    agents = [g for g in levels[2]["children"] if g["name"] == "Agents"][0]["children"]
    enemies = len([a for a in agents if a["name"].startswith("Enemy")])
    counts = [l["count"] for l in t.events("enemy_count")]
    assert enemies in counts, f"the level's {enemies} enemies never all counted ({counts})"
    t.first("window", window="victory")
    dots = [l for l in t.events("hud") if "dots" in l][-1]["dots"]
    assert dots == 10, f"past the tenth level all ten dots show reached, not {dots}"
    with open(os.path.join(t.data, "saves", "dataSaveName.json")) as f:
        saved = json.load(f)
    assert saved["currentLevel"] == 13, f"the win stored level {saved['currentLevel']}"
