#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing need, when missing.
# Usage: cmake/install_deps.sh [extra packages...]
set -euo pipefail
packages=(cmake g++ ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libpng-dev libfreetype-dev zlib1g-dev fonts-dejavu-core clang libclang-rt-14-dev
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
          xvfb xauth xdotool imagemagick netpbm ffmpeg sox
          libespeak-ng-dev lld "$@")
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
