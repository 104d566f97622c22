"""A player defeat: on level 1 a shot into a wall alerts the enemies, and the player is left
standing until their bullets take all 100 health.

Catches: a defeat window that does not open in the frame the health reaches 0 or opens with
another reason than "YOU'VE BEEN KILLED", hits that are lost or merged when two land in one
frame (health must fall by each bullet's damage), and hits that report the player's own body
as where they came from instead of the shooter (the HUD's arrow would point at nothing).
"""

RUNS = [dict(args="--seed 1 --until-level-end --frames 6000",
             script="""@60 down mouse 640 500
@62 up mouse 640 500
@70 look at "Levels/Level 1 - Village street/Backdrop/House 4/Walls"
down finger 0 at Screens/Hud/FireButton
wait 40
up finger 0 at Screens/Hud/FireButton
""")]

# The firing position of level 1, where the player's body stands.
PLAYER = (0.0, 9.0, 2.0)


def check(runs):
    t = runs[0]
    hits = t.events("player_hit")
    assert hits, "no bullet reached the player"
    health = 100
    for hit in hits:
        health -= hit["damage"]
        assert hit["health"] == health, f"at {hit['time']:.3f} s the health after the hit is {hit['health']}, not {health}"
        distance = sum((a - b) ** 2 for a, b in zip(hit["from"], PLAYER)) ** 0.5
        assert distance > 20.0, f"a hit came from {hit['from']}, {distance:.1f} units from the player: not from a shooter"
    assert health <= 0, f"the run ended with the player at {health}"
    window = t.first("window", window="defeat")
    assert window["text"] == "YOU'VE BEEN KILLED", f"the defeat window says {window['text']!r}"
    fatal = [h for h in hits if h["health"] <= 0][0]
    assert window["frame"] == fatal["frame"], "the window did not open with the fatal hit"
    shown = [h["health"] for h in t.events("player_health")]
    assert shown[-1] == hits[-1]["health"], "the health read once a frame disagrees with the hits"
