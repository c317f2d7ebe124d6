#!/usr/bin/env python3
"""The names under which a module built with MinGW imports the simulator's
functions, and the names the simulator's MSVC build exports them under.

Reads declarations with clang (its AST as JSON, which carries each
declaration's decorated name):

- the simulator's own SDK headers with the MSVC target: every function they
  declare dllimport, under MSVC's decorated name (--names, one a line);
- our interface headers twice, with the MSVC and the MinGW target: each of
  our declarations under both names, paired in declaration order.

Writes a module definition file (--def) for dlltool that maps each of our
declarations whose MSVC name the simulator exports from its GCC name onto
that name ("gcc == msvc"), so that a module linked against the import
library made from it imports every function from orbiter.exe under the
simulator's name. Declarations of ours the simulator does not export are
listed (--unmatched): a module that calls one fails to link.
"""

import argparse
import json
import subprocess
import sys
import tempfile
from pathlib import Path

FUNCTION_KINDS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl"}


def imported_functions(clang, target, source, includes, defines):
    """(qualified name, decorated name) of every dllimport function, in order."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp") as tu:
        tu.write(source)
        tu.flush()
        command = [clang, f"--target={target}", "-std=c++20", "-fsyntax-only", "-nostdinc++",
                   "-w", "-Xclang", "-ast-dump=json"]
        command += [f"-I{path}" for path in includes] + [f"-D{d}" for d in defines] + [tu.name]
        run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{Path(__file__).name}: clang could not read the declarations "
                 f"({' '.join(command)}):\n{run.stderr}")
    found = []

    def walk(node, scope):
        kind = node.get("kind")
        inner = node.get("inner", [])
        if kind in FUNCTION_KINDS and "mangledName" in node and not node.get("isImplicit"):
            kinds = {child.get("kind") for child in inner}
            # A function defined in the header is the caller's own, never imported.
            if "DLLImportAttr" in kinds and "CompoundStmt" not in kinds:
                found.append(("::".join(scope + [node.get("name", "")]), node["mangledName"]))
        if kind in ("NamespaceDecl", "CXXRecordDecl") and node.get("name"):
            scope = scope + [node["name"]]
        for child in inner:
            walk(child, scope)

    walk(json.loads(run.stdout), [])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clang", default="clang++")
    parser.add_argument("--sdk", required=True, type=Path, help="the SDK's include folder")
    parser.add_argument("--standins", required=True, type=Path,
                        help="stand-ins for windows.h and the standard headers")
    parser.add_argument("--interface", required=True, type=Path, action="append",
                        help="folders of our interface headers")
    parser.add_argument("--names", required=True, type=Path)
    parser.add_argument("--def", dest="def_file", required=True, type=Path)
    parser.add_argument("--unmatched", required=True, type=Path)
    args = parser.parse_args()

    # The SDK includes <lua/lua.h> from its folder named Lua.
    with tempfile.TemporaryDirectory() as lua_alias:
        (Path(lua_alias) / "lua").symlink_to(args.sdk / "Lua")
        sdk_source = "".join(f'#include "{h}"\n' for h in
                             ("OrbiterAPI.h", "VesselAPI.h", "DrawAPI.h", "ModuleAPI.h"))
        simulator = imported_functions(args.clang, "i686-pc-windows-msvc", sdk_source,
                                       [args.standins, lua_alias, args.sdk], [])
    exported = sorted({name for _, name in simulator})
    if not exported:
        sys.exit(f"{Path(__file__).name}: no dllimport declarations found in {args.sdk}")

    ours_source = '#include "host_interface.h"\n'
    ours_defines = ["ORBHOST_INTERFACE", "ORBHOST_MSVC_LAYOUT"]
    includes = [args.standins] + args.interface
    msvc = imported_functions(args.clang, "i686-pc-windows-msvc", ours_source, includes,
                              ours_defines)
    gcc = imported_functions(args.clang, "i686-w64-mingw32", ours_source, includes, ours_defines)
    if [q for q, _ in msvc] != [q for q, _ in gcc]:
        sys.exit(f"{Path(__file__).name}: the MSVC and MinGW readings of our interface "
                 "declare different functions")

    known = set(exported)
    lines = ["LIBRARY orbiter.exe", "EXPORTS"]
    unmatched = []
    for (qualified, msvc_name), (_, gcc_name) in zip(msvc, gcc):
        if msvc_name in known:
            # clang gives the symbol with i686's leading underscore, which
            # dlltool adds itself.
            gcc_name = gcc_name.removeprefix("_")
            lines.append(f"    {gcc_name} == {msvc_name}")
            # GCC calls a base's constructor by its base-object name, which
            # is the same code where there are no virtual bases; MSVC has one.
            if "C1E" in gcc_name:
                lines.append(f"    {gcc_name.replace('C1E', 'C2E', 1)} == {msvc_name}")
        else:
            unmatched.append(f"{qualified} {msvc_name}")
    args.names.write_text("\n".join(exported) + "\n")
    args.def_file.write_text("\n".join(lines) + "\n")
    args.unmatched.write_text("".join(line + "\n" for line in unmatched))


if __name__ == "__main__":
    main()
