#!/usr/bin/env python3
"""Runs Gappa on each case of a proof script: the script's definitions, one
case's proposition, the shared hints and that case's own case splits. Gappa
takes one proposition at a time; its cases are the lines from "#@case NAME:"
to the closing brace, "#@split NAME:" precedes the case splits of case NAME,
"#@define NAME: TEXT" (continued on indented lines) defines the text that
the word NAME stands for in the propositions, and everything after
"#@hints:" is shared.

A case is proved when Gappa proves its proposition and warns of nothing
but what ACCEPTED_WARNINGS names. Prints what Gappa proved of each case,
and "proved: every case (N)" when it proved them all; exits 1 otherwise.

usage: prove.py SCRIPT [--gappa PROGRAM] [--replace TEXT REPLACEMENT]...
                [--tighten TEXT REPLACEMENT]... [--refuted] [--evidence CASE PATTERN]
  --replace replaces TEXT, which must occur, anywhere in the script: a fault
  put into the proof, which must then fail.
  --tighten replaces TEXT in the goals of the propositions, to check that
  Gappa rejects a bound below the true error; with --refuted, the run passes
  only if Gappa finds the goal of every case whose goal changed not
  satisfied, with no warning but the accepted ones and GAVE_UP (a rejected
  warning there is a broken script, not a refusal), and prints "refused:
  every tightened case" and the cases left unchanged.
  --evidence names what a fault must make Gappa say: a warning of case CASE
  that the regular expression PATTERN matches, the terms of its difference
  sorted (see `canonical`). Prints "evidence in case
  CASE: WARNING" if there is one, and otherwise "NO EVIDENCE in case CASE",
  with how many cases were not proved.
"""
import argparse
import concurrent.futures
import re
import subprocess
import sys

# The warnings that leave a proof whole, each with the reason. Any other
# warning fails the case: among them a rewriting whose two sides are "not
# trivially equal", and a rewriting that divides by an expression "assumed
# to be nonzero" because its hint states no condition { X <> 0 } (a hint
# with one applies only where Gappa proves the condition). A variable is
# accepted unbound only where another case bounds it, so that a mistyped
# name still fails.
ACCEPTED_WARNINGS = [
    (re.compile(r"no need for the rewriting at line \d+ column \d+"),
     "unused hints: Gappa proved the case's goal without them, so they add nothing the proof relies on"),
    (re.compile(r"(\w+?)_? is a variable without definition, yet it is unbound"),
     "inputs of other cases: this case's proposition does not mention them, so none of its bounds rests on them"),
]

# In a refutation alone: Gappa may stop at its limit of iterations as it
# splits ever further to prove a bound below the true error, which is one
# more way of not proving it and says nothing of the script (Gappa 1.6
# reaches the limit in some runs of the same case and not in others).
GAVE_UP = (re.compile(r"maximum number of iterations reached"), "iteration limits, in a refutation")


def parse(text):
    """(definitions, {case: proposition}, {case: splits}, hints)"""
    definitions = text[:text.index("#@case")]
    hints = text[text.index("\n", text.index("#@hints:")) + 1:]
    macros = {name: " ".join(value.split())
              for name, value in re.findall(r"^#@define ([A-Z_0-9]+):(.*?\n)(?=\S|\Z)", text, re.M | re.S)}
    cases = {}
    for name, body in re.findall(r"^#@case ([^:]+):.*?\n(\{.*?\})\s*$", text, re.M | re.S):
        if macros:
            body = re.sub(r"\b(%s)\b" % "|".join(macros), lambda word: macros[word.group(1)], body)
        cases[name] = body
    splits = {name: lines for name, lines in re.findall(r"^#@split ([^:]+):.*\n((?:[^#\n].*\n)+)", text, re.M)}
    return definitions, cases, splits, hints


def warnings_of(output):
    """Gappa's warnings, each with its indented continuation lines."""
    warnings = []
    in_warning = False
    for line in output.splitlines():
        if line.startswith("Warning: "):
            warnings.append(line[len("Warning: "):].strip())
            in_warning = True
        elif in_warning and line.startswith(" "):
            warnings[-1] += " " + line.strip()
        else:
            in_warning = False
    return warnings


def canonical(warning):
    """The warning with the terms of its difference, if it has one, in sorted
    order, each as "+ TERM" or "- TERM": Gappa prints them in an order that
    changes from run to run."""
    head, separator, difference = warning.partition("Difference: ")
    if not separator:
        return warning
    text = difference.strip()
    text = text if text.startswith("-") else "+" + text
    terms = []
    depth = 0
    start = 0
    for at, char in enumerate(text):
        depth += (char == "(") - (char == ")")
        if depth == 0 and at > start and text[at - 1:at + 2] in (" + ", " - "):
            terms.append(text[start:at].strip())
            start = at
    terms.append(text[start:].strip())
    return head + separator + " ".join(sorted(term[0] + " " + term[1:].strip() for term in terms))


