#!/usr/bin/env python3
"""Checks the README's layout table against the tree: every folder it names exists, and every
top-level folder and every folder one level below show/, io/, tools/, frontends/ and assets/ is
in it."""
import os
import re
import subprocess
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.environ["INTRO_SOURCE_DIR"]
with open(os.path.join(root, "README.md")) as readme:
    text = readme.read()
section = text.split("## Layout", 1)[1].split("\n## ", 1)[0]
named = set(re.findall(r"^\| `([^`]+)/`", section, re.M))

# The folders git knows (a build folder or an editor's files are not part of the tree).
tracked = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True).stdout.split()
folders = set()
parents = {"show", "io", "tools", "frontends", "assets"}
for path in tracked:
    parts = path.split("/")
    if len(parts) < 2 or parts[0].startswith("."):
        continue
    folders.add(parts[0])
    if parts[0] in parents and len(parts) > 2:
        folders.add(parts[0] + "/" + parts[1])

faults = [f"README's layout names {f}/, which is not in the tree" for f in sorted(named - folders)]
faults += [f"{f}/ is missing from the README's layout" for f in sorted(folders - named)]
for fault in faults:
    print(fault)
print(f"{len(folders)} folders checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
