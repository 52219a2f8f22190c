#!/usr/bin/env bash
# Builds the release presets a second time, in a clone of this commit at
# another path, and demands the same bytes as this tree's build: the
# programs, the packages and their SHA256SUMS. The second tree is built as
# where GoogleTest and Google Benchmark are missing, which also shows that the
# program builds without them. Run after the presets' own workflows and
# packages.
# Usage: scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "skipped: the tree has uncommitted changes, which a clone would not have"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
other="$scratch/a/second/tree"
git clone -q "$PWD" "$other"

status=0
for preset in native windows-x64 windows-x86; do
    (cd "$other" &&
     cmake --preset "$preset" --no-warn-unused-cli -DENTROPY_GTEST_SOURCE_DIR= -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
           -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON | grep -E "not found" &&
     cmake --build --preset "$preset" >/dev/null &&
     cpack --preset "$preset" >/dev/null)
    program=build/$preset/entropy
    [[ $preset == windows-* ]] && program+=.exe
    for file in "$program" "build/$preset/packages/"*.{deb,tar.gz,zip} "build/$preset/packages/SHA256SUMS"; do
        [[ -e $file ]] || continue
        if cmp -s "$file" "$other/$file"; then
            echo "same:    $file"
        else
            echo "DIFFERS: $file"
            status=1
        fi
    done
done
exit "$status"
