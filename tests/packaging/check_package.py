#!/usr/bin/env python3
"""Checks a package the way a user meets it: unpacks it into a scratch
folder, checks what it holds, and runs the program from there on the
end-to-end cases.

usage: check_package.py [--findings-fail] deb|tgz|zip FOLDER [EMULATOR...]
       (FOLDER holds one package of the kind; the program runs through
       EMULATOR, if given)

lintian's findings on the .deb are shown; with --findings-fail, as the
test command asks, an error or warning among them fails the check. A
user's build shows them only, so that a newer lintian's new tag never
stops a route that a user types.

The .tar.gz's program is static, for any system of its processor: run
through EMULATOR as given (QEMU with no target root), or, with none, also
in a root that holds the program alone (chroot; in a user namespace of its
own where not run as root).
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from required_tool import required_tool  # noqa: E402

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "entropy_e2e.py")
BUILDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "BUILDING.md")
# The architecture's row in BUILDING.md's table of kernels, by ELF machine.
ARCHITECTURES = {62: "x86-64", 183: "64-bit ARM", 40: "32-bit ARM", 243: "64-bit RISC-V", 21: "64-bit POWER"}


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
    """Each of `names`, a path or a pattern of one, stands in the package."""
    missing = [name for name in names if not any(os.path.isfile(path) for path in glob.glob(os.path.join(root, name)))]
    for name in missing:
        print("missing from the package:", name)
    return len(missing)


# The notices of what each package's program links in: the GCC runtime in
# every program, and the C library in the static one, MinGW-w64's runtime in
# the Windows ones; the licence texts where the system may lack them.
DYNAMIC_NOTICES = ["NOTICES", "notices/gcc-*base*.copyright"]
STATIC_NOTICES = DYNAMIC_NOTICES + ["notices/libc6-dev*.copyright", "notices/GPL-3", "notices/LGPL-2.1"]
WINDOWS_NOTICES = ["NOTICES", "notices/gcc-mingw-w64-base.copyright", "notices/mingw-w64-*-dev.copyright",
                   "notices/GPL-3"]


# The Debian package that provides each shared library a program may need.
LIBRARY_PACKAGES = [(r"libc\.so\.6|libm\.so\.6|ld(64)?(-.*)?\.so\.[0-9]+", "libc6"),
                    (r"libstdc\+\+\.so\.6", "libstdc++6"), (r"libgcc_s\.so\.1", "libgcc-s1")]


def undeclared_libraries(program, depends, native, scratch):
    """Every shared library that the program needs (its NEEDED entries)
    must come from a package that the .deb depends on; and for the native
    program the dependencies must be those that dpkg-shlibdeps, the tool
    of Debian's own packages, derives from it."""
    problems = 0
    dynamic = subprocess.run([required_tool("readelf", "binutils"), "-d", program],
                             capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    declared = {alternative.split()[0] for part in depends.split(",") for alternative in part.split("|")}
    print("NEEDED: " + ", ".join(needed))
    for library in needed:
        packages = [package for pattern, package in LIBRARY_PACKAGES if re.fullmatch(pattern, library)]
        if not packages:
            print("needed, and no package known to provide it: " + library)
            problems += 1
        elif packages[0] not in declared:
            print("needed, and its package %s not declared: %s" % (packages[0], library))
            problems += 1
    if native:
        work = os.path.join(scratch, "shlibdeps")
        os.makedirs(os.path.join(work, "debian"))
        open(os.path.join(work, "debian", "control"), "w").close()
        derived = subprocess.run([required_tool("dpkg-shlibdeps", "dpkg-dev"), "-O", "-e", program],
                                 capture_output=True, text=True, cwd=work)
        found = re.search(r"^shlibs:Depends=(.*)$", derived.stdout, re.M)
        print("dpkg-shlibdeps: " + (found.group(1) if found else derived.stdout + derived.stderr))
        if not found or found.group(1) != depends:
            print("declared %r, but dpkg-shlibdeps derives %r" % (depends, found.group(1) if found else None))
            problems += 1
    return problems


def check_deb(package, scratch, emulator, findings_fail):
    problems = 0
    fields = {}
    for field in ("Package", "Version", "Architecture", "Maintainer", "Description", "Depends"):
        fields[field] = subprocess.run([required_tool("dpkg-deb", "dpkg"), "-f", package, field],
                                       capture_output=True, text=True).stdout.strip()
        print("%s: %s" % (field, fields[field].splitlines()[0] if fields[field] else "(none)"))
        problems += not fields[field]
    problems += fields["Package"] != "entropy"
    problems += "<" not in fields["Maintainer"]
    fail_on = "error,warning" if findings_fail else "none"
    lintian = subprocess.run([required_tool("lintian", "lintian"), "--fail-on", fail_on, package],
                             capture_output=True, text=True)
    print(lintian.stdout + lintian.stderr)
    if lintian.returncode != 0:
        print("lintian: findings that fail the check" if findings_fail else "lintian failed")
        problems += 1
    subprocess.run(["dpkg", "-x", package, scratch], check=True)
    problems += require_files(scratch, ["usr/bin/entropy", "usr/share/man/man1/entropy.1.gz",
                                        "usr/share/doc/entropy/copyright", "usr/share/doc/entropy/changelog.gz",
                                        "usr/share/doc/entropy/LICENSE"]
                              + ["usr/share/doc/entropy/" + notice for notice in DYNAMIC_NOTICES])
    program = os.path.join(scratch, "usr/bin/entropy")
    problems += undeclared_libraries(program, fields["Depends"], not emulator, scratch)
    return problems + run_cases(program, emulator)


def check_archive(archive, scratch, program, files, emulator):
    """An archive that unpacks into one folder holding `files`, with the
    program at `program` within it."""
    with archive:
        archive.extractall(scratch)
    (top,) = os.listdir(scratch)
    root = os.path.join(scratch, top)
    return require_files(root, [program] + files) + run_cases(os.path.join(root, program), emulator)


def stated_kernel(program):
    """Problems, where the oldest kernel that BUILDING.md states for the
    program's architecture is not the one its ELF note names."""
    with open(program, "rb") as elf:
        header = elf.read(20)
    architecture = ARCHITECTURES.get(int.from_bytes(header[18:20], "little" if header[5] == 1 else "big"))
    notes = subprocess.run([required_tool("readelf", "binutils"), "-n", program],
                           capture_output=True, text=True, check=True).stdout
    noted = re.search(r"OS: Linux, ABI: ([0-9.]+)", notes)
    with open(BUILDING, encoding="utf-8") as building:
        stated = re.search(r"^\| %s \| ([0-9.]+) \|" % re.escape(architecture or "?"), building.read(), re.M)
    print("oldest kernel: %s, as BUILDING.md states it for %s: %s"
          % (noted.group(1) if noted else None, architecture, stated.group(1) if stated else None))
    return int(not noted or not stated or noted.group(1) != stated.group(1))


def check_tgz(package, scratch, emulator, findings_fail):
    unpacked = os.path.join(scratch, "unpacked")
    problems = check_archive(tarfile.open(package), unpacked, "bin/entropy",
                             ["share/man/man1/entropy.1.gz", "share/doc/entropy/LICENSE"]
                             + ["share/doc/entropy/" + notice for notice in STATIC_NOTICES], emulator)
    (top,) = os.listdir(unpacked)
    problems += stated_kernel(os.path.join(unpacked, top, "bin/entropy"))
    if emulator or problems:
        return problems
    alone = os.path.join(scratch, "alone")
    os.mkdir(alone)
    shutil.copy2(os.path.join(unpacked, top, "bin/entropy"), os.path.join(alone, "entropy"))
    chroot = [required_tool("chroot", "coreutils"), alone]
    if os.geteuid() != 0:
        chroot = [required_tool("unshare", "util-linux"), "--map-root-user"] + chroot
    print("in a root that holds the program alone:")
    return run_cases("/entropy", chroot)


def check_zip(package, scratch, emulator, findings_fail):
    return check_archive(zipfile.ZipFile(package), scratch, "entropy.exe", ["README.md", "LICENSE"] + WINDOWS_NOTICES,
                         emulator)


def main():
    arguments = sys.argv[1:]
    findings_fail = "--findings-fail" in arguments[:1]
    kind, folder, emulator = arguments[findings_fail], arguments[findings_fail + 1], arguments[findings_fail + 2:]
    found = glob.glob(os.path.join(folder, "*." + {"deb": "deb", "tgz": "tar.gz", "zip": "zip"}[kind]))
    if len(found) != 1:
        print("expected one %s package in %s, found %r" % (kind, folder, found))
        return 1
    package = found[0]
    with tempfile.TemporaryDirectory() as scratch:
        check_kind = {"deb": check_deb, "tgz": check_tgz, "zip": check_zip}[kind]
        problems = check_kind(package, scratch, emulator, findings_fail)
    print("package %s: %s" % (os.path.basename(package), "problems found" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
