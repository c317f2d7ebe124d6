#!/usr/bin/env python3
"""Checks what a built library shows the outside world.

  check_exports.py elf NM LIBRARY ENTRY...
      The ELF library's dynamic symbol table defines exactly the entry points.

  check_exports.py pe OBJDUMP LIBRARY ENTRY...
      The file is a PE32 i386 DLL, its export table holds exactly the entry
      points, and it imports no MinGW runtime DLL.

  check_exports.py pe-runtime OBJDUMP FOLDER...
      No DLL or program in the folders (and below) imports a MinGW runtime DLL.

  check_exports.py pe-imports OBJDUMP NAMES LIBRARY...
      Each DLL would resolve in the simulator: it imports from orbiter.exe
      only names listed in the file NAMES (one a line: what the simulator's
      headers declare) and from nothing else but Windows' own DLLs.

Exits 1 with one line per problem on standard error.
"""

import re
import subprocess
import sys
from pathlib import Path

# DLLs of the MinGW runtime; the build links all of them statically, so a
# library can be copied into a simulator's Modules folder on its own.
MINGW_RUNTIME_DLL = re.compile(r"^(libgcc_s_.*|libstdc\+\+-\d+|libwinpthread-\d+)\.dll$", re.I)


def run(tool, *args):
    result = subprocess.run([tool, *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join([tool, *args])}: {result.stderr.strip()}")
    return result.stdout


def compare_exports(library, found, expected):
    problems = []
    missing = sorted(set(expected) - set(found))
    extra = sorted(set(found) - set(expected))
    if missing:
        problems.append(f"{library}: entry points not exported: {' '.join(missing)}")
    if extra:
        problems.append(f"{library}: exports beyond its entry points: {' '.join(extra)}")
    return problems


def elf_exports(nm, library):
    names = []
    for line in run(nm, "--dynamic", "--defined-only", str(library)).splitlines():
        fields = line.split()
        if len(fields) == 3:
            names.append(fields[2])
    return names


def check_elf(nm, library, expected):
    return compare_exports(library, elf_exports(nm, library), expected)


def pe_dump(objdump, path):
    return run(objdump, "--private-headers", str(path))


def pe_exports(dump):
    """Names in the export table's name pointer table."""
    names = []
    in_table = False
    for line in dump.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_table = True
        elif in_table:
            match = re.match(r"^\s+\[\s*\d+\]\s+(\S+)$", line)
            if not match:
                break
            names.append(match.group(1))
    return names


def pe_runtime_imports(path, dump):
    imports = re.findall(r"^\s*DLL Name: (\S+)$", dump, re.M)
    runtime = [name for name in imports if MINGW_RUNTIME_DLL.match(name)]
    if runtime:
        return [f"{path}: needs MinGW runtime DLLs: {' '.join(runtime)}"]
    return []


# Windows' own DLLs, present on every system the simulator runs on.
SYSTEM_DLL = re.compile(r"^(kernel32|msvcrt|user32|gdi32|advapi32|ntdll|shell32|ole32)\.dll$", re.I)


def pe_imports(dump):
    """{DLL name: [imported names]} from the import tables."""
    imports = {}
    current = None
    for line in dump.splitlines():
        dll = re.match(r"^\s*DLL Name: (\S+)$", line)
        if dll:
            current = imports.setdefault(dll.group(1), [])
            continue
        entry = re.match(r"^\t[0-9a-f]+\t\s*\d+\s+(\S+)$", line)
        if current is not None and entry:
            current.append(entry.group(1))
        elif current is not None and not line.strip():
            current = None
    return imports


def check_pe_imports(objdump, names_file, library):
    known = set(Path(names_file).read_text().split())
    problems = []
    imports = pe_imports(pe_dump(objdump, library))
    if not imports.get("orbiter.exe"):
        problems.append(f"{library}: imports nothing from orbiter.exe")
    for dll, names in sorted(imports.items()):
        if dll == "orbiter.exe":
            for name in sorted(set(names) - known):
                problems.append(f"{library}: imports {name} from orbiter.exe, which the "
                                f"simulator's headers do not declare ({names_file})")
        elif not SYSTEM_DLL.match(dll):
            problems.append(f"{library}: imports from {dll}, which is neither orbiter.exe "
                            "nor a Windows system DLL")
    return problems


def check_pe(objdump, library, expected):
    dump = pe_dump(objdump, library)
    problems = []
    if not re.search(r"file format pei-i386$", dump, re.M):
        problems.append(f"{library}: not an i386 PE file")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)$", dump, re.M):
        problems.append(f"{library}: not PE32")
    if not re.search(r"^Characteristics 0x[0-9a-f]+\n(\t.*\n)*\tDLL$", dump, re.M):
        problems.append(f"{library}: not a DLL")
    problems += compare_exports(library, pe_exports(dump), expected)
    problems += pe_runtime_imports(library, dump)
    return problems


def main(argv):
    if len(argv) < 4 or argv[1] not in ("elf", "pe", "pe-runtime", "pe-imports"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, tool, paths = argv[1], argv[2], argv[3:]
    if mode == "pe-imports":
        problems = []
        for library in map(Path, paths[1:]):
            problems += (check_pe_imports(tool, paths[0], library) if library.is_file()
                         else [f"{library}: not built"])
    elif mode == "pe-runtime":
        files = sorted(f for folder in paths for f in Path(folder).rglob("*")
                       if f.suffix.lower() in (".dll", ".exe"))
        problems = [] if files else [f"no DLL or program in {' '.join(paths)}"]
        for path in files:
            problems += pe_runtime_imports(path, pe_dump(tool, path))
    else:
        library, expected = Path(paths[0]), paths[1:]
        if not library.is_file():
            problems = [f"{library}: not built"]
        elif mode == "elf":
            problems = check_elf(tool, library, expected)
        else:
            problems = check_pe(tool, library, expected)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
