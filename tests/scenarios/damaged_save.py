"""A damaged save: the saved progress is cut off half-way through (a crash while writing on
another device, a bad sector), and the bot then wins a level.

Catches: a damaged record that is written over (its bytes lost for good) or deleted instead
of kept aside, a game that crashes or refuses to start on it, and a fresh start that is not
saved afterwards.
"""

import json
import os

DAMAGED = '{"coins": 5000, "currentLevel": 7, "currentWe'

RUNS = [dict(args="--autoplay 1 --seed 1", save_text=DAMAGED)]


def check(runs):
    t = runs[0]
    saves = os.path.join(t.data, "saves")
    aside = [f for f in os.listdir(saves) if f != "dataSaveName.json"]
    kept = []
    for name in aside:
        with open(os.path.join(saves, name)) as f:
            if f.read() == DAMAGED:
                kept.append(name)
    assert kept, f"the damaged record's bytes are nowhere in {sorted(os.listdir(saves))}"
    start = t.first("analytics", name="level_start")
    assert ["level_number", 1] in start["params"], f"the game did not start afresh: {start['params']}"
    with open(os.path.join(saves, "dataSaveName.json")) as f:
        record = json.load(f)
    assert record["currentLevel"] == 1 and record["coins"] > 0, record
    assert "kept as" in t.err, "the log does not say where the damaged record went"
