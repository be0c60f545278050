#!/usr/bin/env python3
"""Fails when the map of the code names something the code no longer has.

Reads every backticked name of the map's pages (docs/*.md but the measurements' log, whose
entries name what was measured then) and checks the two kinds a reader follows: a folder or
file of the tree (`calling/mediaroom`, `tests/support/Await.h`, looked up under the checkout,
its src/ and its tests/; a class's path may leave out the suffix), and a code name
(`KeyedRowsModel`, `CallLifecycle::endCall`, `OSTRANE_JSON_RECORD`: a name with an inner
capital, a `::` or an underscore), looked up in the tracked sources. Other backticked text
(commands, values, sentences) is not checked.
"""
import pathlib
import re
import subprocess
import sys

# Names the pages give on purpose although the tree holds none: Qt types and calls the rules
# forbid.
NOT_IN_THE_TREE = {"MultiEffect", "ShaderEffect", "qsTr"}
LOGS = {"MEASUREMENTS.md"}
SOURCE_SUFFIXES = (".cpp", ".h", ".qml", ".py", ".sh", ".cmake", ".txt", ".json", ".proto", ".in",
                   ".js", ".ini", ".supp", ".xml", ".desktop")
PATH = re.compile(r"[\w.\-]+(?:/[\w.\-]*)+")
CODE_NAME = re.compile(r"[A-Za-z_]\w*(?:::~?\w+)*")


def tracked(root):
    return subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True,
                          check=True).stdout.split()


def main(root):
    files = tracked(root)
    places = set(files)
    # A path is one of ours when it starts at a top folder of the checkout or at an area; other
    # paths are the server's (`me/extension`) or a system's.
    tops = {name.split("/")[0] for name in files if "/" in name}
    tops |= {name.split("/")[1] for name in files
             if name.startswith(("src/", "tests/")) and name.count("/") > 1}
    for name in files:
        parts = name.split("/")
        places.update("/".join(parts[:i]) for i in range(1, len(parts)))
        places.add(name.rsplit(".", 1)[0])
    words = set()
    for name in files:
        if name.endswith(SOURCE_SUFFIXES):
            text = (root / name).read_text(encoding="utf-8", errors="replace")
            words.update(re.findall(r"\w+", text))
    missing = []
    for page in sorted(p for p in (root / "docs").glob("*.md") if p.name not in LOGS):
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for quoted in re.findall(r"`([^`]+)`", line):
                for token in re.split(r"[\s,()]+", quoted):
                    token = token.strip(".;:")
                    if not token or token in NOT_IN_THE_TREE or token.startswith("_") \
                            or set("<…*") & set(token):
                        continue
                    if PATH.fullmatch(token) and token.split("/")[0] in tops:
                        stem = token.rstrip("/")
                        if not {stem, "src/" + stem, "tests/" + stem} & places:
                            missing.append(f"{page.name}:{number}: no file or folder `{token}`")
                    elif CODE_NAME.fullmatch(token) and re.search(r"[a-z][A-Z]|::|_", token):
                        if token.split("::")[-1].lstrip("~") not in words:
                            missing.append(f"{page.name}:{number}: no code name `{token}`")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
