#!/usr/bin/env bash
# Follows the README's Linux routes as a new user would, on a fresh minimal
# root of a Debian release (mmdebstrap --variant=minbase, entered with
# chroot): this commit's tree (git archive) in it, the build-only route
# first, with exactly the packages of its apt-get line; then the release
# route, with its line, whose Debian package it installs and runs; then
# the release route again with clang++ (CXX=clang++, and the release's
# clang). Needs root, and mmdebstrap (installed with apt-get where
# missing). Prints "README routes on RELEASE: passed" at the end, or stops
# at the first step that fails; where it cannot run (not root, or no
# network to Debian's packages), it says so in one line and exits 0.
# Usage: scripts/check-readme-route.sh [RELEASE [ROOT_DIR]]
#   RELEASE: a Debian suite (bookworm, trixie, testing; bookworm by default)
#   ROOT_DIR: where the root is made, left in place to look at (by default
#   it is made in a scratch folder and removed)
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:-bookworm}

if [[ $(id -u) -ne 0 ]]; then
    echo "README routes on $release: left out, they need root (mmdebstrap, chroot)"
    exit 0
fi
scripts/install-packages.sh mmdebstrap
scratch=$(mktemp -d)
# Never past a file system's edge: the root's /proc, /sys and /dev are the
# host's, bound in.
trap 'rm -rf --one-file-system "$scratch"' EXIT
root=${2:-$scratch/root}

# A README block of commands, as a user types them: the first after the
# heading, with sudo left out (the chroot's user is root).
block_after() {
    awk -v heading="$1" '$0 == heading {section = 1} section && /^```sh$/ {inside = 1; next}
                         inside && /^```$/ {exit} inside {print}' README.md | sed 's/^sudo //'
}
build_only=$(block_after "## Build from source")
release_route=$(block_after "### Linux (Debian, Ubuntu)")
echo "README's commands:"
printf '%s\n' "$build_only" "$release_route"
mkdir -p "$scratch/tree"
git archive HEAD | tar -x -C "$scratch/tree"

# The suite's Release file may be past its date on a snapshot mirror.
if ! mmdebstrap --variant=minbase --aptopt='Acquire::Check-Valid-Until "false"' \
        --aptopt='APT::Get::Assume-Yes "true"' "$release" "$root" >"$scratch/mmdebstrap.log" 2>&1; then
    if grep -q -E "Temporary failure resolving|Could not resolve|Failed to fetch|Network is unreachable" \
            "$scratch/mmdebstrap.log"; then
        echo "README routes on $release: left out, no network to Debian's packages"
        exit 0
    fi
    cat "$scratch/mmdebstrap.log"
    echo "FAILED: making a root of $release"
    exit 1
fi
mounted=()
cleanup() {
    for ((at = ${#mounted[@]} - 1; at >= 0; at--)); do umount -l "${mounted[at]}" || true; done
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
for point in proc sys dev dev/pts; do
    mount --bind "/$point" "$root/$point"
    mounted+=("$root/$point")
done
mkdir -p "$root/home/user"
cp -a "$scratch/tree" "$root/home/user/entropy"
chroot "$root" /bin/bash -euo pipefail -c "
    cd /home/user/entropy
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    $build_only
    g++ --version | head -n 1
    cmake --version | head -n 1
    $release_route
    entropy < README.md
    test -e /usr/share/man/man1/entropy.1.gz
    apt-get install -y clang
    clang++ --version | head -n 1
    CXX=clang++ cmake --workflow --preset native-release --fresh
"
echo "README routes on $release: passed"
