#!/usr/bin/env bash
# install-deps.sh with dpkg, apt-get and the service tools replaced by
# recorders: "run" asks for no server and no test tool; "test" installs the
# mail servers with every service start refused and their units disabled.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/units"
touch "$work/units/dovecot.service" "$work/units/dovecot.socket" "$work/units/opensmtpd.service"

stub() { printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"; chmod +x "$work/bin/$1"; }
stub dpkg-query 'exit 1'                       # nothing is installed
stub id 'echo 0'                               # as root: no sudo
# apt-get notes each install and whether a start would have been refused then.
stub apt-get 'if [ "$1" != update ]; then echo "$*" >>"$LOG/apt"; "$PB_POLICY_RC_D" dovecot start; echo "policy $?" >>"$LOG/apt"; fi'
for tool in systemctl deb-systemd-helper update-rc.d; do stub "$tool" "echo $tool \"\$*\" >>\"\$LOG/services\""; done

fail() { echo "FAIL: $*" >&2; exit 1; }
run() {  # mode
  rm -f "$work/apt" "$work/services"
  LOG=$work PATH="$work/bin:$PATH" PB_POLICY_RC_D="$work/policy-rc.d" PB_UNIT_DIR="$work/units" \
    bash "$scripts/install-deps.sh" "$1" >/dev/null
}

run run
grep -q 'libcairo2-dev' "$work/apt" || fail "run mode did not install the build packages"
for p in dovecot-imapd opensmtpd xvfb xdotool libgtest-dev openbox; do
  ! grep -qw -- "$p" "$work/apt" || fail "run mode installs $p"
done
[ ! -e "$work/services" ] || fail "run mode touched services: $(cat "$work/services")"

run test
grep -qw dovecot-imapd "$work/apt" || fail "test mode did not install dovecot-imapd"
grep -qw opensmtpd "$work/apt" || fail "test mode did not install opensmtpd"
! grep -q 'policy [^1]' "$work/apt" && grep -q 'policy 101' "$work/apt" || fail "service starts were not refused during the install"
[ ! -e "$work/policy-rc.d" ] || fail "the start policy was left in place"
for unit in dovecot.service dovecot.socket opensmtpd.service; do
  grep -q "disable.*$unit" "$work/services" || fail "$unit was not disabled"
done
echo "install-deps: 2 passed, 0 failed"
