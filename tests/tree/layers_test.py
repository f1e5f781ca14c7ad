#!/usr/bin/env python3
"""Checks every #include of the program's folders against layers.txt: a file may include headers
of its own folder and of the libraries its library uses, and a library uses only libraries listed
above it. Every folder that holds C++ sources outside tests, benchmarks and fuzz targets must be
in the table."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.environ["INTRO_SOURCE_DIR"]
faults = []

layers = {}  # library -> (folder, uses)
order = []
with open(os.path.join(root, "layers.txt")) as table:
    for number, line in enumerate(table, 1):
        if not re.match(r"[a-z]", line):
            continue
        name, folder, *uses = line.split()
        if uses and uses[0] == "own":
            uses = uses[1:]
        for used in uses:
            if used not in layers:
                faults.append(f"layers.txt:{number}: {name} uses {used}, which is not listed above it")
        if name in layers:
            faults.append(f"layers.txt:{number}: {name} is listed twice")
        layers[name] = (folder, set(uses))
        order.append(name)

link_names = {os.path.basename(folder): name for name, (folder, _) in layers.items()}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
sources = (".cpp", ".h", ".in")
# policy/ holds the build's rules (headers every library is compiled with), not a library.
outside = {"tests", "bench", "fuzz", "build", ".git", "node_modules", "docs", "scripts", "dist",
           "policy"}

listed = {folder for folder, _ in layers.values()}
for dirpath, dirnames, filenames in os.walk(root):
    rel = os.path.relpath(dirpath, root)
    top = rel.split(os.sep)[0]
    dirnames[:] = [d for d in dirnames if d not in outside and not d.startswith("build")]
    if rel == "." or not any(f.endswith(sources) for f in filenames):
        continue
    if rel not in listed:
        faults.append(f"{rel}/: holds C++ sources but is no library of layers.txt")

for name, (folder, uses) in layers.items():
    allowed = uses | {name}
    path = os.path.join(root, folder)
    if not os.path.isdir(path):
        faults.append(f"layers.txt: {name}'s folder {folder}/ does not exist")
        continue
    for file in sorted(os.listdir(path)):
        if not file.endswith(sources):
            continue
        with open(os.path.join(path, file), errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = include.match(line)
                if not match:
                    continue
                used = link_names.get(match.group(1))
                if used is None:
                    faults.append(f'{folder}/{file}:{number}: includes "{match.group(1)}/", no library\'s folder')
                elif used not in allowed:
                    faults.append(f"{folder}/{file}:{number}: {name} includes {used}, which layers.txt does not let it use")

for fault in faults:
    print(fault)
print(f"{len(layers)} libraries checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
