#!/usr/bin/env python3
"""Times every build of entropy that is built against cat and against the
simple reference counters of its own word size, on inputs in the page
cache: uniform random bytes, text, zeros, a tar of this machine's system
files, random bytes with a zero at every 2048th (planted), inputs of 4 KiB
units of text, random bytes and zeros built to mislead a chooser of
layout (PATTERNS below), and for the counter ceiling a sparse file of
4294965294 zeros and then random bytes without a zero (ceiling), the zeros
alone (ceiling-zeros) and the random bytes alone (tail).

usage: bench/compare.py [--size BYTES] [--zeros-size BYTES] [--rounds N] [--dir DIR]
                        [--inputs KIND,...] [--tree DIR] [--baseline DIR] [--others]

Builds are looked for where their presets put them in the source tree (or
--tree): build/native and build/linux-x86, each with its reference_counter,
and build/windows-x64 and build/windows-x86, run under Wine and held to
their Linux siblings. Each build also runs through a pipe that cat fills
(`cat < FILE | entropy`), held to its time from the file. Each build may
also have siblings configured with a layout forced (-DENTROPY_LAYOUT=pairs,
subtables or vector, in build/PRESET-LAYOUT), to which the chosen layout
is held: the best of those found.
Each round runs every command once on every input, interleaved, after a
read that puts the file in the page cache; each program also runs on a
one-byte input, so that a program's start can be taken off. The first
table gives each command's median wall time and peak resident memory (GNU
time); the second its median user and system seconds; the third, per
build, the ratios entropy/cat, entropy piped/from the file, entropy/fastest reference (the faster of
`reference_counter subtables` and `reference_counter pairs` of the same
word size), entropy/best forced layout and, for the Windows programs,
these net of Wine's start (their time less their time on one byte), and
their time over their Linux sibling's, each net of its own start; the last
the pace of the ceiling's tail against the tail alone. The processor and
its caches (lscpu) head the tables. --baseline times the programs of
another tree as well (say, of an earlier commit), and adds their ratios to
this tree's. --others adds ent and a numpy/scipy one-liner. Installs time
(and ent, python3-numpy, python3-scipy for --others) with apt-get where
missing.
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
LAYOUTS = ("pairs", "subtables", "vector")
INPUTS = ("uniform", "text", "zeros", "system", "planted", "holes-text", "holes-random", "head-text", "odd-units",
          "odd-blocks", "period-33", "halves", "ceiling", "ceiling-zeros", "tail")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
import wine as windows  # noqa: E402
# build: (program, Linux sibling whose reference counters it is held to)
BUILDS = {
    "native": ("build/native/entropy", "native"),
    "linux-x86": ("build/linux-x86/entropy", "linux-x86"),
    "windows-x64": ("build/windows-x64/entropy.exe", "native"),
    "windows-x86": ("build/windows-x86/entropy.exe", "linux-x86"),
}


def parse_size(text):
    units = {"k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
    text = text.lower().rstrip("ib")
    return int(float(text[:-1]) * units[text[-1]]) if text[-1] in units else int(text)


def install_missing(others):
    needed = ["time"] + (["ent", "python3-numpy", "python3-scipy"] if others else [])
    subprocess.run([os.path.join(ROOT, "scripts", "install-packages.sh")] + needed, check=True)


WORDS = [b"the ", b"entropy ", b"of ", b"a ", b"stream\n", b"is ", b"measured ", b"in ", b"bits. ",
         b"Lorem ", b"ipsum ", b"dolor ", b"sit ", b"amet, "]
UNIT = 4096
# The units of the chooser's trial span, a trial's period (trial_span_units).
SPAN_UNITS = 32
# Inputs made of 4 KiB units of text (t), random bytes (r) or zeros (z), as
# a function of the unit's index and the input's length in units: built to
# mislead a chooser that looks at fixed places, periods or samples.
PATTERNS = {
    "holes-text": lambda unit, units: "z" if 4 <= unit % SPAN_UNITS < 12 else "t",
    "holes-random": lambda unit, units: "z" if 4 <= unit % SPAN_UNITS < 12 else "r",
    "head-text": lambda unit, units: "t" if unit % SPAN_UNITS < 4 else "r",
    "odd-units": lambda unit, units: "tr"[unit % 2],
    "odd-blocks": lambda unit, units: "tr"[unit // SPAN_UNITS % 2],
    "period-33": lambda unit, units: "r" if unit % 33 < 8 else "t",
    "halves": lambda unit, units: "t" if unit < units // 2 else "r",
}
# The ceiling: as many zeros as leave the counter of 0 a block of room short
# of the ceiling (a sparse file), then random bytes without a zero; the pace
# of that tail against the tail alone shows what watching a counter costs.
CEILING_ZEROS = 4294965294


def random_without_zeros(generator, size):
    return generator.randbytes(size).replace(b"\0", b"\1")


def generate(directory, sizes):
    """Writes the inputs (once; kept for later runs) and returns their paths.
    `sizes` maps each kind of input to its length."""
    paths = {}
    chunk = 1 << 24
    for kind, size in sizes.items():
        path = os.path.join(directory, "%s-%d.bin" % (kind, size))
        paths[kind] = path
        if os.path.exists(path) and os.path.getsize(path) >= min(size, 1):
            continue
        generator = random.Random(kind)
        text = b"".join(generator.choices(WORDS, k=chunk // 5))[:chunk]
        with open(path + ".part", "wb") as out:
            if kind == "system":
                # Programs, libraries and documents as they lie on disk.
                archive = subprocess.Popen(["tar", "--sort=name", "-cf", "-", "/usr/bin", "/usr/lib", "/usr/share"],
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                out.write(archive.stdout.read(size))
                archive.kill()
                archive.wait()
            elif kind == "ceiling":
                out.truncate(CEILING_ZEROS)
                out.seek(CEILING_ZEROS)
            left = size if kind not in ("system", "ceiling-zeros") else 0
            if kind == "ceiling-zeros":
                out.truncate(CEILING_ZEROS)
            while left > 0:
                if kind == "uniform":
                    block = os.urandom(min(chunk, left))
                elif kind in ("tail", "ceiling"):
                    block = random_without_zeros(generator, min(chunk, left))
                elif kind == "zeros":
                    block = bytes(min(chunk, left))
                elif kind == "planted":
                    # Random bytes with 0x00 at every 2048th: a period that a
                    # sample taken at a power-of-two stride would meet alone.
                    block = bytearray(os.urandom(min(chunk, left)))
                    block[::2048] = bytes(len(block[::2048]))
                elif kind in PATTERNS:
                    units = size // UNIT
                    first = (size - left) // UNIT
                    pieces = []
                    for unit in range(first, first + min(chunk, left) // UNIT):
                        unit_kind = PATTERNS[kind](unit, units)
                        at = unit * UNIT % chunk
                        pieces.append(text[at:at + UNIT] if unit_kind == "t" else
                                      generator.randbytes(UNIT) if unit_kind == "r" else bytes(UNIT))
                    block = b"".join(pieces)
                else:
                    block = text[:min(chunk, left)]
                out.write(block)
                left -= len(block)
        os.replace(path + ".part", path)
    return paths


def commands_to_time(tree, others, wine, baseline):
    """name -> (argv prefix, reads the file as standard input)."""
    commands = {"cat": (["cat"], True)}
    for build, (program, _) in BUILDS.items() if baseline else ():
        path = os.path.join(baseline, program)
        if os.path.exists(path) and (wine or not path.endswith(".exe")):
            commands["baseline " + build] = (windows.command(path), True)
    for build, (program, _) in BUILDS.items():
        path = os.path.join(tree, program)
        if not os.path.exists(path) or (path.endswith(".exe") and not wine):
            continue
        commands["entropy " + build] = (windows.command(path), True)
        # The same file through a pipe that cat fills, as `cat FILE | entropy`.
        commands["entropy %s, piped" % build] = (["sh", "-c", 'cat | "$@"', "sh"] + windows.command(path), True)
        counter = os.path.join(tree, "build", build, "reference_counter")
        if os.path.exists(counter):
            for method in ("subtables", "pairs"):
                commands["%s %s" % (method, build)] = ([counter, method], True)
        for layout in LAYOUTS:
            forced = os.path.join(tree, "build", "%s-%s" % (build, layout), os.path.basename(program))
            if os.path.exists(forced):
                commands["%s forced %s" % (layout, build)] = (windows.command(forced), True)
    if others:
        commands["ent"] = (["ent"], False)
        commands["numpy"] = ([SYSTEM_PYTHON, "-c", NUMPY], False)
    return commands


def processor():
    """The processor's model and its caches, as lscpu gives them."""
    fields = {}
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        name, _, value = line.partition(":")
        fields[name.strip()] = value.strip()
    with open("/proc/cpuinfo") as info:
        ids = dict(line.split(":", 1) for line in info.read().split("\n\n")[0].splitlines() if ":" in line)
    caches = subprocess.run(["lscpu", "-C=NAME,ONE-SIZE"], capture_output=True, text=True).stdout.split()[2:]
    return "%s (family %s, model %s), %s threads; caches, one of each: %s" % (
        fields.get("Model name", "?"), ids.get("cpu family\t", "?").strip(), ids.get("model\t\t", "?").strip(),
        fields.get("CPU(s)", "?"), ", ".join("%s %s" % (caches[i], caches[i + 1]) for i in range(0, len(caches), 2)))


