#!/usr/bin/env python3
"""Holds the logarithm's proofs to the code.

- The constants of fast_path.g and the coefficients of series_error.sollya
  are exactly those the code builds, as proof_inputs prints them, and the
  script has no constant the code lacks.
- The hypotheses fast_path.g takes from the constants' construction hold,
  measured with mpmath at 400 bits: the error of ln 2 in three parts, of each
  table entry, and the ranges of ln c and of atanh(z); the series' bound is
  the one series_error.sollya proves.
- The code's reduction keeps every argument in the ranges the cases cover:
  at every boundary between centres and 1 ulp either side, in several
  binades and among the subnormals, at 1, sqrt(2) and the largest double.
- The code's acceptance bound is wide enough for the error bound proved.

Prints each check and "checked: the proofs' inputs are the code's" when all
hold; exits 1 otherwise.

usage: check_proof_inputs.py PROOF_INPUTS FAST_PATH_G SERIES_ERROR_SOLLYA
"""
import math
import re
import struct
import subprocess
import sys
from fractions import Fraction

import mpmath

mpmath.mp.prec = 400
DYADIC = r"-?\d+b-?\d+"
problems = []


def check(condition, what):
    print(("ok:       " if condition else "MISMATCH: ") + what)
    if not condition:
        problems.append(what)


def dyadic(text):
    if text == "0":
        return Fraction(0)
    significand, exponent = text.split("b")
    return Fraction(int(significand)) * Fraction(2) ** int(exponent)


def sum_of_dyadics(text):
    """The value of "A + B - C" of dyadic numbers."""
    terms = re.findall(r"([+-]?)\s*(%s)" % DYADIC, text.replace(" ", ""))
    return sum((-1 if sign == "-" else 1) * dyadic(term) for sign, term in terms)


def mp(value):
    return mpmath.mpf(value.numerator) / value.denominator


def nearest(value, bits=53):
    """The value, an mpf, rounded to nearest with BITS significant bits."""
    with mpmath.workprec(bits):
        rounded = +value
    if rounded == 0:
        return Fraction(0)
    sign = -1 if rounded < 0 else 1
    return sign * Fraction(int(rounded.man)) * Fraction(2) ** int(rounded.exp)


def double_double(value):
    high = nearest(value)
    return high, nearest(value - mp(high))


def log2_of(value):
    return float(mpmath.log(abs(value), 2)) if value != 0 else -math.inf


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def code_constants(program):
    output = subprocess.run([program, "constants"], check=True, capture_output=True, text=True).stdout
    constants = {name: dyadic(value) for name, value in re.findall(r"^(\w+) = (\S+);$", output, re.M)}
    table = {int(index): (dyadic(high), dyadic(low))
             for index, high, low in re.findall(r"^centre (\d+) (\S+) (\S+)$", output, re.M)}
    return constants, table


def interval(text, pattern):
    """The bounds [a, b] of the first "PATTERN in [a, b]" in the text."""
    found = re.search(re.escape(pattern) + r" in \[([^,\]]+), ([^\]]+)\]", text)
    if not found:
        sys.exit("check_proof_inputs.py: no %r in the proof" % pattern)
    return [dyadic(bound) if "b" in bound else Fraction(bound) for bound in found.groups()]


def upper_bound(text, pattern):
    """The bound b of the first "|PATTERN| <= b" in the text."""
    found = re.search(re.escape("|" + pattern + "|") + r" <= (%s|[\d.]+)" % DYADIC, text)
    if not found:
        sys.exit("check_proof_inputs.py: no bound on |%s| in the proof" % pattern)
    return dyadic(found.group(1)) if "b" in found.group(1) else Fraction(found.group(1))


def case_text(script, name):
    found = re.search(r"^#@case %s:.*?\n(\{.*?\})" % re.escape(name), script, re.M | re.S)
    if not found:
        sys.exit("check_proof_inputs.py: no case %r in the proof" % name)
    return found.group(1)


def check_copies(constants, proof, series):
    definitions = proof[:proof.index("#@case")]
    copied = {name: dyadic(value) for name, value in re.findall(r"\b(\w+) = (%s);" % DYADIC, definitions)}
    gappa_names = ["T3_hi", "T3_lo", "T5_hi", "T5_lo", "C7", "C9", "LN2_HI", "LN2_REST_HI", "LN2_REST_LO"]
    for name in gappa_names:
        check(copied.get(name) == constants[name], "fast_path.g: %s is the code's" % name)
    extra = sorted(set(copied) - set(gappa_names))
    check(not extra, "fast_path.g: no constant the code lacks" + (" (%s)" % ", ".join(extra) if extra else ""))
    coefficients = {name: sum_of_dyadics(value) for name, value in re.findall(r"^(t\d+) = ([^;]+);", series, re.M)}
    expected = {"t3": constants["T3_hi"] + constants["T3_lo"], "t5": constants["T5_hi"] + constants["T5_lo"],
                "t7": constants["C7"], "t9": constants["C9"]}
    for name, value in expected.items():
        check(coefficients.get(name) == value, "series_error.sollya: %s is the code's" % name)
    check(set(coefficients) == set(expected), "series_error.sollya: no coefficient the code lacks")


