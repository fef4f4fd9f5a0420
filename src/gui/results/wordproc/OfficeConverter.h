// Converts a document with the office suite: the suite runs headless in a private
// temporary folder with its own profile, with the arguments as a list, and is stopped
// after a time limit. The window keeps repainting meanwhile. The word processor reads
// Word and Write files as rich text this way; the office viewers show office documents
// as PDF this way where the suite has no window of its own.
#pragma once

#include <QByteArray>
#include <QString>

namespace tallowfin::gui {

// Converts path into format ("rtf", "pdf") and writes the result into outDir as
// "converted.<format>"; returns that path, or an empty string with the cause in error:
//   "no office suite (soffice) is installed"
//   "the office suite did not start"
//   "the conversion took longer than <n> seconds"
//   "the office suite ended with exit code <n>" (+ ": " and its last line of errors)
//   "the office suite wrote no <format> file" (+ ": " and its last line of errors)
//   or the file system's reason when the document cannot be copied in.
QString ConvertWithOffice(const QString& program, const QString& path, const QString& format, const QString& outDir,
                          int timeoutMs, QString& error);

// The rich text of the file, or an empty array when the conversion failed (the reason
// in error).
QByteArray ConvertToRtf(const QString& program, const QString& path, int timeoutMs, QString& error);

}  // namespace tallowfin::gui
