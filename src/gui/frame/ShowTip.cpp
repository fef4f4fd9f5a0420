/*
 * Runs the tip dialogs and applies the user's choice to stop seeing tips. ShowTip clears either
 * the caller's flag, passed by reference, or all tip flags together. It never tests a flag before
 * showing, so callers must, as ShowStartupTips does.
 */
#include "gui/frame/ShowTip.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "gui/frame/ShowTipsDlg.h"
#include "gui/frame/TipDlg.h"
#include "gui/frame/TipTexts.h"

#include <QApplication>

namespace tallowfin::gui {

int ShowTip(CTallowfinApp& app, QWidget* owner, const QString& heading, int tipStringId, int placement,
            const QString& buttonText, bool showCancel, bool& areaFlag) {
    // The active window stands in for a missing owner, but not a splash, since Qt deletes children
    // with their parent.
    if (!owner) {
        owner = QApplication::activeWindow();
        if (owner && owner->windowType() == Qt::SplashScreen) owner = nullptr;
    }
    CTipDlg dlg(owner);
    dlg.m_strHeading = heading;
    dlg.m_strTipText = TipText(tipStringId);
    dlg.m_nPlacement = placement;
    dlg.m_strButtonText = buttonText;
    dlg.m_bShowCancel = showCancel;
    const int result = dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;

    // With a Cancel button the turn-off choice counts on either result; without one, only on IDOK.
    if (showCancel) {
        if (dlg.m_bTurnOff) areaFlag = false;
    } else if (result == IDOK && dlg.m_bTurnOff) {
        if (dlg.IsGeneral()) {
            app.SetAllTips(false);
            app.SaveTipFlags();
        } else {
            areaFlag = false;
        }
    }
    return result;
}

void ShowStartupTips(CTallowfinApp& app, QWidget* owner) {
    if (app.m_bFirstRun) {
        // The general tip's flag is every flag; ShowTip turns them all off itself.
        bool all = true;
        ShowTip(app, owner, QString(), 158, 0, QStringLiteral("Close"), false, all);
    }
    // Tested after the general tip, so turning everything off there suppresses this one too.
    if (app.m_bStartupTips)
        ShowTip(app, owner, QStringLiteral("Startup"), 152, 0, QStringLiteral("Close"), false, app.m_bStartupTips);
}

void ShowTipsCommand(CTallowfinApp& app, QWidget* owner) {
    CShowTipsDlg dlg(app, owner);
    // Cancelling leaves every flag as it was.
    if (dlg.exec() != QDialog::Accepted) return;
    app.m_bStartupTips = dlg.m_bStartup;
    app.m_bSetupTips = dlg.m_bSetup;
    app.m_bLibraryTips = dlg.m_bLibrary;
    app.m_bIndexTips = dlg.m_bIndex;
    app.m_bSearchTips = dlg.m_bSearch;
    app.m_bFilesViewTips = dlg.m_bFilesView;
    app.m_bToolsTips = dlg.m_bTools;
}

}  // namespace tallowfin::gui
