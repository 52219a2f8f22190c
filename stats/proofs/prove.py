#!/usr/bin/env python3
"""Runs Gappa on each case of a proof script: the script's definitions, one
case's proposition, the shared hints and that case's own case splits. Gappa
takes one proposition at a time; its cases are the lines from "#@case NAME:"
to the closing brace, "#@split NAME:" precedes the case splits of case NAME,
"#@common:" and "#@table:" define the texts that COMMON and TABLE stand for
in the propositions, and everything after "#@hints:" is shared.

Prints what Gappa proved of each case, and "proved: every case" when it
proved them all; exits 1 otherwise.

usage: prove.py SCRIPT [--gappa PROGRAM] [--tighten TEXT REPLACEMENT]
  --tighten replaces TEXT in every proposition, to check that Gappa rejects
  a bound below the true error.
"""
import argparse
import concurrent.futures
import re
import subprocess
import sys


def parse(text):
    """(definitions, {case: proposition}, {case: splits}, hints)"""
    definitions = text[:text.index("#@case")]
    hints = text[text.index("\n", text.index("#@hints:")) + 1:]
    macros = {name.upper(): value.strip() for name, value in re.findall(r"^#@(common|table):(.*)$", text, re.M)}
    cases = {}
    for name, body in re.findall(r"^#@case ([^:]+):.*?\n(\{.*?\})\s*$", text, re.M | re.S):
        for macro, value in macros.items():
            body = body.replace(macro, value)
        cases[name] = body
    splits = {name: lines for name, lines in re.findall(r"^#@split ([^:]+):.*\n((?:[^#\n].*\n)+)", text, re.M)}
    return definitions, cases, splits, hints


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script")
    parser.add_argument("--gappa", default="gappa")
    parser.add_argument("--tighten", nargs=2, metavar=("TEXT", "REPLACEMENT"))
    options = parser.parse_args()
    with open(options.script, encoding="utf-8") as script:
        definitions, cases, splits, hints = parse(script.read())
    if not cases:
        sys.exit("prove.py: no case in " + options.script)
    def prove(name):
        proposition = cases[name].replace(*options.tighten) if options.tighten else cases[name]
        source = definitions + proposition + "\n" + hints + splits.get(name, "")
        return subprocess.run([options.gappa], input=source, capture_output=True, text=True)

    # The cases are independent: Gappa proves them side by side.
    with concurrent.futures.ThreadPoolExecutor() as pool:
        runs = dict(zip(cases, pool.map(prove, cases)))
    failed = 0
    for name, run in runs.items():
        output = run.stdout + run.stderr
        problems = [line for line in output.splitlines() if line.startswith("Error") or line.startswith("  BND")]
        results = [line.strip() for line in output.splitlines()
                   if line.startswith("  ") and " in [" in line and not line.startswith("  BND")]
        if run.returncode != 0 or problems:
            failed += 1
            print("case %s: NOT PROVED (status %d)" % (name, run.returncode))
            print("\n".join("  " + line for line in problems or output.splitlines()[-5:]))
        else:
            print("case %s: proved" % name)
        print("\n".join("  " + line for line in results))
    if failed:
        print("%d of %d cases not proved" % (failed, len(cases)))
        return 1
    print("proved: every case (%d)" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
