"""The next-rifle table: the bar's steps and unlocks from the saved progress of several points
of a game (the first four wins of a fresh game; a win of the fifth level with the bar at
0.75, whose sum is exactly 1, and the win after it; a win of the sixth level at 0.34; a win
with the last rifle owned).

Catches: a step other than 0.34 for the first four levels or 0.25 from the fifth on, a full
bar (sum of 1 or more) that does not store 0 and unlock the rifle after the last one owned, a
sum of exactly 1 treated as not full, the new-rifle window not opening or naming another
rifle, and a bar that is shown (or progress that is stored) once every rifle is owned.
"""

import json
import os


def record(level, progress, owned):
    return {"coins": 0, "currentLevel": level, "currentWeapon": owned[-1], "nextWeaponProgress": progress,
            "unlockedWeapons": owned}


RUNS = [
    dict(args="--autoplay 4 --seed 1"),
    dict(args="--autoplay 2 --seed 1", save=record(4, 0.75, [1, 2])),
    dict(args="--autoplay 1 --seed 1", save=record(5, 0.5, [1, 2, 3])),
    dict(args="--autoplay 1 --seed 1", save=record(5, 0.34, [1, 2])),
]


def saved(run):
    with open(os.path.join(run.data, "saves", "dataSaveName.json")) as f:
        return json.load(f)


def near(a, b):
    return abs(a - b) < 1e-4


def check(runs):
    fresh, full, last, later = runs
    bars = fresh.events("progress")
    assert len(bars) == 4, f"{len(bars)} bars for four wins"
    for bar, (start, end, stored, rifle) in zip(bars, [(0, 0.34, 0.34, "Marksman"), (0.34, 0.68, 0.68, "Marksman"),
                                                        (0.68, 1.0, 0.0, "Marksman"), (0.0, 0.34, 0.34, "Longshot")]):
        assert bar["shown"] and bar["rifle"] == rifle, bar
        assert near(bar["start"], start) and near(bar["end"], end) and near(bar["stored"], stored), bar
    windows = fresh.events("window", window="new_rifle")
    assert [w["rifle"] for w in windows] == ["Marksman"], windows
    assert saved(fresh)["unlockedWeapons"] == [1, 2], saved(fresh)

    bars = full.events("progress")
    assert near(bars[0]["start"], 0.75) and near(bars[0]["end"], 1.0) and near(bars[0]["stored"], 0.0), bars[0]
    assert bars[1]["shown"] is False and near(bars[1]["stored"], 0.0), f"with the last rifle owned: {bars[1]}"
    assert [w["rifle"] for w in full.events("window", window="new_rifle")] == ["Longshot"]
    record_after = saved(full)
    assert record_after["unlockedWeapons"] == [1, 2, 3] and record_after["currentWeapon"] == 3, record_after

    bar = later.first("progress")
    assert near(bar["start"], 0.34) and near(bar["end"], 0.59) and near(bar["stored"], 0.59), f"the sixth level's step: {bar}"

    bar = last.first("progress")
    assert bar["shown"] is False and near(bar["stored"], 0.5), f"with every rifle owned: {bar}"
    assert not last.events("window", window="new_rifle")
