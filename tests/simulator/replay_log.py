#!/usr/bin/env python3
"""Turns a call log of orbhost (orbhost run ... --record FILE) into the replay
that the stand-in orbiter.exe reads: plain tokens, one record a line, so that
a program without a C++ runtime reads it with a few lines of C.

  replay_log.py LOG SCENARIO CONFIG_DIR OUT

First one line per vessel that the log creates through a module:
"module<TAB>vessel<TAB>module file" ("-" for a class without one), the
module named by the class config in CONFIG_DIR. Then a line per record:
"R<TAB>kind<TAB>vessel<TAB>call<TAB>value..." with the arguments as one
list value and the result as one value, each value in prefix form:
n (null), b0/b1, i<int>, r<16 hex digits: the double's bits>, s<text with
\\\\, \\t, \\n escaped>, v<bits>,<bits>,<bits> (a vector), l<count> followed
by the items, o<count> followed by name and value of each field.

The log is one of a run without the sound add-on (orbhost run --no-sound),
as the stand-in loads none. InitLib is left out: our host's own library
entry, which the simulator's build of the library glue does not call.
"""

import json
import math
import struct
import sys
from pathlib import Path

HOST_ONLY_CALLS = {"InitLib"}


def bits(x):
    return struct.pack(">d", x).hex()


def is_vector(value):
    return (isinstance(value, list) and len(value) == 3
            and all(isinstance(x, float) for x in value))


def encode(value, out):
    if value is None:
        out.append("n")
    elif isinstance(value, bool):
        out.append("b1" if value else "b0")
    elif isinstance(value, int):
        out.append(f"i{value}")
    elif isinstance(value, float):
        out.append("r" + bits(value))
    elif isinstance(value, str):
        out.append("s" + value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n"))
    elif is_vector(value):
        out.append("v" + ",".join(bits(x) for x in value))
    elif isinstance(value, list):
        out.append(f"l{len(value)}")
        for item in value:
            encode(item, out)
    elif isinstance(value, dict):
        out.append(f"o{len(value)}")
        for name, item in value.items():
            out.append(name)
            encode(item, out)
    else:
        raise SystemExit(f"replay_log.py: cannot encode {value!r}")


def module_of(config_dir, class_name):
    config = config_dir / (class_name.replace("\\", "/") + ".cfg")
    if not config.is_file():
        raise SystemExit(f"replay_log.py: {config}: no class config for {class_name}")
    for line in config.read_text().splitlines():
        key, _, value = line.partition("=")
        if key.strip().lower() == "module":
            return Path(value.strip().replace("\\", "/")).name + ".dll"
    return "-"


def scenario_classes(scenario):
    classes = {}
    in_ships = False
    for line in scenario.read_text().splitlines():
        line = line.strip()
        if line == "BEGIN_SHIPS":
            in_ships = True
        elif line == "END_SHIPS":
            in_ships = False
        elif in_ships and ":" in line and " " not in line:
            name, _, class_name = line.partition(":")
            classes[name] = class_name
    return classes


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    log, scenario, config_dir, out = Path(argv[1]), Path(argv[2]), Path(argv[3]), Path(argv[4])
    classes = scenario_classes(scenario)
    lines = []
    for number, text in enumerate(log.read_text().splitlines(), 1):
        record = json.loads(text)
        if record["call"] in HOST_ONLY_CALLS:
            continue
        if record["call"] == "oapiCreateVesselEx":
            classes[record["args"][0]] = record["args"][1]
        tokens = ["R", record["kind"], record["vessel"] or "-", record["call"]]
        # The arguments are a list even when they are three reals.
        tokens.append(f"l{len(record['args'])}")
        for argument in record["args"]:
            encode(argument, tokens)
        encode(record["result"], tokens)
        lines.append("\t".join(tokens))
    header = [f"module\t{name}\t{module_of(config_dir, cls)}" for name, cls in classes.items()]
    out.write_text("\n".join(header + lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
