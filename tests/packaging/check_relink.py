#!/usr/bin/env python3
"""Follows the .tar.gz's NOTICES as a user would: checks that it names the
commit of the source tree, then relinks the program, with the route's
commands as written, in a copy of the tree, against a C library in a folder
of its own (copies of this compiler's libc.a and start files), and demands
that the link took that folder and that the relinked program prints the
package's program's reports.

usage: check_relink.py PACKAGES SOURCE CXX
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

C_LIBRARY = ["libc.a", "rcrt1.o", "crti.o", "crtn.o"]
INPUTS = [b"aab", bytes(range(256)) * 300, b"\x00" * 100000 + b"entropy"]


def source_commit(source):
    """The tree's commit: from git in a clone of its own, else (a source
    archive, or no git installed) from the file that git archive fills in."""
    if shutil.which("git"):
        found = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel", "HEAD"],
                               capture_output=True, text=True)
        lines = found.stdout.split()
        if found.returncode == 0 and len(lines) == 2 and os.path.samefile(lines[0], source):
            return lines[1]
    with open(os.path.join(source, "packaging", "commit")) as archived:
        return archived.read().strip()


def route_of(notices):
    """The indented commands that follow "To relink" in NOTICES."""
    after = notices[notices.index("To relink"):]
    return [line[4:] for line in after.splitlines() if line.startswith("    ")]


def reports(program):
    return [subprocess.run([program], input=data, capture_output=True).stdout for data in INPUTS]


def main():
    packages, source, compiler = sys.argv[1:4]
    (package,) = glob.glob(os.path.join(packages, "*.tar.gz"))
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        with tarfile.open(package) as archive:
            archive.extractall(os.path.join(scratch, "unpacked"))
        (top,) = os.listdir(os.path.join(scratch, "unpacked"))
        unpacked = os.path.join(scratch, "unpacked", top)
        with open(os.path.join(unpacked, "share/doc/entropy/NOTICES"), encoding="utf-8") as text:
            notices = text.read()
        commit = source_commit(source)
        if "commit %s" % commit not in notices:
            problems.append("NOTICES does not name commit %s" % commit)
        route = route_of(notices)
        print("the route:\n" + "\n".join("    " + line for line in route))
        library = os.path.join(scratch, "other-c-library")
        os.mkdir(library)
        for name in C_LIBRARY:
            path = subprocess.run([compiler, "-print-file-name=" + name], capture_output=True, text=True,
                                  check=True).stdout.strip()
            shutil.copy2(path, library)
        tree = os.path.join(scratch, "tree")
        shutil.copytree(source, tree, ignore=shutil.ignore_patterns("build", ".git"))
        for command in route:
            if subprocess.run(command.replace("DIR", library), shell=True, cwd=tree).returncode != 0:
                return print("FAILED: %s" % command) or 1
        # The link's command, as Ninja or a Makefile generator keeps it.
        links = glob.glob(os.path.join(tree, "build/native/build.ninja")) + glob.glob(
            os.path.join(tree, "build/native/tool/CMakeFiles/entropy_static.dir/link.txt"))
        link_lines = [line for path in links for line in open(path, encoding="utf-8") if "-B" + library in line]
        if not link_lines:
            problems.append("the relinked program was not linked with the C library's folder")
        relinked = os.path.join(tree, "build/native/static/entropy")
        if reports(relinked) != reports(os.path.join(unpacked, "bin/entropy")):
            problems.append("the relinked program's reports differ from the package's program's")
        if not re.search(rb"Stream entropy : [0-9.]+ ; Stream size : 3\n", reports(relinked)[0]):
            problems.append("the relinked program printed %r" % reports(relinked)[0])
    for problem in problems:
        print("PROBLEM: " + problem)
    print("relinked as NOTICES says: %s" % ("problems found" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
