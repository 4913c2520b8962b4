#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# install-deps.sh [package...] adds packages to the list.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ ccache
  libsdl2-dev zlib1g-dev libogg-dev libvorbis-dev libsquish-dev
  libgoogle-perftools-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libegl-dev libgl1-mesa-dri
  libpugixml-dev
  libsdl2-image-dev libjpeg62-turbo-dev
  libbullet-dev
  libfreetype-dev fonts-dejavu-core
  libpango1.0-dev
  glslang-dev glslang-tools spirv-tools
  libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libgtk-3-dev libxtst-dev xvfb xauth
  libdeflate-dev libboost-graph-dev
)

# Callers may name more packages (the fuzz script's compiler).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
