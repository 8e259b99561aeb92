#!/usr/bin/env bash
# Loads the HTTP front with wrk on loopback and compares its file answers with nginx serving the
# same bytes on the same machine in the same run: a bundle file plain and deflated (nginx sends our
# deflated bytes with the same Content-Encoding), a 304 to a conditional request (each server's
# own Last-Modified) and a working-folder file. The two sides of a pair run in turn, ours first.
#
#   bench/http_load.sh [--fixture] [BUILD_DIR]
#
# By default valdrix starts on a fresh embedded demo database (scripts/db-create) and listens on
# the demo's port. --fixture runs tests/http/http_bench_server instead: the same HTTP server
# without a database, with an echo kiosk session. BUILD_DIR defaults to build-release (the demo's
# programs), or to build (scripts/test's, which holds the test programs) with --fixture.
# BENCH_DUREE (10s), BENCH_CONNEXIONS (64) and BENCH_THREADS (2) tune wrk; BENCH_TOURS (3) is how
# many runs each side of a pair has, taken in turn, the median one kept.
# Besides its table it prints one "RESULTAT<TAB>scenario<TAB>ours<TAB>reference<TAB>unit<TAB>goal"
# line per scenario for bench/run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fixture=0 build=
for a in "$@"; do
  case "$a" in
    --fixture) fixture=1 ;;
    -*) echo "http_load: unknown option $a" >&2; exit 2 ;;
    *) build=$a ;;
  esac
done
if [ "$fixture" -eq 1 ]; then build=${build:-$root/build}; else build=${build:-$root/build-release}; fi
duree=${BENCH_DUREE:-10s}
connexions=${BENCH_CONNEXIONS:-64}
threads=${BENCH_THREADS:-2}
tours=${BENCH_TOURS:-3}

command -v wrk >/dev/null || { echo "http_load: wrk is missing (scripts/deps)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "http_load: nginx is missing (scripts/deps)" >&2; exit 1; }

travail=$(mktemp -d /tmp/valdrix-bench-XXXXXX)
pids=()
nettoyer() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$travail"
}
trap nettoyer EXIT

port_libre() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

attendre_port() {  # port, what
  for _ in $(seq 1 150); do
    if curl -s -o /dev/null "http://127.0.0.1:$1/"; then return 0; fi
    sleep 0.2
  done
  echo "http_load: $2 does not answer on port $1; its log:" >&2
  tail -20 "$travail/serveur.log" >&2 || true
  exit 1
}

# --- the server under test --------------------------------------------------------------------
if [ "$fixture" -eq 1 ]; then
  port=$(port_libre)
  dossier_travail="$travail/travail"
  mkdir -p "$dossier_travail"
  "$build/tests/http/http_bench_server" "$port" "$dossier_travail" >"$travail/serveur.log" 2>&1 &
  pids+=($!)
  quoi="http_bench_server (no database)"
else
  base="$travail/club.fdb"
  if ! "$root/scripts/db-create" --force --embedded "$base" >"$travail/db-create.log" 2>&1; then
    tail -20 "$travail/db-create.log" >&2
    echo "http_load: the demo database could not be made; --fixture runs without one" >&2
    exit 1
  fi
  dossier_travail="$travail/tmp"
  mkdir -p "$dossier_travail"
  cat >"$travail/brenkKR4.conf" <<CONF
[Configuration]
Defaut=0

[Serveur0]
IPServeur=
Alias=$base
Racine=$travail
CONF
  port=8083
  VALDRIX_DOSSIER="$travail" TEMP="$travail/tmp" "$build/src/app/valdrix" >"$travail/serveur.log" 2>&1 &
  pids+=($!)
  quoi="valdrix on the demo database"
fi
attendre_port "$port" "$quoi"
if [ "$fixture" -eq 0 ]; then
  # The server's working folder is its own folder inside TEMP, made at start: brenk<server id>.
  dossier_travail=$(find "$travail/tmp" -maxdepth 1 -type d -name 'brenk*' | head -1)
  [ -n "$dossier_travail" ] || { echo "http_load: no working folder in $travail/tmp" >&2; exit 1; }
