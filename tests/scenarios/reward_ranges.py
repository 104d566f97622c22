"""Reward ranges: the bot wins four levels from fresh progress.

Catches: a level reward outside 200 to 490 or a head-shot bonus outside 80 to 210 (or not in
tens), a balance that does not grow by exactly the two amounts, coins paid only after the
count, and labels that do not end on the exact amounts and balance.
"""

RUNS = [dict(args="--autoplay 4 --seed 3")]


def check(runs):
    t = runs[0]
    rewards = t.events("reward")
    assert len(rewards) == 4, f"{len(rewards)} rewards for four wins"
    before = 0
    for r in rewards:
        assert r["level_reward"] in range(200, 500, 10), r
        assert r["headshot_reward"] in range(80, 220, 10), r
        assert r["coins_before"] == before, r
        assert r["coins_after"] == before + r["level_reward"] + r["headshot_reward"], r
        paid = [s for s in t.events("save") if s["frame"] == r["frame"]]
        assert paid, "the coins were not saved as the window opened"
        before = r["coins_after"]
    # The labels after each window end on the exact amounts (the run ends as the last opens).
    window_frames = [w["frame"] for w in t.events("window", window="victory")]
    for i, frame in enumerate(window_frames[:-1]):
        following = [h for h in t.events("hud") if frame <= h["frame"] < window_frames[i + 1] and "coins" in h]
        final = following[-1]
        assert final["level_reward"] == str(rewards[i]["level_reward"]), final
        assert final["headshot_reward"] == str(rewards[i]["headshot_reward"]), final
        assert final["coins"] == str(rewards[i]["coins_after"]), final
