#!/usr/bin/env python3
"""Fails when two .cpp files of one area define the same name at file scope.

The build compiles an area's sources together in batches (cmake/OstraneBatchBuild.cmake), so
a file's anonymous-namespace and static names share a translation unit with its neighbours'.
Which files share one shifts whenever a file is added; a name used twice in an area would then
break the build of some later change far from it. This catches it when the second one is
written.

Usage: file-scope-names.py <project root>
"""
import collections
import os
import re
import sys

QUALIFIERS = r"(?:(?:static|inline|constexpr|const|constinit|\[\[nodiscard\]\]|\[\[maybe_unused\]\])\s+)*"
TYPE_NAME = re.compile(r"^(?:template\s*<[^>]*>\s*)?" + QUALIFIERS + r"(?:struct|class|enum(?:\s+class)?)\s+(\w+)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=")
DEFINITION = re.compile(r"^(?:template\s*<[^>]*>\s*)?" + QUALIFIERS + r"[\w:<>,\s*&]+?[\s*&](\w+)\s*(?:=|\(|\[|\{|;)")
STATIC_FUNCTION = re.compile(r"^static\s+[\w:<>,\s*&]+?[\s*&](\w+)\s*(?:\(|=)")
NOISE = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*')


def file_scope_names(path):
    """The names a file defines in its anonymous namespaces, and its static functions."""
    names = set()
    depth = 0
    anonymous = []  # the depths at which anonymous namespaces opened
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            text = line.rstrip("\n")
            if in_comment:
                if "*/" in text:
                    in_comment = False
                continue
            if text.lstrip().startswith("/*") and "*/" not in text:
                in_comment = True
                continue
            if re.match(r"^\s*namespace\s*\{", text):
                anonymous.append(depth)
                depth += 1
                continue
            at_file_scope = text and not text[0].isspace() and text[0] not in "}#/{"
            if at_file_scope and not text.startswith("using namespace"):
                if anonymous and depth == anonymous[-1] + 1:
                    match = TYPE_NAME.match(text) or ALIAS.match(text)
                    if not match and not text.startswith("using "):
                        match = DEFINITION.match(text)
                    if match:
                        names.add(match.group(1))
                elif not anonymous:
                    match = STATIC_FUNCTION.match(text)
                    if match:
                        names.add(match.group(1))
            code = NOISE.sub("", text)
            depth += code.count("{") - code.count("}")
            while anonymous and depth <= anonymous[-1]:
                anonymous.pop()
    return names


def main():
    root = sys.argv[1]
    owners = collections.defaultdict(lambda: collections.defaultdict(list))
    for top in ("src", "tests"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                area = "/".join(relative.split(os.sep)[:2])
                for defined in file_scope_names(path):
                    owners[area][defined].append(relative)
    clashes = [
        (area, name, paths)
        for area, names in sorted(owners.items())
        for name, paths in sorted(names.items())
        if len(paths) > 1
    ]
    for area, name, paths in clashes:
        print(f"{area}: '{name}' is defined at file scope in {', '.join(paths)}; give each its own name")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
