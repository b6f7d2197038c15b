#!/usr/bin/env bash
# Puts a few unread demo messages into a Maildir that has no mail at all, so
# that a first run of Postbell has something to announce. A Maildir that
# holds any message is left exactly as it is.
set -euo pipefail
maildir=${1:?usage: seed-demo-maildir.sh MAILDIR}
# A Maildir that already holds mail keeps its folders and modes as they are.
if [ -n "$(find "$maildir/new" "$maildir/cur" -type f -print -quit 2>/dev/null)" ]; then
  exit 0
fi
# Only a folder made here gets the private mode; an existing one keeps its own.
[ -d "$maildir" ] || { mkdir -p "$maildir"; chmod 700 "$maildir"; }
for sub in cur new tmp; do
  [ -d "$maildir/$sub" ] || { mkdir "$maildir/$sub"; chmod 700 "$maildir/$sub"; }
done

host=$(hostname 2>/dev/null || echo localhost)
n=0
seed() {  # from, subject, body
  n=$((n + 1))
  local name="$(date +%s).demo$n.$host"
  {
    printf 'From: %s\n' "$1"
    printf 'To: You <you@localhost>\n'
    printf 'Subject: %s\n' "$2"
    printf 'Date: %s\n' "$(date -R)"
    printf 'Message-ID: <demo%d.%s@postbell.invalid>\n' "$n" "$(date +%s)"
    printf 'MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n'
    printf '%s\n' "$3"
  } > "$maildir/tmp/$name"
  mv "$maildir/tmp/$name" "$maildir/new/$name"
}
seed 'Ada Lovelace <ada@example.org>' 'Welcome to Postbell' \
  'Postbell watches this mailbox and tells you when new mail arrives.'
seed 'Grace Hopper <grace@example.org>' 'Meeting moved to Thursday' \
  'The design review is now on Thursday at 10:00.'
seed 'Postbell <postbell@localhost>' 'Try the Read button' \
  'Press Read on the pop-up to open this message in the read window.'
echo "Seeded $maildir with $n unread demo messages."
