#!/usr/bin/env python3
"""Writes a build's compile commands with an entry for every source compiled inside a batch.

The batch build compiles a folder's sources through generated batch files that include them, so
the build's own compile_commands.json names only the batches. clang-tidy analyses a source
through the command of the batch that holds it, with the source in the batch file's place.
Usage: unbatched-commands.py <repository> <compile_commands.json> <output>
"""
import json
import re
import sys

root, commands_path, output = sys.argv[1:4]
with open(commands_path, encoding="utf-8") as f:
    commands = json.load(f)

include = re.compile(r'^#include "([^"]+\.cpp)"$', re.M)
listed = {entry["file"] for entry in commands}
members = []
for entry in commands:
    batch = entry["file"]
    if "_batches/" not in batch:
        continue
    with open(batch, encoding="utf-8") as f:
        text = f.read()
    for relative in include.findall(text):
        source = f"{root}/{relative}"
        if source in listed:
            continue
        listed.add(source)
        member = dict(entry)
        member["file"] = source
        member["command"] = entry["command"].replace(batch, source)
        members.append(member)

with open(output, "w", encoding="utf-8") as f:
    json.dump(commands + members, f, indent=1)
