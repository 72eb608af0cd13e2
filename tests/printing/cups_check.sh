#!/usr/bin/env bash
# The CUPS printer against a cupsd of its own (a socket in a temporary folder, a raw queue on a
# file device): a print job whose WIN.INI names the queue arrives there as a one-page PDF.
# Skips when cupsd or lpadmin is missing, when not run as root, or when the scheduler does not
# come up.
#   cups_check.sh ZORVASM ZORVRUN FIXTURES_DIR
set -euo pipefail
zorvasm="$(realpath "$1")"
zorvrun="$(realpath "$2")"
fixtures="$(realpath "$3")"
skip() { echo "SKIP: $1"; exit 0; }
command -v cupsd >/dev/null || skip "cupsd missing (cups)"
command -v lpadmin >/dev/null || skip "lpadmin missing (cups-client)"
command -v pdfinfo >/dev/null || skip "pdfinfo missing (poppler-utils)"
[ "$(id -u)" -eq 0 ] || skip "cupsd needs root to start"
id lp >/dev/null 2>&1 || skip "no lp user"

root="$(mktemp -d)"
chmod 755 "$root"
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
mkdir -p "$root"/{conf,spool,cache,state,log,run,work/win}
chown lp "$root/spool" "$root/cache" "$root/state" 2>/dev/null || true
chmod 777 "$root/log" "$root/run"
cat > "$root/conf/cupsd.conf" <<CONF
Listen $root/run/cups.sock
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$root/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $root/conf
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
TempDir $root/spool
User lp
Group lp
CONF
cupsd -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" >"$root/log/out" 2>&1 &
pid=$!
export CUPS_SERVER="$root/run/cups.sock"
for _ in $(seq 50); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
[ -S "$CUPS_SERVER" ] || skip "the scheduler did not start"
lpadmin -p zorvtest -v "file://$root/out.pdf" -E -m raw >/dev/null 2>&1 || skip "no queue could be made"

cd "$root/work"
cp "$fixtures/g/rgb24.bmp" .
printf '[windows]\ndevice=zorvtest,CUPS,CUPS:\n' > win/WIN.INI
printf 'PRINT "x"\nSTARTPRINT\nLOADSIZEDBMP "rgb24.bmp",0,0-320,480;0\nENDPRINT\n' > job.zvs
"$zorvasm" job.zvs -o JOB.ZVC
"$zorvrun" --headless --windows-dir win --log log.jsonl JOB.ZVC
grep -q '"event":"page","document":"DruckSeite"' log.jsonl || { echo "FAIL: no page logged"; cat log.jsonl; exit 1; }
# The queue has the job, and its data is the one-page PDF.
lpstat -W all -o zorvtest | grep -q '^zorvtest-' || { echo "FAIL: the queue has no job"; exit 1; }
data=$(ls "$root"/spool/d* 2>/dev/null | head -1)
[ -z "$data" ] && [ -f "$root/out.pdf" ] && data="$root/out.pdf"
[ -n "$data" ] || { echo "FAIL: no job data"; ls -la "$root/spool"; exit 1; }
pdfinfo "$data" | grep -q '^Pages: *1$' || { echo "FAIL: the job is no one-page PDF"; exit 1; }
echo "1 passed, 0 failed"
