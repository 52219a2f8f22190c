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
# network to Debian's packages), it says so in one line and exits 0, but
# under CI=true, where the test command runs as root with Debian's
# packages reachable, with 1. The routes run with the environment of a
# user's login shell, not the caller's, and fail if their builds took
# warnings as errors from anywhere.
# With --project-checks, a step of its own follows the routes in the same
# root: the native build's tests with the project's checks and every
# warning an error, with the release's g++, clang-tidy, cppcheck and
# lintian, and the sanitized build's with its clang++ (the checks route of
# scripts/packages.txt), so that a newer release's checker finds what it
# finds here first.
# Usage: scripts/check-readme-route.sh [--project-checks] [RELEASE [ROOT_DIR]]
#   RELEASE: a Debian suite (bookworm, trixie, testing; bookworm by default)
#   ROOT_DIR: where the root is made, left in place to look at (by default
#   it is made in a scratch folder and removed)
set -euo pipefail
cd "$(dirname "$0")/.."
project_checks=false
if [[ ${1:-} == --project-checks ]]; then
    project_checks=true
    shift
fi
release=${1:-bookworm}

# Left out with one line: a failure under CI, where every lane must run.
left_out() {
    echo "README routes on $release: left out, $1"
    if [[ ${CI:-} == true ]]; then
        exit 1
    fi
    exit 0
}
if [[ $(id -u) -ne 0 ]]; then
    left_out "they need root (mmdebstrap, chroot)"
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
build_only=$(block_after "### The program alone")
release_route=$(block_after "### Debian and Ubuntu")
echo "README's commands:"
printf '%s\n' "$build_only" "$release_route"
mkdir -p "$scratch/tree"
git archive HEAD | tar -x -C "$scratch/tree"

# The suite's Release file may be past its date on a snapshot mirror.
if ! mmdebstrap --variant=minbase --aptopt='Acquire::Check-Valid-Until "false"' \
        --aptopt='APT::Get::Assume-Yes "true"' "$release" "$root" >"$scratch/mmdebstrap.log" 2>&1; then
    if grep -q -E "Temporary failure resolving|Could not resolve|Failed to fetch|Network is unreachable" \
            "$scratch/mmdebstrap.log"; then
        left_out "no network to Debian's packages"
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
# A user's login shell sets these and nothing of this script's caller.
user_environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb LANG=C.UTF-8
                  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
env -i "${user_environment[@]}" chroot "$root" /bin/bash -euo pipefail -c "
    cd /home/user/entropy
    built_as_users_build() {
        if grep -q -e -Werror build/native/compile_commands.json; then
            echo 'FAILED: the route built with warnings as errors, which it does not ask for'
            exit 1
        fi
    }
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    $build_only
    built_as_users_build
    g++ --version | head -n 1
    cmake --version | head -n 1
    $release_route
    built_as_users_build
    entropy < README.md
    test -e /usr/share/man/man1/entropy.1.gz
    apt-get install -y clang
    clang++ --version | head -n 1
    CXX=clang++ cmake --workflow --preset native-release --fresh
    built_as_users_build
"
echo "README routes on $release: passed"
if $project_checks; then
    read -ra checks_packages <<< "$(sed -n 's/^checks: //p' scripts/packages.txt)"
    env -i "${user_environment[@]}" chroot "$root" /bin/bash -euo pipefail -c "
        cd /home/user/entropy
        export DEBIAN_FRONTEND=noninteractive ENTROPY_PROJECT_CHECKS=ON ENTROPY_WARNINGS_AS_ERRORS=ON
        export PYTHONDONTWRITEBYTECODE=1 CTEST_PARALLEL_LEVEL=\$(nproc)
        apt-get install -y ${checks_packages[*]}
        clang-tidy --version | grep -i version
        cppcheck --version
        lintian --version
        cmake --preset native --fresh
        cmake --build --preset native
        ctest --preset native -LE ceiling
        clang++ --version | head -n 1
        cmake --preset sanitize --fresh
        cmake --build --preset sanitize
        ctest --preset sanitize -LE ceiling
    "
    echo "The project's checks on $release: passed"
fi
