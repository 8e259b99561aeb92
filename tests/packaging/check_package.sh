#!/usr/bin/env bash
# Makes the Debian package of this build with cpack in a folder of its own, and checks with
# dpkg-deb what it holds: the program, the unit, the user's sysusers.d file, the configuration
# folder and the maintainer scripts.
#   check_package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# gzip: the test wants the list, not the smallest file.
(cd "$build" && "$cpack" -G DEB -B "$tmp" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip) >"$tmp/cpack.txt" 2>&1 ||
  { cat "$tmp/cpack.txt"; echo "FAIL: cpack"; exit 1; }
paquets=("$tmp"/*.deb)
[ ${#paquets[@]} -eq 1 ] && [ -f "${paquets[0]}" ] || { ls -l "$tmp"; echo "FAIL: no single .deb"; exit 1; }
deb=${paquets[0]}
dpkg-deb -c "$deb" >"$tmp/contenu.txt"
cat "$tmp/contenu.txt"

contient() {  # MODE PATH: a line of dpkg-deb -c for PATH whose permissions start with MODE
  awk -v m="$1" -v p="$2" 'index($1, m) == 1 && $NF == p { found = 1 } END { exit !found }' "$tmp/contenu.txt" ||
    { echo "FAIL: the package lacks $2 ($1)"; exit 1; }
}
contient -rwxr-xr-x ./usr/bin/valdrix
contient -rw-r--r-- ./usr/lib/systemd/system/valdrix.service
contient -rw-r--r-- ./usr/lib/sysusers.d/valdrix.conf
contient d ./etc/valdrix/
contient -rw-r----- ./etc/valdrix/valdrix.env
# The card kiosks, when the windows are built, with the service that reads their cards.
if [ -x "$build/src/app/crowdgate" ]; then
  contient -rwxr-xr-x ./usr/bin/crowdgate
  contient -rwxr-xr-x ./usr/bin/entrylog
  dpkg-deb -f "$deb" Recommends | grep -q pcscd || { echo "FAIL: the kiosks' PC/SC service is not recommended"; exit 1; }
fi

dpkg-deb -I "$deb" >"$tmp/info.txt"
for f in postinst prerm postrm conffiles; do
  grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\*? *$f( |$)" "$tmp/info.txt" ||
    { cat "$tmp/info.txt"; echo "FAIL: the package lacks its $f"; exit 1; }
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/valdrix/valdrix.env ||
  { echo "FAIL: valdrix.env is not a conffile"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libfbclient2 || { echo "FAIL: no dependency on the Firebird client"; exit 1; }
echo "OK"
