#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: only what is missing is installed, and the package lists are
# refreshed only when something must be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libjson-c-dev zlib1g-dev libpugixml-dev libsqlite3-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev ca-certificates
  libsdl2-dev libx11-dev libxtst-dev xvfb xauth
  libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev fontconfig fonts-wqy-microhei fonts-dejavu-core
  libstb-dev libicu-dev
  libglib2.0-dev shared-mime-info adwaita-icon-theme
  libboost-dev
  jq time
  clang libclang-rt-dev
  libime-bin libime-data unicode-data bzip2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
