#!/usr/bin/env python3
"""End-to-end cases for the entropy program: real standard input (files,
pipes, odd descriptors), exact standard output, exact error line, status.

usage: entropy_e2e.py GROUP [--sanitized] -- COMMAND...   (COMMAND runs the
program; --sanitized: its memory is a sanitizer's, which no case holds to a
figure)
"""
import atexit
import fcntl
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field, replace
from decimal import ROUND_HALF_UP, Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from reference_estimate import COUNTER_CEILING, entropy_of_counts  # noqa: E402
from required_tool import required_file, required_tool  # noqa: E402



def expected_number(value):
    """The report's number format, worked out independently with decimals."""
    if value == 0:
        return "0"
    exact = Decimal("%.16e" % value)
    rounded = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 5), rounding=ROUND_HALF_UP)
    exponent = rounded.adjusted()
    if exponent < -4 or exponent >= 6:
        mantissa = format(rounded.scaleb(-exponent), "f")
        if "." in mantissa:
            mantissa = mantissa.rstrip("0").rstrip(".")
        return "%se%s%03d" % (mantissa, "-" if exponent < 0 else "+", abs(exponent))
    text = format(rounded, "f")
    return text.rstrip("0").rstrip(".") if "." in text else text


def report(entropy, size):
    return ("Stream entropy : %s ; Stream size : %d\n" % (expected_number(entropy), size)).encode()


def report_of_counts(counts):
    """The report for a stream with these byte counts (a list of 256), with
    the entropy summed in ascending byte value as the program does."""
    total = sum(counts)
    return report(entropy_of_counts(counts, total), total)


def report_of(data):
    counts = [0] * 256
    for byte in data:
        counts[byte] += 1
    return report_of_counts(counts)


@dataclass
class Case:
    name: str
    stdin: str = "file"          # file, pipe, closed, directory, devnull, sparse, slow_fifo, dying_writer,
                                 # nonblocking_pipe, odd_writes, sized_pipe
    data: bytes = b""
    sparse_size: int = 0
    stdout: str = "capture"      # capture, full, closed, broken_pipe
    args: tuple = ()
    env: dict = field(default_factory=dict)
    out: bytes = b""
    err: str = ""                # the error message, without "Error: " and line end
    status: int = 0
    statuses: tuple = ()         # other acceptable statuses (a signal, say)
    repeat: int = 1              # a pipe delivers `data` this many times
    pipe_size: int = 0           # the size a sized_pipe must have once the program has started
    pipe_sizes: list = field(default_factory=list)  # a sized_pipe's sizes: when made, when written
    same_memory: bool = False    # peak memory as for a three-byte input
    limited: bool = False        # run under limits of address space: the report or the error (memory_problems)
    address_space: int = -1      # a limit of address space, in bytes past what the program holds when it
                                 # first waits for input; -1: none


