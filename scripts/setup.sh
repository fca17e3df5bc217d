#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Quiet and quick when everything is already there.
#   scripts/setup.sh [--clang]
# --clang adds clang 16 with its sanitizer and libFuzzer runtimes, for the libFuzzer build and the
# check that every source compiles alone under clang (Debian 12's default clang, 14, has no
# std::source_location).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libminizip-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev libgif-dev
  libsdl2-dev libx11-dev libxext-dev libxtst-dev xvfb libcurl4-openssl-dev nettle-dev libcairo2-dev poppler-utils libpixman-1-dev
  liblitehtml-dev libgumbo-dev
  fonts-wqy-zenhei fonts-wqy-microhei fonts-liberation fonts-dejavu-core
)
for arg in "$@"; do
  case "$arg" in
    --clang) PACKAGES+=(clang-16 libclang-rt-16-dev) ;;
    *) echo "setup: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
