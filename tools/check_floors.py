#!/usr/bin/env python3
"""Checks the floors of src/ as docs/ARCHITECTURE.md draws them.

Each file may include only files of its own floor or of floors below it; the
machine (src/platform) includes nothing of the program; no two files include
each other, directly or round a longer circle.

    tools/check_floors.py [src-folder]

Prints each breach and exits with 1 when there is one.
"""
import os
import re
import sys

# From the bottom up; the folders of one entry share a floor.
FLOORS = [
    {"platform"},
    {"core"},
    {"realtime"},
    {"ui"},
    {"sequencer"},
    {"editing", "files", "settings"},
    {"control"},
    {"main.cpp"},
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def floor_of(path):
    top = path.split("/", 1)[0]
    for level, folders in enumerate(FLOORS):
        if top in folders:
            return level
    return None


def module_of(path):
    return os.path.splitext(path)[0]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    breaches = []
    includes = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8") as f:
                included = INCLUDE.findall(f.read())
            own = floor_of(path)
            if own is None:
                breaches.append(f"{path}: its folder has no floor")
                continue
            for inc in included:
                level = floor_of(inc)
                if level is None:
                    continue  # a header of the tests' or of a library
                if path.startswith("platform/") and not inc.startswith("platform/"):
                    breaches.append(f"{path}: the machine includes the program's {inc}")
                elif level > own:
                    breaches.append(f"{path}: includes {inc} from a floor above")
                includes.setdefault(module_of(path), set()).add(module_of(inc))

    # Circles between files (a .cpp and its .h count as one).
    state = {}

    def visit(module, trail):
        state[module] = "open"
        trail.append(module)
        for other in sorted(includes.get(module, ())):
            if other == module:
                continue
            if state.get(other) == "open":
                breaches.append("circle: " + " -> ".join(trail[trail.index(other):] + [other]))
            elif other not in state:
                visit(other, trail)
        trail.pop()
        state[module] = "done"

    for module in sorted(includes):
        if module not in state:
            visit(module, [])

    for b in breaches:
        print(b)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
