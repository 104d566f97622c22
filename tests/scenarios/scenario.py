"""Runs one end-to-end scenario against the built game and checks its trace.

A scenario is a Python file beside this one. Its docstring says what it plays and, on a line
starting "Catches:", the wrong behaviour it is there to catch. It defines:

    RUNS   a list of runs, each a dict with
             args    the command line after the common part (seed, bounds, ...)
             script  (optional) the input script's text
             save    (optional) saved progress to start from, a dict, or the raw text of
                     the saved record under the key "save_text"
             data    (optional) the name of the run's data folder (default: one per run)
    CONTENT      (given) the content folder the runs play
    check(runs)  asserts on the runs: each a Run with .trace (the trace's lines as dicts),
                 .status, .out, .err and .data (the data folder)

The common part runs headless on the shipped content, with a trace without real time.
Usage: scenario.py LONGSHOT CONTENT SCENARIO.py
"""

import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile


class Run:
    def __init__(self, status, out, err, trace, data):
        self.status = status
        self.out = out
        self.err = err
        self.trace = trace
        self.data = data

    def events(self, event, **match):
        """The lines of `event` whose fields equal every `match`."""
        return [l for l in self.trace if l["event"] == event and all(l.get(k) == v for k, v in match.items())]

    def first(self, event, **match):
        found = self.events(event, **match)
        assert found, f"no '{event}' line with {match} in the trace"
        return found[0]

    def errors(self):
        """Lines the game logged as errors."""
        return [l for l in self.err.splitlines() if l.startswith("[error]")]


def play(longshot, content, folder, index, setup):
    data = os.path.join(folder, setup.get("data", f"data{index}"))
    os.makedirs(os.path.join(data, "saves"), exist_ok=True)
    if "save" in setup:
        with open(os.path.join(data, "saves", "dataSaveName.json"), "w") as f:
            json.dump(setup["save"], f)
    if "save_text" in setup:
        with open(os.path.join(data, "saves", "dataSaveName.json"), "w") as f:
            f.write(setup["save_text"])
    trace = os.path.join(folder, f"trace{index}.jsonl")
    command = [longshot, "--headless", "--content", content, "--data-dir", data, "--trace", trace, "--trace-no-real-time"]
    if "script" in setup:
        script = os.path.join(folder, f"script{index}.txt")
        with open(script, "w") as f:
            f.write(setup["script"])
        command += ["--script", script]
    command += setup.get("args", "").split()
    env = dict(os.environ, SDL_AUDIODRIVER="no-such-driver")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    lines = []
    if os.path.exists(trace):
        with open(trace) as f:
            lines = [json.loads(line) for line in f if line.strip()]
    return Run(done.returncode, done.stdout, done.stderr, lines, data)


def main():
    longshot, content, path = sys.argv[1:4]
    found = importlib.util.spec_from_file_location("scenario_under_test", path)
    module = importlib.util.module_from_spec(found)
    module.CONTENT = content  # the content folder, for checks that read what the levels hold
    found.loader.exec_module(module)
    catches = [l for l in (module.__doc__ or "").splitlines() if l.strip().startswith("Catches:")]
    if not catches:
        print(f"{path}: the docstring does not say what the scenario catches ('Catches: ...')")
        return 2
    folder = tempfile.mkdtemp(prefix="longshot-scenario-")
    try:
        runs = [play(longshot, content, folder, i, r) for i, r in enumerate(module.RUNS)]
        for i, run in enumerate(runs):
            expected = module.RUNS[i].get("status", 0)
            assert run.status == expected, f"run {i} ended with status {run.status}, not {expected}:\n{run.err[-2000:]}"
            if not module.RUNS[i].get("errors_expected", False):
                assert not run.errors(), f"run {i} logged errors:\n" + "\n".join(run.errors())
        module.check(runs)
    except Exception as failure:  # an assertion, or a line the check expected and did not find
        print(f"FAILED {os.path.basename(path)}: {type(failure).__name__}: {failure}")
        print(catches[0].strip())
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"passed {os.path.basename(path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
