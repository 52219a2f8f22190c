#!/usr/bin/env bash
# Installs what the tests need where it is missing, then builds and tests
# all nine builds: the Windows programs under Wine, 32-bit x86 Linux, the
# ARM, RISC-V, POWER and s390x Linux programs under QEMU, and the native
# build, which also runs the end-to-end cases under valgrind and lints the
# code; then the native build again under the address and
# undefined-behaviour sanitizers, and the fuzzers. Last, that the nine
# builds print the same for the same
# inputs, and that trees at other paths build the same release bytes.
# Usage: scripts/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The test route's packages, from the one list of every route.
read -ra packages <<< "$(sed -n 's/^test: //p' scripts/packages.txt)"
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
for preset in windows-x64 windows-x86 linux-arm64 linux-armhf linux-riscv64 linux-ppc64el native; do
    cmake --workflow --preset "$preset-release" --fresh
done
for preset in linux-x86 linux-s390x sanitize fuzz; do
    cmake --workflow --preset "$preset" --fresh
    ctest --preset "$preset"
done
python3 tests/e2e/builds_agree.py build/native/entropy build/linux-x86/entropy build/linux-arm64/entropy \
    build/linux-armhf/entropy build/linux-s390x/entropy build/linux-riscv64/entropy build/linux-ppc64el/entropy \
    build/windows-x64/entropy.exe build/windows-x86/entropy.exe
scripts/check-reproducible.sh --strict
