#!/usr/bin/env bash
# Measures Prentalo against its targets and the tools people use today, all
# in one run on this machine, and prints each figure beside its peer.
# Usage: scripts/bench-run.sh [BUILD_DIR] [INPUT_DIR]
#   BUILD_DIR  a build with the benchmarks (default: build)
#   INPUT_DIR  where scripts/bench-inputs.sh puts the large inputs
# The machine should be otherwise idle; timings are medians of several runs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
inputs=$(scripts/bench-inputs.sh ${2:+"$2"})
prentalo=$build/shell/prentalo
export QT_QPA_PLATFORM=offscreen

missing=()
for tool in hyperfine a2ps ps2pdf enscript pdfinfo python3 faketime; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get install -y -q hyperfine a2ps ghostscript enscript poppler-utils python3 faketime >&2
fi

work=$(mktemp -d /tmp/prentalo-bench-run.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Median wall time of a shell command, in milliseconds.
median_ms() {
  hyperfine --warmup 2 --runs "${RUNS:-10}" --export-json "$work/h.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$work/h.json"
}

# Median real time of one Google Benchmark, in milliseconds.
bench_ms() {
  local program=$1 filter=$2 source=$3
  "$build/bench/$program" --source="$source" --benchmark_filter="^$filter\$" --benchmark_repetitions=5 \
    --benchmark_format=json >"$work/b.json" 2>/dev/null
  python3 - "$work/b.json" <<'EOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[runs[0]["time_unit"]]
print("%.3f" % (runs[0]["real_time"] * scale))
EOF
}

ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
rss_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

small=$inputs/small.pas
unit=$inputs/unit.pas
big=$inputs/big.pas

echo "== Export to PDF, whole process"
ours=$(median_ms "$prentalo --pdf $work/small.pdf $small")
a2ps=$(median_ms "a2ps -q --pretty-print=pascal -1 -C -o $work/a2ps.ps $small && ps2pdf $work/a2ps.ps $work/a2ps.pdf")
enscript=$(median_ms "enscript -q -Epascal --color -C -o $work/enscript.ps $small && ps2pdf $work/enscript.ps $work/enscript.pdf")
echo "small.pas: prentalo $ours ms ($(pages "$work/small.pdf") pages); a2ps+ps2pdf $a2ps ms; enscript+ps2pdf $enscript ms"
echo "  prentalo / a2ps+ps2pdf = $(ratio "$ours" "$a2ps")   (target at most 0.15)"

echo "== A project to one PDF: the units of fpc-source's compiler/ folder"
project=(/usr/share/fpcsrc/3.2.2/compiler/*.pas)
ours_project=$(RUNS=3 median_ms "$prentalo --pdf $work/project.pdf ${project[*]}")
a2ps_project=$(RUNS=3 median_ms "a2ps -q --pretty-print=pascal -1 -C -o $work/project.ps ${project[*]} && ps2pdf $work/project.ps $work/project-a2ps.pdf")
# enscript's PostScript of these files keeps Ghostscript busy for more than
# twenty minutes: it is left out here.
project_kb=$(rss_kb "$prentalo" --pdf "$work/project.pdf" "${project[@]}")
echo "${#project[@]} files: prentalo $ours_project ms ($(pages "$work/project.pdf") pages, peak resident $project_kb KB); a2ps+ps2pdf $a2ps_project ms ($(pages "$work/project-a2ps.pdf") pages)"
echo "  prentalo / a2ps+ps2pdf = $(ratio "$ours_project" "$a2ps_project")   (target at most 0.04; peak under 100 MB)"
# Wall time against the CPU time of the whole process: below 1 when more
# than one core works. The median of five runs.
wall_cpu=$(for _ in 1 2 3 4 5; do
  /usr/bin/time -f "%e %U %S" "$prentalo" --pdf "$work/project.pdf" "${project[@]}" 2>&1 >/dev/null | tail -1
done | python3 -c 'import sys, statistics; print("%.2f" % statistics.median(float(w) / (float(u) + float(s)) for w, u, s in (l.split() for l in sys.stdin)))')
echo "  wall / CPU time = $wall_cpu   (target at most 0.6)"
# Two pages a sheet, and the contents page, against the plain export:
# runs of each in turn, so that both meet the same moments of a shared
# machine; the median of each, and of the ratios pair by pair.
paired() {
  python3 - "$@" <<'EOF'
import statistics, subprocess, sys, time
runs, plain, other = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def timed(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000
timed(plain), timed(other)
pairs = [(timed(plain), timed(other)) for _ in range(runs)]
print("%.1f %.1f %.2f" % (statistics.median(p for p, _ in pairs), statistics.median(o for _, o in pairs),
                          statistics.median(o / p for p, o in pairs)))
EOF
}
plain_command="$prentalo --pdf $work/project.pdf ${project[*]}"
read -r nup_plain nup_project nup_ratio < <(paired 9 "$plain_command" "$prentalo --pdf $work/project-nup.pdf --nup 2 ${project[*]}")
read -r toc_plain toc_project toc_ratio < <(paired 9 "$plain_command" "$prentalo --pdf $work/project-toc.pdf --toc ${project[*]}")
echo "  --nup 2 $nup_project ms ($(pages "$work/project-nup.pdf") sheets) against $nup_plain ms: $nup_ratio of one-up, pair by pair   (target at most 1.3)"
echo "  --toc $toc_project ms ($(pages "$work/project-toc.pdf") pages) against $toc_plain ms: $toc_ratio of without, pair by pair   (target at most 1.1)"
read -r syntax_plain syntax_modern syntax_ratio < <(paired 9 "$plain_command" "$prentalo --pdf $work/project-modern.pdf --syntax modern ${project[*]}")
echo "  --syntax modern $syntax_modern ms against $syntax_plain ms: $syntax_ratio of classic, pair by pair   (target at most 1.15)"

echo "== Start-up without a window"
version=$(RUNS=30 median_ms "$prentalo --version")
echo "prentalo --version $version ms   (target at most 10)"

echo "== Export scaling: pages per second"
unit_ms=$(RUNS=3 median_ms "$prentalo --pdf $work/unit.pdf $unit")
small_rate=$(python3 -c "print('%.0f' % ($(pages "$work/small.pdf") / $ours * 1000))")
unit_rate=$(python3 -c "print('%.0f' % ($(pages "$work/unit.pdf") / $unit_ms * 1000))")
echo "whole process: small.pas $small_rate pages/s, unit.pas $unit_rate pages/s ($(pages "$work/unit.pdf") pages in $unit_ms ms)"
small_in=$(bench_ms bench_export ExportPdf "$small")
unit_in=$(bench_ms bench_export ExportPdf "$unit")
small_rate_in=$(python3 -c "print('%.0f' % ($(pages "$work/small.pdf") / $small_in * 1000))")
unit_rate_in=$(python3 -c "print('%.0f' % ($(pages "$work/unit.pdf") / $unit_in * 1000))")
echo "in process:    small.pas $small_rate_in pages/s, unit.pas $unit_rate_in pages/s"
echo "  unit / small = $(ratio "$unit_rate" "$small_rate") whole process, $(ratio "$unit_rate_in" "$small_rate_in") in process   (target at least 0.80)"

echo "== Opening the 100 MB file: load and first page"
wc=$(median_ms "wc -l $big")
open=$(bench_ms bench_paint Open "$big")
echo "Open $open ms; wc -l $wc ms"
echo "  open / wc -l = $(ratio "$open" "$wc")   (target at most 6)"
open_wrap=$(bench_ms bench_paint Open/wrap "$big")
echo "Open with long lines wrapped $open_wrap ms;  wrapped / not = $(ratio "$open_wrap" "$open")   (target at most 1.2)"

echo "== Export the first page of the 100 MB file, over an empty export's start"
first_command="$prentalo --pdf $work/first.pdf --pages 1-1 $big"
empty_command="$prentalo --pdf $work/empty.pdf --pages 1-1 $inputs/empty.pas"
# The three in turn, 21 times, so that they meet the same moments of a
# shared machine; the median of each.
read -r first_page empty_export wc_again < <(python3 - "$first_command" "$empty_command" "wc -l $big" <<'EOF'
import statistics, subprocess, sys, time
def timed(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000
commands = sys.argv[1:]
for command in commands:
    timed(command)
runs = [[timed(command) for command in commands] for _ in range(21)]
print(" ".join("%.1f" % statistics.median(run[k] for run in runs) for k in range(len(commands))))
EOF
)
first_work=$(python3 -c "print('%.1f' % ($first_page - $empty_export))")
echo "$first_command: $first_page ms; $empty_command: $empty_export ms; wc -l $wc_again ms"
echo "  (first page - empty) / wc -l = $(ratio "$first_work" "$wc_again")   (target at most 3)"

echo "== Find a word only the last page of the 100 MB file holds, from page 1"
find_any=$(bench_ms bench_find Find/any-case "$big")
find_case=$(bench_ms bench_find Find/match-case "$big")
echo "any case $find_any ms, match case $find_case ms   (target at most 1000)"

echo "== Memory for the 100 MB file, over an empty start"
empty_kb=$(rss_kb "$prentalo" --pdf "$work/m.pdf" --pages 1-1 "$inputs/empty.pas")
big_kb=$(rss_kb "$prentalo" --pdf "$work/m.pdf" --pages 1-1 "$big")
size_kb=$(($(stat -c %s "$big") / 1024))
echo "peak resident: empty $empty_kb KB, big.pas $big_kb KB; file $size_kb KB"
echo "  (big - empty) / file = $(ratio $((big_kb - empty_kb)) "$size_kb")   (target at most 1.25)"

echo "== Print preview of the 100 MB file"
"$build/bench/bench_preview" --source="$big" --benchmark_filter='^PreviewOpen$' --benchmark_format=json \
  >"$work/p.json" 2>/dev/null
preview_open=$(bench_ms bench_preview PreviewOpen "$big")
preview_wrap=$(bench_ms bench_preview PreviewOpen/wrap "$big")
python3 - "$work/p.json" "$preview_open" "$preview_wrap" <<'EOF'
import json, sys
run = json.load(open(sys.argv[1]))["benchmarks"][0]
print("open %s ms, wrapped %s ms   (target under 1000)" % (sys.argv[2], sys.argv[3]))
print("resident with the preview open %.0f MB = %.2f x the file   (target under 2)"
      % (run["resident_MB"], run["resident_per_file"]))
EOF

echo "== Paging, long lines, layout"
first=$(bench_ms bench_paint PaintPage/first "$big")
middle=$(bench_ms bench_paint PaintPage/middle "$big")
last=$(bench_ms bench_paint PaintPage/last "$big")
long=$(bench_ms bench_paint PaintPage/long-line "$small")
normal=$(bench_ms bench_paint PaintPage/first "$small")
layout_big=$(bench_ms bench_paint UpdateLayout "$big")
layout_small=$(bench_ms bench_paint UpdateLayout "$small")
echo "big.pas: first page $first ms, middle $middle ms, last $last ms"
echo "  middle / first = $(ratio "$middle" "$first"), last / first = $(ratio "$last" "$first")   (target at most 1.2)"
echo "page with a 10 MB line $long ms, normal page $normal ms;  ratio = $(ratio "$long" "$normal")   (target at most 2)"
echo "UpdateLayout: big.pas $layout_big ms, small.pas $layout_small ms;  ratio = $(ratio "$layout_big" "$layout_small")   (target: the same)"

echo "== Export on one core, two cores and every core ($(nproc) here)"
fpcsrc=/usr/share/fpcsrc/3.2.2
# One core, two cores and every core in turn, PAIRS times, so that all meet
# the same moments of a shared machine: medians of wall and CPU time
# (user + system), each command printed.
cores() {
  local name=$1; shift
  local one="taskset -c 0 $prentalo --pdf $work/one.pdf $*"
  local two="taskset -c 0,1 $prentalo --pdf $work/two.pdf $*"
  local all="$prentalo --pdf $work/all.pdf $*"
  echo "$name"
  echo "  one core:    $one"
  echo "  two cores:   $two"
  echo "  every core:  $all"
  python3 - "${PAIRS:-5}" "$one" "$two" "$all" <<'PY'
import resource, statistics, subprocess, sys, time
runs, commands = int(sys.argv[1]), sys.argv[2:]
# The processors' time the host of a virtual machine took for others
# (steal), and all their time, from /proc/stat.
def processors():
    with open("/proc/stat") as stat:
        fields = [int(f) for f in stat.readline().split()[1:]]
    return (fields[7] if len(fields) > 7 else 0), sum(fields[:8])
stolen = [0, 0]
def timed(command, every_core=False):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    steal_before, total_before = processors()
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    steal_after, total_after = processors()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if every_core:
        stolen[0] += steal_after - steal_before
        stolen[1] += total_after - total_before
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
rows = [[timed(c, i == 2) for i, c in enumerate(commands)] for _ in range(runs)]
wall = [statistics.median(r[i][0] for r in rows) for i in range(3)]
cpu = [statistics.median(r[i][1] for r in rows) for i in range(3)]
for label, w, c in zip(("one core", "two cores", "every core"), wall, cpu):
    print("  %-11s %.2f s wall, %.2f s CPU" % (label + ":", w, c))
print("  speed-up: two cores %.2f (target at least 1.7), every core %.2f (target at least 5 with 8 cores or more)"
      % (wall[0] / wall[1], wall[0] / wall[2]))
print("  CPU every core / one core %.2f (target at most 1.3); medians of %d runs of each, in turn" % (cpu[2] / cpu[0], runs))
print("  the host took %.0f %% of the processors' time during the every-core runs (steal)"
      % (100.0 * stolen[0] / max(1, stolen[1])))
PY
  # The same document whatever the cores: a fixed clock, so that the
  # footers agree, and the dates and id left aside.
  local frozen=(env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "2026-01-02 03:04:05")
  "${frozen[@]}" taskset -c 0 "$prentalo" --pdf "$work/one.pdf" "$@"
  "${frozen[@]}" "$prentalo" --pdf "$work/all.pdf" "$@"
  if cmp -s <(grep -av '/CreationDate\|/ID \[' "$work/one.pdf") <(grep -av '/CreationDate\|/ID \[' "$work/all.pdf"); then
    echo "  one core and every core wrote the same document, byte for byte but the date and id"
  else
    echo "  one core and every core wrote DIFFERENT documents"
  fi
}
cores "compiler/ ($(find $fpcsrc/compiler -name '*.pas' -o -name '*.pp' -o -name '*.inc' | wc -l) files)" "$fpcsrc/compiler"
cores "big.pas, every page" "$big"

# The peer of the CPU ratio: the same one-worker export run alone, and as
# many copies at once as there are cores, one on each, sharing nothing but
# the machine. What each copy's CPU time grows by is the machine's own cost
# of every core busy (memory, caches, the hypervisor), which no way of
# sharing the work out can go under.
peer() {
  local name=$1 source=$2
  echo "== One-worker exports of $name, alone and one on every core at once"
  python3 - "$3" "$prentalo" "$work" "$source" <<'PY'
import os, statistics, subprocess, sys
runs, prentalo, work, source = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
cores = sorted(os.sched_getaffinity(0))
env = dict(os.environ, PRENTALO_JOBS="1")
def mean_cpu(on):
    children = [subprocess.Popen(["taskset", "-c", str(core), prentalo, "--pdf", "%s/copy%d.pdf" % (work, core), source],
                                 env=env, stdout=subprocess.DEVNULL) for core in on]
    times = []
    for child in children:
        _, status, usage = os.wait4(child.pid, 0)
        if status != 0:
            sys.exit("a copy failed")
        times.append(usage.ru_utime + usage.ru_stime)
    return statistics.mean(times)
rows = [(mean_cpu(cores[:1]), mean_cpu(cores)) for _ in range(runs)]
alone, every = statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)
print("  PRENTALO_JOBS=1 taskset -c CORE %s --pdf OUT %s" % (prentalo, source))
print("  alone %.2f s CPU; %d at once %.2f s CPU each: %.2f   (the least the CPU ratio above can be here)"
      % (alone, len(cores), every, every / alone))
PY
  rm -f "$work"/copy*.pdf
}
peer compiler/ "$fpcsrc/compiler" "${PAIRS:-5}"
# A round of big.pas takes two of its one-core exports.
peer big.pas "$big" 3

echo "== Export with PRENTALO_JOBS workers"
for jobs in 1 2 4 8 15; do
  compiler_s=$(RUNS=3 median_ms "PRENTALO_JOBS=$jobs $prentalo --pdf $work/jobs.pdf $fpcsrc/compiler")
  big_s=$(RUNS=3 median_ms "PRENTALO_JOBS=$jobs $prentalo --pdf $work/jobs.pdf $big")
  echo "PRENTALO_JOBS=$jobs: compiler/ $compiler_s ms, big.pas $big_s ms   ($prentalo --pdf OUT DIR, median of 3)"
done

echo "== Peak memory: the whole fpc-source tree"
tree_command="$prentalo --keep-going --pdf $work/tree.pdf $fpcsrc"
/usr/bin/time -f "%e %M" $tree_command 2>"$work/tree.time" >/dev/null
read -r tree_s tree_kb < <(tail -1 "$work/tree.time")
echo "$tree_command"
echo "  $tree_s s, peak resident $((tree_kb / 1024)) MB ($(pages "$work/tree.pdf") pages)   (target under 150 MB)"
