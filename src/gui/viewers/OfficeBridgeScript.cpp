// The helper program that drives the office suite over UNO, run by python3 with the
// office suite's uno module (COfficeBridge starts it; see OfficeBridge.h).
#include "gui/viewers/OfficeBridge.h"

namespace tallowfin::gui {

// Python depends on the line breaks and indentation inside this raw string, and the text must not
// contain the sequence )PY" because that would end it. The first answer line reports the start: ok
// with the office pid, or an error followed by exit code 1. After that each request line gets one
// answer line, with exceptions turned into ok false, so requests and answers stay in step. "open"
// first closes what its slot held. Ending waits up to 10 seconds, then kills the office's process
// group, which is separate because it was started in a new session.
const char* const kOfficeBridgeScript = R"PY(
# Drives the office suite for Tallowfin over UNO. Started by the desktop program with
# the office program, its profile folder and whether to run headless; reads one JSON
# request per line on stdin and answers one JSON line on stdout. It starts the office
# process itself and ends it on "quit", at the end of its input, or on SIGTERM, so no
# office process outlives the program.
import json, os, signal, subprocess, sys, time

def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except Exception as e:  # the uno module of the office suite is missing
    reply({"ok": False, "error": "no uno module: %s" % e})
    sys.exit(1)

soffice, profile, headless = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
proc = None
desktop = None
docs = {}     # slot -> document
state = {}    # slot -> search state

def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p

def end_office(*_):
    global proc
    for slot in list(docs):
        close(slot)
    if proc is not None:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass
        try:
            proc.wait(timeout=10)
        except Exception:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except Exception:
                pass
            proc.wait()
        proc = None

def on_term(*_):
    end_office()
    sys.exit(0)

signal.signal(signal.SIGTERM, on_term)

def start():
    global proc, desktop
    pipe = "tallowfin%d" % os.getpid()
    args = [soffice, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
            "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe,
            "--norestore", "--nologo", "--nodefault", "--nolockcheck"]
    if headless:
        args += ["--headless", "--invisible"]
    def launch():
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
    proc = launch()
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 90
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except NoConnectException:
            # A new profile makes the office program ask to be started again (81).
            if proc.poll() == 81:
                proc = launch()
            elif proc.poll() is not None or time.time() > deadline:
                end_office()
                return "the office program did not start"
            time.sleep(0.2)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    return None

def close(slot):
    doc = docs.pop(slot, None)
    state.pop(slot, None)
    if doc is None:
        return
    try:
        doc.setModified(False)
    except Exception:
        pass
    try:
        doc.close(True)
    except Exception:
        try:
            doc.dispose()
        except Exception:
            pass

def place(doc, rect):
    if headless or not rect:
        return
    try:
        win = doc.getCurrentController().getFrame().getContainerWindow()
        win.setPosSize(rect[0], rect[1], rect[2], rect[3], 15)
        win.setVisible(True)
        win.setFocus()
    except Exception:
        pass

# ---- Writer: .doc, .rtf, .wpd and their kin ----------------------------------------------

def writer_find(slot, first, term, case, whole):
    doc = docs[slot]
    ctrl = doc.getCurrentController()
    st = state.setdefault(slot, {})
    if first or "desc" not in st:
        d = doc.createSearchDescriptor()
        d.SearchString, d.SearchCaseSensitive, d.SearchWords = term, case, whole
        st["desc"] = d
    d = st["desc"]
    if first:
        found = doc.findFirst(d)
    else:
        sel = ctrl.getSelection()
        start = sel.getByIndex(0).getEnd() if sel is not None and sel.getCount() > 0 else doc.getText().getStart()
        found = doc.findNext(start, d)
    if found is None:
        return False
    ctrl.select(found)
    return True

def writer_where(slot):
    doc = docs[slot]
    r = doc.getCurrentController().getSelection().getByIndex(0)
    text = r.getText()
    c = text.createTextCursorByRange(text.getStart())
    c.gotoRange(r.getStart(), True)
    return {"offset": len(c.getString()), "selected": r.getString()}

def writer_move(slot, end):
    vc = docs[slot].getCurrentController().getViewCursor()
    vc.gotoEnd(False) if end else vc.gotoStart(False)

# ---- Calc: part of a cell, ignoring case, in formulas, row by row, forward -----------------

def calc_used(sheet):
    cur = sheet.createCursor()
    cur.gotoEndOfUsedArea(False)
    a = cur.getRangeAddress()
    return a.EndRow, a.EndColumn

def calc_active(ctrl):
    sel = ctrl.getSelection()
    if sel.supportsService("com.sun.star.sheet.SheetCell"):
        a = sel.getCellAddress()
        return a.Row, a.Column
    a = sel.getRangeAddress()
    return a.StartRow, a.StartColumn

def calc_find(slot, first, term):
    doc = docs[slot]
    ctrl = doc.getCurrentController()
    st = state.setdefault(slot, {})
    if first:
        st["term"] = term.lower()
    needle = st.get("term", term.lower())
    sheet = ctrl.getActiveSheet()
    end_row, end_col = calc_used(sheet)
    cells = sheet.getCellRangeByPosition(0, 0, end_col, end_row).getFormulaArray()
    row, col = (0, -1) if first else calc_active(ctrl)
    for r in range(row, end_row + 1):
        for c in range(col + 1 if r == row else 0, end_col + 1):
            if needle and needle in cells[r][c].lower():
                ctrl.select(sheet.getCellByPosition(c, r))
                return True
    return False

def calc_move(slot, end):
    ctrl = docs[slot].getCurrentController()
    sheet = ctrl.getActiveSheet()
    r, c = calc_used(sheet) if end else (0, 0)
    ctrl.select(sheet.getCellByPosition(c, r))

def calc_where(slot):
    r, c = calc_active(docs[slot].getCurrentController())
    return {"row": r, "column": c}

# ---- Impress: the first two placeholders of each slide, ignoring case --------------------

def slide_texts(page):
    texts = []
    for i in range(page.getCount()):
        shape = page.getByIndex(i)
        if shape.getShapeType().startswith("com.sun.star.presentation.") and hasattr(shape, "getString"):
            texts.append(shape.getString())
            if len(texts) == 2:
                break
    return texts

def impress_find(slot, first, term):
    doc = docs[slot]
    st = state.setdefault(slot, {})
    pages = doc.getDrawPages()
    if first:
        st["term"], st["count"], st["current"] = term.lower(), pages.getCount(), 0
    needle = st.get("term", term.lower())
    for i in range(st.get("current", 0), st.get("count", pages.getCount())):
        if needle and any(needle in t.lower() for t in slide_texts(pages.getByIndex(i))):
            st["current"] = i + 1
            doc.getCurrentController().setCurrentPage(pages.getByIndex(i))
            return True
    return False

def impress_move(slot, end):
    doc = docs[slot]
    pages = doc.getDrawPages()
    doc.getCurrentController().setCurrentPage(pages.getByIndex(pages.getCount() - 1 if end else 0))

def impress_where(slot):
    doc = docs[slot]
    cur = doc.getCurrentController().getCurrentPage()
    pages = doc.getDrawPages()
    for i in range(pages.getCount()):
        if pages.getByIndex(i) == cur:
            return {"slide": i}
    return {"slide": -1}

KINDS = {
    "writer": (lambda s, f, q: writer_find(s, f, q.get("term", ""), q.get("case", False), q.get("whole", False)),
               writer_move, writer_where),
    "calc": (lambda s, f, q: calc_find(s, f, q.get("term", "")), calc_move, calc_where),
    "impress": (lambda s, f, q: impress_find(s, f, q.get("term", "")), impress_move, impress_where),
}

def handle(q):
    op, slot = q.get("op"), q.get("slot", 0)
    if op == "docs":
        return {"ok": True, "docs": sorted(uno.fileUrlToSystemPath(d.getURL()) for d in docs.values())}
    if op == "close":
        close(slot)
        return {"ok": True}
    if op == "open":
        close(slot)
        url = uno.systemPathToFileUrl(q["path"])
        props = (prop("Hidden", headless), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
                 prop("UpdateDocMode", 0), prop("Silent", True))
        try:
            doc = desktop.loadComponentFromURL(url, "_blank", 0, props)
        except Exception as e:
            return {"ok": False, "error": "open: %s" % e}
        if doc is None or doc.getCurrentController() is None:
            return {"ok": False, "error": "open"}
        docs[slot] = doc
        state[slot] = {"kind": q["kind"]}
        place(doc, q.get("rect"))
        found = bool(q.get("term", "")) and KINDS[q["kind"]][0](slot, True, q)
        return {"ok": True, "found": found}
    if slot not in docs:
        return {"ok": False, "error": "no document"}
    kind = state[slot]["kind"]
    if op == "next":
        return {"ok": True, "found": KINDS[kind][0](slot, False, q)}
    if op in ("top", "bottom"):
        KINDS[kind][1](slot, op == "bottom")
        return {"ok": True}
    if op == "where":
        return dict(KINDS[kind][2](slot), ok=True)
    return {"ok": False, "error": "unknown request"}

error = start()
if error:
    reply({"ok": False, "error": error})
    sys.exit(1)
reply({"ok": True, "pid": proc.pid})
for line in sys.stdin:
    try:
        q = json.loads(line)
    except ValueError:
        reply({"ok": False, "error": "bad request"})
        continue
    if q.get("op") == "quit":
        break
    try:
        reply(handle(q))
    except Exception as e:
        reply({"ok": False, "error": "%s: %s" % (type(e).__name__, e)})
end_office()
reply({"ok": True})
)PY";

}  // namespace tallowfin::gui
