"""A civilian defeat: on level 2 the first shot goes through a civilian's head.

Catches: a defeat window that opens at once rather than two seconds after the civilian dies,
with another reason than "CIVILIAN KILLED", without stopping the game, or a level that can
still be won or counts as a win.
"""

RUNS = [dict(args="--seed 1",
             save={"coins": 0, "currentLevel": 1, "currentWeapon": 1, "nextWeaponProgress": 0.0, "unlockedWeapons": [1]},
             script="""@60 down mouse 640 500
@62 up mouse 640 500
@70 look at "Levels/Level 2 - Harbour/Agents/Civilian 1/Hips/Spine/Head"
down finger 0 at Screens/Hud/FireButton
wait 40
up finger 0 at Screens/Hud/FireButton
wait 240
""")]

FRAME = 1.0 / 60.0


def check(runs):
    t = runs[0]
    civilian = t.first("agent", name="Civilian 1")["agent"]
    death = t.first("agent_state", agent=civilian, state="Dead")
    window = t.first("window", window="defeat")
    assert window["text"] == "CIVILIAN KILLED", f"the defeat window says {window['text']!r}"
    delay = window["time"] - death["time"]
    assert 2.0 - 1e-6 <= delay <= 2.0 + FRAME + 1e-6, f"the defeat window came {delay:.4f} s after the civilian died"
    stop = t.first("time_scale", scale=0.0)
    assert stop["frame"] == window["frame"], "the game did not stop as the window opened"
    assert not t.events("window", window="victory"), "a lost level was won"
    finish = t.first("analytics", name="level_finish")
    assert ["result", "lose"] in finish["params"] and ["progress", 0] in finish["params"], finish["params"]
