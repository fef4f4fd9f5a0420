#!/usr/bin/env bash
# End-to-end benchmark of tallowfin-cli on a tree of PDF manuals, beside recoll
# (recollindex, recollq) and, when asked, ripgrep with pdftotext as its preprocessor.
# Prints the indexing figures (index size with the text cache as a share of the
# corpus) and the table of queries twice, on all cores and with every program pinned to
# two of them (taskset -c 0,1; left out on two cores or fewer), all measured in one run. bench/e2e.sh runs it after
# the source tree; it can also run alone:
#
#   bench/e2e-pdf.sh [FOLDER]
#
# Without FOLDER the PDF manuals of Debian's texlive-latex-recommended-doc package are
# used (installed when missing). Everything the run writes lives in a work folder
# under ${XDG_CACHE_HOME:-~/.cache}/tallowfin-bench that is removed at the end.
#
# Environment: TALLOWFIN_CLI (a built tallowfin-cli; otherwise a Release build is made
# in build-bench), RUNS (repetitions per query, default 5), RG_PDF=1 (also time rg
# over the PDFs, once per query: it extracts every PDF on every run), HITS_DIR (write
# each query's `search --hits` output there, to compare two builds).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallowfin-bench
runs=${RUNS:-5}
mkdir -p "$cache"
say() { printf '%s\n' "$*" >&2; }
have() { command -v "$1" >/dev/null 2>&1; }
sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo

folder=${1:-}
if [ -z "$folder" ]; then
    folder=/usr/share/doc/texlive-doc
    if ! dpkg-query -W -f='${Status}' texlive-latex-recommended-doc 2>/dev/null | grep -q "install ok installed"; then
        say "Installing texlive-latex-recommended-doc (the default PDF corpus)..."
        $sudo apt-get install -y --no-install-recommends texlive-latex-recommended-doc >&2
    fi
fi
folder=$(cd "$folder" && pwd)

cli=${TALLOWFIN_CLI:-}
if [ -z "$cli" ]; then
    say "Building tallowfin-cli (Release) in build-bench..."
    cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWFIN_GUI=OFF >&2
    cmake --build "$repo/build-bench" --target tallowfin-cli >&2
    cli=$repo/build-bench/src/cli/tallowfin-cli
fi
have recollq && have recollindex || say "Note: recoll is not installed: its columns stay empty (apt-get install recollcmd poppler-utils)."

work=$(mktemp -d "$cache/work-pdf.XXXXXX")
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

