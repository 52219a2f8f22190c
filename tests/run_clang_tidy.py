#!/usr/bin/env python3
"""Runs clang-tidy on sources with a build's compile commands, less the
options that only GCC knows and clang refuses as errors (GCC's budget for
constant evaluation; clang's own is passed with --extra-arg).

usage: run_clang_tidy.py CLANG_TIDY BUILD_DIR [CLANG_TIDY_ARGUMENT...] SOURCE...
"""
import json
import os
import subprocess
import sys
import tempfile

GCC_ONLY = ("-fconstexpr-ops-limit=",)


def main():
    clang_tidy, build_dir, *arguments = sys.argv[1:]
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    for entry in entries:
        entry["command"] = " ".join(word for word in entry["command"].split(" ") if not word.startswith(GCC_ONLY))
    with tempfile.TemporaryDirectory() as scratch:
        with open(os.path.join(scratch, "compile_commands.json"), "w", encoding="utf-8") as commands:
            json.dump(entries, commands)
        return subprocess.run([clang_tidy, "-p", scratch] + arguments, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
