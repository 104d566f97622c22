"""The kill cam against game time: level 1 played by one input script three times, without
the kill cam, with it (--kill-cam) and with it skipped by a tap 20 frames in. The last
enemy is shot when the look-at's finger lifts with the scope up.

Catches: a kill cam that changes the game's course or its clock (a victory window that opens
at another moment of game time, or later than 2 s of game time after the last death, a
different reward, a different saved record), slow motion that never ends or ends off the
frame times the game would have had, a kill cam that starts at another shot than the one
that kills the last enemy, one that plays in a headless run not asking for it, a tap that does not skip it, and a view that does not come back to the firing position.
"""

import os

L = "Levels/Level 1 - Village street/Agents"


def shoot(head):
    return f"""look at "{L}/{head}/Hips/Spine/Head"
down finger 0 at Screens/Hud/FireButton
wait 40
up finger 0 at Screens/Hud/FireButton
wait 30
"""


PLAY = f"""@60 down mouse 640 500
@62 up mouse 640 500
@70 {shoot("Enemy 1")}{shoot("Enemy 2")}look at "{L}/Enemy 3/Hips/Spine/Head"
"""
SKIP = """wait 20
down finger 1 at Screens/KillCam/View/SkipArea
up finger 1 at Screens/KillCam/View/SkipArea
"""

RUNS = [dict(args="--seed 1 --until-level-end --expect-victory", script=PLAY + "wait 6s\n"),
        dict(args="--seed 1 --until-level-end --expect-victory --kill-cam", script=PLAY + "wait 6s\n"),
        dict(args="--seed 1 --until-level-end --expect-victory --kill-cam", script=PLAY + SKIP + "wait 6s\n")]

# What decides the game and what it pays: the same lines, at the same moments of game time.
COURSE = ("window", "reward", "progress", "save", "analytics", "scene")


def course(run):
    return [(round(l["time"], 6), {k: v for k, v in l.items() if k not in ("frame", "time")})
            for l in run.trace if l["event"] in COURSE]


def saved(run):
    with open(os.path.join(run.data, "saves", "dataSaveName.json")) as f:
        return f.read()


def check(runs):
    plain, killcam, skipped = runs
    assert not plain.events("time_scale"), "a headless run without --kill-cam played the kill cam"
    for name, run in (("the kill cam", killcam), ("the skipped kill cam", skipped)):
        scales = [l["scale"] for l in run.events("time_scale")]
        assert scales == [0.25, 1.0], f"{name}: time scales {scales}, not slow motion and back"
        last_shot = run.events("shot")[-1]["frame"]
        assert run.events("time_scale")[0]["frame"] == last_shot, f"{name}: the slow motion did not start with the last shot"
        assert course(run) == course(plain), f"{name} changed the game's course:\n{course(run)}\n{course(plain)}"
        assert saved(run) == saved(plain), f"{name} changed the saved record"
        last_death = [l for l in run.events("enemy_count") if l["count"] == 0][0]["time"]
        victory = run.first("window", window="victory")["time"]
        assert 2.0 - 1e-6 <= victory - last_death < 2.0 + 1 / 60, f"{name}: the victory came {victory - last_death} s after the death"
        view = [(l["yaw"], l["pitch"], l["fov"]) for l in run.events("camera")]
        rest = [(l["yaw"], l["pitch"], l["fov"]) for l in plain.events("camera")]
        assert view and view[-1] == rest[-1], f"{name}: the view did not come back to the firing position ({view[-1:]} against {rest[-1]})"
    slow = [l["frame"] for l in killcam.events("time_scale")]
    quick = [l["frame"] for l in skipped.events("time_scale")]
    assert quick[1] - quick[0] < slow[1] - slow[0], f"the tap did not cut the kill cam short ({quick} against {slow})"
    for run in runs:
        assert run.first("reward")["coins_after"] > 0
