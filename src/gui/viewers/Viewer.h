// The operations every external viewer offers the document dispatch: open a document
// and find a term in it from the start, find the next occurrence, go to the top or
// the bottom, and close the document without saving.
#pragma once

#include <QString>

#include "core/results/DocumentKind.h"

namespace tallowfin::gui {

enum class OpenResult {
    Found,       // the document is shown at the term
    NotFound,    // the document is shown, the term is not in it
    NotStarted,  // the viewer program could not be started
    NotOpened,   // the viewer runs but could not open the document
};

class IViewer {
public:
    virtual ~IViewer() = default;
    // Opens path (closing the document this viewer held) and finds term from the start.
    virtual OpenResult OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) = 0;
    // The next occurrence after the current one; false when there is none.
    virtual bool FindNext(const QString& term, const CFindFlags& flags) = 0;
    virtual void Top() = 0;
    virtual void Bottom() = 0;
    // Closes the document without saving; nothing happens when none is open.
    virtual void Close() = 0;
};

}  // namespace tallowfin::gui
