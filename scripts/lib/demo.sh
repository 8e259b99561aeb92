# Shared by scripts/run-demo and scripts/present-card (sourced, not run): where the demo club
# database lives and how to reach the local Firebird server.

# The demo database, on the local server (scripts/firebird-start). It lives in the server's own
# data folder, which the `firebird` user may write whatever the checkout's permissions are.
DEMO_BASE=${VALDRIX_DEMO_BASE:-/var/lib/firebird/3.0/data/valdrix-demo.fdb}

demo_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The SYSDBA password of the local server: ISC_PASSWORD, else the package's password file.
sysdba_password() {
  if [ -n "${ISC_PASSWORD:-}" ]; then printf '%s' "$ISC_PASSWORD"; return; fi
  local file=/etc/firebird/3.0/SYSDBA.password line
  line=$(demo_sudo grep -E '^ISC_PASSWORD=' "$file" | tail -n 1) || {
    echo "no ISC_PASSWORD and $file is not readable" >&2; return 1; }
  line=${line#ISC_PASSWORD=}
  line=${line#\"}; line=${line%\"}
  printf '%s' "$line"
}

sql_quote() { printf "'%s'" "${1//\'/\'\'}"; }

# The address valdrix listens to card events on: the first IPv4 address of this machine's name,
# or, when that is a loopback address, of its first network interface (as valdrix finds it).
adresse_serveur() {
  local a
  a=$(getent ahostsv4 "$(hostname)" 2>/dev/null | awk 'NR==1 {print $1}')
  if [ -z "$a" ] || [[ "$a" == 127.* ]]; then
    local i
    i=$(ip -4 -o addr show 2>/dev/null | awk '{split($4, p, "/"); print p[1]}' | grep -v '^127\.' | head -n 1)
    [ -n "$i" ] && a=$i
  fi
  printf '%s' "${a:-127.0.0.1}"
}
