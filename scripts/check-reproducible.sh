#!/usr/bin/env bash
# Builds and packages the release presets twice, each time in a clone of
# this commit at another path, and demands the same bytes from both: the
# programs, the packages and their SHA256SUMS. A file that either tree lacks
# is a difference. The second tree is built as another machine would build
# it: under another umask, time zone and locale (one whose decimal point is
# a comma, made by localedef), with the clock 53 hours ahead (faketime),
# and configured as where GoogleTest and Google Benchmark are missing,
# which also shows that the program builds without them. Then the native
# preset from an unpacked source archive (`git archive`), which has no git
# history and takes the commit's time from packaging/commit-time: the same
# bytes as the first clone's, and a program that runs.
#
# The configure logs are kept in build/reproducible/. Any "not found" line
# in them, other than those of the test libraries left out on purpose, is a
# failure: it may mean packages that are not reproducible.
#
# Usage: scripts/check-reproducible.sh [--strict]
#   --strict (as the test command runs it): a tree with uncommitted changes,
#   which a clone would not have, is a failure rather than a skip.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -n $(git status --porcelain) ]]; then
    git status --short
    if [[ ${1:-} == --strict ]]; then
        echo "FAILED: the tree has uncommitted changes, so its commit is not what was tested"
        exit 1
    fi
    echo "skipped: the tree has uncommitted changes, which a clone would not have"
    exit 0
fi

presets=(native linux-arm64 linux-armhf linux-riscv64 linux-ppc64el windows-x64 windows-x86)
without_test_libraries=(--no-warn-unused-cli -DENTROPY_GTEST_SOURCE_DIR= -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
expected_not_found=(
    "GoogleTest not found: the unit tests are left out (package libgtest-dev, or googletest to cross-build)"
    "Google Benchmark not found: the counting microbenchmark is not built")
logs=$PWD/build/reproducible
rm -rf "$logs"
mkdir -p "$logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# The other machine's settings, for the second tree.
locales=$scratch/locales
mkdir -p "$locales"
localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >/dev/null 2>&1 || true
if [[ $(LOCPATH=$locales LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null) != , ]] || ! command -v faketime >/dev/null; then
    echo "FAILED: the second tree needs localedef's de_DE locale and faketime (Debian's locales and faketime)"
    exit 1
fi
elsewhere=(env TZ=Pacific/Kiritimati LOCPATH="$locales" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 faketime -f +53h)
elsewhere_umask=0002

# build TREE NAME PRESET [CONFIGURE OPTION...]: configures, builds and
# packages PRESET in TREE, with the configure log in $logs/NAME-PRESET.log,
# with the commands and umask in `run_with` and `umask_of_build`.
run_with=()
umask_of_build=0022
build() {
    local tree=$1 name=$2 preset=$3 log
    shift 3
    log=$logs/$name-$preset.log
    if ! (cd "$tree" && umask "$umask_of_build" &&
          "${run_with[@]}" bash -c 'cmake --preset "$0" "$@" && cmake --build --preset "$0" && cpack --preset "$0"' \
              "$preset" "$@" >"$log" 2>&1); then
        cat "$log"
        echo "FAILED: building $preset in $tree"
        exit 1
    fi
    local line expected unexpected=0
    while IFS= read -r line; do
        line=${line#-- }
        for expected in "${expected_not_found[@]}"; do
            [[ $line == "$expected" ]] && continue 2
        done
        echo "UNEXPECTED in $log: $line"
        unexpected=1
    done < <(grep -i -E "not found|could not find" "$log" || true)
    ((unexpected == 0)) || status=1
}

# compare FIRST SECOND PRESET: the program and every package of PRESET.
compare() {
    local first=$1 second=$2 preset=$3 file program=build/$3/entropy
    [[ $preset == windows-* ]] && program+=.exe
    local files
    files=$( (cd "$first" && ls -d build/"$preset"/packages/*.* build/"$preset"/packages/SHA256SUMS 2>/dev/null
              cd "$second" && ls -d build/"$preset"/packages/*.* build/"$preset"/packages/SHA256SUMS 2>/dev/null
              echo "$program") | sort -u)
    for file in $files; do
        if [[ ! -f $first/$file || ! -f $second/$file ]]; then
            echo "MISSING: $file (in only one tree)"
            status=1
        elif cmp -s "$first/$file" "$second/$file"; then
            echo "same:    $file"
        else
            echo "DIFFERS: $file"
            status=1
        fi
    done
}

first=$scratch/first/tree
second=$scratch/a/second/tree
git clone -q "$PWD" "$first"
git clone -q "$PWD" "$second"
# check_preset PRESET: both trees' builds of PRESET, compared; for the
# native preset, then a source archive's (`git archive`) too, compared with
# the first tree's, whose program must run. Exits 1 on a difference.
check_preset() {
    local preset=$1
    run_with=() umask_of_build=0022
    build "$first" first "$preset"
    run_with=("${elsewhere[@]}") umask_of_build=$elsewhere_umask
    build "$second" second "$preset" "${without_test_libraries[@]}"
    compare "$first" "$second" "$preset"
    if [[ $preset == native ]]; then
        local archive=$scratch/archive/tree
        mkdir -p "$archive"
        git archive HEAD | tar -x -C "$archive"
        run_with=() umask_of_build=0022
        build "$archive" archive native
        echo "From a source archive:"
        compare "$first" "$archive" native
        if report=$("$archive/build/native/entropy" <README.md); then
            echo "runs:    $report"
        else
            echo "FAILED: the program built from a source archive"
            status=1
        fi
    fi
    exit "$status"
}

# The presets build side by side, each one's two trees in turn, with a
# share of the processors each; each one's report is shown when it ends.
CMAKE_BUILD_PARALLEL_LEVEL=$((($(nproc) + 3) / 4))
export CMAKE_BUILD_PARALLEL_LEVEL
checks=("${presets[@]}")
pids=()
for check in "${checks[@]}"; do
    (check_preset "$check") >"$scratch/$check.out" 2>&1 &
    pids+=($!)
done
for at in "${!checks[@]}"; do
    wait "${pids[at]}" || status=1
    cat "$scratch/${checks[at]}.out"
done

((status == 0)) && echo "reproducible: every file the same" || echo "FAILED: not reproducible"
exit "$status"
