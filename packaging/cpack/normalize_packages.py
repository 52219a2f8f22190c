#!/usr/bin/env python3
"""Rewrites packages so that they hold nothing of the machine, the user or
the hour of the build: every member owned by root, with the release time,
mode 755 for folders and programs and 644 for other files, in name order.
A .deb keeps its members and gets fixed ar headers (CPack writes the
tarballs inside it that way already); a .tar.gz and a .zip are rebuilt.

usage: normalize_packages.py RELEASE_TIME PACKAGE...
"""
import gzip
import io
import sys
import tarfile
import time
import zipfile

AR_MAGIC = b"!<arch>\n"
AR_HEADER = 60


def mode_of(is_directory, mode):
    return 0o755 if is_directory or mode & 0o111 else 0o644


def normalize_deb(data, release_time):
    if not data.startswith(AR_MAGIC):
        raise ValueError("not an ar archive")
    out = bytearray(AR_MAGIC)
    offset = len(AR_MAGIC)
    while offset < len(data):
        header = data[offset:offset + AR_HEADER]
        size = int(header[48:58])
        fields = header[:16] + b"%-12d%-6d%-6d%-8o" % (release_time, 0, 0, 0o100644) + header[48:]
        out += fields + data[offset + AR_HEADER:offset + AR_HEADER + size + size % 2]
        offset += AR_HEADER + size + size % 2
    return bytes(out)


def normalize_tgz(data, release_time):
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as source:
        members = sorted(((member, source.extractfile(member).read() if member.isfile() else None)
                          for member in source.getmembers()), key=lambda pair: pair[0].name)
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as compressed:
        with tarfile.open(fileobj=compressed, mode="w", format=tarfile.GNU_FORMAT) as archive:
            for member, content in members:
                member.uid = member.gid = 0
                member.uname = member.gname = "root"
                member.mtime = release_time
                member.mode = mode_of(member.isdir(), member.mode)
                archive.addfile(member, io.BytesIO(content) if content is not None else None)
    return out.getvalue()


def normalize_zip(data, release_time):
    stamp = time.gmtime(release_time)[:6]
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, \
            zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(source.namelist()):
            entry = source.getinfo(name)
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below counts
            info.external_attr = ((0o040000 if entry.is_dir() else 0o100000)
                                  | mode_of(entry.is_dir(), entry.external_attr >> 16)) << 16
            info.compress_type = zipfile.ZIP_STORED if entry.is_dir() else zipfile.ZIP_DEFLATED
            archive.writestr(info, source.read(name))
    return out.getvalue()


def main():
    release_time = int(sys.argv[1])
    for path in sys.argv[2:]:
        normalize = normalize_deb if path.endswith(".deb") else \
            normalize_tgz if path.endswith(".tar.gz") else normalize_zip if path.endswith(".zip") else None
        if normalize is None:
            sys.exit("normalize_packages.py: no rule for " + path)
        with open(path, "rb") as package:
            data = package.read()
        with open(path, "wb") as package:
            package.write(normalize(data, release_time))


if __name__ == "__main__":
    main()
