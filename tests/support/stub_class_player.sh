#!/bin/sh
# Stands in for the club's class-video player: records its arguments and the configuration file
# named by STUB_PLAYER_CONFIG (with its mode) into STUB_PLAYER_RECORD, then plays for a while.
{
  printf 'argc=%s\n' "$#"
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'mode=%s\n' "$(stat -c %a "$STUB_PLAYER_CONFIG")"
  printf -- '--\n'
  cat "$STUB_PLAYER_CONFIG"
} > "$STUB_PLAYER_RECORD.tmp"
mv "$STUB_PLAYER_RECORD.tmp" "$STUB_PLAYER_RECORD"
exec sleep "${STUB_PLAYER_SECONDS:-60}"
