#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, through
# apt-get, with sudo when not run as root. A package of another
# architecture (wine32:i386) adds that architecture first.
# Usage: scripts/install-packages.sh PACKAGE...
set -euo pipefail

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
((${#missing[@]})) || exit 0
for package in "${missing[@]}"; do
    if [[ $package == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${package#*:}"; then
        "${sudo[@]}" dpkg --add-architecture "${package#*:}"
    fi
done
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
