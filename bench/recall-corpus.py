#!/usr/bin/env python3
"""Recall of the document filters on a corpus of documents saved by LibreOffice.

Writes a few texts with known words (accents, typographic quotes, a table, a header
and a footer, a footnote, the document's title and author; for the spreadsheet its
cells and sheet name; for the presentation its slides, notes and master), has
LibreOffice save each in the formats below without a window, indexes them as one
Library with tallowfin-cli and searches every word. A word is held by a document when
the text it was made from placed it there; it is found when the search lists the
document. Prints found / held per format, and each word that was not found.

  bench/recall-corpus.py [--cli PATH] [--keep DIR]

Needs soffice on PATH; the cli defaults to build/src/cli/tallowfin-cli.
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

WRITER_FORMATS = ["doc", "docx", "odt", "rtf", "epub", "html", "pdf"]
CALC_FORMATS = ["xlsx", "xls", "ods"]
IMPRESS_FORMATS = ["pptx", "ppt", "odp"]

SYLLABLES = ["bar", "vel", "tor", "mik", "sun", "dra", "lof", "pen", "qua", "zim", "rok", "hal"]
ACCENTS = ["é", "ü", "ø", "å", "ç", "ñ", "è", "ö"]


def letters(n):
    """n as lower-case letters: 0 a, 25 z, 26 ba, ..."""
    out = ""
    while True:
        out = chr(ord("a") + n % 26) + out
        n //= 26
        if n == 0:
            return out


def words(seed, count, accented=False):
    """count made-up words, unique to the seed and to each other; with an accented
    letter inside when asked."""
    out = []
    for i in range(count):
        a = SYLLABLES[(seed * 7 + i) % len(SYLLABLES)]
        b = SYLLABLES[(seed * 3 + i * 5 + 1) % len(SYLLABLES)]
        mid = ACCENTS[(seed + i) % len(ACCENTS)] if accented else "o"
        out.append(f"{a}{mid}{b}q{letters(seed * 16 + i)}")
    return out


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"')


def writer_text(seed):
    """The flat ODF text of one document and its words by place."""
    w = {
        "title": words(seed, 2)[:2],
        "author": words(seed + 10, 1),
        "body": words(seed + 20, 6),
        "accents": words(seed + 30, 4, accented=True),
        "quoted": words(seed + 40, 2),
        "table": words(seed + 50, 4),
        "header": words(seed + 60, 2),
        "footer": words(seed + 70, 2),
        "footnote": words(seed + 80, 2),
    }
    b, a, q, t = w["body"], w["accents"], w["quoted"], w["table"]
    xml = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>{" ".join(w["title"])}</dc:title><meta:initial-creator>{w["author"][0]}</meta:initial-creator><dc:creator>{w["author"][0]}</dc:creator></office:meta>
 <office:master-styles><style:master-page style:name="Standard">
  <style:header><text:p>Header {" ".join(w["header"])}</text:p></style:header>
  <style:footer><text:p>Footer {" ".join(w["footer"])}</text:p></style:footer>
 </style:master-page></office:master-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Chapter {b[0]}</text:h>
  <text:p>The {b[1]} and the {b[2]} met by the quay; {a[0]} and {a[1]} were served.</text:p>
  <text:p>“{q[0]}” she said, and ‘{q[1]}’ he answered — {a[2]}… {a[3]}.</text:p>
  <text:p>A note on {b[3]}<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>{" ".join(w["footnote"])}</text:p></text:note-body></text:note> and {b[4]}.</text:p>
  <table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
   <table:table-row><table:table-cell><text:p>{t[0]}</text:p></table:table-cell><table:table-cell><text:p>{t[1]}</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>{t[2]}</text:p></table:table-cell><table:table-cell><text:p>{t[3]}</text:p></table:table-cell></table:table-row>
  </table:table>
  <text:p>Last line with {b[5]}.</text:p>
 </office:text></office:body>
</office:document>
'''
    return xml, w


def calc_text(seed):
    w = {"sheet": words(seed + 100, 1), "cells": words(seed + 110, 6), "accents": words(seed + 120, 3, accented=True)}
    cells = w["cells"] + w["accents"]
    rows = "".join(
        f'<table:table-row><table:table-cell office:value-type="string"><text:p>{c}</text:p></table:table-cell>'
        f'<table:table-cell office:value-type="float" office:value="{i}"><text:p>{i}</text:p></table:table-cell></table:table-row>'
        for i, c in enumerate(cells))
    xml = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="{w["sheet"][0]}">{rows}</table:table></office:spreadsheet></office:body>
</office:document>
'''
    return xml, w


def impress_text(seed):
    w = {"slides": words(seed + 200, 4), "accents": words(seed + 210, 2, accented=True), "notes": words(seed + 220, 2),
         "master": words(seed + 230, 1)}
    s, a, n = w["slides"], w["accents"], w["notes"]
    frame = '<draw:frame svg:x="2cm" svg:y="{y}cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>{t}</text:p></draw:text-box></draw:frame>'
    xml = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1">{frame.format(y=18, t="Master " + w["master"][0])}</style:master-page></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default">{frame.format(y=2, t=s[0] + " " + a[0])}{frame.format(y=6, t=s[1])}
   <presentation:notes><draw:page-thumbnail/>{frame.format(y=12, t=n[0])}</presentation:notes></draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default">{frame.format(y=2, t=s[2] + " " + a[1])}{frame.format(y=6, t="“" + s[3] + "”")}
   <presentation:notes><draw:page-thumbnail/>{frame.format(y=12, t=n[1])}</presentation:notes></draw:page>
 </office:presentation></office:body>
</office:document>
'''
    return xml, w


def convert(source, fmt, out, home):
    env = dict(os.environ, HOME=home)
    subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", out, source], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/src/cli/tallowfin-cli")
    ap.add_argument("--keep", help="leave the corpus and the Library in this folder")
    args = ap.parse_args()
    cli = os.path.abspath(args.cli)
    work = args.keep or tempfile.mkdtemp(prefix="recall-")
    os.makedirs(work, exist_ok=True)
    src, docs, home = (os.path.join(work, d) for d in ("src", "docs", "home"))
    for d in (src, docs, home):
        os.makedirs(d, exist_ok=True)

    held = {}  # document file name -> {place: [words]}
    jobs = []
    for seed in range(3):
        for kind, make, formats, ext in (("text", writer_text, WRITER_FORMATS, "fodt"),
                                         ("sheet", calc_text, CALC_FORMATS, "fods"),
                                         ("slides", impress_text, IMPRESS_FORMATS, "fodp")):
            xml, placed = make(seed)
            name = f"{kind}{seed}"
            path = os.path.join(src, f"{name}.{ext}")
            with open(path, "w", encoding="utf-8") as f:
                f.write(xml)
            for fmt in formats:
                jobs.append((path, fmt))
                held[f"{name}.{fmt}"] = placed
    for path, fmt in jobs:
        out = os.path.join(work, "out-" + fmt)
        convert(path, fmt, out, home)
        base = os.path.splitext(os.path.basename(path))[0]
        got = os.path.join(out, f"{base}.{fmt}")
        if os.path.exists(got):
            shutil.copy(got, os.path.join(docs, f"{base}.{fmt}"))

    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=os.path.join(home, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    base = [cli, "--cfg", os.path.join(work, "tallowfin.cfg"), "--index-root", os.path.join(work, "index"), "--yes"]
    run = lambda *a: subprocess.run(base + list(a), env=env, capture_output=True, text=True)
    run("setup")
    exts = ",".join(sorted({f.upper() for f in WRITER_FORMATS + CALC_FORMATS + IMPRESS_FORMATS}))
    r = run("library", "create", "Recall", "--folder", docs, "--ext", exts)
    if r.returncode != 0:
        sys.exit("library create failed: " + r.stderr)
    r = run("index", "Recall")
    if r.returncode != 0:
        sys.exit("index failed: " + r.stdout + r.stderr)

    found_by_word = {}
    all_words = sorted({w for placed in held.values() for ws in placed.values() for w in ws})
    for word in all_words:
        r = run("search", "Recall", word)
        found_by_word[word] = {os.path.basename(line.split("\t")[-1].strip()) for line in r.stdout.splitlines() if line.strip()}

    table = collections.defaultdict(lambda: [0, 0])
    missed = collections.defaultdict(list)
    false_hits = 0
    for doc, placed in held.items():
        fmt = doc.rsplit(".", 1)[1]
        if not os.path.exists(os.path.join(docs, doc)):
            missed[fmt].append(f"{doc}: not written by LibreOffice")
            continue
        for place, ws in placed.items():
            for w in ws:
                table[fmt][1] += 1
                if doc in found_by_word[w]:
                    table[fmt][0] += 1
                else:
                    missed[fmt].append(f"{doc}: {place} {w}")
    for word, docs_found in found_by_word.items():
        for d in docs_found:
            if d in held and not any(word in ws for ws in held[d].values()):
                false_hits += 1
    print("| Format | Found / held | Recall |")
    print("|---|---|---|")
    for fmt in WRITER_FORMATS + CALC_FORMATS + IMPRESS_FORMATS:
        f, h = table[fmt]
        print(f"| {fmt} | {f} / {h} | {100.0 * f / h if h else 0:.1f} % |")
    print(f"\nFalse hits: {false_hits}")
    for fmt, items in missed.items():
        for item in items:
            print(f"missed ({fmt}) {item}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