fi

fichier=/APPLICATION/BORNE/common/styles.css
# The web space answers conditional requests by the bundles' date.
fichier_304=/APPLICATION/SERVEURWEB/common/styles.css
chrome="Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"
# A picture exported to the working folder, as the applications fetch them by path.
photo=/bench-photo.jpg
head -c 24000 /dev/urandom >"$dossier_travail$photo"

# --- nginx with the same bytes ------------------------------------------------------------------
port_nginx=$(port_libre)
mkdir -p "$travail/www$(dirname "$fichier")" "$travail/www/deflate" "$travail/nginx"
curl -sf "http://127.0.0.1:$port$fichier" -o "$travail/www$fichier"
curl -sf -H "User-Agent: $chrome" "http://127.0.0.1:$port$fichier" -o "$travail/www/deflate/styles.css"
photo_ok=0
if curl -sf "http://127.0.0.1:$port$photo" -o "$travail/www$photo" && cmp -s "$dossier_travail$photo" "$travail/www$photo"; then
  photo_ok=1
fi
entete() {  # url, header name, curl options...: the header's value in the answer
  local url=$1 nom=$2
  shift 2
  curl -sf -o /dev/null -D - "$@" "$url" | tr -d '\r' | awk -v n="$nom" 'BEGIN { IGNORECASE = 1 } index(tolower($0), tolower(n) ":") == 1 { sub(/^[^:]*: */, ""); print }'
}
cat >"$travail/nginx/nginx.conf" <<CONF
daemon off;
user root;
worker_processes 2;
pid $travail/nginx/nginx.pid;
error_log $travail/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 1000000;
  types { text/css css; image/jpeg jpg; }
  client_body_temp_path $travail/nginx/body;
  proxy_temp_path $travail/nginx/proxy;
  fastcgi_temp_path $travail/nginx/fastcgi;
  uwsgi_temp_path $travail/nginx/uwsgi;
  scgi_temp_path $travail/nginx/scgi;
  server {
    listen 127.0.0.1:$port_nginx;
    root $travail/www;
    location /deflate/ { add_header Content-Encoding deflate; }
  }
}
CONF
nginx -c "$travail/nginx/nginx.conf" -p "$travail/nginx" &
pids+=($!)
attendre_port "$port_nginx" nginx

# --- runs --------------------------------------------------------------------------------------
# wrk's report -> "requests/s p50 p90 p99 non-2xx"
mesurer() {
  local sortie
  sortie=$(wrk -t"$threads" -c"$connexions" -d"$duree" --latency "$@")
  echo "$sortie" >>"$travail/wrk.log"
  awk '
    /Requests\/sec:/ { rps = $2 }
    /^ +50%/ { p50 = $2 } /^ +90%/ { p90 = $2 } /^ +99%/ { p99 = $2 }
    /Non-2xx or 3xx responses:/ { autres = $5 }
    END { printf "%s %s %s %s %s\n", rps, p50, p90, p99, (autres == "" ? 0 : autres) }' <<<"$sortie"
}

