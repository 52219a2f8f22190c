#!/usr/bin/env python3
"""Checks the version resource of a Windows program: the fixed version
numbers and the texts Windows shows in the file's properties.

usage: check_version.py PROGRAM.exe VERSION DESCRIPTION
"""
import re
import struct
import sys


def string_value(image, key):
    """The value of one StringFileInfo entry: UTF-16 key, padding, UTF-16 value."""
    match = re.search(re.escape(key.encode("utf-16-le")) + b"\0\0((?:\0\0)*)((?:[^\0].|\0[^\0])+?)\0\0", image,
                      re.DOTALL)
    return match.group(2).decode("utf-16-le", "replace") if match else None


def main():
    program, version, description = sys.argv[1:4]
    with open(program, "rb") as handle:
        image = handle.read()
    expected = {"FileDescription": description, "ProductName": "entropy", "FileVersion": version,
                "ProductVersion": version, "OriginalFilename": "entropy.exe"}
    problems = 0
    for key, value in expected.items():
        found = string_value(image, key)
        print("%s: %r" % (key, found))
        problems += found != value
    # VS_FIXEDFILEINFO: signature, structure version, then file and product versions.
    at = image.find(struct.pack("<I", 0xFEEF04BD))
    major, minor, patch = (int(part) for part in version.split("."))
    numbers = struct.unpack_from("<IIIIII", image, at)[2:6] if at >= 0 else ()
    wanted = (major << 16 | minor, patch << 16, major << 16 | minor, patch << 16)
    print("fixed versions:", numbers)
    problems += numbers != wanted
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
