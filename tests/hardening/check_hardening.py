#!/usr/bin/env python3
"""Checks that a built program keeps its hardening, so that a toolchain or
flag change cannot drop it silently.

usage: check_hardening.py elf READELF PROGRAM COMPILE_COMMANDS SOURCE_DIR [--x86]
       check_hardening.py pe OBJDUMP PROGRAM [--x86-64]

elf: a position-independent executable with full RELRO (a GNU_RELRO segment
and BIND_NOW) that calls the stack protector's failure handler; and every
source of stats/ and tool/ compiled with -fstack-protector-strong,
-D_FORTIFY_SOURCE=2 and, on x86, -fcf-protection (the statically linked C++
runtime has no fortified calls nor CET notes, so those two show only in the
compile commands).
pe: DYNAMIC_BASE (ASLR), NX_COMPAT and, on x86-64, HIGH_ENTROPY_VA.
"""
import json
import os
import re
import subprocess
import sys


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def check(problems, condition, what):
    print(("ok:      " if condition else "MISSING: ") + what)
    if not condition:
        problems.append(what)


def check_elf(readelf, program, compile_commands, source_dir, x86):
    problems = []
    header = run(readelf, "-hlW", program)
    dynamic = run(readelf, "-dW", program)
    symbols = run(readelf, "--dyn-syms", "-W", program)
    # An executable of type DYN flagged PIE (GNU and LLVM readelf word the type differently).
    check(problems, re.search(r"Type:\s+DYN\b", header) is not None and "PIE" in dynamic.split(), "PIE")
    check(problems, "GNU_RELRO" in header, "RELRO segment")
    check(problems, "BIND_NOW" in dynamic, "BIND_NOW (full RELRO)")
    check(problems, "__stack_chk_fail" in symbols, "stack protector")

    flags = ["-fstack-protector-strong", "-D_FORTIFY_SOURCE=2"] + (["-fcf-protection"] if x86 else [])
    with open(compile_commands, encoding="utf-8") as commands:
        entries = json.load(commands)
    product = [entry for entry in entries
               if os.path.relpath(entry["file"], source_dir).split(os.sep)[0] in ("stats", "tool")]
    check(problems, bool(product), "compile commands of stats/ and tool/")
    for flag in flags:
        unflagged = [os.path.relpath(entry["file"], source_dir) for entry in product
                     if flag not in entry["command"].split()]
        check(problems, not unflagged, flag + (" (not on %s)" % ", ".join(unflagged) if unflagged else ""))
    return problems


def check_pe(objdump, program, x86_64):
    problems = []
    headers = run(objdump, "-p", program)
    for flag in ["DYNAMIC_BASE", "NX_COMPAT"] + (["HIGH_ENTROPY_VA"] if x86_64 else []):
        check(problems, flag in headers.split(), flag)
    return problems


def main():
    kind, tool, program, *rest = sys.argv[1:]
    if kind == "elf":
        problems = check_elf(tool, program, rest[0], rest[1], "--x86" in rest)
    else:
        problems = check_pe(tool, program, "--x86-64" in rest)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
