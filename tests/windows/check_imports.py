#!/usr/bin/env python3
"""Checks that a Windows program imports only DLLs every Windows has, so it
runs without a C++ runtime, libgcc or winpthread beside it.

usage: check_imports.py OBJDUMP PROGRAM.exe
"""
import re
import subprocess
import sys

SYSTEM_DLLS = re.compile(r"^(kernel32|msvcrt|ucrtbase|user32|advapi32|ntdll|api-ms-win-crt-[a-z0-9-]+)\.dll$",
                         re.IGNORECASE)


def main():
    objdump, program = sys.argv[1:3]
    headers = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    dlls = re.findall(r"^\s*DLL Name: (\S+)", headers, re.MULTILINE)
    foreign = [dll for dll in dlls if not SYSTEM_DLLS.match(dll)]
    print("imports:", ", ".join(dlls))
    if not dlls or foreign:
        print("not a system DLL:", ", ".join(foreign) if foreign else "(no imports found)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