def check_construction(constants, table, proof, series):
    ln2 = mpmath.log(2)
    # Each constant is what its construction means to give, rounded from the
    # exact value: a constant changed in the code fails here.
    ln2_high = Fraction(int(mpmath.floor(ln2 * 2 ** 42)), 2 ** 42)
    rest_high, rest_low = double_double(ln2 - mp(ln2_high))
    meant = {"T3_hi": double_double(mpmath.mpf(1) / 3)[0], "T3_lo": double_double(mpmath.mpf(1) / 3)[1],
             "T5_hi": double_double(mpmath.mpf(1) / 5)[0], "T5_lo": double_double(mpmath.mpf(1) / 5)[1],
             "C7": nearest(mpmath.mpf(1) / 7), "C9": nearest(mpmath.mpf(1) / 9), "LN2_HI": ln2_high,
             "LN2_REST_HI": rest_high, "LN2_REST_LO": rest_low,
             "reduction_limit": nearest(mpmath.sqrt(2))}
    for name, value in meant.items():
        check(constants[name] == value, "the code's %s is its exact value rounded" % name)
    unrounded = [index for index, entry in table.items()
                 if index != 128 and entry != double_double(mpmath.log(mpmath.mpf(index) / 128))]
    check(not unrounded, "the code's table: each entry the double-double nearest ln(i/128)"
          + (" (not: %s)" % ", ".join(map(str, unrounded)) if unrounded else ""))
    split = constants["LN2_HI"] + constants["LN2_REST_HI"] + constants["LN2_REST_LO"]
    error = mp(split) - ln2
    low, high = interval(proof, "LN2x - LN2")
    check(mp(low) <= error <= mp(high), "ln 2 in three parts: off by 2^%.2f, within +-2^%.2f"
          % (log2_of(error), log2_of(min(-low, high))))
    check(constants["LN2_HI"].denominator <= 2 ** 42 and abs(constants["LN2_HI"]) < 1,
          "ln2_high has at most 42 significant bits, so e * ln2_high is exact for |e| <= 2^11")

    low, high = interval(proof, "L - LNC")
    low_part = upper_bound(proof, "L_lo")
    worst_error = max(abs(mp(entry_high + entry_low) - mpmath.log(mpmath.mpf(index) / 128))
                      for index, (entry_high, entry_low) in table.items())
    worst_low = max(abs(entry_low) for _, entry_low in table.values())
    check(set(table) == set(range(91, 182)), "the table has the centres i/128, i = 91 to 181")
    check(table.get(128) == (0, 0), "the table entry of the centre 1 is 0")
    check(-mp(low) >= worst_error and mp(high) >= worst_error,
          "table entries: off by at most 2^%.2f, within +-2^%.2f" % (log2_of(worst_error), log2_of(min(-low, high))))
    check(worst_low <= low_part, "table entries: |L_lo| at most 2^%.2f, within 2^%.2f"
          % (log2_of(worst_low), log2_of(low_part)))
    for name, indices in [("exponent above 0", range(91, 182)), ("exponent below 0", range(91, 182)),
                          ("centre below 1", range(91, 128)), ("centre above 1", range(129, 182))]:
        text = case_text(proof, name)
        ln_low, ln_high = interval(text, "LNC")
        high_low, high_high = interval(text, "L_hi")
        inside = all(mp(ln_low) <= mpmath.log(mpmath.mpf(index) / 128) <= mp(ln_high)
                     and high_low <= table[index][0] <= high_high for index in indices)
        check(inside, "case %s: ln c and L_hi of its centres within its ranges" % name)

    # |z| = |m - c| / (m + c) with 2^-53 <= |m - c| and m + c <= 2 sqrt(2)
    # for m other than c, and |z| <= 1/363 (series_error.sollya).
    smallest = mpmath.atanh(mpmath.mpf(2) ** -53 / (2 * mpmath.sqrt(2)))
    largest = mpmath.atanh(mpmath.mpf(1) / 363)
    atanh = re.search(r"^#@define ATANH:(.*?\n)(?=\S)", proof, re.M | re.S).group(1)
    for where, (at_low, at_high) in [("the case atanh", interval(case_text(proof, "atanh"), "AT")),
                                     ("the cases of the sum", interval(atanh, "|AT|"))]:
        check(mp(at_low) <= smallest and largest <= mp(at_high),
              "|atanh(z)| from 2^%.2f to 2^%.2f, within [2^%.2f, %s] (%s)"
              % (log2_of(smallest), log2_of(largest), log2_of(at_low), float(at_high), where))
    claimed = int(re.search(r"^claimed = (-?\d+);", series, re.M).group(1))
    check(upper_bound(case_text(proof, "atanh"), "(ZP - AT) / AT") == Fraction(2) ** claimed,
          "the series' bound in fast_path.g is the 2^%d series_error.sollya proves" % claimed)