def timed_run(argv, stdin_path, report, environment):
    """Runs one command under GNU time, which starts it from a small process
    so that its peak memory is its own; returns (wall seconds, peak KiB,
    user seconds, system seconds)."""
    with open(stdin_path, "rb") if stdin_path else open(os.devnull, "rb") as stdin:
        start = time.perf_counter()
        status = subprocess.run([GNU_TIME, "-f", "%U %S %M", "-o", report] + argv, stdin=stdin,
                                stdout=subprocess.DEVNULL, env=environment).returncode
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), status))
    with open(report) as lines:
        user, system, peak = lines.read().split()[-3:]
    return wall, int(peak), float(user), float(system)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("--size", default="512MiB", help="bytes of the other inputs (512MiB; k, M, G suffixes)")
    parser.add_argument("--zeros-size", default="2GiB", help="bytes of zeros (2GiB)")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--dir", default=os.environ.get("TMPDIR", "/tmp"), help="where the inputs are kept")
    parser.add_argument("--inputs", default=",".join(INPUTS))
    parser.add_argument("--tree", default=ROOT, help="the source tree whose builds are timed")
    parser.add_argument("--others", action="store_true", help="also time ent and numpy")
    parser.add_argument("--baseline", help="another source tree whose programs are timed too, as baseline BUILD")
    options = parser.parse_args()

    install_missing(options.others)
    sizes = {kind: parse_size(options.zeros_size if kind == "zeros" else options.size)
             for kind in options.inputs.split(",")}
    inputs = generate(options.dir, sizes)
    one_byte = os.path.join(options.dir, "one-byte.bin")
    with open(one_byte, "wb") as out:
        out.write(b"x")
    report = os.path.join(options.dir, "time-report.txt")
    wine = shutil.which("wine") is not None
    prefix = os.path.join(options.dir, "wine-prefix")
    if wine:
        windows.start(prefix)
    environment = windows.environment(prefix) if wine else dict(os.environ)
    commands = commands_to_time(options.tree, options.others, wine, options.baseline)
    programs = [name for name in commands if name.startswith(("entropy ", "baseline ")) or " forced " in name]

    times = {}
    peaks = {}
    split = {}
    for round_number in range(options.rounds):
        for kind, path in inputs.items():
            timed_run(["cat"], path, report, environment)
            for name, (argv, reads_stdin) in commands.items():
                wall, peak, user, system = timed_run(argv if reads_stdin else argv + [path],
                                                     path if reads_stdin else None, report, environment)
                times.setdefault((kind, name), []).append(wall)
                split.setdefault((kind, name), []).append((user, system))
                peaks.setdefault(name, []).append(peak)
        for name in programs:
            times.setdefault(("one byte", name), []).append(timed_run(commands[name][0], one_byte, report,
                                                                      environment)[0])
        print("round %d of %d done" % (round_number + 1, options.rounds), file=sys.stderr)
    if wine:
        windows.stop(prefix)

    median = {key: statistics.median(values) for key, values in times.items()}
    print("Processor: " + processor())
    print("Inputs: %s; %d rounds, median wall time in seconds; peak is the largest resident set." %
          (", ".join("%s %d bytes" % (kind, os.path.getsize(path)) for kind, path in inputs.items()),
           options.rounds))
    print()
    print("| command | " + " | ".join(inputs) + " | one byte | peak MiB |")
    print("|---|" + "---|" * (len(inputs) + 2))
    for name in commands:
        start = "%.3f" % median["one byte", name] if ("one byte", name) in median else "-"
        print("| %s | " % name + " | ".join("%.3f" % median[kind, name] for kind in inputs) +
              " | %s | %.1f |" % (start, max(peaks[name]) / 1024))
    print()
    print("| command | " + " | ".join("%s user, sys" % kind for kind in inputs) + " |")
    print("|---|" + "---|" * len(inputs))
    for name in commands:
        print("| %s | " % name + " | ".join("%.3f, %.3f" % tuple(statistics.median(part) for part in
                                                              zip(*split[kind, name])) for kind in inputs) + " |")
    print()
    print("| build | ratio | " + " | ".join(inputs) + " |")
    print("|---|---|" + "---|" * len(inputs))

    def net(kind, name):
        return median[kind, name] - median["one byte", name]

    for build, (_, sibling) in BUILDS.items():
        name = "entropy " + build
        if name not in commands:
            continue
        rows = [("entropy/cat", lambda kind: median[kind, name] / median[kind, "cat"])]
        references = ["%s %s" % (method, sibling) for method in ("subtables", "pairs")]
        timed = [program for program in (name, "baseline " + build) if program in commands]
        if all(reference in commands for reference in references):
            # A Windows program against the Linux references, net of Wine's start.
            for program in timed:
                label, time_of = ((program.split()[0] + "/fastest reference",
                                   lambda kind, program=program: median[kind, program]) if sibling == build
                                  else ("net of start, %s/fastest reference" % program.split()[0],
                                        lambda kind, program=program: net(kind, program)))
                rows.append((label, lambda kind, time_of=time_of: time_of(kind) /
                             min(median[kind, reference] for reference in references)))
        if len(timed) == 2 and sibling == build:
            rows.append(("entropy/baseline", lambda kind: median[kind, name] / median[kind, "baseline " + build]))
        elif len(timed) == 2:
            rows.append(("net of start, entropy/baseline",
                         lambda kind: net(kind, name) / net(kind, "baseline " + build)))
        if "entropy %s, piped" % build in commands:
            rows.append(("entropy piped/from the file",
                         lambda kind: median[kind, name + ", piped"] / median[kind, name]))
        forced = ["%s forced %s" % (layout, build) for layout in LAYOUTS
                  if "%s forced %s" % (layout, build) in commands]
        if forced:
            time_of = (lambda kind, program: median[kind, program]) if sibling == build else net
            rows.append(("%sentropy/best forced layout" % ("" if sibling == build else "net of start, "),
                         lambda kind, time_of=time_of: time_of(kind, name) /
                         min(time_of(kind, program) for program in forced)))
        if sibling != build and "entropy " + sibling in commands:
            rows.append(("net of start, entropy/" + sibling,
                         lambda kind: net(kind, name) / net(kind, "entropy " + sibling)))
        for label, ratio in rows:
            print("| %s | %s | " % (build, label) + " | ".join("%.2f" % ratio(kind) for kind in inputs) + " |")
    if all(kind in inputs for kind in ("ceiling", "ceiling-zeros", "tail")):
        print()
        print("| build | the tail after the zeros, over the tail alone |")
        print("|---|---|")
        for build in BUILDS:
            name = "entropy " + build
            if name in commands:
                print("| %s | %.2f |" % (build, (median["ceiling", name] - median["ceiling-zeros", name]) /
                                         (median["tail", name] - median["one byte", name])))


if __name__ == "__main__":
    main()
