"""Determinism: the bot plays two levels three times, twice with one seed and once with
another.

Catches: anything in a trace that depends on the machine, the clock or memory addresses (two
runs of one seed must give byte-identical traces without the real time), and a seed that
changes nothing (the random draws, such as the rewards, must follow it).
"""

import re

RUNS = [dict(args="--autoplay 2 --seed 11"), dict(args="--autoplay 2 --seed 11"), dict(args="--autoplay 2 --seed 12")]


def check(runs):
    first, again, other = runs
    assert first.trace, "no trace"
    for i, (a, b) in enumerate(zip(first.trace, again.trace)):
        assert a == b, f"line {i + 1} differs between two runs of one seed:\n{a}\n{b}"
    assert len(first.trace) == len(again.trace), "the runs of one seed have traces of different lengths"
    # The summary's frame times are the machine's own (real time); the rest is the game's.
    def report(out):
        return re.sub(r", frames median [^\n]*", "", out)

    assert report(first.out) == report(again.out), "the bot's report differs between two runs of one seed"
    rewards = [(r["level_reward"], r["headshot_reward"]) for r in first.events("reward")]
    others = [(r["level_reward"], r["headshot_reward"]) for r in other.events("reward")]
    assert rewards != others, f"another seed drew the same rewards {rewards}"
