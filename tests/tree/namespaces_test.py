#!/usr/bin/env python3
"""Checks that namespaces follow folders: the code of every library of layers.txt is in namespace
intro::NAME (or one inside it), NAME the last part of its folder, so that show/driver/'s ShowRun
is intro::driver::ShowRun."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.environ["INTRO_SOURCE_DIR"]
faults = []
checked = 0
opening = re.compile(r"^namespace (intro[\w:]*) \{")
with open(os.path.join(root, "layers.txt")) as table:
    folders = [line.split()[1] for line in table if re.match(r"[a-z]", line)]
for folder in folders:
    want = "intro::" + os.path.basename(folder)
    path = os.path.join(root, folder)
    for file in sorted(os.listdir(path)):
        if not file.endswith((".cpp", ".h")):
            continue
        with open(os.path.join(path, file), errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = opening.match(line)
                if not match:
                    continue
                checked += 1
                name = match.group(1)
                if name != want and not name.startswith(want + "::"):
                    faults.append(f"{folder}/{file}:{number}: namespace {name}, not {want}")
for fault in faults:
    print(fault)
print(f"{checked} namespaces in {len(folders)} libraries checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
