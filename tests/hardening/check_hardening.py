#!/usr/bin/env python3
"""Checks that a built program keeps its hardening, so that a toolchain or
flag change cannot drop it silently.

usage: check_hardening.py elf READELF PROGRAM COMPILE_COMMANDS SOURCE_DIR dynamic|static-pie|static [--x86 | --arm64]
       check_hardening.py pe OBJDUMP PROGRAM OLDEST_WINDOWS [--x86-64]   (OLDEST_WINDOWS: MAJOR.MINOR)
       check_hardening.py flags COMPILE_COMMANDS SOURCE_DIR FOLDER FLAG... [--append FLAG]

elf: a position-independent executable with full RELRO (a GNU_RELRO segment
and BIND_NOW) that calls the stack protector's failure handler, linked as
said: dynamic (with a program interpreter), static-pie (none, and still a
PIE) or static (none, at a fixed address, where the target's C library has
no static PIE: then RELRO is the segment alone, with nothing bound lazily,
as there is no dynamic linking at all); and every
source of stats/ and tool/ compiled with -fstack-protector-strong,
-D_FORTIFY_SOURCE=2 and, on x86, -fcf-protection, on 64-bit ARM
-mbranch-protection=standard (the statically linked C++ runtime has no
fortified calls nor CET or BTI notes, so those show only in the compile
commands).
pe: DYNAMIC_BASE (ASLR), NX_COMPAT and, on x86-64, HIGH_ENTROPY_VA; and the
oldest Windows that the build states (CMakeLists.txt: Windows 7, 6.1) as the
subsystem and operating system versions, which a Windows older than that
refuses to start.
flags: every source of FOLDER compiled with each FLAG, where a flag -NAME=VALUE
must be the last -NAME= of the command, and with no mode that reassociates or
approximates double arithmetic left on at the end of it. --append adds FLAG to
the end of every command first, to see the check refuse a later flag.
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


def check_elf(readelf, program, compile_commands, source_dir, linkage, processor):
    problems = []
    header = run(readelf, "-hlW", program)
    dynamic = run(readelf, "-dW", program)
    # A static program has no dynamic symbols: its own table names the handler.
    symbols = run(readelf, "--dyn-syms" if linkage == "dynamic" else "--syms", "-W", program)
    check(problems, ("INTERP" in header.split()) == (linkage == "dynamic"),
          "linked " + linkage + (" (a program interpreter)" if linkage == "dynamic" else " (no program interpreter)"))
    if linkage == "static":
        check(problems, re.search(r"Type:\s+EXEC\b", header) is not None and not dynamic.strip().startswith("Dynamic"),
              "no dynamic section (nothing bound lazily)")
    else:
        # An executable of type DYN flagged PIE (GNU and LLVM readelf word the type differently).
        check(problems, re.search(r"Type:\s+DYN\b", header) is not None and "PIE" in dynamic.split(), "PIE")
        check(problems, "BIND_NOW" in dynamic, "BIND_NOW (full RELRO)")
    check(problems, "GNU_RELRO" in header, "RELRO segment")
    check(problems, "__stack_chk_fail" in symbols, "stack protector")

    flags = ["-fstack-protector-strong", "-D_FORTIFY_SOURCE=2"] + {
        "--x86": ["-fcf-protection"], "--arm64": ["-mbranch-protection=standard"]}.get(processor, [])
    return problems + check_flags(compile_commands, source_dir, ["stats", "tool"], flags)


# The modes of GCC and Clang that reassociate or approximate double
# arithmetic, each with the flag that turns it off again; the last of the
# two in a command decides.
ARITHMETIC_MODES = [("-ffast-math", "-fno-fast-math"),
                    ("-funsafe-math-optimizations", "-fno-unsafe-math-optimizations"),
                    ("-fassociative-math", "-fno-associative-math"),
                    ("-freciprocal-math", "-fno-reciprocal-math"),
                    ("-fapprox-func", "-fno-approx-func"),
                    ("-ffinite-math-only", "-fno-finite-math-only")]


def has_flag(arguments, flag):
    """Whether the command ends up with FLAG: for -NAME=VALUE, whether the
    last -NAME= is it."""
    if "=" in flag:
        option = flag[:flag.index("=") + 1]
        values = [argument for argument in arguments if argument.startswith(option)]
        return bool(values) and values[-1] == flag
    return flag in arguments


def arithmetic_modes(arguments):
    """The modes that change double arithmetic left on in a command."""
    modes = [on for on, off in ARITHMETIC_MODES
             if on in arguments and (off not in arguments or arguments[::-1].index(on) < arguments[::-1].index(off))]
    optimizations = [argument for argument in arguments if argument.startswith("-O")]
    if optimizations and optimizations[-1] == "-Ofast":
        modes.append("-Ofast")
    models = [argument for argument in arguments if argument.startswith("-ffp-model=")]
    if models and models[-1] != "-ffp-model=strict" and models[-1] != "-ffp-model=precise":
        modes.append(models[-1])
    return modes


def check_flags(compile_commands, source_dir, folders, flags, appended=(), arithmetic=False):
    problems = []
    with open(compile_commands, encoding="utf-8") as commands:
        entries = json.load(commands)
    product = [(os.path.relpath(entry["file"], source_dir), entry["command"].split() + list(appended))
               for entry in entries if os.path.relpath(entry["file"], source_dir).split(os.sep)[0] in folders]
    check(problems, bool(product), "compile commands of %s" % " and ".join(folder + "/" for folder in folders))
    for flag in flags:
        unflagged = [source for source, arguments in product if not has_flag(arguments, flag)]
        check(problems, not unflagged, flag + (" (not on %s)" % ", ".join(unflagged) if unflagged else ""))
    if arithmetic:
        changed = ["%s (%s)" % (source, " ".join(arithmetic_modes(arguments)))
                   for source, arguments in product if arithmetic_modes(arguments)]
        check(problems, not changed,
              "IEEE double arithmetic" + (" (not on %s)" % ", ".join(changed) if changed else ""))
    return problems


def check_pe(objdump, program, oldest_windows, x86_64):
    """The PE program's hardening, and the oldest Windows that its header
    names, `oldest_windows` (MAJOR.MINOR, as the build states it)."""
    problems = []
    headers = run(objdump, "-p", program)
    for flag in ["DYNAMIC_BASE", "NX_COMPAT"] + (["HIGH_ENTROPY_VA"] if x86_64 else []):
        check(problems, flag in headers.split(), flag)
    for field in ("Subsystem", "OSystem"):
        version = re.search(r"Major%sVersion\s+(\d+)\s+Minor%sVersion\s+(\d+)" % (field, field), headers)
        check(problems, version is not None and ".".join(version.groups()) == oldest_windows,
              "%s version %s" % ({"OSystem": "operating system"}.get(field, field.lower()), oldest_windows)
              + (" (it is %s.%s)" % version.groups() if version else ""))
    return problems


def main():
    kind, *rest = sys.argv[1:]
    if kind == "elf":
        problems = check_elf(*rest[:5], rest[5] if len(rest) > 5 else None)
    elif kind == "pe":
        problems = check_pe(rest[0], rest[1], rest[2], "--x86-64" in rest)
    else:
        appended = rest[rest.index("--append") + 1:] if "--append" in rest else []
        flags = rest[3:rest.index("--append")] if "--append" in rest else rest[3:]
        problems = check_flags(rest[0], rest[1], [rest[2]], flags, appended, arithmetic=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
