/*
 * Turns viewer calls into JSON requests to the helper script behind the bridge and its answers
 * back into results. Opening starts the bridge, sends one "open" request that also does the first
 * search, and sets m_bOpen on success; the other calls send nothing while that flag is false. The
 * viewer kind doubles as the script's slot number, so two viewers of one kind on the same bridge
 * would share one document. The bridge is held by reference and used in the destructor, so it must
 * outlive the viewer.
 */
#include "gui/viewers/OfficeViewer.h"

#include <QJsonArray>

namespace tallowfin::gui {
namespace {

// These names are the keys of the script's KINDS table, which picks the find, move and where
// functions. Kinds without a case of their own, such as 1 and 4, go to the word processor.
QString ProgramOf(int kind) {
    switch (kind) {
    case kViewerExcel:
        return QStringLiteral("calc");
    case kViewerPowerPoint:
        return QStringLiteral("impress");
    default:
        return QStringLiteral("writer");
    }
}

// A missing "ok" counts as false, so an empty answer reads as a failure.
bool Ok(const QJsonObject& answer) { return answer.value(QStringLiteral("ok")).toBool(); }

}  // namespace

COfficeViewer::COfficeViewer(int viewerKind, COfficeBridge& bridge) : m_nKind(viewerKind), m_Bridge(bridge) {}

COfficeViewer::~COfficeViewer() { Close(); }

// The request is taken by value, so adding the two routing keys leaves the caller's object alone.
QJsonObject COfficeViewer::Ask(const char* op, QJsonObject request) {
    request.insert(QStringLiteral("op"), QLatin1String(op));
    request.insert(QStringLiteral("slot"), m_nKind);
    return m_Bridge.Request(request);
}

OpenResult COfficeViewer::OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) {
    // Cleared first, because the script closes the slot's old document before it loads the new
    // one; a failed opening leaves nothing open.
    m_bOpen = false;
    if (!m_Bridge.Start()) return OpenResult::NotStarted;
    QJsonObject request{{QStringLiteral("kind"), ProgramOf(m_nKind)},
                        {QStringLiteral("path"), path},
                        {QStringLiteral("term"), term},
                        {QStringLiteral("case"), flags.m_bMatchCase},
                        {QStringLiteral("whole"), flags.m_bWholeWords}};
    // Without a valid rectangle the key is left out, and the script then leaves the window where
    // the office put it.
    if (m_Bridge.m_rcWindow.isValid()) {
        const QRect& r = m_Bridge.m_rcWindow;
        request.insert(QStringLiteral("rect"), QJsonArray{r.x(), r.y(), r.width(), r.height()});
    }
    const QJsonObject answer = Ask("open", request);
    // A failure with the bridge still running concerns the document; otherwise the helper itself
    // is gone.
    if (!Ok(answer)) return m_Bridge.Running() ? OpenResult::NotOpened : OpenResult::NotStarted;
    m_bOpen = true;
    // An empty term is not searched for, so a document opened without one gives NotFound.
    return answer.value(QStringLiteral("found")).toBool() ? OpenResult::Found : OpenResult::NotFound;
}

// The script continues from the search state of its slot. The term sent here counts when that slot
// holds none from the opening, as after an empty term.
bool COfficeViewer::FindNext(const QString& term, const CFindFlags& flags) {
    if (!m_bOpen) return false;
    const QJsonObject answer = Ask("next", {{QStringLiteral("term"), term},
                                            {QStringLiteral("case"), flags.m_bMatchCase},
                                            {QStringLiteral("whole"), flags.m_bWholeWords}});
    return Ok(answer) && answer.value(QStringLiteral("found")).toBool();
}

void COfficeViewer::Top() {
    if (m_bOpen) Ask("top");
}

void COfficeViewer::Bottom() {
    if (m_bOpen) Ask("bottom");
}

void COfficeViewer::Close() {
    // With the helper gone there is no one to ask, but the flag is still cleared so that later
    // calls do nothing.
    if (m_bOpen && m_Bridge.Running()) Ask("close");
    m_bOpen = false;
}

QJsonObject COfficeViewer::Where() { return m_bOpen ? Ask("where") : QJsonObject(); }

}  // namespace tallowfin::gui
