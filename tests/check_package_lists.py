#!/usr/bin/env python3
"""Holds the documented install routes to what they need: the package lists
of scripts/packages.txt, the README's apt-get lines, the test command, the
tools and files that the tests require (each `required_tool` and
`required_file` call in the tests' scripts, with its package), and the
cross toolchains.

- Every route but the test command's two (test, checks) is in the README or BUILDING.md, as
  the line `sudo apt-get install -y LIST`, word for word, once; the test command installs
  the test route's list from the file, and keeps none of its own.
- Every route holds the build's packages, and every package that a test
  requires, but those of the checks that its builds do not run; a Linux
  cross route holds its cross compiler and QEMU, a Windows route its
  MinGW-w64 compiler and Wine; the checks route the native release
  route's and the lint's; the test route holds every route's packages.

Prints what parts, and "checked: the package lists hold" when nothing does.

usage: check_package_lists.py SOURCE_DIR
"""
import glob
import os
import re
import sys

# Debian's Essential packages are in every root, a minimal one too.
ESSENTIAL = {"dpkg", "libc-bin", "coreutils", "util-linux"}
# g++, in every route, depends on binutils.
WITH_THE_COMPILER = {"binutils"}
# The .deb and the manual page are checked on the Linux builds only.
LINUX_ONLY = {"lintian", "groff-base", "mandoc", "dpkg-dev", "binutils"}


def read_routes(root):
    routes = {}
    with open(os.path.join(root, "scripts", "packages.txt"), encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, packages = line.split(":", 1)
                routes[name.strip()] = packages.split()
    return routes


def required_packages(root):
    """{package: [the scripts that require a tool of it]}"""
    required = {}
    for path in glob.glob(os.path.join(root, "tests", "**", "*.py"), recursive=True):
        with open(path, encoding="utf-8") as script:
            text = script.read()
        for package in re.findall(r'required_(?:tool|file)\("[^"]+", "([^"]+)"\)', text):
            required.setdefault(package, []).append(os.path.relpath(path, root))
        if re.search(r"^\s*(import|from) mpmath\b", text, re.M):
            required.setdefault("python3-mpmath", []).append(os.path.relpath(path, root))
    return {package: users for package, users in required.items() if package not in ESSENTIAL | WITH_THE_COMPILER}


def toolchain_packages(root, route):
    """The cross compiler and emulator that a route's toolchain names."""
    preset = route[len("release-"):]
    path = os.path.join(root, "cmake", "toolchains", preset + ".cmake")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as toolchain:
        text = toolchain.read()
    target = re.search(r"set\(entropy_target (\S+)\)", text).group(1)
    if preset.startswith("windows"):
        return ["g++-mingw-w64-%s-posix" % target.split("-")[0].replace("_", "-"), "wine"]
    return ["g++-" + target] + (["qemu-user"] if "entropy_qemu" in text else [])


def main():
    root = sys.argv[1]
    routes = read_routes(root)
    readme_lines = []
    for document in ("README.md", "BUILDING.md"):
        with open(os.path.join(root, document), encoding="utf-8") as lines:
            readme_lines += [line.strip() for line in lines]
    with open(os.path.join(root, "scripts", "run-tests.sh"), encoding="utf-8") as script:
        test_command = script.read()
    problems = []
    for name, packages in routes.items():
        if len(set(packages)) != len(packages):
            problems.append("route %s names a package twice" % name)
        if name not in ("test", "checks") and readme_lines.count("sudo apt-get install -y " + " ".join(packages)) != 1:
            problems.append("README.md and BUILDING.md have no line, or more than one, that installs the %s "
                            "route's list" % name)
    if "scripts/packages.txt" not in test_command or re.search(r"^packages=\(", test_command, re.M):
        problems.append("scripts/run-tests.sh does not install the test route's list from scripts/packages.txt")
    required = required_packages(root)
    for name, packages in routes.items():
        if name == "build":
            continue
        needed = {package: ["the build"] for package in routes["build"]}
        if name.startswith("release-") or name == "test":
            needed.update({package: users for package, users in required.items()
                           if name == "test" or not (name.startswith("release-windows") and package in LINUX_ONLY)})
        if name.startswith("release-"):
            needed.update({package: ["its toolchain"] for package in toolchain_packages(root, name)})
        if name == "checks":
            needed.update({package: ["the native release route"] for package in routes["release-native"]})
            needed.update({package: ["the lint"] for package in ("clang-tidy", "cppcheck")})
            needed.update({package: ["the sanitized build"] for package in ("clang", "libclang-rt-dev")})
        if name == "test":
            needed.update({package: ["route " + other] for other in routes for package in routes[other]})
        for package, users in sorted(needed.items()):
            if package not in packages:
                problems.append("route %s lacks %s, which %s needs" % (name, package, ", ".join(sorted(set(users)))))
    for problem in problems:
        print("PARTS: " + problem)
    if problems:
        return 1
    print("checked: the package lists hold (%d routes, %d packages that the tests require)" %
          (len(routes), len(required)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
