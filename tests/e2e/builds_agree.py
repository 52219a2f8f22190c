#!/usr/bin/env python3
"""Feeds the same few hundred inputs to every build of the program and
demands byte-identical standard output, equal to the reference report.

usage: builds_agree.py PROGRAM...

Each program runs as its build's tests run it: through the emulator named
in emulator.txt beside it (Wine, QEMU), if any.
"""
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

from entropy_e2e import report_of

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
import wine  # noqa: E402


def inputs():
    generator = random.Random(4242)
    cases = []
    for length in (1, 2, 31, 32, 33, 63, 64, 65, 4095, 4096, 4097, 8191, 8192, 8193, 262143, 262144, 262145):
        cases.append(bytes(generator.getrandbits(8) for _ in range(length)))
        cases.append(bytes([generator.getrandbits(8)]) * length)
    for _ in range(260):
        length = generator.choice((generator.randint(1, 300), generator.randint(1, 20000), generator.randint(1, 300000)))
        kind = generator.randrange(4)
        if kind == 0:  # uniform
            data = generator.randbytes(length)
        elif kind == 1:  # skewed
            rate = generator.uniform(0.05, 3.0)
            data = bytes(min(255, int(generator.expovariate(rate))) for _ in range(length))
        elif kind == 2:  # a few symbols in random proportions
            symbols = generator.sample(range(256), generator.randint(2, 5))
            weights = [generator.random() for _ in symbols]
            data = bytes(generator.choices(symbols, weights, k=length))
        else:  # text-like, with line ends and 0x1A
            words = [b"the", b"entropy", b"of", b"a", b"stream", b"\r\n", b"\n", b"\x1a", b" "]
            data = b"".join(generator.choices(words, k=length // 4 + 1))[:length]
        cases.append(data)
    cases.append(b"\0" * 1000000 + b"\x01")
    # Two byte values in counts whose report's sixth digit turns on the last
    # bit of one term: a search of such tables for sums within an ulp of a
    # rounding boundary found these.
    for zeros, ones in ((294559, 743657), (878178, 1024169), (1483030, 1860684), (4497, 1072921)):
        cases.append(b"\0" * zeros + b"\x01" * ones)
    return cases


def command_of(program):
    with open(os.path.join(os.path.dirname(program), "emulator.txt"), encoding="utf-8") as emulator:
        return [word for word in emulator.read().splitlines() if word] + [program]


def main():
    programs = sys.argv[1:]
    missing = [program for program in programs
               if not os.path.exists(program) or not os.path.exists(os.path.join(os.path.dirname(program),
                                                                                 "emulator.txt"))]
    if missing:
        print("not built with its tests:", ", ".join(missing))
        return 1
    commands = [command_of(program) for program in programs]
    cases = inputs()
    failures = 0
    with tempfile.TemporaryDirectory() as workdir:
        uses_wine = any(os.path.basename(command[0]) == "wine" for command in commands)
        prefix = os.path.join(workdir, "wine-prefix")
        if uses_wine:
            wine.start(prefix)
            os.environ.update(wine.environment(prefix))
        try:
            paths = []
            for number, data in enumerate(cases):
                paths.append(os.path.join(workdir, "input%03d" % number))
                with open(paths[-1], "wb") as handle:
                    handle.write(data)

            def run(job):
                command, path = job
                with open(path, "rb") as stdin:
                    return subprocess.run(command, stdin=stdin, capture_output=True, timeout=300).stdout

            jobs = [(command, path) for path in paths for command in commands]
            with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
                outputs = list(pool.map(run, jobs))
            for number, data in enumerate(cases):
                expected = report_of(data)
                got = outputs[number * len(commands):(number + 1) * len(commands)]
                if any(output != expected for output in got):
                    failures += 1
                    print("FAIL input %d (%d bytes): expected %r" % (number, len(data), expected))
                    for program, output in zip(programs, got):
                        print("    %s: %r" % (program, output))
        finally:
            if uses_wine:
                wine.stop(prefix)
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
