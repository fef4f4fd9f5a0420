#!/usr/bin/env bash
# End-to-end benchmark of tallowfin-cli: builds a Library over FOLDER, runs a full
# index, an incremental run without changes and one after touching 1 % of the files,
# then a fixed query set, and prints one table with the figures beside cat, ripgrep
# and (when installed) codesearch, all measured in the same run.
#
#   bench/e2e.sh [FOLDER]
#
# Without FOLDER the Linux kernel source of Debian's linux-source-6.1 package is used,
# unpacked once under ${XDG_CACHE_HOME:-~/.cache}/tallowfin-bench (never inside the
# repository). The incremental step touches 1 % of FOLDER's files (their modification
# time changes). Everything else the run writes (settings, CFG file, index, codesearch
# index) lives in a work folder under the cache folder that is removed at the end.
#
# Then bench/e2e-pdf.sh measures the PDF tree beside recoll (PDF=0 leaves it out).
#
# Environment: TALLOWFIN_CLI (a built tallowfin-cli; otherwise a Release build is made
# in build-bench), RUNS (repetitions per query, default 5).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallowfin-bench
runs=${RUNS:-5}
mkdir -p "$cache"

say() { printf '%s\n' "$*" >&2; }

# ---- the corpus -------------------------------------------------------------------
folder=${1:-}
if [ -z "$folder" ]; then
    folder=$cache/linux-source-6.1
    if [ ! -f "$cache/.unpacked-linux-source-6.1" ]; then
        tarball=/usr/src/linux-source-6.1.tar.xz
        if [ ! -f "$tarball" ]; then
            say "Installing linux-source-6.1 (the default corpus)..."
            sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
            $sudo apt-get install -y linux-source-6.1 >&2
        fi
        say "Unpacking $tarball into $cache ..."
        rm -rf "$folder"
        tar -xJf "$tarball" -C "$cache"
        touch "$cache/.unpacked-linux-source-6.1"
    fi
fi
folder=$(cd "$folder" && pwd)

# ---- the program ------------------------------------------------------------------
cli=${TALLOWFIN_CLI:-}
if [ -z "$cli" ]; then
    say "Building tallowfin-cli (Release) in build-bench..."
    cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWFIN_GUI=OFF >&2
    cmake --build "$repo/build-bench" --target tallowfin-cli >&2
    cli=$repo/build-bench/src/cli/tallowfin-cli
fi

have() { command -v "$1" >/dev/null 2>&1; }
have rg || say "Note: ripgrep (rg) is not installed: its column stays empty (apt-get install ripgrep)."
have cindex && have csearch || say "Note: codesearch is not installed: its columns stay empty (apt-get install codesearch)."

# ---- a private home for the run -----------------------------------------------------
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tf() { "$cli" "$@"; }
tf --cfg "$work/tallowfin.cfg" --index-root "$work/index" setup >/dev/null

# The documents the Library takes: these extensions in every sub-folder, names
# beginning with "." skipped, empty files skipped; "." stands for files without one.
exts="C,H,S,RST,TXT,."
files=$work/files
find "$folder" -name '.*' -prune -o -type f -size +0 \
    \( -iname '*.c' -o -iname '*.h' -o -iname '*.s' -o -iname '*.rst' -o -iname '*.txt' -o ! -name '*.*' \) \
    -print0 >"$files"
