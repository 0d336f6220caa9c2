#!/bin/bash
# Installs the Debian 12 packages the build, the tests and the demo need,
# only those that are missing. Safe to run again.
#   install-deps.sh --armhf   also the cross build for the unit (32-bit ARM
#       hard-float): the armhf architecture, Debian's cross compilers, qemu and
#       the armhf -dev package of every library the tree uses. An apt
#       simulation comes first; nothing is installed if it would remove a package.
set -euo pipefail
armhf=0
[ "${1:-}" = --armhf ] && armhf=1

packages=(
    build-essential cmake ninja-build ccache lld pkg-config git
    qtbase5-dev qttools5-dev qttools5-dev-tools
    libasound2-dev libsqlite3-dev libtag1-dev libpng-dev
    libprotobuf-dev protobuf-compiler libusb-1.0-0-dev libssl-dev
    libwebrtc-audio-processing-dev libts-dev libxtst-dev
    dbus mplayer sox libsox-fmt-mp3 xvfb xserver-xephyr x11-apps imagemagick id3v2 eyed3
    alsa-utils dosfstools mtools fdisk fusefat fonts-dejavu-core fonts-wqy-microhei
    # Programs the tests run by name that a minimal root may lack: ip (the
    # test wrapper's own network), mkfs.ext4 (disk images).
    iproute2 e2fsprogs
    # The fuzz build: clang, its runtimes (libFuzzer, ASan, UBSan), and
    # llvm-symbolizer for readable sanitizer reports.
    clang libclang-rt-14-dev llvm
)
if [ $armhf = 1 ]; then
    packages+=(
        crossbuild-essential-armhf qemu-user-static file
        qtbase5-dev:armhf libasound2-dev:armhf libsqlite3-dev:armhf libtag1-dev:armhf libpng-dev:armhf
        libprotobuf-dev:armhf libusb-1.0-0-dev:armhf libssl-dev:armhf
        libwebrtc-audio-processing-dev:armhf libts-dev:armhf
    )
fi

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ $armhf = 1 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
    echo "adding the armhf architecture"
    $sudo dpkg --add-architecture armhf
    $sudo apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
$sudo apt-get update -q
# The armhf set installs beside the machine's own packages (it may upgrade
# some to the versions of their armhf twins); it must never remove one.
if [ $armhf = 1 ]; then
    simulation=$(apt-get install -s -q --no-install-recommends "${missing[@]}")
    echo "apt simulation: $(grep -E '^[0-9]+ upgraded' <<<"$simulation")"
    removed=$(grep '^Remv' <<<"$simulation" || true)
    if [ -n "$removed" ]; then
        echo "install-deps: installing the armhf set would remove packages; nothing installed:" >&2
        echo "$removed" >&2
        exit 1
    fi
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
