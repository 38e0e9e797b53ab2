#!/usr/bin/env bash
# Installs, from Debian 12's archive, every package the build, the tests, the
# tools and the demo need. Does nothing when all of them are present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  libicu-dev icu-devtools
  libre2-dev libabsl-dev
  libprotobuf-dev protobuf-compiler
  libeigen3-dev libgemmlowp-dev
  android-libboringssl-dev
  openjdk-17-jdk-headless
  libgtest-dev libgmock-dev libbenchmark-dev
  unicode-data publicsuffix
  python3 strace
  dict-freedict-deu-eng sword-text-web libsword-utils
  edict
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