printf '\nHTTP front: %s, wrk -t%s -c%s -d%s on loopback, %s cores, load %s\n\n' "$quoi" "$threads" "$connexions" "$duree" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %12s %9s %9s %9s %9s\n' "scenario" "requests/s" "p50" "p90" "p99" "non-2xx"
ligne() { printf '%-44s %12s %9s %9s %9s %9s\n' "$1" $2; }
rps() { echo "$1" | cut -d' ' -f1; }
resultats=()
resultat() {  # scenario, ours, reference, goal
  resultats+=("$(printf 'RESULTAT\t%s\t%s\t%s\treq/s\t%s' "$1" "$(rps "$2")" "${3:+$(rps "$3")}" "$4")")
}
# ours, then nginx on the same bytes: "label" "scenario" wrk arguments for ours -- for nginx
paire() {
  local libelle=$1 scenario=$2 a=() b=()
  shift 2
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  # Ours and nginx in turn, BENCH_TOURS times each; each side's median run stands for it, so
  # that a moment of noise on the machine falls on one run rather than on one side.
  local i r_a r_b tous_a=() tous_b=()
  for ((i = 0; i < tours; i++)); do
    tous_a+=("$(mesurer "${a[@]}")")
    tous_b+=("$(mesurer "${b[@]}")")
  done
  r_a=$(printf '%s\n' "${tous_a[@]}" | sort -g | sed -n "$(((tours + 1) / 2))p")
  r_b=$(printf '%s\n' "${tous_b[@]}" | sort -g | sed -n "$(((tours + 1) / 2))p")
  ligne "$libelle" "$r_a"
  ligne "nginx, same bytes" "$r_b"
  [ "$tours" -gt 1 ] && printf '%-44s %s / %s\n' "  runs (req/s), ours / nginx" \
    "$(printf '%s\n' "${tous_a[@]}" | cut -d' ' -f1 | paste -sd' ')" "$(printf '%s\n' "${tous_b[@]}" | cut -d' ' -f1 | paste -sd' ')"
  printf '%-44s %12s\n' "  ours / nginx" "$(awk -v a="$(rps "$r_a")" -v b="$(rps "$r_b")" 'BEGIN { printf "%.2f", a / b }')"
  resultat "$scenario" "$r_a" "$r_b" "ratio>=0.9"
}

json_attendu=$(curl -s -X POST -H 'Content-Type: application/json' -d '{"type":30001,"idSession":"BENCH"}' "http://127.0.0.1:$port/json")
taille() { stat -c %s "$1"; }
ims_ours=$(entete "http://127.0.0.1:$port$fichier_304" Last-Modified)
ims_nginx=$(entete "http://127.0.0.1:$port_nginx$fichier" Last-Modified)

paire "bundle file, plain ($(taille "$travail/www$fichier") bytes)" "bundle file, plain vs nginx" \
  "http://127.0.0.1:$port$fichier" -- "http://127.0.0.1:$port_nginx$fichier"
paire "bundle file, deflate ($(taille "$travail/www/deflate/styles.css") bytes, Chrome)" "bundle file, deflate vs nginx" \
  -H "User-Agent: $chrome" "http://127.0.0.1:$port$fichier" -- \
  -H "User-Agent: $chrome" "http://127.0.0.1:$port_nginx/deflate/styles.css"
paire "bundle file, 304 (If-Modified-Since)" "bundle file, 304 vs nginx" \
  -H "If-Modified-Since: $ims_ours" "http://127.0.0.1:$port$fichier_304" -- \
  -H "If-Modified-Since: $ims_nginx" "http://127.0.0.1:$port_nginx$fichier"
if [ "$photo_ok" -eq 1 ]; then
  paire "working-folder file ($(taille "$travail/www$photo") bytes)" "working-folder file vs nginx" \
    "http://127.0.0.1:$port$photo" -- "http://127.0.0.1:$port_nginx$photo"
else
  echo "(the working-folder file is not served by this server: scenario left out)"
fi
r_produit=$(mesurer "http://127.0.0.1:$port/");                                    ligne "product answer (GET /)" "$r_produit"
resultat "product answer (GET /)" "$r_produit" "" "-"
r_404=$(mesurer "http://127.0.0.1:$port/absent");                                  ligne "not found (GET /absent)" "$r_404"
resultat "not found (GET /absent)" "$r_404" "" "-"
r_json=$(mesurer -s "$root/bench/json_command.lua" "http://127.0.0.1:$port/json"); ligne "JSON command 30001 (kiosk session)" "$r_json"
resultat "JSON command 30001 (kiosk session)" "$r_json" "" "-"

printf 'JSON command answer: %s\n' "$json_attendu"
case "$json_attendu" in
  *'"idErreur":116'*) echo "(116: no kiosk application is registered in this build; the command stops at the front)" ;;
esac
echo
for r in "${resultats[@]}"; do
  # A missing reference reads "-".
  awk -F'\t' -v OFS='\t' '{ if ($4 == "") $4 = "-"; print }' <<<"$r"
done
