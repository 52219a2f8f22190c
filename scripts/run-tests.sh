#!/usr/bin/env bash
# Installs what the tests need where it is missing, then builds and tests
# all seven builds: the Windows programs under Wine, 32-bit x86 Linux, the
# ARM and s390x Linux programs under QEMU, and the native build, which also
# runs the end-to-end cases under valgrind and lints the code; then the
# native build again under the address and undefined-behaviour sanitizers,
# and the fuzzers. Last, that the seven builds print the same for the same
# inputs, and that trees at other paths build the same release bytes.
# Usage: scripts/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The Linux cross compilers install side by side; g++-multilib would
# conflict with them. libc6:i386 runs the 32-bit x86 program here.
packages=(cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev python3 python3-mpmath time
          clang libclang-rt-14-dev clang-tidy cppcheck valgrind dpkg-dev lintian groff-base mandoc
          g++-i686-linux-gnu libc6:i386 g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 sollya gappa
          locales faketime)

scripts/install-packages.sh "${packages[@]}"

# Python writes no bytecode into the tree, which must stay clean for the
# reproducibility check.
export PYTHONDONTWRITEBYTECODE=1

# The numeric tests take their reference from mpmath: where the first python3
# on the path lacks it, Debian's own interpreter has the package.
python3 -c 'import mpmath' 2>/dev/null || export PATH="/usr/bin:$PATH"

# The packaged builds through their release workflows, which configure,
# build, test and package; the others built, then tested.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
for preset in windows-x64 windows-x86 linux-arm64 linux-armhf native; do
    cmake --workflow --preset "$preset-release" --fresh
done
for preset in linux-x86 linux-s390x sanitize fuzz; do
    cmake --workflow --preset "$preset" --fresh
    ctest --preset "$preset"
done
python3 tests/e2e/builds_agree.py build/native/entropy build/linux-x86/entropy build/linux-arm64/entropy \
    build/linux-armhf/entropy build/linux-s390x/entropy build/windows-x64/entropy.exe build/windows-x86/entropy.exe
scripts/check-reproducible.sh --strict