nfiles=$(tr -cd '\0' <"$files" | wc -c)
bytes=$(xargs -0 stat -c %s <"$files" | awk '{s+=$1} END {print s}')
mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}')
say "Corpus: $folder, $nfiles files, $mb MB"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f\n", b - a}'; }
# Seconds one command takes (its output discarded; its exit status ignored).
timeit() {
    local t0 t1
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    elapsed "$t0" "$t1"
}
median() { sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print a[(NR + 1) / 2]; else printf "%.3f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
mbps() { awk -v b="$bytes" -v s="$1" 'BEGIN {if (s > 0) printf "%.1f", b / 1e6 / s; else print "-"}'; }

# Warm the page cache once, so every reader below starts from the same state.
xargs -0 cat <"$files" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- indexing -------------------------------------------------------------------------
t_cat=$(timeit sh -c "xargs -0 cat <'$files' >/dev/null")
t0=$(now)
tf library create Bench --folder "$folder" --subdirs --ext "$exts" >/dev/null 2>"$work/create.err"
t1=$(now)
t_pre=$(elapsed "$t0" "$t1")
t_full=$(timeit tf index Bench --full)
tf check Bench >&2
t_incr0=$(timeit tf index Bench --incremental)
# Touch every hundredth document (at least one).
touched=$(tr '\0' '\n' <"$files" | awk -v n="$nfiles" 'BEGIN {s = n >= 100 ? 100 : n} NR % s == 0' |
    tee "$work/touched" | wc -l)
tr '\n' '\0' <"$work/touched" | xargs -0 -r touch
t_incr1=$(timeit tf index Bench --incremental)
tf check Bench >&2
index_bytes=$(du -sb "$work/index/Bench" | cut -f1)

t_cindex="-"; cindex_bytes=""
if have cindex; then
    export CSEARCHINDEX=$work/csearchindex
    t_cindex=$(timeit cindex "$folder")
    cindex_bytes=$(stat -c %s "$CSEARCHINDEX" 2>/dev/null || echo "")
fi

share() { awk -v i="$1" -v b="$bytes" 'BEGIN {if (i == "") print "-"; else printf "%.1f %%", i * 100 / b}'; }

echo
echo "## Indexing: $nfiles files, $mb MB ($folder)"
echo
echo "| step | seconds | MB/s | index size |"
echo "|---|---:|---:|---:|"
echo "| cat of the same files (warm cache) | $t_cat | $(mbps "$t_cat") | |"
echo "| tallowfin preprocessing (library create) | $t_pre | | |"
echo "| tallowfin full index | $t_full | $(mbps "$t_full") | $(share "$index_bytes") of the corpus |"
echo "| tallowfin incremental, no change | $t_incr0 | | |"
echo "| tallowfin incremental, $touched files touched (1 %) | $t_incr1 | | |"
if have cindex; then
    echo "| cindex (all files of the folder) | $t_cindex | $(mbps "$t_cindex") | $(share "$cindex_bytes") of the corpus |"
fi

# ---- queries ------------------------------------------------------------------------
# Each query: its name, the tallowfin expression, the nearest ripgrep command over the
# same documents, and the nearest csearch command over its index of the whole folder
# (empty when csearch has no equivalent). rg and csearch match regular expressions
# over the raw text.
tr '\0' '\n' <"$files" | grep -i '\.h$' | tr '\n' '\0' >"$work/files.h"
tr '\n' '\0' <"$work/touched" >"$work/files.touched"
rgl() { xargs -0 rg -l --no-messages "$@" <"$files" || true; }
rgl_from() { local list=$1; shift; xargs -0 rg -l --no-messages "$@" <"$list" || true; }
export -f rgl rgl_from
export files work

# A query without a match exits non-zero: that is a figure here, not a failure.
set +e
echo
echo "## Queries: median of $runs runs in seconds (files found)"
echo
echo "| query | tallowfin | rg | csearch |"
echo "|---|---:|---:|---:|"
query() {
    local name=$1 expr=$2 rgcmd=$3 cscmd=$4 found tft rgt="-" rgn="" cst="-" csn=""
    found=$(tf search Bench "$expr" --no-history 2>/dev/null | wc -l)
    tft=$(for _ in $(seq "$runs"); do timeit tf search Bench "$expr" --no-history; done | median)
    if have rg; then
        rgn=" ($(bash -c "$rgcmd" 2>/dev/null | wc -l))"
        rgt=$(for _ in $(seq "$runs"); do timeit bash -c "$rgcmd"; done | median)
    fi
    if [ -n "$cscmd" ] && have csearch; then
        csn=" ($(bash -c "$cscmd" 2>/dev/null | wc -l))"
        cst=$(for _ in $(seq "$runs"); do timeit bash -c "$cscmd"; done | median)
    fi
    echo "| $name: \`$expr\` | $tft ($found) | $rgt$rgn | $cst$csn |"
}
query "rare word" 'FullText("ocelot")' "rgl -i -w ocelot" "csearch -l -i '\bocelot\b'"
query "medium word" 'FullText("jiffies")' "rgl -i -w jiffies" "csearch -l -i '\bjiffies\b'"
query "common word" 'FullText("return")' "rgl -i -w return" "csearch -l -i '\breturn\b'"
query "phrase" 'FullText("memory barrier")' "rgl -i -U -w 'memory\s+barrier'" "csearch -l -i 'memory\s+barrier'"
query "AND" 'FullText("mutex" AND "interrupt")' "rgl -i -w mutex | tr '\n' '\0' | xargs -0 -r rg -l -i -w interrupt" ""
query "OR" 'FullText("btrfs" OR "xfs")' "rgl -i -w -e btrfs -e xfs" "csearch -l -i '\b(btrfs|xfs)\b'"
query "NOT" 'FullText("spinlock" NOT "mutex")' "comm -23 <(rgl -i -w spinlock | sort) <(rgl -i -w mutex | sort)" ""
query "prefix wildcard" 'FullText("kmalloc*")' "rgl -i '\bkmalloc'" "csearch -l -i '\bkmalloc'"
query "case-sensitive word" 'FullText("Torvalds")' "rgl -w Torvalds" "csearch -l '\bTorvalds\b'"
query "PROX" 'FullText("page" PROX[5] "fault")' "rgl -i -U -P '\bpage\b(\W+\w+){0,5}?\W+fault\b'" ""
query "name filter" 'FullText("spinlock"), Document(Name="*.h")' "rgl_from \"\$work/files.h\" -i -w spinlock" \
    "csearch -l -i -f '\.[hH]\$' '\bspinlock\b'"
query "date filter" 'FullText("mutex"), Document(Days <= 1)' "rgl_from \"\$work/files.touched\" -i -w mutex" ""
echo
echo "Warm page cache throughout. The rg column runs over the same documents; csearch over its index of the"
echo "whole folder. Their file counts differ where the query languages differ (word rules, 256-byte records,"
echo "the PROX distance, the date filter as the touched files)."
echo "Load average before the runs: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)."

if [ "${PDF:-1}" != 0 ]; then
    set -e
    TALLOWFIN_CLI=$cli "$repo/bench/e2e-pdf.sh"
fi
