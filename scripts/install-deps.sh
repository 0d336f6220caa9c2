#!/bin/bash
# Installs the Debian 12 packages the build, the tests and the demo need,
# only those that are missing. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qtbase5-dev qttools5-dev qttools5-dev-tools
    libasound2-dev libsqlite3-dev libtag1-dev
    libprotobuf-dev protobuf-compiler libusb-1.0-0-dev libssl-dev
    libwebrtc-audio-processing-dev libts-dev
    dbus mplayer sox libsox-fmt-mp3 xvfb xserver-xephyr x11-apps imagemagick id3v2 eyed3
    alsa-utils dosfstools mtools fdisk fusefat fonts-dejavu-core fonts-wqy-microhei
    # The fuzz build: clang, its runtimes (libFuzzer, ASan, UBSan), and
    # llvm-symbolizer for readable sanitizer reports.
    clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
