#!/usr/bin/env python3
"""Compiles stats/double_evaluation.hpp with the estimate's own flags, which
must pass, then with each flag that changes double arithmetic placed after
them, which must stop the build with the guard's message.

usage: double_evaluation_guard.py COMPILER COMPILER_ID SOURCE_DIR [FLAG...]
  COMPILER_ID is CMake's (GNU, Clang); FLAG... the estimate's flags.
"""
import subprocess
import sys

# (flags, compilers that announce the mode): Clang announces -ffast-math
# and -ffinite-math-only only; the flags test reads its other modes from the
# compile commands.
CASES = [
    (["-ffast-math"], {"GNU", "Clang"}),
    (["-Ofast"], {"GNU", "Clang"}),
    (["-fassociative-math", "-fno-signed-zeros", "-fno-trapping-math"], {"GNU"}),
    (["-funsafe-math-optimizations"], {"GNU"}),
    (["-freciprocal-math"], {"GNU"}),
    (["-ffinite-math-only"], {"GNU", "Clang"}),
]


def compile_guard(compiler, source_dir, flags):
    command = [compiler, "-std=c++20", "-fsyntax-only", "-I", source_dir, *flags, "-x", "c++", "-"]
    return subprocess.run(command, input="#include <stats/double_evaluation.hpp>\n",
                          capture_output=True, text=True)


def main():
    compiler, compiler_id, source_dir, *own_flags = sys.argv[1:]
    failures = 0
    run = compile_guard(compiler, source_dir, own_flags)
    print(("ok:     " if run.returncode == 0 else "FAILED: ") + "builds with " + " ".join(own_flags))
    failures += run.returncode != 0
    cases = [flags for flags, announced in CASES if compiler_id in announced]
    if "-mfpmath=sse" in own_flags:
        cases.append(["-mfpmath=387"])
    for flags in cases:
        run = compile_guard(compiler, source_dir, own_flags + flags)
        stopped = run.returncode != 0 and "the estimate needs" in run.stderr
        message = next((line for line in run.stderr.splitlines() if "the estimate needs" in line), run.stderr.strip())
        print(("ok:     " if stopped else "FAILED: ") + " ".join(flags) + ": " + (message or "builds"))
        failures += not stopped
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
