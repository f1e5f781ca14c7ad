#!/usr/bin/env python3
"""Only the command line prints: every library but the command line's is compiled with
policy/only_cli_prints.h first, and there a file that writes to the standard streams does not
compile, while one that formats text or writes to a file it is handed does.

Arguments: the C++ compiler and the file the build writes with each library's compile options
(one line each: the library, a tab, its options separated by ';')."""
import re
import subprocess
import sys

compiler, options_file = sys.argv[1], sys.argv[2]
options = {}
with open(options_file) as table:
    for line in table:
        name, _, flags = line.rstrip("\n").partition("\t")
        options[name] = [f for f in flags.split(";") if f]

POLICY = "policy/only_cli_prints.h"
HEADERS = "#include <cstdio>\n#include <iostream>\n#include <sstream>\n#include <string>\n"

# What a library may write: text it formats, and files it is handed.
ALLOWED = [
    "std::ostringstream s; s << 1; std::string t = s.str();",
    "char b[8]; std::snprintf(b, sizeof b, \"%d\", 1);",
    "std::FILE* f = std::tmpfile(); std::fprintf(f, \"x\"); std::fputc('\\r', f); std::fclose(f);",
    "std::fflush(nullptr);",
    "auto print = [](std::ostream& o) { o << 1; }; std::ostringstream s; print(s);",
]
# What only the command line may do.
REFUSED = [
    "std::cout << 1;",
    "std::cerr << 1;",
    "std::clog << 1;",
    "std::wcerr << 1;",
    "using namespace std; cerr << 1;",
    "std::printf(\"x\");",
    "printf(\"x\");",
    "std::vprintf(\"x\", nullptr);",
    "std::puts(\"x\");",
    "std::putchar('x');",
    "std::perror(\"x\");",
    "std::fprintf(stderr, \"x\");",
    "std::fputs(\"x\", stderr);",
    "std::fputc('\\r', stdout);",
    "std::fflush(stdout);",
    "std::FILE* f = stderr; (void)f;",
]


def compiles(flags, body):
    source = HEADERS + "void f() { " + body + " }\n"
    run = subprocess.run([compiler, *flags, "-std=c++20", "-fsyntax-only", "-x", "c++", "-"],
                         input=source, capture_output=True, text=True)
    return run.returncode == 0, run.stderr


faults = []
if "cli" not in options:
    faults.append("the build wrote no compile options for the command line")
for name, flags in sorted(options.items()):
    forced = any(POLICY in f for f in flags)
    if name == "cli" and forced:
        faults.append("the command line is compiled with the policy; it is the one that prints")
    if name != "cli" and not forced:
        faults.append(f"{name} is not compiled with {POLICY}")

layer = next((n for n in sorted(options) if n != "cli" and any(POLICY in f for f in options[n])), None)
if layer:
    for body in ALLOWED:
        ok, errors = compiles(options[layer], body)
        if not ok:
            faults.append(f"{layer}: refused what a library may do: {body}\n{errors}")
    for body in REFUSED:
        ok, errors = compiles(options[layer], body)
        if ok:
            faults.append(f"{layer}: compiled what only the command line may do: {body}")
        elif not re.search(r"frontends.cli", errors):
            faults.append(f"{layer}: refused {body} without naming the rule:\n{errors}")
if "cli" in options:
    for body in REFUSED:
        ok, errors = compiles(options["cli"], body)
        if not ok:
            faults.append(f"cli: refused {body}\n{errors}")

for fault in faults:
    print(fault)
print(f"{len(options)} libraries, {len(ALLOWED) + 2 * len(REFUSED)} files compiled, {len(faults)} faults")
sys.exit(1 if faults else 0)
