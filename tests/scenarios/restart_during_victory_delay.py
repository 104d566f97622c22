"""A restart during the victory delay: on level 1 the player kills two enemies, lets the third
wear the health down to 5, and kills it with a bullet of its own already on the way; that
bullet kills the player within the two seconds, and the player presses restart at once.

Catches: a victory that was pending when the level was restarted opening over the fresh
level (paying coins, reporting a win and moving the saved level on), and a restarted level
that cannot be played or won on its own.
"""

import json
import os

L = "Levels/Level 1 - Village street/Agents"


def shoot(head):
    return f"""look at "{L}/{head}/Hips/Spine/Head"
down finger 0 at Screens/Hud/FireButton
wait 40
up finger 0 at Screens/Hud/FireButton
"""


RUNS = [dict(args="--seed 1", script=f"""@60 down mouse 640 500
@62 up mouse 640 500
@70 {shoot("Enemy 1")}wait 30
{shoot("Enemy 2")}
@3060 {shoot("Enemy 3")}
@3140 down finger 1 at Screens/Defeat/Panel/RestartButton
@3142 up finger 1 at Screens/Defeat/Panel/RestartButton
wait 400
""")]


def check(runs):
    t = runs[0]
    last_death = [l for l in t.events("enemy_count") if l["count"] == 0][0]
    defeat = t.first("window", window="defeat")
    assert defeat["text"] == "YOU'VE BEEN KILLED", defeat
    assert 0 < defeat["time"] - last_death["time"] < 2.0, "the set-up failed: the player was not killed within the delay"
    reload = t.first("scene", reload=True)
    assert reload["frame"] > defeat["frame"], "the restart did not reload the level"
    after = [l for l in t.trace if l["frame"] >= reload["frame"]]
    assert not [l for l in after if l["event"] == "window" and l["window"] == "victory"], \
        "the victory pending from the level left opened over the restarted one"
    assert not [l for l in t.events("analytics", name="level_finish") if ["result", "win"] in l["params"]], "a win was reported"
    assert not t.events("reward"), "coins were paid for a lost level"
    record = os.path.join(t.data, "saves", "dataSaveName.json")
    if os.path.exists(record):
        with open(record) as f:
            assert json.load(f)["currentLevel"] == 0, "the saved level moved on"
    counts = [l["count"] for l in after if l["event"] == "enemy_count"]
    assert counts and counts[-1] == 3, f"the restarted level's enemies did not register: {counts}"
