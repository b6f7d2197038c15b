#!/usr/bin/env bash
# Installs the Debian packages Postbell needs. Idempotent: packages already
# present are left as they are.
#
#   install-deps.sh run    what building and running the program needs
#   install-deps.sh test   that, plus what the tests need: GoogleTest, Xvfb,
#                          xdotool, openbox and the mail servers
#
# The tests start their own private Dovecot and OpenSMTPD on loopback. The
# packages' system services are never wanted: while this script installs
# them a policy-rc.d refuses every start, and afterwards their units are
# disabled, so no system IMAP or SMTP server is left listening.
set -euo pipefail
mode=${1:-test}

run_packages=(
  build-essential cmake pkg-config ninja-build
  libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-liberation2
  libgmime-3.0-dev libetpan-dev libgnutls28-dev libxml2-dev
  libasound2-dev libsndfile1-dev
  libx11-dev libxext-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  gnutls-bin openssl
  xvfb xdotool x11-utils
  fonts-dejavu-core
)
# Packages that ship a system service we must neither start nor enable.
server_packages=(dovecot-imapd opensmtpd)
# Their init names, in the same order; the systemd units are NAME.service
# (and dovecot.socket, which socket activation would otherwise open).
server_units=(dovecot opensmtpd)

case "$mode" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}" "${server_packages[@]}") ;;
  *) echo "usage: install-deps.sh run|test" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${wanted[@]}"; do
  installed "$p" || missing+=("$p")
done
# openbox is wanted without its recommends (it would pull a whole desktop).
need_openbox=
if [ "$mode" = test ] && ! installed openbox; then need_openbox=1; fi

[ ${#missing[@]} -gt 0 ] || [ -n "$need_openbox" ] || exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# Which server packages this run brings in: only their services are ours to
# switch off; a server the administrator installed earlier is left alone.
new_servers=()
for i in "${!server_packages[@]}"; do
  for p in "${missing[@]}"; do
    [ "$p" = "${server_packages[$i]}" ] && new_servers+=("${server_units[$i]}")
  done
done

policy=${PB_POLICY_RC_D:-/usr/sbin/policy-rc.d}  # overridable for the script's own test
placed_policy=
if [ ${#new_servers[@]} -gt 0 ] && [ ! -e "$policy" ]; then
  # 101: "action forbidden by policy"; maintainer scripts then start nothing.
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  placed_policy=1
fi
cleanup() { if [ -n "$placed_policy" ]; then $SUDO rm -f "$policy"; fi; }
trap cleanup EXIT

$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -n "$need_openbox" ]; then
  $SUDO apt-get install -y -qq --no-install-recommends openbox
fi

for unit in "${new_servers[@]}"; do
  for file in "$unit.socket" "$unit.service"; do
    [ -e "${PB_UNIT_DIR:-/lib/systemd/system}/$file" ] || continue
    if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now "$file" >/dev/null 2>&1 || true
    elif command -v deb-systemd-helper >/dev/null 2>&1; then
      # No running systemd (a container): drop the links the package made.
      $SUDO deb-systemd-helper disable "$file" >/dev/null 2>&1 || true
    fi
  done
  if [ -e "/etc/init.d/$unit" ] && command -v update-rc.d >/dev/null 2>&1; then
    $SUDO update-rc.d "$unit" disable >/dev/null 2>&1 || true
  fi
done
