#!/usr/bin/env python3
"""Times every build of entropy that is built against cat and against the
simple reference counters of its own word size, on inputs in the page
cache: uniform random bytes, text, zeros, a tar of this machine's system
files, and two inputs that mislead a choice of layout made from the first
bytes of a span: 128 KiB blocks that begin with 256 random bytes and go on
in text (headed), and 4 KiB units of random bytes, text and runs in turn
(units).

usage: bench/compare.py [--size BYTES] [--zeros-size BYTES] [--rounds N] [--dir DIR]
                        [--inputs uniform,text,zeros,system,headed,units] [--tree DIR]
                        [--baseline DIR] [--others]

Builds are looked for where their presets put them in the source tree (or
--tree): build/native and build/linux-x86, each with its reference_counter,
and build/windows-x64 and build/windows-x86, run under Wine and held to
their Linux siblings. The Linux builds also have the program with each
layout forced (entropy_pairs, entropy_subtables), to which the race that
chooses between them is held. Each round runs every command once on every input,
interleaved, after a read that puts the file in the page cache; each
program also runs on a one-byte input, so that a program's start can be
taken off. The first table gives each command's median wall time and peak
resident memory (GNU time); the second its median user and system seconds;
the third, per build, the ratios entropy/cat, entropy/fastest reference
(the faster of `reference_counter subtables` and `reference_counter pairs`
of the same word size), entropy/better forced layout and, for the Windows
programs, both net of Wine's start (their time less their time on one
byte), the second over their Linux sibling's time net of its own start.
The processor and its caches (lscpu) head the tables. --baseline times the
programs of another tree as well (say, of an earlier commit), and adds
their ratios to this tree's. --others adds ent and a numpy/scipy one-liner. Installs time (and ent, python3-numpy, python3-scipy
for --others) with apt-get where missing.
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
LAYOUTS = ("pairs", "subtables")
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


def generate(directory, sizes):
    """Writes the inputs (once; kept for later runs) and returns their paths.
    `sizes` maps each kind of input to its length."""
    paths = {}
    chunk = 1 << 24
    words = [b"the ", b"entropy ", b"of ", b"a ", b"stream\n", b"is ", b"measured ", b"in ", b"bits. ",
             b"Lorem ", b"ipsum ", b"dolor ", b"sit ", b"amet, "]
    for kind, size in sizes.items():
        path = os.path.join(directory, "%s-%d.bin" % (kind, size))
        paths[kind] = path
        if os.path.exists(path) and os.path.getsize(path) >= min(size, 1):
            continue
        generator = random.Random(kind)
        with open(path + ".part", "wb") as out:
            if kind == "system":
                # Programs, libraries and documents as they lie on disk.
                archive = subprocess.Popen(["tar", "--sort=name", "-cf", "-", "/usr/bin", "/usr/lib", "/usr/share"],
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                out.write(archive.stdout.read(size))
                archive.kill()
                archive.wait()
            left = size if kind != "system" else 0
            while left > 0:
                if kind == "uniform":
                    block = os.urandom(min(chunk, left))
                elif kind == "zeros":
                    block = bytes(min(chunk, left))
                elif kind == "headed":
                    text = b"".join(generator.choices(words, k=chunk // 5))
                    block = b"".join(generator.randbytes(256) + text[at:at + (128 << 10) - 256]
                                     for at in range(0, chunk, 128 << 10))[:min(chunk, left)]
                elif kind == "units":
                    text = b"".join(generator.choices(words, k=chunk // 5))
                    units = []
                    for at in range(0, chunk, 3 << 12):
                        runs = b"".join(bytes([generator.randrange(256)]) * 512 for _ in range(8))
                        units += [generator.randbytes(4096), text[at:at + 4096], runs]
                    block = b"".join(units)[:min(chunk, left)]
                else:
                    block = b"".join(generator.choices(words, k=chunk // 5))[:min(chunk, left)]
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
        counter = os.path.join(tree, "build", build, "reference_counter")
        if os.path.exists(counter):
            for method in ("subtables", "pairs"):
                commands["%s %s" % (method, build)] = ([counter, method], True)
        for layout in LAYOUTS:
            forced = os.path.join(tree, "build", build, "entropy_" + layout)
            if os.path.exists(forced):
                commands["%s forced %s" % (layout, build)] = ([forced], True)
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
    parser.add_argument("--inputs", default="uniform,text,zeros,system,headed,units")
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
    programs = [name for name in commands if name.startswith(("entropy ", "baseline "))]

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
        forced = ["%s forced %s" % (layout, build) for layout in LAYOUTS]
        if all(program in commands for program in forced):
            rows.append(("entropy/better forced layout", lambda kind: median[kind, name] /
                         min(median[kind, program] for program in forced)))
        if sibling != build and "entropy " + sibling in commands:
            rows.append(("net of start, entropy/" + sibling,
                         lambda kind: net(kind, name) / net(kind, "entropy " + sibling)))
        for label, ratio in rows:
            print("| %s | %s | " % (build, label) + " | ".join("%.2f" % ratio(kind) for kind in inputs) + " |")


if __name__ == "__main__":
    main()
