#!/usr/bin/env python3
"""The libraries the app needs at launch, read from the ELF dynamic sections. The program needs
Qt Core, the C++ and the C library first (the dynamic loader looks every symbol up in this order,
so most lookups end at once) and nothing beyond what an empty Qt Quick window loads and what the
first frame and the one-instance claim need: the rest comes with the app's library after that
frame. Neither needs anything of GStreamer (the media module brings it with the first call or
recording).

    launch-libraries.py path/to/ostrane path/to/ostrane_app.so
"""
import struct
import sys

FIRST = ["libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"]
# Beyond the empty window's own: Widgets for the application object (the menu-bar item's menu);
# D-Bus (the claim) an empty window loads as well.
LAUNCHER = FIRST + ["libQt6Gui.so.6", "libQt6Qml.so.6", "libQt6Quick.so.6", "libQt6Widgets.so.6", "libQt6DBus.so.6",
                    "libm.so.6", "libgcc_s.so.1",
                    "libresolv.so.2"]  # the sanitizers' runtime
NEVER = ("libgst", "libnice")


def needed(path):
    with open(path, "rb") as f:
        elf = f.read()
    if elf[:4] != b"\x7fELF" or elf[4] != 2 or elf[5] != 1:
        sys.exit(f"{path} is not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", elf, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", elf, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", elf, shoff + i * shentsize) for i in range(shnum)]
    for _, kind, _, _, offset, size, link, _, _, entsize in sections:
        if kind != 6:  # SHT_DYNAMIC
            continue
        strings = sections[link][4]
        names = []
        for at in range(offset, offset + size, entsize):
            tag, value = struct.unpack_from("<qQ", elf, at)
            if tag == 0:
                break
            if tag == 1:  # DT_NEEDED
                names.append(elf[strings + value:elf.index(b"\0", strings + value)].decode())
        return names
    sys.exit(f"{path} has no dynamic section")


def main():
    names = needed(sys.argv[1])
    problems = []
    if names[: len(FIRST)] != FIRST:
        problems.append(f"the first libraries needed are {names[:len(FIRST)]}, not {FIRST}")
    problems += [f"{name} is needed at launch" for name in names if name not in LAUNCHER]
    problems += [f"{name} is needed by the app's library" for name in needed(sys.argv[2]) if name.startswith(NEVER)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
