#!/usr/bin/env python3
"""Fails where the sources break a rule that docs/CONVENTIONS.md states.

A task nothing waits for starts with `detach(task)` (foundation/core/Detach.h): a
`QCoro::connect` whose continuation is empty looks tied to its receiver while the task runs to
its end either way. A file of words a view shows is named `…Words`, not `…Texts`, `…Reading` or
`…Wording`. The request road's two process-wide objects, `AppUpdate::shared()` and
`ServiceStatus::shared()`, are named only where they are made and fed and by those who hand them
on (the app's entry, the coordinator's defaults); everything else receives them. A store lives in
the data area of the screens that draw it: a screen area (the map's table of screens and their
data) has no `store` folder and declares no `…Store` class.
"""
import pathlib
import re
import sys

CONNECT = re.compile(r"QCoro::connect\(")
EMPTY_CONTINUATION = re.compile(r",\s*\[\]\s*(\([^()]*\))?\s*\{\s*\}\s*$", re.S)
OTHER_WORDS_SUFFIX = re.compile(r"(Texts|Reading|Wording)$")
PROCESS_WIDE = re.compile(r"\b(AppUpdate|ServiceStatus)::shared\(\)")
LINE_COMMENT = re.compile(r"//[^\n]*")
STORE_CLASS = re.compile(r"^class (\w+Store)\b(?!\s*;)", re.M)
SCREEN_TABLE_ROW = re.compile(r"^\| (`\w+`(?:, `\w+`)*) \| `\w+`", re.M)
PROCESS_WIDE_HOMES = {
    "src/foundation/api/APIClient.cpp",
    "src/foundation/api/AppUpdate.cpp",
    "src/foundation/api/ServiceStatus.cpp",
    "src/app/entry/DunmarraMacApp.cpp",
    "src/coordinator/MacCallCoordinator.cpp",
}


def call_arguments(source, start):
    """The text between the parenthesis at `start` and the one that closes it."""
    depth = 0
    for index in range(start, len(source)):
        if source[index] == "(":
            depth += 1
        elif source[index] == ")":
            depth -= 1
            if depth == 0:
                return source[start + 1 : index]
    return source[start + 1 :]


def empty_continuations(path):
    source = path.read_text(encoding="utf-8")
    for match in CONNECT.finditer(source):
        if EMPTY_CONTINUATION.search(call_arguments(source, match.end() - 1)):
            yield source.count("\n", 0, match.start()) + 1


def screen_areas(root):
    """The screen areas the map's table of screens and their data names."""
    text = (root / "docs" / "ARCHITECTURE.md").read_text(encoding="utf-8")
    table = text[text.index("| screen area | data area |") :]
    table = table[: table.index("\n\n")]
    return [name.strip("`") for row in SCREEN_TABLE_ROW.finditer(table) for name in row.group(1).split(", ")]


def stores_in_screen_areas(root):
    for area in screen_areas(root):
        for path in sorted((root / "src" / area).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.is_dir() and path.name == "store":
                yield f"{relative}: a screen area holds no store; it goes to the screen's data area"
            elif path.suffix == ".h":
                for match in STORE_CLASS.finditer(path.read_text(encoding="utf-8")):
                    yield f"{relative}: {match.group(1)} is a store; it goes to the screen's data area"


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = list(stores_in_screen_areas(root))
    for folder in ("src", "tests", "benchmarks"):
        for path in sorted((root / folder).rglob("*")):
            if folder == "src" and path.suffix in {".cpp", ".h", ".qml"} and OTHER_WORDS_SUFFIX.search(path.stem):
                found.append(f"{path.relative_to(root)}: a words file is named …Words")
            if path.suffix not in {".cpp", ".h"} or path.name == "Detach.h":
                continue
            relative = path.relative_to(root).as_posix()
            if folder == "src" and relative not in PROCESS_WIDE_HOMES:
                source = LINE_COMMENT.sub("", path.read_text(encoding="utf-8"))
                for match in PROCESS_WIDE.finditer(source):
                    line = source.count("\n", 0, match.start()) + 1
                    found.append(f"{relative}:{line}: {match.group(0)} is handed on, not named here")
            for line in empty_continuations(path):
                found.append(f"{path.relative_to(root)}:{line}: a task started with no continuation: use detach(task)")
    for entry in found:
        print(entry)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
