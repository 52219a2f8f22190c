#!/usr/bin/env python3
"""Checks the manual page's source as groff and mandoc read it: any warning
of either fails.

usage: check_manual_page.py PAGE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from required_tool import required_tool  # noqa: E402


def main():
    page = sys.argv[1]
    groff = required_tool("groff", "groff-base")
    mandoc = required_tool("mandoc", "mandoc")
    failed = 0
    for command in ([groff, "-man", "-ww", "-z", page], [mandoc, "-T", "lint", "-W", "warning", page]):
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode or run.stdout or run.stderr:
            print("%s: %s%s" % (os.path.basename(command[0]), run.stdout, run.stderr))
            failed = 1
    print("manual page: %s" % ("FAILED" if failed else "clean"))
    return failed


if __name__ == "__main__":
    sys.exit(main())
