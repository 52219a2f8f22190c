#!/usr/bin/env python3
"""What makes the packages reproducible: CPack makes them as it likes (with
SOURCE_DATE_EPOCH set for the tools it runs, such as strip), then this
rewrites each so that it holds nothing of the machine, the user, the umask
or the hour of the build. Every member is owned by root,
has the release time and mode 755 (folders and programs) or 644 (other
files), and comes in name order, whatever the format:
- .tar.gz and .zip: rebuilt from their members;
- .deb: the ar archive keeps its members, with fixed headers, and the two
  tarballs inside it (control.tar.gz, data.tar.gz) are rebuilt as a .tar.gz.
The release time is SOURCE_DATE_EPOCH where it is set, otherwise the time
of the commit built (packaging/CMakeLists.txt), otherwise that of the
newest entry of the changelog, as Debian's tools take it.

usage: normalize.py release-time CHANGELOG   (prints the changelog's time)
       normalize.py packages RELEASE_TIME PACKAGE...
"""
import email.utils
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
        name = header[:16].decode("ascii").strip().rstrip("/")
        content = data[offset + AR_HEADER:offset + AR_HEADER + size]
        if name.endswith(".tar.gz"):
            content = normalize_tgz(content, release_time)
        out += header[:16] + b"%-12d%-6d%-6d%-8o%-10d" % (release_time, 0, 0, 0o100644, len(content)) + header[58:]
        out += content + b"\n" * (len(content) % 2)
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


def changelog_time(path):
    """The time of the changelog's newest entry: its first trailer line."""
    with open(path, encoding="utf-8") as changelog:
        for line in changelog:
            if line.startswith(" -- "):
                return int(email.utils.parsedate_to_datetime(line.split(">", 1)[1].strip()).timestamp())
    sys.exit("normalize.py: no entry in " + path)


def main():
    if sys.argv[1:2] == ["release-time"]:
        print(changelog_time(sys.argv[2]))
        return
    release_time = int(sys.argv[2])
    for path in sys.argv[3:]:
        normalize = normalize_deb if path.endswith(".deb") else \
            normalize_tgz if path.endswith(".tar.gz") else normalize_zip if path.endswith(".zip") else None
        if normalize is None:
            sys.exit("normalize.py: no rule for " + path)
        with open(path, "rb") as package:
            data = package.read()
        with open(path, "wb") as package:
            package.write(normalize(data, release_time))


if __name__ == "__main__":
    main()
