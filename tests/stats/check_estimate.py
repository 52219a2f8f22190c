#!/usr/bin/env python3
"""Checks the estimate's numbers bit for bit against mpmath. "log": a million
seeded random arguments of natural_log, half of them quotients k/n as the
estimate forms them, half spread over the bit patterns of (0, 1]. "entropy":
200 000 seeded random tables of 2 to 4 counts up to the counter ceiling, whose
reference entropy takes each logarithm correctly rounded and every other
step in double, in the defined order. The program under test prints the
results (estimate_values).
Usage: check_estimate.py log|entropy [--count N] -- COMMAND...
"""
import argparse
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from reference_estimate import COUNTER_CEILING, bits_of, correctly_rounded_log, entropy_of_counts  # noqa: E402

SEED = 20261220


def log_cases(count):
    generator = random.Random(SEED)
    for index in range(count):
        if index % 2 == 0:
            largest = 5 * 10**9 if index % 4 == 0 else 256 * COUNTER_CEILING
            total = generator.randint(1, largest)
            value = generator.randint(1, total) / total
        else:
            value = struct.unpack("<d", struct.pack("<Q", generator.randint(1, bits_of(1.0))))[0]
        yield f"{bits_of(value):x}", bits_of(correctly_rounded_log(value))


def entropy_cases(count):
    generator = random.Random(SEED)
    for _ in range(count):
        # Small and large counts alike: a random number of bits for each.
        counts = [generator.randint(1, min(COUNTER_CEILING, 2 ** generator.randint(1, 32)))
                  for _ in range(generator.randint(2, 4))]
        total = sum(counts)
        yield " ".join(map(str, [total] + counts)), bits_of(entropy_of_counts(counts, total))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["log", "entropy"])
    parser.add_argument("--count", type=int)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()

    if options.mode == "log":
        cases = list(log_cases(options.count or 1_000_000))
    else:
        cases = list(entropy_cases(options.count or 200_000))
    feed = "".join(line + "\n" for line, _ in cases).encode()
    run = subprocess.run(options.command + [options.mode], input=feed, capture_output=True, check=False)
    if run.returncode != 0:
        print(f"program failed with status {run.returncode}: {run.stderr.decode(errors='replace')}")
        return 1
    results = [int(word, 16) for word in run.stdout.decode().split()]
    if len(results) != len(cases):
        print(f"{len(cases)} inputs, {len(results)} results")
        return 1
    wrong = 0
    for (line, expected), result in zip(cases, results):
        if result != expected:
            wrong += 1
            if wrong <= 10:
                print(f"{options.mode} {line}: got {result:016x}, expected {expected:016x}")
    print(f"{options.mode}: {len(cases)} inputs, {wrong} not bit-identical with the reference")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
