#!/bin/bash
# Installs what the build and the tests need (Debian 12), only when something is missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql
  libgtest-dev libturbojpeg0-dev libxlsxwriter-dev libsqlite3-dev libssl-dev fonts-noto-cjk qt6-translations-l10n postgresql xvfb xauth unzip
  poppler-utils openbox xdotool x11-utils lld fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
