#!/usr/bin/env python3
"""Holds the logarithm's fast path to the script that its proof is about:
evaluates the definitions of fast_path.g as the script writes them, each
"rnd=" rounded once to the nearest double and every other definition
exactly, on the inputs that the code gives its fast path (m, the centre,
the exponent and the centre's table entry, from `proof_inputs steps`), and
compares every step that the code keeps with the script's value: z, w, the
tail, the series, atanh, the sums K, M and N, and the result high + low.

The arguments: every centre exactly and around it, at exponents of both
signs; subnormals; the neighbourhood of 1; powers of two; the hard cases of
log_hard_cases.txt; random doubles. Prints the argument and the first step
that differs on a mismatch, and "checked: the fast path is the proved
script, step by step" when every step of every argument agrees.

usage: check_fast_path.py FAST_PATH_G -- [EMULATOR...] PROOF_INPUTS
"""
import ast
import concurrent.futures
import itertools
import math
import os
import random
import re
import struct
import subprocess
import sys

# Every value is held as an integer times 2^-SCALE: the products of the
# script's doubles, none below 2^-300 in magnitude, are then exact.
SCALE = 640
ONE = 1 << SCALE
ONE_AS_DOUBLE = float(ONE)
HARD_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "log_hard_cases.txt")

# The code's values in the order that proof_inputs prints them, by the
# script's names: its inputs, then its steps.
INPUTS = ["m_", "c_", "L_hi_", "L_lo_"]
STEPS = ["z_hi", "z_lo", "w_hi", "w_lo", "tail", "F_hi", "F_lo", "G_hi", "G_lo", "K_hi", "K_lo", "M_hi", "M_lo",
         "N_hi", "N_lo", "high", "low"]
# The sum's atanh is the script's own, as the case atanh proves of it.
CHAINED = {"a_hi_": "G_hi", "a_lo_": "G_lo"}


def scaled(value):
    """A double times 2^SCALE: exact, since that stays a double and an integer."""
    result = int(value * ONE_AS_DOUBLE)
    if result != value * ONE_AS_DOUBLE:
        raise ValueError("%r is below the scale" % value)
    return result


def rounded(value):
    """The double nearest value * 2^-SCALE, ties to even, scaled again."""
    return scaled(value / ONE)


def product(a, b):
    exact, rest = divmod(a * b, ONE)
    if rest:
        raise ValueError("a product below the scale")
    return exact


def quotient(a, b):
    """Only a division that is rounded is evaluated: a / b to the nearest double."""
    return scaled(a / b)


class Translation(ast.NodeTransformer):
    """An expression of the script, as Python over scaled integers."""

    def __init__(self, rounded_here):
        self.rounded_here = rounded_here

    def visit_BinOp(self, node):
        top = self.rounded_here
        self.rounded_here = False
        self.generic_visit(node)
        if isinstance(node.op, ast.Mult):
            return ast.Call(ast.Name("product", ast.Load()), [node.left, node.right], [])
        if isinstance(node.op, ast.Div):
            if not top:
                raise ValueError("a division that is not rounded at once")
            return ast.Call(ast.Name("quotient", ast.Load()), [node.left, node.right], [])
        return node


def expression(text, rounded_here):
    """Python source for a script expression: NbE is N 2^E, and a bare integer
    is itself."""
    text = re.sub(r"\b(\d+)(?:b(-?\d+))?\b",
                  lambda n: str(int(n.group(1)) * 2 ** (SCALE + int(n.group(2) or 0))), text)
    tree = Translation(rounded_here).visit(ast.parse(text, mode="eval"))
    return ast.unparse(ast.fix_missing_locations(tree))


def compile_script(path):
    """A function from the inputs (scaled) to the steps and every name they
    rest on, as the script defines them before its cases."""
    with open(path, encoding="utf-8") as script:
        text = script.read()
    definitions = re.sub(r"#.*", "", text[:text.index("#@case")])
    statements = []
    for statement in (part.strip() for part in definitions.split(";")):
        if not statement or statement.startswith("@"):
            continue
        found = re.fullmatch(r"(\w+)\s*(rnd)?=\s*(.+)", statement, re.S)
        if not found:
            raise ValueError("not a definition: " + statement)
        statements.append(found.groups())
    # Only what the steps rest on: the exact values that the proof compares
    # them with need not be computed.
    needed = set(STEPS)
    for name, _, body in reversed(statements):
        if name in needed:
            needed.update(re.findall(r"\b[A-Za-z_]\w*\b", body))
    lines = ["def evaluate(m_, c_, e_, L_hi_, L_lo_):"]
    names = []
    for name, rounding, body in statements:
        if name not in needed:
            continue
        body = " ".join(body.split())
        if re.fullmatch(r"rnd\((\w+)\)|int<dn>\((\w+)\)", body):
            value = re.search(r"\((\w+)\)", body).group(1)
            value = CHAINED.get(value, value)
        elif rounding:
            value = "rounded(%s)" % expression(body, True)
        else:
            value = expression(body, False)
        lines.append("    %s = %s" % (name, value))
        names.append(name)
    lines.append("    return {%s}" % ", ".join("%r: %s" % (name, name) for name in names))
    scope = {"rounded": rounded, "product": product, "quotient": quotient}
    exec("\n".join(lines), scope)  # noqa: S102 - the script's own definitions, translated above
    return scope["evaluate"]


