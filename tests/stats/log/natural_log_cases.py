#!/usr/bin/env python3
"""Writes natural_log_cases.inc: arguments of the logarithm with their
correctly rounded results, computed with mpmath, for the unit tests of every
build. The hard-to-round arguments are read from log_hard_cases.txt beside
this script: the published worst cases of the logarithm.
Usage: natural_log_cases.py > natural_log_cases.inc
       natural_log_cases.py --check natural_log_cases.inc   (fails if it is stale)
"""
import os
import struct
import sys

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from reference_estimate import bits_of, correctly_rounded_log  # noqa: E402

HARD_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "log_hard_cases.txt")


def from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def named_arguments():
    yield "one", 1.0
    for power in list(range(-1074, -1000, 7)) + list(range(-1000, 1024, 37)) + [-1, 1, 2, 1023]:
        yield f"2^{power}", mpmath.ldexp(1, power)
    for k in range(1, 54):
        yield f"1 - 2^-{k}", 1 - 2.0**-k
    for k in range(1, 53):
        yield f"1 + 2^-{k}", 1 + 2.0**-k
    for n in [3, 7, 10, 255, 256, 257, 4095, 4097, 1000001, 2**31 - 1, 4294967294, 4294967295,
              10**12 + 39, 256 * 4294967294, 2**53 - 1]:
        yield f"1/{n}", 1 / n
    for n in [4294967294, 256 * 4294967294]:
        yield f"({n} - 1)/{n}", (n - 1) / n
    for bits, name in [(1, "smallest subnormal"), (3, "3 * 2^-1074"), (2**52 - 1, "largest subnormal"),
                       (2**52, "smallest normal"), (2**52 + 1, "above the smallest normal")]:
        yield name, from_bits(bits)
    yield "largest double", sys.float_info.max
    # Next to where the reduction halves the significand, at sqrt(2).
    switch = float.fromhex("0x1.6a09e667f3bcdp0")
    for scale in [-1, 0, 1, -700]:
        for step in [-1, 0, 1]:
            yield f"sqrt(2) {step:+d} ulp, * 2^{scale}", from_bits(bits_of(switch) + step) * 2.0**scale
    # Next to the midpoints between two table centres i/128.
    for index in [91, 127, 128, 129, 180]:
        midpoint = (index + 0.5) / 128
        for step in [-1, 0, 1]:
            yield f"({index} + 1/2)/128 {step:+d} ulp", from_bits(bits_of(midpoint) + step)


def lines():
    yield "// Made by natural_log_cases.py: {argument bits, ln bits}, rounded to nearest."
    for name, value in named_arguments():
        value = float(value)
        yield f"{{0x{bits_of(value):016x}, 0x{bits_of(correctly_rounded_log(value)):016x}}},  // {name}"
    with open(HARD_CASES, encoding="ascii") as hard_cases:
        for line in hard_cases:
            if line.startswith("0x"):
                value = float.fromhex(line.strip())
                yield f"{{0x{bits_of(value):016x}, 0x{bits_of(correctly_rounded_log(value)):016x}}},"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="ascii") as table:
            committed = table.read().splitlines()
        made = list(lines())
        for number, (old, new) in enumerate(zip(committed, made), 1):
            if old != new:
                print(f"stale: line {number} of {sys.argv[2]} is\n  {old}\nbut is made as\n  {new}")
                return 1
        if len(committed) != len(made):
            print(f"stale: {sys.argv[2]} has {len(committed)} lines, {len(made)} are made")
            return 1
        print(f"current: {sys.argv[2]} is what natural_log_cases.py makes, {len(made)} lines")
        return 0
    for line in lines():
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
