#!/usr/bin/env python3
"""Fails when the folders of one area include each other round in a circle.

Inside src/<area>/, a folder's C++ files include headers of other folders of the same area
(written from src/: "<area>/<folder>/…"), and so at every depth: the folders side by side in
one folder (`calling/mediaroom/peer`, `calling/mediaroom/room`) are compared as the area's
are. Those includes must form no cycle: two folders that include each other, or a longer
ring, mean a piece that both need belongs below them, or a user that belongs above. Each
cycle found is listed with one include per step.
Usage: folder-cycles.py <repository>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+(?:/[A-Za-z0-9_]+)+\.h)"', re.M)


def folder_graphs(src):
    """(parent folder, from src/) -> {folder in it -> {folder beside it that it includes: the
    first file that does}}"""
    graphs = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = path.relative_to(src).parts[:-1]
        text = path.read_text(encoding="utf-8", errors="replace")
        for include in INCLUDE.findall(text):
            used = tuple(include.split("/")[:-1])
            depth = 0
            while depth < min(len(own), len(used)) and own[depth] == used[depth]:
                depth += 1
            # Folders side by side under a common folder inside an area (not two areas).
            if 0 < depth < len(own) and depth < len(used):
                edges = graphs.setdefault("/".join(own[:depth]), {})
                edges.setdefault(own[depth], {}).setdefault(used[depth], path)
    return graphs


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan's algorithm)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, {})):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main(root):
    faults = []
    for parent, edges in sorted(folder_graphs(root / "src").items()):
        for group in cycles(edges):
            steps = [f"    {a} -> {b}: {edges[a][b].relative_to(root)}"
                     for a in group for b in sorted(edges.get(a, {})) if b in group]
            faults.append(f"{parent}: {', '.join(group)} include each other\n" + "\n".join(steps))
    if faults:
        print("Folders that include each other round in a circle:")
        print("\n".join(faults))
        return 1
    print("No folders include each other in a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
