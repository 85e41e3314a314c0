#!/usr/bin/env bash
# Installs what the build and tests need on a fresh Debian 12 machine (run as
# root). Only missing packages are installed, so a second run costs nothing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config patch
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    fontconfig-config fonts-dejavu-core fonts-dejavu-extra
    clang libclang-rt-14-dev
    xvfb xauth libx11-dev libxtst-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
