#!/usr/bin/env python3
"""The stand-in simulator's test of the DLLs of the simulator's build.

  standin_test.py ORBHOST ROOT STANDIN MODULES WORK SCENARIO SCRIPT CLASS MODULE=VERSION...

Flies SCENARIO by SCRIPT in our host (ORBHOST, with its folder tree ROOT)
without the sound add-on, with the aircraft of class CLASS, recording the
call log; turns the log into a replay (replay_log.py); and runs the
stand-in orbiter.exe (STANDIN) under wine on it, in the folder WORK with
the DLLs of MODULES in its Modules folder. Exits with the stand-in's status.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent


def main(argv):
    if len(argv) < 10:
        print(__doc__, file=sys.stderr)
        return 2
    orbhost, root, standin, modules, work, scenario, script, aircraft = map(Path, argv[1:9])
    versions = argv[9:]
    shutil.rmtree(work, ignore_errors=True)
    (work / "Modules").mkdir(parents=True)
    for dll in Path(modules).glob("*.dll"):
        shutil.copy(dll, work / "Modules")
    shutil.copy(standin, work / "orbiter.exe")

    # The scenario with the aircraft of the class under test.
    text = scenario.read_text()
    ship = next(line for line in text.splitlines() if line.startswith("Vantor:"))
    flown = work / "Replay.scn"
    flown.write_text(text.replace(ship, f"Vantor:{aircraft}"))
    log = work / "calls.jsonl"
    run = subprocess.run([str(orbhost), "run", str(flown), "--script", str(script), "--root",
                          str(root), "--out", str(work / "out"), "--record", str(log),
                          "--no-sound"], capture_output=True, text=True)
    if run.returncode != 0:
        print(f"orbhost run failed:\n{run.stdout}{run.stderr}", file=sys.stderr)
        return 1
    # A replay proves only what the run did: it must hold each of these.
    recorded = log.read_text()
    for needed in ('"ovcInit","args":["T-Q9-Kessling1"', '"call":"oapiCreateVesselEx"',
                   '"call":"AddAnimationComponent"', '"call":"clbkConsumeBufferedKey"',
                   '"call":"clbkLoadVC"', '"call":"clbkDrawHUD"', '"call":"Sketchpad::Text"',
                   '"call":"clbkSaveState"', '"call":"oapiWriteScenario_float"'):
        if needed not in recorded:
            print(f"{log}: the recorded run holds no {needed}", file=sys.stderr)
            return 1
    subprocess.run([sys.executable, str(HERE / "replay_log.py"), str(log), str(flown),
                    str(Path(root) / "Config" / "Vessels"), str(work / "replay.txt")],
                   check=True)
    environment = dict(os.environ, WINEDEBUG="-all")
    result = subprocess.run(["wine", "orbiter.exe", "replay.txt", *versions], cwd=work,
                            env=environment, capture_output=True, text=True)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
