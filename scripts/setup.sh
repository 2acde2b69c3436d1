#!/usr/bin/env bash
# Installs every Debian package the game, its tests and its benchmarks need.
# Safe to run again: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  libsdl2-dev libepoxy-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libgles-dev mesa-utils xvfb xauth
  libbullet-dev
  libopenal-dev
  nlohmann-json3-dev
  libstb-dev
  openjdk-17-jdk-headless
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
