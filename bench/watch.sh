#!/usr/bin/env bash
# Benchmark of the folder watcher: the time from a document's save to its first search
# hit through tallowfin-cli watch, and the watcher's CPU time and wake-ups while nothing
# changes for a minute.
#
#   bench/watch.sh [FOLDER]
#
# FOLDER defaults to the kernel slice that bench/e2e.sh slice unpacks (the Linux source
# without drivers/, arch/, sound/, tools/ and Documentation/) under
# ${XDG_CACHE_HOME:-~/.cache}/tallowfin-bench. The folder is indexed with the source
# extensions and watched with the default quiet time (2 s). Each save writes a new file
# aside and renames it into a sub-folder, as an editor saves; the files it makes are
# removed at the end and no file of the folder is changed (the slice is hard-linked to the
# kernel tree). The search runs as soon as the watcher logs its run's end (the log is read
# every 10 ms), so a figure is at most 10 ms late. Settings, CFG file and index live in a work folder under the cache folder,
# the search's work file on /dev/shm; both are removed at the end.
#
# Environment: TALLOWFIN_CLI (a built tallowfin-cli; otherwise a Release build is made in
# build-bench), SAVES (documents saved, default 5), IDLE (seconds of the idle measure,
# default 60), QUIET (the watcher's quiet time in ms, default 2000).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallowfin-bench
saves=${SAVES:-5}
idle=${IDLE:-60}
quiet=${QUIET:-2000}
say() { printf '%s\n' "$*" >&2; }

folder=${1:-$cache/linux-source-6.1-slice}
if [ ! -d "$folder" ]; then
    say "No folder $folder: run bench/e2e.sh slice once to unpack the kernel slice, or name a folder."
    exit 2
fi
folder=$(cd "$folder" && pwd)

cli=${TALLOWFIN_CLI:-}
if [ -z "$cli" ]; then
    say "Building tallowfin-cli (Release) in build-bench..."
    cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWFIN_GUI=OFF >&2
    cmake --build "$repo/build-bench" --target tallowfin-cli >&2
    cli=$repo/build-bench/src/cli/tallowfin-cli
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
run=$work/run
[ -d /dev/shm ] && [ -w /dev/shm ] && run=$(mktemp -d /dev/shm/tallowfin-bench-run.XXXXXX)
made=$(mktemp -d "$folder/tallowfin-watch-bench.XXXXXX")
watcher=""
sub=$(find "$folder" -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'tallowfin-watch-bench.*' | sort | head -1)
cleanup() {
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null && wait "$watcher" 2>/dev/null || true
    rm -rf "$work" "$run" "$made"
    rm -f "$sub"/tallowfin-watch-bench-$$-*.c
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tf() { "$cli" "$@"; }
now() { date +%s.%N; }
tf --cfg "$work/tallowfin.cfg" --index-root "$work/index" setup >/dev/null

say "Indexing $folder ..."
t0=$(now)
tf library create Bench --folder "$folder" --subdirs --ext "C,H,S,RST,TXT,." --update W >/dev/null 2>"$work/create.err"
tf index Bench >"$work/index.out" 2>"$work/index.err"
t_index=$(echo "$(now) - $t0" | bc)
documents=$(sed -n 's/.*full index, \([0-9]*\) documents indexed.*/\1/p' "$work/index.out")

out=$work/watch.out
tf watch --quiet-time "$quiet" Bench >"$out" 2>"$work/watch.err" &
watcher=$!
# Waits until the watcher's log has the given number of lines matching the pattern.
wait_lines() {
    local pattern=$1 count=$2 end=$((SECONDS + 600))
    until [ "$(grep -c -- "$pattern" "$out" || true)" -ge "$count" ]; do
        [ $SECONDS -lt $end ] || { say "The watcher did not log \"$pattern\" in time:"; cat "$out" >&2; exit 1; }
        sleep 0.01
    done
}
wait_lines "^Watching " 1
wait_lines "incremental index" 1  # the start's rescan
watches=$(sed -n 's/^Watching \([0-9]*\) folders.*/\1/p' "$out")

# ---- save to first hit ------------------------------------------------------------
times=()
for i in $(seq 1 "$saves"); do
    word="zqwatchbench${i}x$$"
    # Aside, then renamed into place, in a folder the Library already holds.
    printf 'int %s(void) { return %d; }\n' "$word" "$i" >"$made/.save-$i.c"
    target=$sub/tallowfin-watch-bench-$$-$i.c
    t0=$(now)
    mv "$made/.save-$i.c" "$target"
    # The watcher's log tells when its run has ended; the search follows at once. (A
    # search polled meanwhile would hold the index and put the run off.)
    wait_lines "incremental index" $((2 * i))
    hit=$(tf search Bench "FullText(\"$word\")" --no-history 2>/dev/null || true)
    t=$(echo "$(now) - $t0" | bc)
    [ "$hit" = "$target" ] || { say "The search for $word found \"$hit\":"; cat "$out" >&2; exit 1; }
    times+=("$t")
    say "save $i: first hit after $t s"
    rm -f "$target"
    wait_lines "incremental index" $((1 + 2 * i))  # the removal's run too, so the next save starts idle
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
fastest=$(echo "$sorted" | head -1)
slowest=$(echo "$sorted" | tail -1)

# ---- idle -------------------------------------------------------------------------
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$watcher/stat"; }
switches() { awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$watcher/status"; }
c0=$(cpu); s0=$(switches)
sleep "$idle"
c1=$(cpu); s1=$(switches)
rss=$(awk '/VmRSS/ {print $2, $3}' "/proc/$watcher/status")
idle_cpu=$(echo "scale=3; ($c1 - $c0) / $ticks" | bc)
idle_pct=$(echo "scale=4; 100 * ($c1 - $c0) / $ticks / $idle" | bc)

echo "| Watcher on $(basename "$folder") | |"
echo "|---|---|"
echo "| documents, full index | $documents, $t_index s |"
echo "| folders watched | $watches |"
echo "| quiet time | $quiet ms |"
echo "| save to first search hit ($saves saves) | median $median s, fastest $fastest s, slowest $slowest s |"
echo "| CPU time while idle for $idle s | $idle_cpu s ($idle_pct %) |"
echo "| context switches while idle | $((s1 - s0)) |"
echo "| resident memory | $rss |"
echo "| load average at the end | $(cut -d' ' -f1-3 /proc/loadavg) |"
