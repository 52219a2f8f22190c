#!/usr/bin/env python3
"""Runs the README's many-files loop as a user would copy it into a script:
with the program on PATH as `entropy`, in a folder that holds a text file,
an empty file, a folder and a name with a space, its output sent to a file.
Demands one line per name, in order, each the name and then the program's
report or its error line.

usage: check_readme_loop.py README PROGRAM
"""
import os
import re
import subprocess
import sys
import tempfile

EXPECTED = {
    "a text": re.compile(r"^Stream entropy : [0-9.]+ ; Stream size : 19$"),
    "empty": re.compile(r"^Error: Stream is empty$"),
    "folder": re.compile(r"^Error: Cannot read stream$"),
    "text.txt": re.compile(r"^Stream entropy : [0-9.]+ ; Stream size : 13$"),
}


def loop_of(readme):
    """The first sh block after the heading "## Many files"."""
    with open(readme, encoding="utf-8") as text:
        lines = text.read().split("\n## Many files\n", 1)[1].splitlines()
    start = lines.index("```sh") + 1
    return "\n".join(lines[start:lines.index("```", start)]) + "\n"


def main():
    readme, program = sys.argv[1:3]
    loop = loop_of(readme)
    print("the loop:\n" + loop)
    with tempfile.TemporaryDirectory() as scratch:
        bin_folder = os.path.join(scratch, "bin")
        os.mkdir(bin_folder)
        os.symlink(os.path.abspath(program), os.path.join(bin_folder, "entropy"))
        folder = os.path.join(scratch, "files")
        os.makedirs(os.path.join(folder, "folder"))
        for name, content in (("a text", b"a name with a space"), ("empty", b""),
                              ("text.txt", b"hello, world\n")):
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        script = os.path.join(scratch, "loop.sh")
        with open(script, "w", encoding="utf-8") as file:
            file.write(loop)
        output = os.path.join(scratch, "output")
        with open(output, "wb") as sent:
            subprocess.run(["sh", script], cwd=folder, stdout=sent, check=True,
                           env=dict(os.environ, PATH=bin_folder + os.pathsep + os.environ["PATH"]))
        with open(output, encoding="utf-8") as text:
            lines = text.read().splitlines()
    print("its output:\n" + "\n".join(lines))
    problems = []
    if len(lines) != len(EXPECTED):
        problems.append("%d lines for %d names" % (len(lines), len(EXPECTED)))
    for line, (name, pattern) in zip(lines, sorted(EXPECTED.items())):
        if not line.startswith(name + ": ") or not pattern.match(line[len(name) + 2:]):
            problems.append("for %r: %r" % (name, line))
    for problem in problems:
        print("PROBLEM: " + problem)
    print("the README's loop: %s" % ("problems found" if problems else "one line per name"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