def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def arguments():
    """The bits of each argument to check."""
    generator = random.Random(20261221)
    values = set()
    for index in range(91, 182):
        centre = index / 128
        for exponent in (-1074, -1022, -513, -1, 0, 1, 2, 600, 1023):
            for _ in range(60):
                m = centre + generator.uniform(-1 / 256, 1 / 256)
                values.add(math.ldexp(m, exponent))
            for step in range(-8, 9):
                nearby = centre
                for _ in range(abs(step)):
                    nearby = math.nextafter(nearby, math.inf if step > 0 else 0.0)
                values.add(math.ldexp(nearby, exponent))
    for _ in range(20000):
        values.add(double_of(generator.getrandbits(52) | generator.choice([0, 1 << 51])))  # subnormals
        values.add(double_of(generator.getrandbits(63)))
    for offset in range(1, 3000):
        for direction in (math.inf, 0.0):
            values.add(nearby_one(offset, direction))
    for exponent in range(-1074, 1024):
        values.add(math.ldexp(1.0, exponent))
    with open(HARD_CASES, encoding="ascii") as hard_cases:
        for line in hard_cases:
            if line.strip() and not line.startswith("#"):
                hard = float.fromhex(line.split()[0])
                values.update((hard, 1 / hard))
    values = {value for value in values if 0 < value < math.inf}
    return sorted(double_bits(value) for value in values)


def nearby_one(offset, direction):
    """1 moved by OFFSET doubles towards DIRECTION, and past 2^-20 in bigger steps."""
    value = 1.0
    for _ in range(offset % 64):
        value = math.nextafter(value, direction)
    return value * (1 + math.copysign(2.0 ** -(offset // 64), direction - 1)) if offset >= 64 else value


def check_lines(script, lines):
    """(the number of arguments checked, the first mismatch or None)."""
    evaluate = compile_script(script)
    checked = 0
    for line in lines:
        fields = line.split()
        if fields[1] == "-":
            continue
        exponent = int(fields[1])
        code = [double_of(int(field, 16)) for field in fields[2:]]
        given = dict(zip(INPUTS, (scaled(value) for value in code[:len(INPUTS)])))
        steps = dict(zip(STEPS, code[len(INPUTS):]))
        values = evaluate(given["m_"], given["c_"], exponent * ONE, given["L_hi_"], given["L_lo_"])
        for name in STEPS:
            # Exact values carry no sign of zero: -0.0 and 0.0 agree.
            if scaled(steps[name]) != values[name]:
                script_value = values[name] / ONE
                return checked, ("MISMATCH at %s (bits %s): step %s is %s in the code, %s by the script"
                                 % (double_of(int(fields[0], 16)).hex(), fields[0], name, steps[name].hex(),
                                    script_value.hex() if scaled(script_value) == values[name] else
                                    "%r (not a double)" % script_value))
        checked += 1
    return checked, None


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__)
    script = sys.argv[1]
    bits = arguments()
    run = subprocess.run(sys.argv[3:] + ["steps"], input="".join("%016x\n" % b for b in bits),
                         capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    if len(lines) != len(bits):
        print("WRONG: %d lines for %d arguments" % (len(lines), len(bits)))
        return 1
    # The arguments are independent: checked side by side, in order.
    chunk = -(-len(lines) // (4 * (os.cpu_count() or 1)))
    with concurrent.futures.ProcessPoolExecutor() as pool:
        results = list(pool.map(check_lines, itertools.repeat(script),
                                [lines[at:at + chunk] for at in range(0, len(lines), chunk)]))
    for _, mismatch in results:
        if mismatch:
            print(mismatch)
            return 1
    checked = sum(count for count, _ in results)
    if checked < 100000:
        print("WRONG: only %d arguments reached the fast path" % checked)
        return 1
    print("checked: the fast path is the proved script, step by step, on %d arguments" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
