#!/usr/bin/env python3
"""Fails when a text in the sources names another desktop's machine or places.

Reads every string literal of the C++ and QML sources under src/ and looks for the words that
belong to another desktop ("Mac", "System Settings", "Privacy & Security" …). The glossary's type
and key names in docs/GLOSSARY.md (`MacCallCoordinator`, `CFBundleVersion` …) are names in
the code, not words people read: they are allowed. Texts that name this machine or this app take
their words from src/foundation/core/PlatformWords.h.
"""
import pathlib
import re
import sys

FOREIGN = re.compile(
    r"\bMac\b|\bMacs\b|\bmacOS\b|\bOS X\b|System Settings|System Preferences|Privacy & Security"
    r"|\bFinder\b|Keychain Access|\biCloud\b|Control Center|Notification Center|\bthe Dock\b"
    r"|\bTouch ID\b|\bSpotlight\b|\bLaunchpad\b|Login Items|Activity Monitor"
)

# C++: string literals with any encoding prefix, and the comments to skip. Raw strings are rare
# enough in this tree to be read as plain ones.
CPP_TOKENS = re.compile(
    r'//[^\n]*|/\*.*?\*/|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"|\'(?:[^\'\\\n]|\\.)*\'', re.S
)
# QML: both quotes hold texts; comments as in C++.
QML_TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'', re.S)


def glossary_names(root):
    """The backticked names of the glossary table's first column."""
    text = (root / "docs" / "GLOSSARY.md").read_text(encoding="utf-8")
    names = set()
    for line in text.splitlines():
        if line.startswith("| `"):
            names.update(re.findall(r"`([^`]+)`", line.split("|")[1]))
    return {name.rstrip("…") for name in names}


def texts(path):
    """(line, text) of every string literal in the file."""
    source = path.read_text(encoding="utf-8")
    tokens = QML_TOKENS if path.suffix == ".qml" else CPP_TOKENS
    for match in tokens.finditer(source):
        literal = next((group for group in match.groups() if group is not None), None)
        if literal:
            yield source.count("\n", 0, match.start()) + 1, literal


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    allowed = sorted(glossary_names(root), key=len, reverse=True)
    found = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in {".cpp", ".h", ".qml"}:
            continue
        for line, literal in texts(path):
            words = literal
            for name in allowed:
                words = words.replace(name, "")
            if FOREIGN.search(words):
                found.append(f"{path.relative_to(root)}:{line}: {literal}")
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} texts name another desktop; take the words from PlatformWords.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
