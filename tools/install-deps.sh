#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Installs the Debian 12 packages the build and the tests need, when missing.
# Usage: tools/install-deps.sh [extra packages...]
set -euo pipefail

# qt6-tools-dev and qt6-l10n-tools build the translation; qt6-translations-l10n
# holds Qt's own German texts, which the program loads beside its own.
# giflib and FFmpeg's libraries write (and the tests read) animations,
# libimagequant reduces the colours of GIF images, libpng writes the
# thumbnails. qt6-base-dev also brings Qt's network module, which the laser output
# talks to the DACs with; libusb reaches the USB ones.
packages=(build-essential cmake ninja-build qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
          pkg-config libpng-dev libgif-dev libimagequant-dev libavformat-dev libavcodec-dev libswscale-dev
          libavutil-dev libusb-1.0-0-dev "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# Through env, so that sudo passes it on: tshark's package would otherwise
# stop to ask whether ordinary users may capture.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
