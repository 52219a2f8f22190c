#!/usr/bin/env python3
"""Times entropy against the tools a user would pick instead, on three
generated inputs (uniform random bytes, one repeated byte, text).

usage: bench/compare.py [--entropy PATH] [--size BYTES] [--rounds N] [--dir DIR]
                        [--commands entropy,cat,ent,numpy] [--inputs uniform,repeated,text]

From 4 GiB on, the repeated input holds one byte value more often than a
counter can count, and entropy rightly refuses it: leave it out there.

Each round runs every command once on every input, interleaved, each
right after a read that puts the file in the page cache; the table gives
each command's median wall time, throughput and peak resident memory (GNU
time's maximum resident set), and the ratios entropy/cat, ent/entropy and
numpy/entropy. Installs time, ent, python3-numpy and python3-scipy with
apt-get where they are missing (as root, or with sudo).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

NUMPY = ("import sys, numpy, scipy.stats; "
         "print(scipy.stats.entropy(numpy.bincount(numpy.fromfile(sys.argv[1], dtype=numpy.uint8), "
         "minlength=256), base=2))")
SYSTEM_PYTHON = "/usr/bin/python3"
GNU_TIME = "/usr/bin/time"


def parse_size(text):
    units = {"k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
    text = text.lower().rstrip("ib")
    return int(float(text[:-1]) * units[text[-1]]) if text[-1] in units else int(text)


def install_missing(commands):
    needed = [] if os.path.exists(GNU_TIME) else ["time"]
    if "ent" in commands and not shutil.which("ent"):
        needed.append("ent")
    if "numpy" in commands and subprocess.run([SYSTEM_PYTHON, "-c", "import numpy, scipy.stats"],
                                              capture_output=True).returncode != 0:
        needed += ["python3-numpy", "python3-scipy"]
    if needed:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-q"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + needed, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def generate(directory, size, kinds):
    """Writes the inputs (once; kept for later runs) and returns their paths."""
    paths = {}
    chunk = 1 << 24
    for kind in kinds:
        path = os.path.join(directory, "%s-%d.bin" % (kind, size))
        paths[kind] = path
        if os.path.exists(path) and os.path.getsize(path) == size:
            continue
        generator = random.Random(kind)
        words = [b"the ", b"entropy ", b"of ", b"a ", b"stream\n", b"is ", b"measured ", b"in ", b"bits. ",
                 b"Lorem ", b"ipsum ", b"dolor ", b"sit ", b"amet, "]
        with open(path + ".part", "wb") as out:
            left = size
            while left > 0:
                if kind == "uniform":
                    block = os.urandom(min(chunk, left))
                elif kind == "repeated":
                    block = b"A" * min(chunk, left)
                else:
                    block = b"".join(generator.choices(words, k=chunk // 5))[:min(chunk, left)]
                out.write(block)
                left -= len(block)
        os.replace(path + ".part", path)
    return paths


def command_line(name, entropy, path):
    """(argv, stdin path or None) for one command."""
    return {
        "entropy": ([entropy], path),
        "cat": (["cat"], path),
        "ent": (["ent", path], None),
        "numpy": ([SYSTEM_PYTHON, "-c", NUMPY, path], None),
    }[name]


def timed_run(argv, stdin_path, report):
    """Runs one command under GNU time, which starts it from a small process
    so that its peak memory is its own; returns (wall seconds, peak KiB)."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    status = subprocess.run([GNU_TIME, "-f", "%M", "-o", report] + argv, stdin=stdin,
                            stdout=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    if status != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), status))
    with open(report) as lines:
        return wall, int(lines.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--entropy", default="build/native/entropy", help="the program to time")
    parser.add_argument("--size", default="1GiB", help="bytes per input (1GiB; k, M, G suffixes)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--dir", default=os.environ.get("TMPDIR", "/tmp"), help="where the inputs are kept")
    parser.add_argument("--commands", default="entropy,cat,ent,numpy")
    parser.add_argument("--inputs", default="uniform,repeated,text")
    options = parser.parse_args()
    commands = options.commands.split(",")
    size = parse_size(options.size)
    entropy = os.path.abspath(options.entropy)

    install_missing(commands)
    inputs = generate(options.dir, size, options.inputs.split(","))
    report = os.path.join(options.dir, "time-report.txt")

    times = {(kind, name): [] for kind in inputs for name in commands}
    peaks = {(kind, name): [] for kind in inputs for name in commands}
    for round_number in range(options.rounds):
        for kind, path in inputs.items():
            for name in commands:
                # Back into the page cache: numpy's gigabytes can push it out.
                timed_run(["cat"], path, report)
                wall, peak = timed_run(*command_line(name, entropy, path), report)
                times[kind, name].append(wall)
                peaks[kind, name].append(peak)
        print("round %d of %d done" % (round_number + 1, options.rounds), file=sys.stderr)

    print("Inputs of %d bytes, %d rounds, median wall time; peak is the largest resident set." %
          (size, options.rounds))
    print()
    print("| input | command | median s | GiB/s | peak MiB |")
    print("|---|---|---|---|---|")
    medians = {}
    for kind in inputs:
        for name in commands:
            medians[kind, name] = statistics.median(times[kind, name])
            print("| %s | %s | %.3f | %.2f | %.1f |" % (kind, name, medians[kind, name],
                                                        size / (1 << 30) / medians[kind, name],
                                                        max(peaks[kind, name]) / 1024))
    ratios = [("entropy/cat", "entropy", "cat"), ("ent/entropy", "ent", "entropy"),
              ("numpy/entropy", "numpy", "entropy")]
    ratios = [ratio for ratio in ratios if ratio[1] in commands and ratio[2] in commands]
    if ratios:
        print()
        print("| input | " + " | ".join(ratio[0] for ratio in ratios) + " |")
        print("|---|" + "---|" * len(ratios))
        for kind in inputs:
            print("| %s | " % kind + " | ".join("%.2f" % (medians[kind, top] / medians[kind, bottom])
                                               for _, top, bottom in ratios) + " |")


if __name__ == "__main__":
    main()
