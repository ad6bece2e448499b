#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and fuzz the project.
set -euo pipefail
packages=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev python3 clang libclang-rt-dev clang-format
          libfreetype-dev libfontconfig-dev libpng-dev liblcms2-dev libjpeg-dev fonts-dejavu-core fonts-ipafont-gothic
          fonts-ipafont-mincho fonts-liberation2 fonts-liberation)
packages+=(libssl-dev ccache lld)
# libcups: the peer of the description compile's benchmark (bench/description_vs_ppd.cpp).
packages+=(libcups2-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
