#!/usr/bin/env python3
"""One-definition-rule check over the debug information of built objects.

Two classes with the same name in different headers compile without complaint, and the linker
keeps one copy of each inline function they share a name for: the other header's code then runs
with the wrong layout. Every inline function of our own namespace records in its debug
information the header that declares it; a function name declared in two different files is
such a clash. Reads static libraries and objects (llvm-dwarfdump), one process per file.

    odr-check.py [--below FOLDER] FILE_OR_FOLDER...     exit 1 and a report when names clash,
                                                        or when the files name no function

Only files below a folder of that name count (default "src", our sources), each by its path
from there: ccache hands out objects compiled in another checkout, whose paths begin elsewhere.
A folder argument stands for every libostrane_*.a below it.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

DIE = re.compile(r"^0x[0-9a-f]+:\s+(\S+)")
ATTRIBUTE = re.compile(r"^\s+(DW_AT_\w+)\s+\((.*)\)\s*$")


def dwarfdump():
    for name in ("llvm-dwarfdump-16", "llvm-dwarfdump"):
        found = shutil.which(name) or (os.path.exists(f"/usr/lib/llvm-16/bin/{name}") and f"/usr/lib/llvm-16/bin/{name}")
        if found:
            return found
    sys.exit("odr-check: llvm-dwarfdump is missing (Debian package llvm-16)")


def declarations(tool, path, below):
    """{linkage name: {declaring file}} for our namespace's functions defined in one file."""
    found = {}
    process = subprocess.Popen([tool, "--debug-info", path], stdout=subprocess.PIPE, text=True, errors="replace")

    def note(die):
        if die.get("tag") != "DW_TAG_subprogram" or die.get("DW_AT_declaration") == "true":
            return
        name = die.get("DW_AT_linkage_name", "").strip('"')
        where = die.get("DW_AT_decl_file", "").strip('"')
        # A name of an anonymous namespace is each file's own (clang writes linkage names for
        # them too, where GCC writes none).
        if "7ostrane" not in name or "_GLOBAL__N_" in name or not where:
            return
        marker = f"/{below}/"
        if marker not in where:
            return
        where = os.path.normpath(where[where.rindex(marker) + len(marker):])
        found.setdefault(name, set()).add(where)

    die = {}
    for line in process.stdout:
        started = DIE.match(line)
        if started:
            note(die)
            die = {"tag": started.group(1)}
            continue
        attribute = ATTRIBUTE.match(line)
        if attribute:
            die[attribute.group(1)] = attribute.group(2)
    note(die)
    if process.wait() != 0:
        sys.exit(f"odr-check: llvm-dwarfdump failed on {path}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--below", default="src", help="only names declared in files below a folder of this name")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    files = []
    for given in arguments.files:
        if os.path.isdir(given):
            for folder, _, names in os.walk(given):
                files += sorted(os.path.join(folder, name) for name in names
                                if name.startswith("libostrane_") and name.endswith(".a"))
        else:
            files.append(given)
    if not files:
        sys.exit("odr-check: no object to check")
    tool = dwarfdump()
    merged = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for found in pool.map(lambda path: declarations(tool, path, arguments.below), files):
            for name, where in found.items():
                merged.setdefault(name, set()).update(where)
    if not merged:
        # Objects without debug information (an optimised build's) name no function: a check
        # that compared nothing must not pass.
        print(f"odr-check: found no function of our namespace in {len(files)} files; "
              "build them with debug information (-g)")
        return 1
    clashes = {name: where for name, where in merged.items() if len(where) > 1}
    for name in sorted(clashes):
        demangled = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip() or name
        print(f"one name, two definitions: {demangled}")
        for where in sorted(clashes[name]):
            print(f"    declared in {where}")
    print(f"odr-check: {len(merged)} function names of {len(files)} files, {len(clashes)} clashes")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
