// Turns a Word or Write file into rich text with the office suite: the suite runs
// headless in a private temporary folder with its own profile, with the arguments as a
// list, and is stopped after a time limit. The window keeps repainting meanwhile.
#pragma once

#include <QByteArray>
#include <QString>

namespace tallowfin::gui {

// The rich text of the file, or an empty array when the conversion failed or took
// longer than timeoutMs (the reason in error).
QByteArray ConvertToRtf(const QString& program, const QString& path, int timeoutMs, QString& error);

}  // namespace tallowfin::gui
