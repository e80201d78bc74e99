#!/usr/bin/env bash
# Starts a private CUPS server for tests, with a cups-pdf queue "prentalo-pdf".
# Usage: scripts/cups-start.sh DIR [PORT]     (as root; PORT defaults to 63100)
# Everything (config, spool, logs, PDFs in DIR/out) stays under DIR; the
# system print server and /etc/cups are left alone. Prints the export line
# clients need and writes it to DIR/env too.
set -euo pipefail

die() { echo "cups-start: $*" >&2; exit 1; }

[[ $# -ge 1 && $# -le 2 ]] || die "usage: $0 DIR [PORT]"
port=${2:-63100}
if ! [[ $port =~ ^[0-9]+$ ]] || (( port < 1 || port > 65535 )); then die "bad port: $port"; fi
[[ $(id -u) -eq 0 ]] || die "must run as root (cupsd, cups-pdf and the mount namespace need it)"
for tool in cupsd lpadmin lpstat unshare mount; do
  command -v "$tool" >/dev/null || die "$tool not found (run scripts/install-deps.sh --test)"
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[[ -r $ppd && -x /usr/lib/cups/backend/cups-pdf ]] \
  || die "cups-pdf is not installed (run scripts/install-deps.sh --test)"

(umask 022; mkdir -p "$1")
dir=$(cd "$1" && pwd -P)
# cupsd.conf has no quoting for these paths.
[[ $dir != *[[:space:]]* ]] || die "DIR must not contain white space: $dir"
sock=$dir/cups.sock
# A Unix socket path is limited to 107 bytes.
(( ${#sock} < 108 )) || die "DIR path too long for a socket: $sock"
# Filters run as lp and must reach the spool under DIR.
runuser -u lp -- test -x "$dir" || die "user lp cannot enter $dir (check its parents' modes)"

if [[ -s $dir/cupsd.pid ]]; then
  old=$(<"$dir/cupsd.pid")
  if [[ $(ps -o comm= -p "$old" 2>/dev/null) == cupsd ]]; then
    die "a cupsd for $dir is already running (pid $old); run scripts/cups-stop.sh $dir"
  fi
  rm -f "$dir/cupsd.pid"
fi
# cupsd keeps running on its socket if the port is taken, so clients using
# the port would reach someone else's server: refuse up front.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  die "port $port on 127.0.0.1 is already in use; pass another PORT"
fi
rm -f "$sock"

conf=$dir/conf
(umask 022; mkdir -p "$conf" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" \
         "$dir/out" "$dir/cups-pdf/spool" "$dir/cups-pdf/tmp")
# cups-pdf drops to the printing user to write; keep the output folder open.
chmod 0755 "$dir/out"
chmod 1777 "$dir/cups-pdf/tmp"

cat >"$conf/cups-files.conf" <<EOF
ServerRoot $conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
Printcap $dir/state/printcap
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
User lp
Group lp
EOF

cat >"$conf/cupsd.conf" <<EOF
LogLevel info
Listen 127.0.0.1:$port
Listen $sock
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow 127.0.0.1
  Allow @LOCAL
</Location>
# Tests read job names and copies back, whoever printed them.
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

# The cups-pdf backend only reads /etc/cups/cups-pdf.conf; ours is mounted
# over it inside cupsd's own mount namespace. TitlePref 1 names the PDF after
# the job name rather than the PostScript title.
cat >"$conf/cups-pdf.conf" <<EOF
Out $dir/out
AnonDirName $dir/out
Spool $dir/cups-pdf/spool
GSTmp $dir/cups-pdf/tmp
Log $dir/log
Grp lp
UserUMask 0022
LogType 3
TitlePref 1
EOF

# setsid: the server outlives this script and the caller's terminal.
# Output goes to a file so "$(cups-start.sh DIR)" does not wait on cupsd.
# shellcheck disable=SC2016  # expanded by the inner sh
setsid unshare -m --propagation private sh -c '
  echo $$ >"$1/cupsd.pid"
  mount --bind "$1/conf/cups-pdf.conf" /etc/cups/cups-pdf.conf || exit 1
  exec cupsd -f -c "$1/conf/cupsd.conf" -s "$1/conf/cups-files.conf"
' sh "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
launcher=$!

fail() {
  echo "cups-start: $*" >&2
  for f in "$dir/log/cupsd.out" "$dir/log/error_log"; do
    [[ -s $f ]] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  [[ -s $dir/cupsd.pid ]] && kill "$(<"$dir/cupsd.pid")" 2>/dev/null
  rm -f "$dir/cupsd.pid"
  exit 1
}

export CUPS_SERVER=$sock
# The launcher's pid until cupsd has written its own; zombies count as dead.
alive() {
  local pid st
  pid=$(cat "$dir/cupsd.pid" 2>/dev/null || true)
  st=$(ps -o stat= -p "${pid:-$launcher}" 2>/dev/null) && [[ $st != Z* ]]
}
ready=
for _ in $(seq 100); do
  alive || fail "cupsd exited during start-up"
  if [[ -S $sock ]] && LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running'; then
    ready=1; break
  fi
  sleep 0.1
done
[[ -n $ready ]] || fail "cupsd did not answer within 10 s"

# Printer drivers are deprecated in CUPS 2.4; lpadmin says so on every -P.
quiet() { "$@" 2> >(grep -v 'deprecated' >&2); }
quiet lpadmin -p prentalo-pdf -E -v cups-pdf:/ -P "$ppd" \
  -o pdftops-renderer-default=pdftocairo || fail "could not add queue prentalo-pdf"
lpadmin -d prentalo-pdf || fail "could not make prentalo-pdf the default"

printf 'export CUPS_SERVER=%q\n' "$sock" | tee "$dir/env"
