# Writes Debian's machine-readable copyright file with the licence's own
# text: everything in LICENSE after its copyright line.
# usage: cmake -D LICENSE=... -D OUTPUT=... -D AUTHORS=... -D YEAR=... -P make_copyright.cmake
file(READ "${LICENSE}" license)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" terms "${license}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: entropy\n\nFiles: *\nCopyright: ${YEAR} ${AUTHORS}\nLicense: Expat\n ${terms}\n")
