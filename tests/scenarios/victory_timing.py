"""Victory timing: the bot clears level 1.

Catches: a victory window that opens sooner or later than two seconds of game time after the
last enemy dies (a delay of another length, or one counted in frames), or a win that is not
reported and stored when the window opens.
"""

RUNS = [dict(args="--autoplay 1 --seed 1")]

FRAME = 1.0 / 60.0


def check(runs):
    t = runs[0]
    last_death = [l for l in t.events("enemy_count") if l["count"] == 0][-1]
    window = t.first("window", window="victory")
    delay = window["time"] - last_death["time"]
    assert 2.0 - 1e-6 <= delay <= 2.0 + FRAME + 1e-6, f"the victory came {delay:.4f} s after the last enemy died"
    finish = t.first("analytics", name="level_finish")
    assert finish["frame"] == window["frame"], "the win was not reported as the window opened"
    assert ["result", "win"] in finish["params"] and ["progress", 100] in finish["params"], finish["params"]
    saves = [l for l in t.events("save") if l["frame"] == window["frame"]]
    assert saves, "nothing was saved as the window opened"
