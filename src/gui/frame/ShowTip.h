// The one way every area of the program shows its tip, and the Show Tips command.
#pragma once

#include <QString>

class QWidget;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

// Shows the tip dialog with "Did you know ..." and the given parameters, owned by
// owner (the window that asks for the tip; the active window when null), and applies
// its turn-off box to areaFlag:
// - "Close" tips: OK with the box checked clears the flag; Esc or the close box leave it.
// - the general tip (empty heading): OK with the box checked turns every tip off and
//   saves the flags at once.
// - "Continue" tips (with Cancel): a checked box clears the flag however the dialog ended.
// Returns IDOK or IDCANCEL. Callers test the area's flag before they call.
int ShowTip(CTallowfinApp& app, QWidget* owner, const QString& heading, int tipStringId, int placement,
            const QString& buttonText, bool showCancel, bool& areaFlag);

// The tips that follow the splash window: the general tip at the first run, then the
// start-up tip while its flag is on (the general tip may have turned it off).
void ShowStartupTips(CTallowfinApp& app, QWidget* owner);

// The Help menu's Show Tips command.
void ShowTipsCommand(CTallowfinApp& app, QWidget* owner);

}  // namespace tallowfin::gui
