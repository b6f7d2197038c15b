#!/usr/bin/env bash
# Installs every Debian package Postbell needs to build, run and test.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-liberation2
  libgmime-3.0-dev libetpan-dev libgnutls28-dev gnutls-bin
  libasound2-dev libsndfile1-dev
  libx11-dev libxext-dev xvfb xdotool x11-utils
  dovecot-imapd opensmtpd openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# openbox is wanted without its recommends (it would pull a whole desktop).
dpkg-query -W -f='${Status}' openbox 2>/dev/null | grep -q 'install ok installed' || need_openbox=1

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_openbox:-}" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if [ -n "${need_openbox:-}" ]; then
    $SUDO apt-get install -y -qq --no-install-recommends openbox
  fi
fi
