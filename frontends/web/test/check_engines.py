#!/usr/bin/env python3
"""Checks that every package a package-lock.json locks runs on a given Node version.

Usage: check_engines.py LOCKFILE NODE_VERSION

The browser test must run on the Node of the oldest Debian the README promises, so each locked
package's `engines.node` range has to admit that version. The npm range grammar is read for the
forms packages use (comparators, ^, ~, x-ranges, hyphen ranges, ||); a range in any other form
fails the check rather than being guessed at.
"""
import json
import re
import sys

PARTIAL = re.compile(r"^v?(\d+|[xX*])(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:-[0-9A-Za-z.-]+)?$")


class UnreadableRange(ValueError):
    pass


def parse_partial(text):
    """A version with possibly missing or wildcard parts: a list of up to three ints."""
    m = PARTIAL.match(text)
    if not m:
        raise UnreadableRange(text)
    parts = []
    for p in m.groups():
        if p is None or p in "xX*":
            break
        parts.append(int(p))
    return parts


def bump(parts):
    """The lowest version above every version that starts with these parts."""
    return parts[:-1] + [parts[-1] + 1]


def full(parts):
    return tuple(parts + [0] * (3 - len(parts)))


def comparator_bounds(token):
    """A comparator as a list of (operator, version) tests that all must hold."""
    m = re.match(r"^(>=|<=|>|<|=|\^|~)?(.*)$", token)
    op, version = m.group(1) or "", m.group(2)
    parts = parse_partial(version)
    if not parts:  # *, x: every version
        return []
    if op == "^":
        first_nonzero = next((i for i, p in enumerate(parts) if p != 0), len(parts) - 1)
        return [(">=", full(parts)), ("<", full(bump(parts[: first_nonzero + 1])))]
    if op == "~":
        return [(">=", full(parts)), ("<", full(bump(parts[: 2 if len(parts) > 1 else 1])))]
    if op in ("", "="):
        return [(">=", full(parts)), ("<", full(bump(parts)))] if len(parts) < 3 else [("=", full(parts))]
    if op == ">":
        return [(">=", full(bump(parts)))] if len(parts) < 3 else [(">", full(parts))]
    if op == "<=":
        return [("<", full(bump(parts)))] if len(parts) < 3 else [("<=", full(parts))]
    return [(op, full(parts))]  # >= or <


def admits(range_text, version):
    """Whether an npm version range admits the version (a tuple of three ints)."""
    tests = {">=": lambda a, b: a >= b, ">": lambda a, b: a > b, "<=": lambda a, b: a <= b,
             "<": lambda a, b: a < b, "=": lambda a, b: a == b}
    for alternative in range_text.split("||"):
        alternative = alternative.strip()
        hyphen = re.match(r"^(\S+)\s+-\s+(\S+)$", alternative)
        if hyphen:
            tokens = [">=" + hyphen.group(1), "<=" + hyphen.group(2)]
        else:
            # "> = 18" and ">= 18" are one comparator
            tokens = re.sub(r"(>=|<=|>|<|=|\^|~)\s+", r"\1", alternative).split() or ["*"]
        bounds = [b for t in tokens for b in comparator_bounds(t)]
        if all(tests[op](version, bound) for op, bound in bounds):
            return True
    return False


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    lockfile, node = argv[1], full(parse_partial(argv[2]))
    with open(lockfile, encoding="utf-8") as f:
        packages = json.load(f).get("packages", {})
    failures = []
    checked = 0
    for path, package in sorted(packages.items()):
        if not path:  # the project itself
            continue
        checked += 1
        engines = package.get("engines", {})
        wanted = engines.get("node") if isinstance(engines, dict) else None
        name = f"{path.removeprefix('node_modules/')} {package.get('version', '?')}"
        if wanted is None:
            continue
        try:
            if not admits(wanted, node):
                failures.append(f"{name} needs Node {wanted}")
        except UnreadableRange:
            failures.append(f"{name}: engines.node {wanted!r} is a range this check cannot read")
    if failures:
        print(f"FAIL: locked packages that do not run on Node {argv[2]}:", file=sys.stderr)
        for line in failures:
            print(f"  {line}", file=sys.stderr)
        return 1
    print(f"{checked} locked package(s) admit Node {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
