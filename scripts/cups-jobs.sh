#!/usr/bin/env bash
# Lists the completed jobs of the private CUPS server in DIR, one per line:
#   job-id <TAB> job-name <TAB> copies <TAB> job-state
# Usage: scripts/cups-jobs.sh DIR
# "Completed" here is IPP's which-jobs=completed, so canceled and aborted
# jobs are listed too, with that state.
set -euo pipefail

die() { echo "cups-jobs: $*" >&2; exit 1; }

[[ $# -eq 1 ]] || die "usage: $0 DIR"
dir=$(cd "$1" 2>/dev/null && pwd -P) || die "no such folder: $1"
sock=$dir/cups.sock
[[ -S $sock ]] || die "no CUPS server socket in $dir (run scripts/cups-start.sh $dir)"

test_file=$(mktemp)
trap 'rm -f "$test_file"' EXIT
cat >"$test_file" <<'TEST'
{
  NAME "Get completed jobs"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR keyword which-jobs completed
  ATTR keyword requested-attributes job-id,job-name,copies,job-state
  STATUS successful-ok
  DISPLAY job-id
  DISPLAY job-name
  DISPLAY copies
  DISPLAY job-state
}
TEST

# ipptool reaches a Unix socket through a host name of the %2F-encoded path.
uri="ipp://${sock//\//%2F}/"
csv=$(ipptool -c "$uri" "$test_file") || die "Get-Jobs failed on $uri"

# ipptool backslash-escapes " and \ in values, then quotes a CSV field that
# holds , " or \ and escapes again the same way: undo both. Line 1 is the header.
python3 -c '
import csv, re, sys
rows = csv.reader(sys.stdin, escapechar="\\", doublequote=False)
next(rows, None)
for row in rows:
    if row:
        row = [re.sub(r"\\(.)", r"\1", f) for f in row] + [""] * (4 - len(row))
        print("\t".join(row[:4]))
' <<<"$csv"
