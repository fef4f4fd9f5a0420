// The refused documents of the current Library: the documents its index holds by their
// names only, because their text could not be read, each with the reason.
#pragma once

#include <QDialog>

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

// The dialog "Refused Documents": a line "<n> documents of the Library "<name>" could
// not be read and are found by their names only:" ("1 document ... is found by its
// name only:"), or "Every document of the Library "<name>" was read." without any,
// above a list of path and reason, and Close. Without a current Library the message
// "Select a Library first." is shown instead and false returned.
bool ShowRefusedDocuments(CTallowfinApp& app, QWidget* owner);

}  // namespace tallowfin::gui