def reduction_arguments(constants):
    """Every boundary between centres in [sqrt(1/2), sqrt(2)] and 1 ulp either
    side, in several binades and as subnormals, with the edges of the range."""
    limit = float(constants["reduction_limit"])
    boundaries = [(2 * index - 1) / 256 for index in range(91, 183)]
    means = [m for boundary in boundaries for m in (math.nextafter(boundary, 0), boundary, math.nextafter(boundary, 2))]
    means += [1.0, math.nextafter(1.0, 0), math.nextafter(1.0, 2), limit, math.nextafter(limit, 0),
              math.nextafter(limit, 2), limit / 2, math.nextafter(limit / 2, 0), math.nextafter(limit / 2, 2)]
    means = [m for m in means if limit / 2 <= m <= 2 * limit]
    arguments = {x for m in means for x in (m, m * 2.0, m / 2.0, m * 2.0 ** 600, m * 2.0 ** -600, m * 2.0 ** 1023,
                                            m * 2.0 ** -1022, m * 2.0 ** -1040, m * 2.0 ** -1070)
                 if 0 < x < math.inf}
    tiny = 2.0 ** -1074
    arguments |= {tiny, 2 * tiny, 3 * tiny, 2.0 ** -1022 - tiny, 2.0 ** -1022, math.nextafter(2.0 ** -1022, 1),
                  sys.float_info.max, math.nextafter(sys.float_info.max, 0), 2.0, 0.5}
    return sorted(arguments)


def check_reduction(program, constants, proof):
    arguments = reduction_arguments(constants)
    output = subprocess.run([program, "reduce", *("%016x" % bits_of(x) for x in arguments)],
                            check=True, capture_output=True, text=True).stdout
    atanh_case = case_text(proof, "atanh")
    m_low, m_high = interval(atanh_case, "m")
    difference_low, difference_high = interval(atanh_case, "m - c")
    exponent_low = interval(case_text(proof, "exponent below 0"), "e")[0]
    exponent_high = interval(case_text(proof, "exponent above 0"), "e")[1]
    wrong = []
    centres = 0
    for line in output.splitlines():
        bits, exponent, m_bits, index, scaled = line.split()
        x = Fraction(double_of(int(bits, 16)))
        exponent, index, scaled = int(exponent), int(index), int(scaled)
        m = Fraction(double_of(int(m_bits, 16)))
        centre = Fraction(index, 128)
        difference = abs(m - centre)
        centres += difference == 0
        holds = (x == m * Fraction(2) ** exponent and scaled == m * 2 ** 53
                 and m_low <= m <= m_high and 2 * m * m >= 1 and 91 <= index <= 181
                 and (difference == 0 or difference_low <= difference <= difference_high)
                 and (difference * 2 ** 53).denominator == 1
                 and 363 * difference <= m + centre and exponent_low <= exponent <= exponent_high)
        if not holds:
            wrong.append(bits)
    check(len(output.splitlines()) == len(arguments) and not wrong,
          "the reduction of %d arguments (%d at a centre) within the cases' ranges%s"
          % (len(arguments), centres, " (not: %s)" % ", ".join(wrong[:5]) if wrong else ""))


def check_acceptance(constants, proof):
    goals = {upper_bound(body.split("->", 1)[1], "(result - R) / high")
             for body in re.findall(r"^#@case [^:]+:.*?\n(\{.*?\})", proof, re.M | re.S)
             if "(result - R) / high" in body.split("->", 1)[1]}
    goals |= {upper_bound(value, "(result - R) / high")
              for value in re.findall(r"^#@define \w+_GOAL:(.*?\n)(?=\S)", proof, re.M | re.S)}
    proved = max(goals)
    acceptance = constants["acceptance_bound"]
    # Both ends of high + low +- bound rounding alike puts the exact value in
    # the bound only if the bound exceeds the error by more than the rounding
    # of low +- bound, at most 2^-105 |high|: twice the proved bound is enough.
    check(acceptance >= 2 * proved, "the acceptance bound 2^%.0f is at least twice the proved error bound 2^%.0f"
          % (log2_of(acceptance), log2_of(proved)))


def main():
    program, proof_path, series_path = sys.argv[1:]
    with open(proof_path, encoding="utf-8") as proof_file, open(series_path, encoding="utf-8") as series_file:
        proof, series = proof_file.read(), series_file.read()
    constants, table = code_constants(program)
    check_copies(constants, proof, series)
    check_construction(constants, table, proof, series)
    check_reduction(program, constants, proof)
    check_acceptance(constants, proof)
    if problems:
        print("WRONG: %d of the proofs' inputs are not the code's" % len(problems))
        return 1
    print("checked: the proofs' inputs are the code's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
