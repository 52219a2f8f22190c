#!/usr/bin/env python3
"""Checks that a built program keeps its hardening, so that a toolchain or
flag change cannot drop it silently.

usage: check_hardening.py elf READELF PROGRAM COMPILE_COMMANDS SOURCE_DIR [--x86 | --arm64]
       check_hardening.py pe OBJDUMP PROGRAM [--x86-64]
       check_hardening.py flags COMPILE_COMMANDS SOURCE_DIR FOLDER FLAG...

elf: a position-independent executable with full RELRO (a GNU_RELRO segment
and BIND_NOW) that calls the stack protector's failure handler; and every
source of stats/ and tool/ compiled with -fstack-protector-strong,
-D_FORTIFY_SOURCE=2 and, on x86, -fcf-protection, on 64-bit ARM
-mbranch-protection=standard (the statically linked C++ runtime has no
fortified calls nor CET or BTI notes, so those show only in the compile
commands).
pe: DYNAMIC_BASE (ASLR), NX_COMPAT and, on x86-64, HIGH_ENTROPY_VA.
flags: every source of FOLDER compiled with each FLAG.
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


def check_elf(readelf, program, compile_commands, source_dir, processor):
    problems = []
    header = run(readelf, "-hlW", program)
    dynamic = run(readelf, "-dW", program)
    symbols = run(readelf, "--dyn-syms", "-W", program)
    # An executable of type DYN flagged PIE (GNU and LLVM readelf word the type differently).
    check(problems, re.search(r"Type:\s+DYN\b", header) is not None and "PIE" in dynamic.split(), "PIE")
    check(problems, "GNU_RELRO" in header, "RELRO segment")
    check(problems, "BIND_NOW" in dynamic, "BIND_NOW (full RELRO)")
    check(problems, "__stack_chk_fail" in symbols, "stack protector")

    flags = ["-fstack-protector-strong", "-D_FORTIFY_SOURCE=2"] + {
        "--x86": ["-fcf-protection"], "--arm64": ["-mbranch-protection=standard"]}.get(processor, [])
    return problems + check_flags(compile_commands, source_dir, ["stats", "tool"], flags)


def check_flags(compile_commands, source_dir, folders, flags):
    problems = []
    with open(compile_commands, encoding="utf-8") as commands:
        entries = json.load(commands)
    product = [entry for entry in entries
               if os.path.relpath(entry["file"], source_dir).split(os.sep)[0] in folders]
    check(problems, bool(product), "compile commands of %s" % " and ".join(folder + "/" for folder in folders))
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
    kind, *rest = sys.argv[1:]
    if kind == "elf":
        problems = check_elf(*rest[:4], rest[4] if len(rest) > 4 else None)
    elif kind == "pe":
        problems = check_pe(rest[0], rest[1], "--x86-64" in rest)
    else:
        problems = check_flags(rest[0], rest[1], [rest[2]], rest[3:])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