files=$work/files
find "$folder" -name '.*' -prune -o -type f -size +0 -iname '*.pdf' -print0 >"$files"
nfiles=$(tr -cd '\0' <"$files" | wc -c)
bytes=$(xargs -0 stat -c %s <"$files" | awk '{s+=$1} END {print s}')
mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}')
say "PDF corpus: $folder, $nfiles files, $mb MB"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f\n", b - a}'; }
pinned=()
if have taskset && [ "$(nproc)" -gt 2 ]; then pinned=(taskset -c 0,1); fi
pin=()  # the setting of the measurement under way
timeit() {
    local t0 t1
    t0=$(now)
    "${pin[@]}" "$@" >/dev/null 2>&1 || true
    t1=$(now)
    elapsed "$t0" "$t1"
}
median() { sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print a[(NR + 1) / 2]; else printf "%.3f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
share() { awk -v i="$1" -v b="$bytes" 'BEGIN {if (i == "") print "-"; else printf "%.1f %%", i * 100 / b}'; }
xargs -0 cat <"$files" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- indexing -------------------------------------------------------------------------
# The full index once held to one core (taskset) and once on every core, in that order;
# the second run's index is the one searched below.
tf library create Pdfs --folder "$folder" --subdirs --ext PDF >/dev/null 2>"$work/create.err"
cores=$(nproc)
t_one="-"
have taskset && [ "$cores" -gt 1 ] && t_one=$(timeit taskset -c 0 "$cli" index Pdfs --full)
t_two="-"
[ ${#pinned[@]} -gt 0 ] && t_two=$(timeit "${pinned[@]}" "$cli" index Pdfs --full)
t_full=$(timeit "$cli" index Pdfs --full)
tf check Pdfs >"$work/check.out" 2>&1 || true
cat "$work/check.out" >&2
index_bytes=$(du -sb "$work/index/Pdfs" | cut -f1)
cache_bytes=$(sed -n 's/.*text cache of [0-9]* filtered documents, \([0-9]*\) bytes.*/\1/p' "$work/check.out")
postings_bytes=$(sed -n 's/.*trigram postings, \([0-9]*\) bytes.*/\1/p' "$work/check.out")

t_recoll="-"; recoll_bytes=""
rc=$work/recoll
if have recollindex; then
    mkdir -p "$rc"
    printf 'topdirs = %s\nindexedmimetypes = application/pdf\nskippedNames = .*\n' "$folder" >"$rc/recoll.conf"
    t_recoll=$(timeit recollindex -c "$rc")  # on every core, as it chooses
    recoll_bytes=$(du -sb "$rc/xapiandb" | cut -f1)
fi

echo
echo "## PDF indexing: $nfiles files, $mb MB ($folder)"
echo
echo "| step | seconds | index size |"
echo "|---|---:|---:|"
[ "$t_one" != "-" ] && echo "| tallowfin full index, one core | $t_one | |"
[ "$t_two" != "-" ] && echo "| tallowfin full index, 2 cores | $t_two | |"
echo "| tallowfin full index, $cores cores | $t_full | $(share "$index_bytes") of the corpus (text cache $(share "$cache_bytes"), trigram postings $(share "$postings_bytes")) |"
[ "$t_recoll" != "-" ] && echo "| recollindex, $cores cores | $t_recoll | $(share "$recoll_bytes") of the corpus |"
echo
echo "Load average before the runs: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)."

# ---- queries ------------------------------------------------------------------------
pre=$work/pdftext
printf '#!/bin/sh\nexec pdftotext -q "$1" - 2>/dev/null\n' >"$pre"
chmod +x "$pre"
rgp() { xargs -0 rg -l --no-messages --pre "$pre" "$@" <"$files" || true; }
export -f rgp
export files pre
set +e
n=0
query() {
    local name=$1 expr=$2 rq=$3 rgcmd=$4 found tft rct="-" rcn="" rgt="-" rgn=""
    n=$((n + 1))
    found=$(tf search Pdfs "$expr" --no-history 2>/dev/null | wc -l)
    if [ -n "${HITS_DIR:-}" ] && [ ${#pin[@]} -eq 0 ]; then
        mkdir -p "$HITS_DIR"
        tf search Pdfs "$expr" --no-history --hits >"$HITS_DIR/q$n.txt" 2>&1
    fi
    tft=$(for _ in $(seq "$runs"); do timeit "$cli" search Pdfs "$expr" --no-history; done | median)
    if have recollq; then
        rcn=" ($(recollq -c "$rc" -b "$rq" 2>/dev/null | wc -l))"
        rct=$(for _ in $(seq "$runs"); do timeit recollq -c "$rc" -b "$rq"; done | median)
    fi
    if [ "${RG_PDF:-0}" = 1 ] && have rg && have pdftotext; then
        rgn=" ($(bash -c "$rgcmd" 2>/dev/null | wc -l))"
        rgt=$(timeit bash -c "$rgcmd")
    fi
    echo "| $name: \`$expr\` | $tft ($found) | $rct$rcn | $rgt$rgn |"
}
# One table of every query in the present setting.
queries() {
    echo
    echo "## PDF queries on $1: median of $runs runs in seconds (files found)"
    echo
    echo "| query | tallowfin | recollq | rg --pre pdftotext |"
    echo "|---|---:|---:|---:|"
    query "rare word" 'FullText("ligature")' 'ligature' "rgp -i -w ligature"
    query "phrase" 'FullText("font size")' '"font size"' "rgp -i -U -w 'font\s+size'"
    query "common word" 'FullText("the")' 'the' "rgp -i -w the"
    query "AND" 'FullText("font" AND "table")' 'font table' "rgp -i -w font | tr '\n' '\0' | xargs -0 -r rg -l --pre \"\$pre\" -i -w table"
    query "OR" 'FullText("ligature" OR "kerning")' 'ligature OR kerning' "rgp -i -w -e ligature -e kerning"
    query "NOT" 'FullText("font" NOT "table")' 'font -table' "comm -23 <(rgp -i -w font | sort) <(rgp -i -w table | sort)"
    query "PROX" 'FullText("font" PROX[5] "size")' '"font size"o5' "rgp -i -U -P '\bfont\b(\W+\w+){0,5}?\W+size\b'"
    query "case-sensitive word" 'FullText("Unicode")' 'Unicode' "rgp -w Unicode"
}
queries "$cores cores"
if [ ${#pinned[@]} -gt 0 ]; then
    pin=("${pinned[@]}")
    queries "2 cores (every program pinned with ${pinned[*]})"
    pin=()
fi
echo
echo "Warm page cache. recollq answers from its Xapian index (stemming and its own word rules), tallowfin"
echo "verifies each candidate in the document text (from the text cache when the document is unchanged);"
echo "file counts differ where the query languages differ."
