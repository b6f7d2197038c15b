#!/usr/bin/env bash
# seed-demo-maildir.sh: an empty or missing Maildir gets three unread demo
# messages in private folders; one that holds mail keeps its files and modes.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$scripts/seed-demo-maildir.sh" "$work/fresh" >/dev/null
[ "$(ls "$work/fresh/new" | wc -l)" -eq 3 ] || fail "a missing Maildir did not get three messages"
[ "$(stat -c %a "$work/fresh")" = 700 ] || fail "a new Maildir is not private"

mkdir -p "$work/kept"/{cur,new,tmp}
echo "Subject: mine" >"$work/kept/cur/1.mine:2,S"
chmod 750 "$work/kept"; chmod 755 "$work/kept/new"
before=$(cd "$work/kept" && find . -printf '%p %m %s\n' | sort)
bash "$scripts/seed-demo-maildir.sh" "$work/kept" >/dev/null
after=$(cd "$work/kept" && find . -printf '%p %m %s\n' | sort)
[ "$before" = "$after" ] || fail "a Maildir with mail was changed: $before / $after"
echo "seed-demo-maildir: 2 passed, 0 failed"
