#!/usr/bin/env bash
# End-to-end benchmark of tallowfin-cli: builds a Library over a corpus, runs a full
# index, an incremental run without changes and one after touching 1 % of the files,
# then a fixed query set, and prints the tables with the figures beside cat, ripgrep,
# codesearch and (on the prose) recoll, all measured in the same run: the full indexes
# and the queries once on all of the machine's cores and once with every program pinned
# to two of them (taskset -c 0,1; left out on a machine of two cores or fewer, or
# without taskset).
#
#   bench/e2e.sh [kernel | slice | prose | FOLDER]
#
#   kernel  (the default) the Linux kernel source of Debian's linux-source-6.1 package
#   slice   the same tree without drivers/, arch/, sound/, tools/ and Documentation/
#           (about 150 MB of core kernel source), hard-linked beside it
#   prose   about 440 MB of documentation prose from Debian's documentation packages
#           (the kernel, Python, PostgreSQL, Perl, git, Django and SQLite manuals, the
#           Debian handbook, reference, policy and guides): HTML, text, reStructuredText
#           and POD files; the packages are fetched with apt-get download and unpacked
#           with dpkg-deb, nothing is installed
#   FOLDER  any folder, indexed with the source extensions and searched with the
#           source query set
#
# Corpora are unpacked once under ${XDG_CACHE_HOME:-~/.cache}/tallowfin-bench (never
# inside the repository). The incremental step touches 1 % of the corpus's files (their
# modification time changes). Everything else the run writes (settings, CFG file,
# index, codesearch and recoll indexes) lives in a work folder under the cache folder,
# and the search's work file in a runtime folder on /dev/shm (a tmpfs, as a desktop
# session's runtime folder is); both are removed at the end.
#
# After the kernel tree bench/e2e-pdf.sh measures the PDF tree beside recoll (PDF=0
# leaves it out; it runs only after the default corpus).
#
# Environment: TALLOWFIN_CLI (a built tallowfin-cli; otherwise a Release build is made
# in build-bench), RUNS (repetitions per query, default 5), HITS_DIR (a folder: the
# search --hits output of every query is written there, to compare builds).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallowfin-bench
runs=${RUNS:-5}
mkdir -p "$cache"
sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo

say() { printf '%s\n' "$*" >&2; }

# ---- the corpus -------------------------------------------------------------------
# The kernel tree, unpacked once.
kernel_tree() {
    local tree=$cache/linux-source-6.1 tarball=/usr/src/linux-source-6.1.tar.xz
    if [ ! -f "$cache/.unpacked-linux-source-6.1" ]; then
        if [ ! -f "$tarball" ]; then
            say "Installing linux-source-6.1 (the kernel corpus)..."
            $sudo apt-get install -y linux-source-6.1 >&2
        fi
        say "Unpacking $tarball into $cache ..."
        rm -rf "$tree"
        tar -xJf "$tarball" -C "$cache"
        touch "$cache/.unpacked-linux-source-6.1"
    fi
    echo "$tree"
}

# The core of the kernel tree: hard links into the unpacked tree.
kernel_slice() {
    local tree slice=$cache/linux-source-6.1-slice d
    tree=$(kernel_tree)
    if [ ! -f "$cache/.made-linux-source-6.1-slice" ]; then
        say "Making the kernel slice in $slice ..."
        rm -rf "$slice"
        mkdir -p "$slice"
        for d in "$tree"/*; do
            case ${d##*/} in drivers | arch | sound | tools | Documentation) continue ;; esac
            cp -al "$d" "$slice/"
        done
        touch "$cache/.made-linux-source-6.1-slice"
    fi
    echo "$slice"
}

prose_packages="linux-doc-6.1 debian-handbook python3.11-doc postgresql-doc-15 perl-doc git-doc
    debian-policy developers-reference maint-guide python-django-doc sqlite3-doc debian-reference-de
    debian-reference-en debian-reference-es debian-reference-fr debian-reference-id debian-reference-it
    debian-reference-ja debian-reference-pt debian-reference-pt-br debian-reference-zh-cn
    debian-reference-zh-tw"

