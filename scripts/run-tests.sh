#!/usr/bin/env bash
# Installs what the tests need where it is missing, then builds and tests
# all nine builds, in lanes side by side: the Windows programs under Wine,
# 32-bit x86 Linux, the ARM, RISC-V, POWER and s390x Linux programs under
# QEMU, and the native build, which also runs the end-to-end cases under
# valgrind, lints the code and runs the proofs; the native build again
# under the address and undefined-behaviour sanitizers, and the fuzzers.
# Beside them, the README's routes on minimal roots of Debian 13 and
# testing, with each one's g++ and clang++, and on Debian 13's root the
# native build's project checks with its checkers. Last, that the nine builds print
# the same for the same inputs, and that trees at other paths build the
# same release bytes.
# Usage: scripts/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The test route's packages, from the one list of every route.
read -ra packages <<< "$(sed -n 's/^test: //p' scripts/packages.txt)"
scripts/install-packages.sh "${packages[@]}"

# Every compiler warning fails the test command's builds, though not the
# routes that users type, where a newer compiler's new warning must not stop
# the build (the presets take CMAKE_COMPILE_WARNING_AS_ERROR from here).
export ENTROPY_WARNINGS_AS_ERRORS=ON
# The same for every other checker: the project's own checks (the proofs,
# the lint, valgrind, mpmath's references, lintian's findings as failures)
# run here, and in a user's build only when asked for.
export ENTROPY_PROJECT_CHECKS=ON

# Python writes no bytecode into the tree, which must stay clean for the
# reproducibility check.
export PYTHONDONTWRITEBYTECODE=1

# The numeric tests take their reference from mpmath: where the first python3
# on the path lacks it, Debian's own interpreter has the package.
python3 -c 'import mpmath' 2>/dev/null || export PATH="/usr/bin:$PATH"

# The packaged builds through their release workflows, which configure,
# build and test, the tests making the packages; the others built by their
# workflows, which build only, as the README's build routes do, then tested.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
run_builds() {
    local preset
    for preset in "$@"; do
        if [[ $preset == route-*+checks ]]; then
            preset=${preset%+checks}
            scripts/check-readme-route.sh --project-checks "${preset#route-}" || return 1
        elif [[ $preset == route-* ]]; then
            scripts/check-readme-route.sh "${preset#route-}" || return 1
        elif [[ $preset == *-release ]]; then
            cmake --workflow --preset "$preset" --fresh || return 1
        else
            cmake --workflow --preset "$preset" --fresh && ctest --preset "$preset" || return 1
        fi
    done
}

# One build's tests wait mostly on a few long ones (the proofs, the
# emulated references), so on a machine of 8 processors or more the builds
# run in lanes side by side, each lane's one after another; on a
# smaller one the lanes run in turn, so that no test waits on three other
# builds for its processor. Each lane's output is in build/test-logs/,
# shown whole when the lane ends.
lanes=("native-release sanitize"
       "windows-x64-release windows-x86-release linux-x86"
       "linux-arm64-release linux-armhf-release linux-s390x"
       "linux-riscv64-release linux-ppc64el-release fuzz"
       "route-trixie+checks" "route-testing")
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
side_by_side=$(($(nproc) >= 8))
pids=()
failed=()
finish_lane() {
    wait "${pids[$1]}" || failed+=("${lanes[$1]}")
    echo "=== ${lanes[$1]}"
    cat "$logs/$1.log"
}
for at in "${!lanes[@]}"; do
    # shellcheck disable=SC2086 # a lane is a list of presets
    run_builds ${lanes[at]} >"$logs/$at.log" 2>&1 &
    pids[at]=$!
    ((side_by_side)) || finish_lane "$at"
done
if ((side_by_side)); then
    for at in "${!lanes[@]}"; do
        finish_lane "$at"
    done
fi
if ((${#failed[@]})); then
    printf 'FAILED: the lane of %s\n' "${failed[@]}"
    exit 1
fi
# ctest shows a skipped test's name alone: the reason each gave, on a line
# of its output that begins "skipped: ", by build; and where the vector
# kernel's tests ran, on the processor or on the model of its instructions.
for log in build/*/Testing/Temporary/LastTest.log; do
    grep -h -e '^skipped: ' -e '^vector kernel: ' "$log" | sort -u | sed "s|^|${log%%/Testing/*}: |" || true
done
python3 tests/e2e/builds_agree.py build/native/entropy build/linux-x86/entropy build/linux-arm64/entropy \
    build/linux-armhf/entropy build/linux-s390x/entropy build/linux-riscv64/entropy build/linux-ppc64el/entropy \
    build/windows-x64/entropy.exe build/windows-x86/entropy.exe
scripts/check-reproducible.sh --strict
