# Shared by the benchmarks that load a whole valdrix (sourced, not run): a fresh demo club database
# on the local Firebird server, and valdrix started on it in a working folder of its own.
#
# The database is on the server, as in a club, not opened in-process: the server's resident
# memory is then valdrix's alone, and the card rows the back office writes reach valdrix as
# events.

# shellcheck source=../../scripts/lib/demo.sh
. "$root/scripts/lib/demo.sh"

VALDRIX_PORT=8083  # the demo station's
VALDRIX_PID=
VALDRIX_BASE=

# Makes the database and starts valdrix from BUILD_DIR with TRAVAIL as its folder; sets
# VALDRIX_PID and VALDRIX_BASE (HOST:/path). The caller removes both (valdrix_arreter).
valdrix_demarrer() {  # BUILD_DIR TRAVAIL NAME
  local build=$1 travail=$2 nom=$3
  if curl -s -o /dev/null "http://127.0.0.1:$VALDRIX_PORT/"; then
    echo "$nom: port $VALDRIX_PORT is taken (a demo running?); stop it first" >&2; return 1
  fi
  [ -x "$build/src/app/valdrix" ] || { echo "$nom: no $build/src/app/valdrix (scripts/build $build Release)" >&2; return 1; }
  local chemin
  chemin="$(dirname "$DEMO_BASE")/valdrix-$nom-$$.fdb"
  VALDRIX_BASE="127.0.0.1:$chemin"
  demo_sudo install -d -o firebird -g firebird -m 0770 "$(dirname "$chemin")"
  if ! "$root/scripts/db-create" --force "$VALDRIX_BASE" >"$travail/db-create.log" 2>&1; then
    tail -20 "$travail/db-create.log" >&2
    echo "$nom: the demo database could not be made (scripts/firebird-start?)" >&2; return 1
  fi
  # The configuration holds the password enciphered under a key of this run's own.
  local mdp cle chiffre
  mdp=$(sysdba_password)
  (umask 077 && openssl rand -base64 48 | tr -d '\n' >"$travail/cle")
  cle=$(cat "$travail/cle")
  hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
  chiffre=$(printf '%s' "$mdp" | openssl enc -aes-256-cbc -K "$(hex "${cle:0:32}")" -iv "$(hex "${cle:32:16}")" -base64 -A)
  mkdir -p "$travail/tmp" "$travail/run"
  chmod 700 "$travail/run"
  (umask 077 && cat >"$travail/brenkKR4.conf" <<CONF
[Configuration]
Defaut=0

[Serveur0]
IPServeur=127.0.0.1
Alias=$chemin
MotDePasse=$chiffre
Racine=$travail
CONF
  )
  # Its own runtime folder: another valdrix of this user (a demo) does not make this one end.
  VALDRIX_DOSSIER="$travail" TEMP="$travail/tmp" VALDRIX_CLE_FICHIER="$travail/cle" XDG_RUNTIME_DIR="$travail/run" \
    "$build/src/app/valdrix" >"$travail/serveur.log" 2>&1 &
  VALDRIX_PID=$!
  for _ in $(seq 1 150); do
    if curl -s -o /dev/null "http://127.0.0.1:$VALDRIX_PORT/"; then return 0; fi
    kill -0 "$VALDRIX_PID" 2>/dev/null || break
    sleep 0.2
  done
  echo "$nom: valdrix does not answer on port $VALDRIX_PORT; its log:" >&2
  tail -20 "$travail/serveur.log" >&2 || true
  return 1
}

valdrix_arreter() {
  if [ -n "$VALDRIX_PID" ]; then
    kill "$VALDRIX_PID" 2>/dev/null || true
    wait "$VALDRIX_PID" 2>/dev/null || true
  fi
  if [ -n "$VALDRIX_BASE" ]; then
    demo_sudo rm -f "${VALDRIX_BASE#127.0.0.1:}"
  fi
}
