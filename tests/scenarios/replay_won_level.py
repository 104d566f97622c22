"""Replaying a won level from the level list: with saved progress at level 4 (index 3), the
player opens the list from the main menu and picks level 2; the bot plays it, then (in the
second run) the next level too.

Catches: a replay that moves the saved level index backwards (or forwards), a replay that
does not load the chosen level, a won replay that does not pay its reward, start and finish
reports that name another level than the one played, and a next level after the replay that
is not the one the progress had reached.
"""

import json
import re
import os

SAVE = {"coins": 100, "currentLevel": 3, "currentWeapon": 1, "nextWeaponProgress": 0.0, "unlockedWeapons": [1]}
PICK = """@14 down mouse at Screens/MainMenu/Content/LevelsButton
@15 up mouse at Screens/MainMenu/Content/LevelsButton
@16 down mouse at Screens/Levels/Window/Panel/Grid/Level2
@17 up mouse at Screens/Levels/Window/Panel/Grid/Level2
"""

RUNS = [dict(args="--autoplay 1 --seed 1", script=PICK, save=SAVE),
        dict(args="--autoplay 2 --seed 1", script=PICK, save=SAVE)]


def saved(run):
    with open(os.path.join(run.data, "saves", "dataSaveName.json")) as f:
        return json.load(f)


def check(runs):
    replay, onwards = runs
    reloads = replay.events("scene", reload=True)
    starts = replay.events("analytics", name="level_start")
    assert reloads and starts and reloads[0]["frame"] < starts[0]["frame"], "the pick did not reload the scene before play"
    for key, value in (("level_number", 2), ("level_loop", 1), ("level_name", "level_2")):
        assert [key, value] in starts[0]["params"], f"the replay's start report {starts[0]['params']} lacks {[key, value]}"
    finish = replay.first("analytics", name="level_finish")
    assert ["result", "win"] in finish["params"] and ["level_number", 2] in finish["params"], finish
    reward = replay.first("reward")
    assert reward["coins_before"] == 100 and reward["coins_after"] == 100 + reward["level_reward"] + reward["headshot_reward"], reward
    assert 200 <= reward["level_reward"] <= 490, reward
    record = saved(replay)
    assert record["currentLevel"] == 3, f"the replay stored level index {record['currentLevel']}, not the 3 it had"
    assert record["coins"] == reward["coins_after"], record

    played = re.findall(r"^level +(\d+) ", onwards.out, re.M)
    assert played == ["2", "4"], f"the bot reported levels {played}, not the 2 it replayed then 4"

    numbers = [dict(map(tuple, l["params"]))["level_number"] for l in onwards.events("analytics", name="level_start")]
    assert numbers == [2, 4], f"after the replay the game went on with levels {numbers}, not 2 then 4"
    assert saved(onwards)["currentLevel"] == 4, f"the win after the replay stored {saved(onwards)['currentLevel']}"
