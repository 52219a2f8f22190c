#!/usr/bin/env bash
# Follows the README's Linux install route as a new user would, on a fresh
# minimal Debian 12 root (mmdebstrap --variant=minbase, entered with
# chroot): installs exactly the packages of the README's apt-get line, runs
# its release workflow on this commit's tree (git archive), installs the
# Debian package it makes and runs the installed program. Needs root, and
# mmdebstrap (installed with apt-get where missing); not part of the test
# command. Prints "README route: passed" at the end, or stops at the first
# step that fails.
# Usage: scripts/check-readme-route.sh [ROOT_DIR]   (a new folder under /tmp
# by default, left in place to look at)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh mmdebstrap
root=${1:-$(mktemp -d)}
mounted=()
cleanup() {
    for ((at = ${#mounted[@]} - 1; at >= 0; at--)); do umount -l "${mounted[at]}" || true; done
}
trap cleanup EXIT

# The README's commands, as a user types them: the first block of its Linux
# section, with sudo left out (the chroot's user is root).
commands=$(awk '/^### Linux \(Debian, Ubuntu\)/ {section = 1} section && /^```sh$/ {inside = 1; next}
                inside && /^```$/ {exit} inside {print}' README.md | sed 's/^sudo //')
echo "README's commands:"
echo "$commands"

mmdebstrap --variant=minbase bookworm "$root"
for point in proc sys dev dev/pts; do
    mount --bind "/$point" "$root/$point"
    mounted+=("$root/$point")
done
# apt answers its own questions, so that the commands run as typed.
echo 'APT::Get::Assume-Yes "true";' > "$root/etc/apt/apt.conf.d/90assume-yes"
mkdir -p "$root/home/user/entropy"
git archive HEAD | tar -x -C "$root/home/user/entropy"
chroot "$root" /bin/bash -euo pipefail -c "
    cd /home/user/entropy
    apt-get update
    export DEBIAN_FRONTEND=noninteractive
    $commands
    entropy < README.md
    test -e /usr/share/man/man1/entropy.1.gz
"
echo "README route: passed"