def accepted_kind(warning, name, propositions):
    """The index in ACCEPTED_WARNINGS of the warning of case NAME, or None."""
    for kind, (pattern, _) in enumerate(ACCEPTED_WARNINGS):
        found = pattern.match(warning)
        if found and (not found.groups() or any(re.search(r"\b%s\b" % re.escape(found.group(1)), body)
                                                for other, body in propositions.items() if other != name)):
            return kind
    return None


def tightened(proposition, tightenings):
    hypotheses, goal = proposition.split("->", 1)
    for text, replacement in tightenings:
        goal = goal.replace(text, replacement)
    return hypotheses + "->" + goal


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script")
    parser.add_argument("--gappa", default="gappa")
    parser.add_argument("--replace", nargs=2, action="append", default=[], metavar=("TEXT", "REPLACEMENT"))
    parser.add_argument("--tighten", nargs=2, action="append", default=[], metavar=("TEXT", "REPLACEMENT"))
    parser.add_argument("--refuted", action="store_true")
    parser.add_argument("--evidence", nargs=2, metavar=("CASE", "PATTERN"))
    options = parser.parse_args()
    with open(options.script, encoding="utf-8") as script:
        text = script.read()
    for old, new in options.replace:
        if old not in text:
            sys.exit("prove.py: %r is not in %s" % (old, options.script))
        text = text.replace(old, new)
    definitions, cases, splits, hints = parse(text)
    if not cases:
        sys.exit("prove.py: no case in " + options.script)
    propositions = {name: tightened(body, options.tighten) for name, body in cases.items()}
    unchanged = [name for name in cases if options.tighten and propositions[name] == cases[name]]

    def prove(name):
        source = definitions + propositions[name] + "\n" + hints + splits.get(name, "")
        return subprocess.run([options.gappa], input=source, capture_output=True, text=True)

    # The cases are independent: Gappa proves them side by side.
    with concurrent.futures.ThreadPoolExecutor() as pool:
        runs = dict(zip(cases, pool.map(prove, cases)))
    failed = []
    refused = []
    broken = []
    evidence = []
    for name, run in runs.items():
        output = run.stdout + run.stderr
        problems = [line for line in output.splitlines() if line.startswith("Error") or line.startswith("  BND")]
        kinds = [accepted_kind(warning, name, propositions) for warning in warnings_of(output)]
        gave_up = [warning for warning, kind in zip(warnings_of(output), kinds)
                   if kind is None and options.refuted and GAVE_UP[0].match(warning)]
        rejected = [warning for warning, kind in zip(warnings_of(output), kinds)
                    if kind is None and warning not in gave_up]
        results = [line.strip() for line in output.splitlines()
                   if line.startswith("  ") and " in [" in line and not line.startswith("  BND")]
        if options.evidence and name == options.evidence[0]:
            evidence += [canonical(warning) for warning in rejected
                         if re.search(options.evidence[1], canonical(warning))]
        if run.returncode != 0 or problems or rejected:
            failed.append(name)
            if rejected:
                broken.append(name)
            elif "Error: some properties were not satisfied" in output:
                refused.append(name)
            reasons = ["warning not accepted: " + warning for warning in rejected] + problems
            print("case %s: NOT PROVED (status %d)" % (name, run.returncode))
            print("\n".join("  " + line for line in reasons or output.splitlines()[-5:]))
        else:
            print("case %s: proved" % name)
        print("\n".join("  " + line for line in results))
        accepted = [(kinds.count(kind), reason.split(":")[0]) for kind, (_, reason) in enumerate(ACCEPTED_WARNINGS)]
        accepted.append((len(gave_up), GAVE_UP[1]))
        if any(count for count, _ in accepted):
            print("  accepted warnings: " + ", ".join("%d %s" % pair for pair in accepted if pair[0]))
    if options.evidence:
        if evidence:
            print("evidence in case %s: %s" % (options.evidence[0], evidence[0]))
        else:
            print("NO EVIDENCE in case %s; %d of %d cases not proved" % (options.evidence[0], len(failed), len(cases)))
        return 0 if evidence else 1
    if options.refuted:
        if broken:
            print("BROKEN: a rejected warning in " + ", ".join(broken))
            return 1
        if unchanged:
            print("not tightened: " + ", ".join(unchanged))
        expected = [name for name in cases if name not in unchanged]
        missed = [name for name in expected if name not in refused]
        if missed or not expected:
            print("NOT REFUSED: " + ", ".join(missed or ["no case was tightened"]))
            return 1
        print("refused: every tightened case (%d)" % len(expected))
        return 0
    if failed:
        print("%d of %d cases not proved" % (len(failed), len(cases)))
        return 1
    print("proved: every case (%d)" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
