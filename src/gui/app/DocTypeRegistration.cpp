/*
 * Registers the program with a freedesktop desktop by writing files below the user's data folder.
 * Run settles a MIME type for each extension in the table, defining those the system lacks, then
 * refreshes the MIME database if a definition was added, and last writes a desktop entry listing
 * the types. StartDocTypeRegistration does this on a thread of its own.
 */
#include "gui/app/DocTypeRegistration.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

namespace tallowfin::gui {
namespace {

struct DocType {
    const char* extension;   // without the dot
    const char* mimeType;    // the type a freedesktop system gives it
    const char* description;
};

// In this order: ".rtf" Rich Text Document, ".wri" Write Document, ".doc" Word Document.
const DocType kDocTypes[] = {
    {"rtf", "application/rtf", "Rich Text Document"},
    {"wri", "application/x-mswrite", "Write Document"},
    {"doc", "application/msword", "Word Document"},
};

// False means either that the file was there already or that writing failed. QSaveFile puts the
// bytes in place only at commit, so a failed write leaves no partial file under the final name.
bool WriteNew(const QString& path, const QByteArray& bytes) {
    if (QFile::exists(path)) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}

// Quotes a path for the Exec key of a desktop entry.
QString DesktopExecQuote(const QString& path) {
    QString q = path;
    // Backslashes go first, or those added by the later steps would be doubled: a$b must become
    // a\$b, not a\\$b.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    q.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    q.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

int CDocTypeRegistration::Run() const {
    if (m_strDataHome.isEmpty() || m_strExecutable.isEmpty()) return 0;
    int written = 0;
    QMimeDatabase mimes;
    QStringList types;
    bool newMime = false;
    for (const DocType& t : kDocTypes) {
        const QString ext = QLatin1String(t.extension);
        const QList<QMimeType> known = mimes.mimeTypesForFileName(QStringLiteral("x.") + ext);
        if (!known.isEmpty()) {
            // The system's own name for the type goes into the entry, even where it differs from
            // the table's.
            types << known.first().name();
            continue;
        }
        // The extension is unknown here: define its type, once.
        const QString xml = QStringLiteral(
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                                "    <glob pattern=\"*.%3\"/>\n  </mime-type>\n</mime-info>\n")
                                .arg(QLatin1String(t.mimeType), QLatin1String(t.description), ext);
        if (WriteNew(m_strDataHome + QStringLiteral("/mime/packages/tallowfin-") + ext + QStringLiteral(".xml"),
                     xml.toUtf8())) {
            ++written;
            newMime = true;
        }
        // Listed even if nothing was written, since the definition may exist from an earlier run.
        types << QLatin1String(t.mimeType);
    }
    if (newMime) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!tool.isEmpty()) QProcess::execute(tool, {m_strDataHome + QStringLiteral("/mime")});
    }
    // Both values are filled in by one arg call, so a "%2" inside the path is not replaced; "%f"
    // has no digit and stays for the desktop to fill.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\nType=Application\nName=Tallowfin\n"
                              "GenericName=Full-Text Search\nComment=Index and search document Libraries\n"
                              "Exec=%1 %f\nTerminal=false\nCategories=Office;Utility;\nMimeType=%2;\n")
                              .arg(DesktopExecQuote(m_strExecutable), types.join(QLatin1Char(';')));
    if (WriteNew(m_strDataHome + QStringLiteral("/applications/tallowfin.desktop"), entry.toUtf8())) ++written;
    return written;
}

QThread* StartDocTypeRegistration(const CDocTypeRegistration& registration) {
    // The lambda holds a copy, as the caller's object may be gone before the thread runs.
    QThread* thread = QThread::create([registration] { registration.Run(); });
    // The thread object deletes itself after finishing, so a caller keeping the pointer needs a
    // guarded one such as QPointer.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::IdlePriority);
    return thread;
}

}  // namespace tallowfin::gui
