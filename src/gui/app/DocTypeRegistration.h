// The registration of the document types with the desktop: a freedesktop desktop entry
// that offers Tallowfin for ".rtf", ".wri" and ".doc" files, and a MIME definition for
// an extension the system does not know yet. Nothing that exists is overwritten, and
// the user's default applications (mimeapps.list) are never touched.
#pragma once

#include <QString>

class QThread;

namespace tallowfin::gui {

struct CDocTypeRegistration {
    QString m_strDataHome;    // $XDG_DATA_HOME (or ~/.local/share)
    QString m_strExecutable;  // the program file
    // Writes what is missing; returns the number of files written. Failures are silent.
    int Run() const;
};

// Starts the registration on a worker thread of idle priority; nothing waits for it.
QThread* StartDocTypeRegistration(const CDocTypeRegistration& registration);

}  // namespace tallowfin::gui
