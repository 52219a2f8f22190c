#!/usr/bin/env python3
"""How the tests and the benchmark run Wine: quiet, without the .NET and
HTML components that a new prefix would offer to install, in a prefix of
the caller's own, with one persistent server so that each start of a
program takes a fraction of a second.

usage: wine.py environment PREFIX   (prints the settings, one NAME=VALUE a line)
       wine.py start PREFIX [WINE]  (makes the prefix if missing, starts the server)
       wine.py stop PREFIX [WINE]
"""
import os
import shutil
import subprocess
import sys

SETTINGS = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def environment(prefix):
    """The settings with `prefix`, on top of this process's environment."""
    return dict(os.environ, **SETTINGS, WINEPREFIX=prefix)


def tool(name, wine):
    """A Wine tool beside the `wine` program, or else on the path."""
    found = shutil.which(name, path=os.path.dirname(shutil.which(wine) or wine)) or shutil.which(name)
    if not found:
        sys.exit("wine.py: %s not found" % name)
    return found


def stop(prefix, wine="wine"):
    subprocess.run([tool("wineserver", wine), "-k"], env=environment(prefix),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def start(prefix, wine="wine"):
    """A server left from an earlier run of the prefix would refuse a new one,
    so it is stopped first. The server and the services that wineboot starts
    keep running: their output goes to a file, so that they do not hold the
    caller's pipes open."""
    os.makedirs(prefix, exist_ok=True)
    settings = environment(prefix)
    log = os.path.join(prefix, "wineboot.log")
    # Making a new prefix now and then fails in wineboot itself ("could not
    # load kernel32.dll", status 53, seen once in many runs); the second try,
    # on a fresh server, is the last.
    for attempt in (1, 2):
        stop(prefix, wine)
        subprocess.run([tool("wineserver", wine), "-p"], env=settings, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(log, "wb") as output:
            booted = subprocess.run([tool("wineboot", wine), "--init"], env=settings, stdin=subprocess.DEVNULL,
                                    stdout=output, stderr=subprocess.STDOUT, check=False)
        with open(log, encoding="utf-8", errors="replace") as output:
            report = "wineboot failed with status %d:\n%s" % (booted.returncode, output.read())
        if booted.returncode == 0:
            return
        print(report, file=sys.stderr)
    sys.exit("wine.py: wineboot failed twice")


def command(program):
    """The command that runs `program`: under Wine when it is a .exe."""
    return ["wine", program] if program.endswith(".exe") else [program]


def main():
    action, prefix, *wine = sys.argv[1:]
    if action == "environment":
        for name, value in dict(SETTINGS, WINEPREFIX=prefix).items():
            print("%s=%s" % (name, value))
    elif action == "start":
        start(prefix, *wine)
    elif action == "stop":
        stop(prefix, *wine)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
