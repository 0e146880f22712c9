#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
# Safe to run again: apt skips what is already there.
#   scripts/deps.sh            build + run + test packages
#   scripts/deps.sh --extra    also the fuzzing/sanitizer toolchain, the
#                              peer LV2 plug-ins used for side-by-side benchmarks,
#                              and the tools of the fresh Debian 12 checks (packaging/,
#                              scripts/test-fresh-debian12.sh)
set -euo pipefail

build_pkgs=(
  cmake ninja-build ccache g++ pkg-config
  juce-modules-source
  libasound2-dev libjack-jackd2-dev
  libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev
  fonts-dejavu-core fonts-dejavu-extra
  dpkg-dev file
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick sox
  desktop-file-utils appstream
)
extra_pkgs=(
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
  guitarix-lv2 dragonfly-reverb-lv2 lsp-plugins-lv2 x42-plugins
  debootstrap iproute2 git librsvg2-bin
)

pkgs=("${build_pkgs[@]}" "${test_pkgs[@]}")
[[ "${1:-}" == "--extra" ]] && pkgs+=("${extra_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
