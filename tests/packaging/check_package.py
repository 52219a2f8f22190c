#!/usr/bin/env python3
"""Checks a package the way a user meets it: unpacks it into a scratch
folder, checks what it holds, and runs the program from there on the
end-to-end cases.

usage: check_package.py deb|tgz|zip FOLDER [EMULATOR...]   (FOLDER holds one package of the kind;
       the program runs through EMULATOR, if given)

The .tar.gz's program is static, for any system of its processor: run
through EMULATOR as given (QEMU with no target root), or, with none, also
in a root that holds the program alone (chroot; in a user namespace of its
own where not run as root).
"""
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from required_tool import required_tool  # noqa: E402

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "entropy_e2e.py")


def run_cases(program, emulator):
    failures = 0
    for group in ("report", "errors"):
        result = subprocess.run([sys.executable, E2E, group, "--"] + emulator + [program],
                                capture_output=True, text=True)
        print(result.stdout.splitlines()[-1] if result.stdout else result.stderr)
        failures += result.returncode != 0
        if result.returncode:
            print(result.stdout, result.stderr)
    return failures


def require_files(root, names):
    missing = [name for name in names if not os.path.isfile(os.path.join(root, name))]
    for name in missing:
        print("missing from the package:", name)
    return len(missing)


def check_deb(package, scratch, emulator):
    problems = 0
    fields = {}
    for field in ("Package", "Version", "Architecture", "Maintainer", "Description", "Depends"):
        fields[field] = subprocess.run([required_tool("dpkg-deb", "dpkg"), "-f", package, field],
                                       capture_output=True, text=True).stdout.strip()
        print("%s: %s" % (field, fields[field].splitlines()[0] if fields[field] else "(none)"))
        problems += not fields[field]
    problems += fields["Package"] != "entropy"
    problems += "<" not in fields["Maintainer"]
    lintian = subprocess.run([required_tool("lintian", "lintian"), "--fail-on", "error,warning", package],
                             capture_output=True, text=True)
    print(lintian.stdout + lintian.stderr)
    problems += lintian.returncode != 0
    subprocess.run(["dpkg", "-x", package, scratch], check=True)
    problems += require_files(scratch, ["usr/bin/entropy", "usr/share/man/man1/entropy.1.gz",
                                        "usr/share/doc/entropy/copyright", "usr/share/doc/entropy/changelog.gz",
                                        "usr/share/doc/entropy/LICENSE"])
    return problems + run_cases(os.path.join(scratch, "usr/bin/entropy"), emulator)


def check_archive(archive, scratch, program, files, emulator):
    """An archive that unpacks into one folder holding `files`, with the
    program at `program` within it."""
    with archive:
        archive.extractall(scratch)
    (top,) = os.listdir(scratch)
    root = os.path.join(scratch, top)
    return require_files(root, [program] + files) + run_cases(os.path.join(root, program), emulator)


def check_tgz(package, scratch, emulator):
    unpacked = os.path.join(scratch, "unpacked")
    problems = check_archive(tarfile.open(package), unpacked, "bin/entropy",
                             ["share/man/man1/entropy.1.gz", "share/doc/entropy/LICENSE"], emulator)
    if emulator or problems:
        return problems
    (top,) = os.listdir(unpacked)
    alone = os.path.join(scratch, "alone")
    os.mkdir(alone)
    shutil.copy2(os.path.join(unpacked, top, "bin/entropy"), os.path.join(alone, "entropy"))
    chroot = [required_tool("chroot", "coreutils"), alone]
    if os.geteuid() != 0:
        chroot = [required_tool("unshare", "util-linux"), "--map-root-user"] + chroot
    print("in a root that holds the program alone:")
    return run_cases("/entropy", chroot)


def check_zip(package, scratch, emulator):
    return check_archive(zipfile.ZipFile(package), scratch, "entropy.exe", ["README.md", "LICENSE"], emulator)


def main():
    kind, folder, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    found = glob.glob(os.path.join(folder, "*." + {"deb": "deb", "tgz": "tar.gz", "zip": "zip"}[kind]))
    if len(found) != 1:
        print("expected one %s package in %s, found %r" % (kind, folder, found))
        return 1
    package = found[0]
    with tempfile.TemporaryDirectory() as scratch:
        check_kind = {"deb": check_deb, "tgz": check_tgz, "zip": check_zip}[kind]
        problems = check_kind(package, scratch, emulator)
    print("package %s: %s" % (os.path.basename(package), "problems found" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