# The documentation packages, fetched and unpacked once; compressed files unpacked.
prose_tree() {
    local tree=$cache/debian-doc-prose debs=$cache/debian-doc-debs d
    if [ ! -f "$cache/.unpacked-debian-doc-prose" ]; then
        say "Fetching the documentation packages into $debs ..."
        mkdir -p "$debs"
        # shellcheck disable=SC2086
        (cd "$debs" && apt-get download $prose_packages >&2)
        rm -rf "$tree"
        mkdir -p "$tree"
        for d in "$debs"/*.deb; do dpkg-deb -x "$d" "$tree"; done
        find "$tree" -type f -name '*.gz' -exec gunzip -f {} + 2>/dev/null || true
        touch "$cache/.unpacked-debian-doc-prose"
    fi
    echo "$tree"
}

kind=source
case "${1:-kernel}" in
kernel) folder=$(kernel_tree) ;;
slice) folder=$(kernel_slice) ;;
prose) folder=$(prose_tree); kind=prose ;;
*) folder=$1 ;;
esac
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
# The runtime folder (the search's work file) on a tmpfs where there is one, as a
# desktop session's XDG_RUNTIME_DIR (/run/user/UID) is.
run=$work/run
[ -d /dev/shm ] && [ -w /dev/shm ] && run=$(mktemp -d /dev/shm/tallowfin-bench-run.XXXXXX)
trap 'rm -rf "$work" "$run"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tf() { "$cli" "$@"; }
tf --cfg "$work/tallowfin.cfg" --index-root "$work/index" setup >/dev/null

# The documents the Library takes: these extensions in every sub-folder, names
# beginning with "." skipped, empty files skipped; "." stands for files without one.
files=$work/files
if [ "$kind" = prose ]; then
    exts="HTML,HTM,TXT,RST,POD"
    find "$folder" -name '.*' -prune -o -type f -size +0 \
        \( -iname '*.html' -o -iname '*.htm' -o -iname '*.txt' -o -iname '*.rst' -o -iname '*.pod' \) \
        -print0 >"$files"
else
    exts="C,H,S,RST,TXT,."
    find "$folder" -name '.*' -prune -o -type f -size +0 \
        \( -iname '*.c' -o -iname '*.h' -o -iname '*.s' -o -iname '*.rst' -o -iname '*.txt' -o ! -name '*.*' \) \
        -print0 >"$files"
fi
nfiles=$(tr -cd '\0' <"$files" | wc -c)
bytes=$(xargs -0 stat -c %s <"$files" | awk '{s+=$1} END {print s}')
mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}')
say "Corpus: $folder, $nfiles files, $mb MB"

# The two settings every measurement below runs in: all cores, and pinned to two.
cores=$(nproc)
pinned=()
if have taskset && [ "$cores" -gt 2 ]; then pinned=(taskset -c 0,1); fi
pin=()  # the setting of the measurement under way

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f\n", b - a}'; }
# Seconds one command takes in the present setting (its output discarded; its exit
# status ignored).
timeit() {
    local t0 t1
    t0=$(now)
    "${pin[@]}" "$@" >/dev/null 2>&1 || true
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
t_full=$(timeit "$cli" index Bench --full)
t_full2="-"
if [ ${#pinned[@]} -gt 0 ]; then
    pin=("${pinned[@]}")
    t_full2=$(timeit "$cli" index Bench --full)
    pin=()
fi
# The index as a full run leaves it, then as it has grown after the incremental runs
# (whose changed documents are indexed again at the end of the block files).
tf check Bench >"$work/check.out" 2>&1 || true
cat "$work/check.out" >&2
index_bytes=$(du -sb "$work/index/Bench" | cut -f1)
postings_bytes=$(sed -n 's/.*trigram postings, \([0-9]*\) bytes.*/\1/p' "$work/check.out")
t_incr0=$(timeit "$cli" index Bench --incremental)
# Touch every hundredth document (at least one).
touched=$(tr '\0' '\n' <"$files" | awk -v n="$nfiles" 'BEGIN {s = n >= 100 ? 100 : n} NR % s == 0' |
    tee "$work/touched" | wc -l)
tr '\n' '\0' <"$work/touched" | xargs -0 -r touch
t_incr1=$(timeit "$cli" index Bench --incremental)
tf check Bench >&2
grown_bytes=$(du -sb "$work/index/Bench" | cut -f1)

t_cindex="-"; t_cindex2="-"; cindex_bytes=""
if have cindex; then
    export CSEARCHINDEX=$work/csearchindex
    if [ ${#pinned[@]} -gt 0 ]; then
        pin=("${pinned[@]}")
        t_cindex2=$(timeit cindex "$folder")
        pin=()
        rm -f "$CSEARCHINDEX"
    fi
    t_cindex=$(timeit cindex "$folder")
    cindex_bytes=$(stat -c %s "$CSEARCHINDEX" 2>/dev/null || echo "")
fi
# codesearch indexes every file of the folder; on the prose its queries keep to the
# Library's documents by name.
csf=""
[ "$kind" = prose ] && csf="-f '(?i)\.(html?|txt|rst|pod)\$'"

# recoll on the prose, over the same documents, on every core as it chooses.
t_recoll="-"; t_recoll2="-"; recoll_bytes=""
rc=$work/recoll
use_recoll=0
if [ "$kind" = prose ]; then
    if have recollindex && have recollq; then
        use_recoll=1
        mkdir -p "$rc"
        printf 'topdirs = %s\nonlyNames = *.html *.htm *.HTML *.HTM *.txt *.TXT *.rst *.RST *.pod *.POD\nskippedNames = .*\n' \
            "$folder" >"$rc/recoll.conf"
        if [ ${#pinned[@]} -gt 0 ]; then
            pin=("${pinned[@]}")
            t_recoll2=$(timeit recollindex -c "$rc")
            pin=()
            rm -rf "$rc/xapiandb"
        fi
        t_recoll=$(timeit recollindex -c "$rc")
        recoll_bytes=$(du -sb "$rc/xapiandb" | cut -f1)
    else
        say "Note: recoll is not installed: its column stays empty (apt-get install recollcmd)."
    fi
fi

share() { awk -v i="$1" -v b="$bytes" 'BEGIN {if (i == "") print "-"; else printf "%.1f %%", i * 100 / b}'; }

echo
echo "## Indexing: $nfiles files, $mb MB ($folder)"
echo
echo "| step | seconds | MB/s | index size |"
echo "|---|---:|---:|---:|"
echo "| cat of the same files (warm cache) | $t_cat | $(mbps "$t_cat") | |"
echo "| tallowfin preprocessing (library create) | $t_pre | | |"
echo "| tallowfin full index, $cores cores | $t_full | $(mbps "$t_full") | $(share "$index_bytes") of the corpus (trigram postings $(share "$postings_bytes")) |"
[ "$t_full2" != "-" ] && echo "| tallowfin full index, 2 cores | $t_full2 | $(mbps "$t_full2") | |"
echo "| tallowfin incremental, no change | $t_incr0 | | |"
echo "| tallowfin incremental, $touched files touched (1 %) | $t_incr1 | | $(share "$grown_bytes") of the corpus after it |"
if have cindex; then
    echo "| cindex (all files of the folder), $cores cores | $t_cindex | $(mbps "$t_cindex") | $(share "$cindex_bytes") of the corpus |"
    [ "$t_cindex2" != "-" ] && echo "| cindex (all files of the folder), 2 cores | $t_cindex2 | $(mbps "$t_cindex2") | |"
fi
if [ "$use_recoll" = 1 ]; then
    echo "| recollindex, $cores cores | $t_recoll | $(mbps "$t_recoll") | $(share "$recoll_bytes") of the corpus |"
    [ "$t_recoll2" != "-" ] && echo "| recollindex, 2 cores | $t_recoll2 | $(mbps "$t_recoll2") | |"
fi

# ---- queries ------------------------------------------------------------------------
# Each query: its name, the tallowfin expression, the nearest ripgrep command over the
# same documents, the nearest csearch command over its index (empty when csearch has no
# equivalent) and, on the prose, the nearest recollq query. rg and csearch match
# regular expressions over the raw text; recollq answers from its Xapian index.
tr '\0' '\n' <"$files" | grep -i "\.$([ "$kind" = prose ] && echo txt || echo h)\$" | tr '\n' '\0' >"$work/files.named" || true
tr '\n' '\0' <"$work/touched" >"$work/files.touched"
rgl() { xargs -0 -r rg -l --no-messages "$@" <"$files" || true; }
rgl_from() { local list=$1; shift; xargs -0 -r rg -l --no-messages "$@" <"$list" || true; }
export -f rgl rgl_from
export files work

# A query without a match exits non-zero: that is a figure here, not a failure.
set +e
nquery=0
query() {
    local name=$1 expr=$2 rgcmd=$3 cscmd=$4 rq=${5:-} found tft rgt="-" rgn="" cst="-" csn="" rct="-" rcn=""
    nquery=$((nquery + 1))
    found=$(tf search Bench "$expr" --no-history 2>/dev/null | wc -l)
    if [ -n "${HITS_DIR:-}" ] && [ ${#pin[@]} -eq 0 ]; then
        mkdir -p "$HITS_DIR"
        tf search Bench "$expr" --no-history --hits >"$HITS_DIR/q$nquery.txt" 2>&1
    fi
    tft=$(for _ in $(seq "$runs"); do timeit "$cli" search Bench "$expr" --no-history; done | median)
    if have rg; then
        rgn=" ($(bash -c "$rgcmd" 2>/dev/null | wc -l))"
        rgt=$(for _ in $(seq "$runs"); do timeit bash -c "$rgcmd"; done | median)
    fi
    if [ -n "$cscmd" ] && have csearch; then
        cscmd="csearch -l $csf $cscmd"
        csn=" ($(bash -c "$cscmd" 2>/dev/null | wc -l))"
        cst=$(for _ in $(seq "$runs"); do timeit bash -c "$cscmd"; done | median)
    fi
    if [ "$use_recoll" = 1 ]; then
        if [ -n "$rq" ]; then
            rcn=" ($(recollq -c "$rc" -b "$rq" 2>/dev/null | wc -l))"
            rct=$(for _ in $(seq "$runs"); do timeit recollq -c "$rc" -b "$rq"; done | median)
        fi
        echo "| $name: \`$expr\` | $tft ($found) | $rgt$rgn | $cst$csn | $rct$rcn |"
    else
        echo "| $name: \`$expr\` | $tft ($found) | $rgt$rgn | $cst$csn |"
    fi
}
# One table of every query in the present setting.
queries() {
    echo
    echo "## Queries on $1: median of $runs runs in seconds (files found)"
    echo
    if [ "$use_recoll" = 1 ]; then
        echo "| query | tallowfin | rg | csearch | recollq |"
        echo "|---|---:|---:|---:|---:|"
    else
        echo "| query | tallowfin | rg | csearch |"
        echo "|---|---:|---:|---:|"
    fi
    if [ "$kind" = prose ]; then
        query "rare word" 'FullText("walrus")' "rgl -i -w walrus" "-i '\bwalrus\b'" 'walrus'
        query "medium word" 'FullText("daemon")' "rgl -i -w daemon" "-i '\bdaemon\b'" 'daemon'
        query "common word" 'FullText("the")' "rgl -i -w the" "-i '\bthe\b'" 'the'
        query "phrase" 'FullText("regular expression")' "rgl -i -U -w 'regular\s+expression'" \
            "-i 'regular\s+expression'" '"regular expression"'
        query "AND" 'FullText("socket" AND "timeout")' \
            "rgl -i -w socket | tr '\n' '\0' | xargs -0 -r rg -l -i -w timeout" "" 'socket timeout'
        query "OR" 'FullText("daemon" OR "cron")' "rgl -i -w -e daemon -e cron" "-i '\b(daemon|cron)\b'" 'daemon OR cron'
        query "NOT" 'FullText("kernel" NOT "module")' "comm -23 <(rgl -i -w kernel | sort) <(rgl -i -w module | sort)" "" \
            'kernel -module'
        query "prefix wildcard" 'FullText("configur*")' "rgl -i '\bconfigur'" "-i '\bconfigur'" 'configur*'
        query "case-sensitive word" 'FullText("Debian")' "rgl -w Debian" "'\bDebian\b'" 'Debian'
        query "PROX" 'FullText("error" PROX[5] "message")' "rgl -i -U -P '\berror\b(\W+\w+){0,5}?\W+message\b'" "" \
            '"error message"o5'
        query "name filter" 'FullText("daemon"), Document(Name="*.txt")' "rgl_from \"\$work/files.named\" -i -w daemon" \
            "-i -f '(?i)\.txt\$' '\bdaemon\b'" ""
        query "date filter" 'FullText("socket"), Document(Days <= 1)' "rgl_from \"\$work/files.touched\" -i -w socket" ""
    else
        query "rare word" 'FullText("ocelot")' "rgl -i -w ocelot" "-i '\bocelot\b'"
        query "medium word" 'FullText("jiffies")' "rgl -i -w jiffies" "-i '\bjiffies\b'"
        query "common word" 'FullText("return")' "rgl -i -w return" "-i '\breturn\b'"
        query "phrase" 'FullText("memory barrier")' "rgl -i -U -w 'memory\s+barrier'" "-i 'memory\s+barrier'"
        query "AND" 'FullText("mutex" AND "interrupt")' "rgl -i -w mutex | tr '\n' '\0' | xargs -0 -r rg -l -i -w interrupt" ""
        query "OR" 'FullText("btrfs" OR "xfs")' "rgl -i -w -e btrfs -e xfs" "-i '\b(btrfs|xfs)\b'"
        query "NOT" 'FullText("spinlock" NOT "mutex")' "comm -23 <(rgl -i -w spinlock | sort) <(rgl -i -w mutex | sort)" ""
        query "prefix wildcard" 'FullText("kmalloc*")' "rgl -i '\bkmalloc'" "-i '\bkmalloc'"
        query "case-sensitive word" 'FullText("Torvalds")' "rgl -w Torvalds" "'\bTorvalds\b'"
        query "case-sensitive short word" 'FullText("TODO")' "rgl -w TODO" "'\bTODO\b'"
        query "PROX" 'FullText("page" PROX[5] "fault")' "rgl -i -U -P '\bpage\b(\W+\w+){0,5}?\W+fault\b'" ""
        query "name filter" 'FullText("spinlock"), Document(Name="*.h")' "rgl_from \"\$work/files.named\" -i -w spinlock" \
            "-i -f '\.[hH]\$' '\bspinlock\b'"
        query "date filter" 'FullText("mutex"), Document(Days <= 1)' "rgl_from \"\$work/files.touched\" -i -w mutex" ""
    fi
}
queries "$cores cores"
if [ ${#pinned[@]} -gt 0 ]; then
    pin=("${pinned[@]}")
    queries "2 cores (every program pinned with ${pinned[*]})"
    pin=()
fi
echo
echo "Warm page cache throughout. The rg column runs over the same documents; csearch over its index of the"
echo "whole folder$([ "$kind" = prose ] && echo ", kept to the documents' names by -f"). Their file counts differ where"
echo "the query languages differ (word rules, 256-byte records, the PROX distance, the date filter as the"
echo "touched files$([ "$use_recoll" = 1 ] && echo "; recollq's stemming and case-insensitive words"))."
echo "Load average before the runs: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)."

if [ "${PDF:-1}" != 0 ] && [ "${1:-kernel}" = kernel ]; then
    set -e
    TALLOWFIN_CLI=$cli "$repo/bench/e2e-pdf.sh"
fi
