#!/usr/bin/env bash
# Installs every Debian package the project needs, then configures and builds.
# Idempotent: packages already present are not asked for again.
# Usage: tools/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  g++ cmake ninja-build pkg-config
  libboost-dev libboost-thread-dev libboost-locale-dev libboost-filesystem-dev
  libfmt-dev
  libpng-dev zlib1g-dev libjpeg-dev liblcms2-dev
  libfreetype-dev fonts-open-sans
  libusb-1.0-0-dev
  libsdl2-dev libx11-dev libxext-dev
  libudev-dev
  libgtest-dev libgmock-dev
  xvfb xdotool x11-apps x11-xkb-utils imagemagick xfonts-base
  xclip python3-gi gir1.2-gtk-3.0
  # the updater's window tests read its texts back from screenshots
  tesseract-ocr tesseract-ocr-eng
  umockdev libumockdev-dev dfu-util
  clang libclang-rt-14-dev
  libbenchmark-dev libpixman-1-dev
  # the icon sizes are drawn from one SVG at build time
  librsvg2-bin
  # install and package checks (tests/dist): .desktop and AppStream validators,
  # man's warnings, the package linter, dpkg-shlibdeps for the Depends line,
  # a terminal for the CLI's question (script), dropping capabilities (setpriv)
  desktop-file-utils appstream man-db groff-base lintian dpkg-dev bsdutils util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${1:-"$here/build"}
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build"
