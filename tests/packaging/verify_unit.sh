#!/usr/bin/env bash
# systemd-analyze verify on the service unit (its ExecStart pointed at the program just built, as
# verify wants the program to exist), the settings the service relies on, and the sysusers.d file
# applied to an empty root.
#   verify_unit.sh PACKAGING_DIR VALDRIX_PROGRAM
set -euo pipefail
packaging=$1 programme=$2
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (scripts/deps)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sed "s|^ExecStart=/usr/bin/valdrix|ExecStart=$programme|" "$packaging/valdrix.service" >"$tmp/valdrix.service"
grep -q "^ExecStart=$programme\$" "$tmp/valdrix.service"
if ! systemd-analyze verify --man=no "$tmp/valdrix.service" >"$tmp/verify.txt" 2>&1; then
  cat "$tmp/verify.txt"; echo "FAIL: systemd-analyze verify"; exit 1
fi
# Complaints about other units of the machine are not ours; any line about this one is.
if grep -F "valdrix.service" "$tmp/verify.txt"; then
  echo "FAIL: systemd-analyze verify has remarks on the unit"; exit 1
fi

expect() { grep -qxF "$1" "$packaging/valdrix.service" || { echo "FAIL: the unit lacks $1"; exit 1; }; }
expect "User=valdrix"
expect "AmbientCapabilities=CAP_NET_BIND_SERVICE"
expect "Restart=on-failure"
expect "StandardOutput=journal"
expect "Environment=VALDRIX_DOSSIER=/etc/valdrix"
# The unit's user is the one the sysusers.d file makes.
mkdir -p "$tmp/racine/etc"
systemd-sysusers --root="$tmp/racine" "$packaging/valdrix.sysusers"
grep -q '^valdrix:x:[0-9]*:[0-9]*:valdrix club server:/var/lib/valdrix:/usr/sbin/nologin$' "$tmp/racine/etc/passwd" ||
  { cat "$tmp/racine/etc/passwd"; echo "FAIL: sysusers.d makes no valdrix user"; exit 1; }
echo "OK"
