#!/usr/bin/env python3
"""Configures the tree once on a PATH that lacks the tools some tests need
(valgrind, clang-tidy and cppcheck, readelf, Sollya and Gappa) and without
GoogleTest, and checks
that configuring says in one line, with the tool's Debian package, each
group of tests it leaves out, and that no other test is missing from what
this build defines.

usage: check_left_out.py SOURCE_DIR BUILD_DIR CMAKE CTEST
"""
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile

# group: (the line configuring must print, the tests it leaves out)
GROUPS = {
    "valgrind": (r"valgrind not found: .* left out \(package valgrind\)", ["e2e.valgrind.*"]),
    "lint": (r"clang-tidy or cppcheck not found: .* left out \(packages clang-tidy, cppcheck\)", ["lint.*"]),
    "hardening": (r"readelf not found: .* left out \(package binutils\)", ["hardening", "hardening.static"]),
    "proofs": (r"Sollya or Gappa not found: .* left out \(packages sollya, gappa\)", ["proof.*"]),
    "unit tests": (r"GoogleTest not found: .* left out \(package libgtest-dev, or googletest to cross-build\)",
                   ["unit", "unit.*"]),
}
HIDDEN = ["valgrind*", "clang-tidy*", "cppcheck*", "readelf", "*-readelf", "sollya", "gappa"]
SYSTEM_BIN = ["/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"]


def tests_of(ctest, build, scratch):
    """The tests that `build` defines, listed from a copy of its test files:
    listing them in the tree would write its test log anew, which the test
    command reads for what each test said."""
    copy = os.path.join(scratch, "listed-" + os.path.basename(build))
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            target = os.path.join(copy, os.path.relpath(folder, build))
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
    listing = subprocess.run([ctest, "-N", "--test-dir", copy], capture_output=True, text=True, check=True)
    return set(re.findall(r"Test +#\d+: (\S+)", listing.stdout))


def main():
    source, build, cmake, ctest = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="entropy-left-out-") as scratch:
        # Every program of the system's folders but the hidden ones.
        bin_dir = os.path.join(scratch, "bin")
        os.mkdir(bin_dir)
        for folder in SYSTEM_BIN:
            if not os.path.isdir(folder):
                continue
            for name in os.listdir(folder):
                link = os.path.join(bin_dir, name)
                if not any(fnmatch.fnmatch(name, pattern) for pattern in HIDDEN) and not os.path.lexists(link):
                    os.symlink(os.path.join(folder, name), link)
        tree = os.path.join(scratch, "build")
        configured = subprocess.run(
            [cmake, "-S", source, "-B", tree, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_CXX_COMPILER=" + os.path.join(bin_dir, "c++"),
             "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DENTROPY_PROJECT_CHECKS=ON",
             "-DCMAKE_IGNORE_PATH=" + ";".join(SYSTEM_BIN)],
            capture_output=True, text=True, env=dict(os.environ, PATH=bin_dir))
        if configured.returncode != 0:
            print("FAILED to configure without the tools:\n" + configured.stdout + configured.stderr)
            return 1
        defined = tests_of(ctest, build, scratch)
        missing = defined - tests_of(ctest, tree, scratch)
    problems = [] if "config.left_out" in defined else ["this build's own tests not listed"]
    for group, (line, tests) in GROUPS.items():
        if not re.search(line, configured.stdout):
            problems.append("no line for the %s: %s" % (group, line))
        missing = {test for test in missing if not any(fnmatch.fnmatch(test, pattern) for pattern in tests)}
    if missing:
        problems.append("left out silently: " + ", ".join(sorted(missing)))
    for problem in problems:
        print("PROBLEM " + problem)
    if problems:
        return 1
    print("checked: every group of tests left out is named")
    return 0


if __name__ == "__main__":
    sys.exit(main())