def run(command, case, workdir):
    """Runs one case; returns (stdout bytes, stderr bytes, status)."""
    closing = []
    stdin = None
    stdin_data = None
    if case.stdin == "file":
        path = os.path.join(workdir, "input")
        with open(path, "wb") as handle:
            handle.write(case.data)
        stdin = open(path, "rb")
    elif case.stdin == "sparse":
        path = os.path.join(workdir, "sparse")
        with open(path, "wb") as handle:
            handle.truncate(case.sparse_size)
        stdin = open(path, "rb")
    elif case.stdin == "pipe":
        stdin = subprocess.PIPE
        stdin_data = case.data
    elif case.stdin == "slow_fifo":
        path = os.path.join(workdir, "fifo")
        os.mkfifo(path)
        threading.Thread(target=trickle, args=(path, case.data), daemon=True).start()
        stdin = open(path, "rb")
        os.unlink(path)
    elif case.stdin == "nonblocking_pipe":
        # A pipe left non-blocking, as a parent may leave it, whose writer
        # pauses, so that the program's reads find it empty.
        stdin, write_end = os.pipe()
        os.set_blocking(stdin, False)
        threading.Thread(target=deliver_slowly, args=(write_end, case.data), daemon=True).start()
    elif case.stdin == "odd_writes":
        # A pipe whose writer pauses between writes of odd sizes.
        stdin, write_end = os.pipe()
        threading.Thread(target=write_oddly, args=(write_end, case.data), daemon=True).start()
    elif case.stdin == "sized_pipe":
        # A pipe whose size the program may change: its writer reads the size
        # on its own end until it stops changing, then writes.
        stdin, write_end = os.pipe()
        case.pipe_sizes = [fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ)]
        threading.Thread(target=write_after_size, args=(write_end, case), daemon=True).start()
    elif case.stdin == "dying_writer":
        # Writes the data, then kills itself while the pipe is still open.
        writer = subprocess.Popen([sys.executable, "-c", "import os, signal, sys; sys.stdout.buffer.write("
                                   "sys.stdin.buffer.read()); sys.stdout.flush(); os.kill(os.getpid(), signal.SIGKILL)"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        writer.stdin.write(case.data)
        writer.stdin.close()
        stdin = writer.stdout
    elif case.stdin == "directory":
        stdin = os.open(workdir, os.O_RDONLY)
    elif case.stdin == "devnull":
        stdin = subprocess.DEVNULL
    elif case.stdin == "closed":
        closing.append(0)

    stdout = subprocess.PIPE
    if case.stdout == "full":
        stdout = open("/dev/full", "wb")
    elif case.stdout == "closed":
        closing.append(1)
    elif case.stdout == "broken_pipe":
        read_end, stdout = os.pipe()
        os.close(read_end)

    def close_descriptors():
        for descriptor in closing:
            os.close(descriptor)

    env = dict(os.environ)
    env.update(case.env)
    process = subprocess.Popen(list(command) + list(case.args), stdin=stdin, stdout=stdout,
                               stderr=subprocess.PIPE, env=env, preexec_fn=close_descriptors)
    for handle in (stdin, stdout):
        if isinstance(handle, int) and handle > 2:
            os.close(handle)
        elif hasattr(handle, "close"):
            handle.close()
    if case.address_space >= 0:
        limit_once_waiting(process, case.address_space)
    if case.repeat > 1:
        # The program's output is one short line, so feeding first cannot block.
        feed(process.stdin, case.data, case.repeat)
        process.stdin = None
        stdin_data = None
    out, err = process.communicate(stdin_data, timeout=900)
    return out or b"", err, process.returncode


def trickle(path, data):
    """Opens the FIFO for writing and delivers one byte at a time, with pauses."""
    with open(path, "wb", buffering=0) as fifo:
        for byte in data:
            fifo.write(bytes([byte]))
            time.sleep(0.02)


def deliver_slowly(descriptor, data):
    """Writes `data` to the descriptor in ten pieces, each after a pause, then
    closes it after one more."""
    with open(descriptor, "wb", buffering=0) as pipe:
        step = max(1, len(data) // 10)
        for at in range(0, len(data), step):
            time.sleep(0.05)
            pipe.write(data[at:at + step])
        time.sleep(0.05)


def write_oddly(descriptor, data):
    """Writes `data` in pieces of odd sizes, some past a pipe's 64 KiB, with
    pauses, then closes the descriptor."""
    sizes = [1, 4095, 65537, 7, 131073, 300001, 2, 1048577]
    with open(descriptor, "wb") as pipe:
        at = turn = 0
        while at < len(data):
            end = at + sizes[turn % len(sizes)]
            pipe.write(data[at:end])
            pipe.flush()
            at, turn = end, turn + 1
            time.sleep(0.01)


def write_after_size(descriptor, case):
    """Waits up to three seconds for the pipe's size to change from what it
    was made with, and a little more for it to settle; records the sizes
    seen, then writes the case's data and closes the descriptor."""
    deadline = time.monotonic() + 3
    while fcntl.fcntl(descriptor, fcntl.F_GETPIPE_SZ) == case.pipe_sizes[0] and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(0.2)
    case.pipe_sizes.append(fcntl.fcntl(descriptor, fcntl.F_GETPIPE_SZ))
    with open(descriptor, "wb", buffering=0) as pipe:
        pipe.write(case.data)


def feed(pipe, data, repeat):
    try:
        for _ in range(repeat):
            pipe.write(data)
        pipe.close()
    except BrokenPipeError:
        pass


def comma_locale():
    """The environment of a locale whose decimal point is a comma, made by
    localedef in a directory of its own (LOCPATH). Where none can be made the
    run fails, so that a program that reads the locale cannot pass for want
    of one."""
    directory = tempfile.mkdtemp(prefix="entropy-locales-")
    atexit.register(shutil.rmtree, directory, True)
    name = "de_DE.UTF-8"
    environment = {"LOCPATH": directory, "LC_ALL": name, "LANG": name, "LC_NUMERIC": name}
    # localedef is the C library's; the sources it reads are in locales.
    required_file("/usr/share/i18n/charmaps/UTF-8.gz", "locales")
    required_file("/usr/share/i18n/locales/de_DE", "locales")
    made = subprocess.run([required_tool("localedef", "libc-bin"), "-i", "de_DE", "-f", "UTF-8",
                           os.path.join(directory, name)],
                          capture_output=True, text=True)
    point = subprocess.run(["locale", "decimal_point"], env=dict(os.environ, **environment),
                           capture_output=True, text=True)
    if point.stdout.strip() != ",":
        print("FAIL the locale is not read: no locale with a decimal comma could be made: %s %s" %
              (made.stderr.strip(), point.stderr.strip()))
        sys.exit(1)
    return environment


def cases_report():
    everything = bytes(range(256))
    text = b"Line one\r\nline two\nline three\r\x1a after the end-of-file mark\x1a\x1a\r\n"
    one_million = b"\0" * 1000000 + b"\x01"
    generator = random.Random(2026)
    cases = [
        Case("a a b", data=b"aab", out=b"Stream entropy : 0.918296 ; Stream size : 3\n"),
        Case("all 256 values once", data=everything, out=b"Stream entropy : 8 ; Stream size : 256\n"),
        Case("one byte", data=b"z", out=b"Stream entropy : 0 ; Stream size : 1\n"),
        Case("a million zeros and a one", data=one_million,
             out=b"Stream entropy : 2.13742e-005 ; Stream size : 1000001\n"),
        Case("CR, LF and 0x1A are counted", data=text, out=report_of(text)),
        Case("arguments are ignored", data=b"aab", args=("--help", "-", "/etc/passwd"),
             out=b"Stream entropy : 0.918296 ; Stream size : 3\n"),
        Case("the locale is not read", data=one_million, env=comma_locale(),
             out=b"Stream entropy : 2.13742e-005 ; Stream size : 1000001\n"),
    ]
    for length in (4095, 4096, 4097, 8192, 262143, 262144, 262145, 1000003):
        data = bytes(generator.getrandbits(8) for _ in range(length))
        cases.append(Case("random, %d bytes" % length, data=data, out=report_of(data)))
    skewed = bytes(min(255, int(generator.expovariate(0.3))) for _ in range(300000))
    cases.append(Case("skewed", data=skewed, out=report_of(skewed)))
    # Every case again through a pipe, which delivers in pieces.
    return cases + [Case(c.name + " (pipe)", stdin="pipe", data=c.data, args=c.args, env=c.env, out=c.out)
                    for c in cases]


def cases_errors():
    return [
        Case("empty file", data=b"", err="Stream is empty", status=1),
        Case("empty pipe", stdin="pipe", data=b"", err="Stream is empty", status=1),
        Case("/dev/null", stdin="devnull", err="Stream is empty", status=1),
    ]


def cases_faults():
    half = bytes(range(256)) * 40
    return [
        Case("a FIFO whose writer delivers one byte at a time", stdin="slow_fifo", data=b"slowly, a b c",
             out=report_of(b"slowly, a b c")),
        # A pipe cannot tell a writer that died from one that finished: the
        # bytes that arrived are measured (a shell's pipefail reports the writer).
        Case("a writer that dies halfway", stdin="dying_writer", data=half, out=report_of(half)),
        Case("standard input is a directory", stdin="directory", err="Cannot read stream", status=1),
        Case("standard input is closed", stdin="closed", err="Cannot read stream", status=1),
        Case("standard output is a full device", data=b"aab", stdout="full",
             err="Cannot write report", status=1),
        Case("standard output is closed", data=b"aab", stdout="closed", err="Cannot write report", status=1),
        Case("standard output's reader has gone", data=b"aab", stdout="broken_pipe",
             err="Cannot write report", status=1, statuses=(-signal.SIGPIPE,)),
    ]


def cases_interrupted():
    """The program reads again after a signal interrupts a read: the timer
    preloaded from ENTROPY_INTERRUPTING_TIMER (interrupting_timer.cpp) fires
    every millisecond while the FIFO delivers a byte every 20."""
    data = b"slowly, a b c"
    return [Case("reads interrupted by a signal", stdin="slow_fifo", data=data, out=report_of(data),
                 env={"LD_PRELOAD": os.environ["ENTROPY_INTERRUPTING_TIMER"]})]


def cases_nonblocking():
    """A read that finds a non-blocking standard input empty waits for bytes."""
    data = random.Random(9).randbytes(300000)
    return [Case("a non-blocking pipe whose writer pauses", stdin="nonblocking_pipe", data=data,
                 out=report_of(data)),
            Case("a non-blocking pipe closed with nothing written", stdin="nonblocking_pipe",
                 err="Stream is empty", status=1)]


def largest_pipe_size():
    with open("/proc/sys/fs/pipe-max-size") as text:
        return int(text.read())


def cases_pipes():
    """A pipe on standard input is raised to the system's largest size, which
    changes nothing in the report (what the system refuses is the unit
    test's, tests/tool/pipe_size_test.cpp)."""
    data = random.Random(13).randbytes(3000000)
    return [
        Case("a writer of odd sizes with pauses", stdin="odd_writes", data=data, out=report_of(data)),
        Case("the pipe is raised to the largest size", stdin="sized_pipe", data=data, out=report_of(data),
             pipe_size=largest_pipe_size()),
    ]


def cases_ceiling():
    return [
        Case("a value %d times" % COUNTER_CEILING, stdin="sparse", sparse_size=COUNTER_CEILING,
             out=b"Stream entropy : 0 ; Stream size : 4294967294\n"),
        Case("a value %d times" % (COUNTER_CEILING + 1), stdin="sparse", sparse_size=COUNTER_CEILING + 1,
             err="Character count too large", status=1),
    ]


def cases_large():
    block = random.Random(5).randbytes(1 << 20)
    repeat = 5 * 1024
    counts = [0] * 256
    for byte in block:
        counts[byte] += repeat
    return [Case("5 GiB of random bytes through a pipe", stdin="pipe", data=block, repeat=repeat,
                 out=report_of_counts(counts), same_memory=True)]


def cases_memory():
    """Under limits of address space from what the program holds once it
    waits for its input to a few steps past its first report: the report,
    or out of memory's one error line and status 1; never a signal, never a
    silent status (memory_problems)."""
    data = random.Random(17).randbytes(300000)
    return [Case("a pipe under limits of address space", stdin="pipe", data=data, out=report_of(data),
                 err="std::bad_alloc", status=1, limited=True)]


class NeverWaited(Exception):
    """The program ended, or took a minute, before it waited for its input."""


# The program's first read of its input: descriptor 0, into the scan's
# whole block of 256 KiB (the test's own figure), as /proc/PID/syscall shows
# its arguments while it waits, whatever the system call's number.
FIRST_READ = re.compile(r"^\d+ 0x0 0x[0-9a-f]+ 0x40000 ")


def limit_once_waiting(process, extra):
    """Limits the program's address space once it waits in its first read of
    standard input, so that every failure is the program's own, never the
    system loader's or the C library's start-up: to what it then holds and
    `extra` bytes more."""
    deadline = time.monotonic() + 60
    while True:
        with open("/proc/%d/syscall" % process.pid) as syscall:
            if FIRST_READ.match(syscall.read()):
                break
        if time.monotonic() > deadline or process.poll() is not None:
            process.kill()
            process.communicate()
            raise NeverWaited()
        time.sleep(0.001)
    with open("/proc/%d/status" % process.pid) as status:
        held = int(re.search(r"^VmSize:\s+(\d+) kB", status.read(), re.M).group(1)) << 10
    resource.prlimit(process.pid, resource.RLIMIT_AS, (held + extra, held + extra))


# The limits' step, how many steps past the first report are run, and the
# most past what the program holds that it may need to report.
MEMORY_STEP = 16 << 10
MEMORY_STEPS_PAST_REPORT = 4
MEMORY_MOST_EXTRA = 4 << 20


def memory_problems(command, case, workdir, line_end):
    """Runs the case under limits from what the program holds once it waits
    for its input, in steps, to a few steps past its first report: each run
    must end in the case's report, or in its error line with its status,
    and both must be seen."""
    problems = []
    seen = set()
    expected_err = ("Error: " + case.err + line_end).encode()
    extra = 0
    steps_past_report = 0
    while steps_past_report < MEMORY_STEPS_PAST_REPORT and extra <= MEMORY_MOST_EXTRA:
        try:
            out, err, status = run(command, replace(case, address_space=extra), workdir)
        except NeverWaited:
            return problems + ["under %d KiB more than it held: never waited for its input" % (extra >> 10)]
        if status == 0 and out == case.out and not err:
            seen.add("report")
        elif status == case.status and not out and err == expected_err:
            seen.add("out of memory")
        else:
            problems.append("under %d KiB more than it held: status %r, standard output %r, standard error %r"
                            % (extra >> 10, status, out[:100], err[:200]))
        if "report" in seen:
            steps_past_report += 1
        extra += MEMORY_STEP
    if seen != {"report", "out of memory"}:
        problems.append("the limits never reached both a report and out of memory: %s" % ", ".join(sorted(seen)))
    return problems


GROUPS = {"report": cases_report, "errors": cases_errors, "faults": cases_faults, "interrupted": cases_interrupted,
          "nonblocking": cases_nonblocking, "pipes": cases_pipes,
          "ceiling": cases_ceiling, "large": cases_large, "memory": cases_memory}


def run_measured(command, case, workdir):
    """Runs the case under GNU time; returns run's result and the peak resident KiB."""
    path = os.path.join(workdir, "peak")
    result = run([required_tool("/usr/bin/time", "time"), "-f", "%M", "-o", path] + list(command), case, workdir)
    with open(path) as lines:
        return result, int(lines.read().split()[-1])


def check(command, case, workdir, line_end, sanitized):
    problems = []
    if case.limited:
        return memory_problems(command, case, workdir, line_end)
    if case.same_memory and not sanitized:
        _, small = run_measured(command, Case("small", stdin="pipe", data=b"aab"), workdir)
        (out, err, status), large = run_measured(command, case, workdir)
        # A long input also touches what three bytes leave alone: the whole
        # 256 KiB block and the tally tables (256 KiB of pairs), and the
        # resident size moves by some pages from run to run; a stream held
        # in memory would take gigabytes.
        if large > small + 1024:
            problems.append("peak memory %d KiB, but %d KiB for three bytes" % (large, small))
    else:
        out, err, status = run(command, case, workdir)
    if status in case.statuses:
        return problems
    if status != case.status:
        problems.append("status %r, expected %r" % (status, case.status))
    if case.pipe_size and case.pipe_sizes[1:] != [case.pipe_size]:
        problems.append("pipe sizes %r, expected %d once the program started" % (case.pipe_sizes, case.pipe_size))
    if out != case.out:
        problems.append("standard output %r, expected %r" % (out[:200], case.out))
    expected_err = ("Error: " + case.err + line_end).encode() if case.err else b""
    if err != expected_err:
        problems.append("standard error %r, expected %r" % (err[:200], expected_err))
    return problems


def main():
    separator = sys.argv.index("--")
    group, options = sys.argv[1], sys.argv[2:separator]
    command = [word for word in sys.argv[separator + 1:] if word]
    sanitized = options == ["--sanitized"]
    if options not in ([], ["--sanitized"]):
        sys.exit("unknown options: %s" % " ".join(options))
    line_end = "\r\n" if command[-1].endswith(".exe") else "\n"
    passed = failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for case in GROUPS[group]():
            problems = check(command, case, workdir, line_end, sanitized)
            if problems:
                failed += 1
                print("FAIL %s: %s" % (case.name, "; ".join(problems)))
            else:
                passed += 1
                print("ok   %s" % case.name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
