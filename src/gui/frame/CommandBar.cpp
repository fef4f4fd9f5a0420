/*
 * Builds the command bar as a fixed panel of picture buttons placed from one table of entries.
 * CCommandBar scales the table's positions to the picture size and gives each button the action
 * for its id; a click triggers that action, and the action's enabled state flows back to the
 * button. The button paints itself from its state and sends its prompt to the window while the
 * pointer is over it. Separators are buttons without an action and stay disabled.
 */
#include "gui/frame/CommandBar.h"

#include "gui/frame/CommandPictures.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QWidget>
#include <algorithm>

namespace tallowfin::gui {
namespace {

// A separator of the command bar reads as a separator with no name, not as a button.
class CSeparatorAccessible : public QAccessibleWidget {
public:
    explicit CSeparatorAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Separator) {}
    QString text(QAccessible::Text) const override { return QString(); }
};

QAccessibleInterface* SeparatorAccessibleFactory(const QString&, QObject* object) {
    // Qt offers the factory objects of other kinds too. Returning null for those, and for ordinary
    // picture buttons, leaves them to the other factories.
    auto* button = qobject_cast<CPictureButton*>(object);
    return button && button->IsSeparator() ? new CSeparatorAccessible(button) : nullptr;
}

}  // namespace

// The order matters: m_Buttons uses the same indexes. Positions are in dialog units, and the last
// two texts are the status prompt and the tool tip, either of which may be null. The caption also
// selects the picture, and "SEPARAT" marks a separator.
const std::array<CCommandBarEntry, 14> kCommandBarEntries = {{
    {ID_LIBRARY, "LIBRARY", 8, 2, 26, 24, "Select a Tallowfin Library.", "Library"},
    {ID_SEPARATOR1, "SEPARAT", 43, 0, 6, 26, nullptr, nullptr},
    {ID_INDEX, "INDEX", 49, 2, 26, 24, "Index the Library", "Index"},
    {ID_SEARCH, "SEARCH", 83, 2, 26, 24, "Search the selected Tallowfin Library.", "Search"},
    {ID_REFINE, "REFINE", 117, 2, 26, 24, "Refine or narrow the current search.", "Refine"},
    {ID_SEPARATOR2, "SEPARAT", 153, 0, 6, 26, nullptr, nullptr},
    {ID_FILES, "FILES", 160, 2, 26, 24, "View the files retrieved by the search.", "Files"},
    {ID_HITS, "HITS", 195, 2, 26, 24, "View hits from the retrieved file.", "Hits"},
    {ID_DOC, "DOC", 231, 2, 26, 24, "View the current document.", "Document"},
    {ID_SEPARATOR3, "SEPARAT", 267, 0, 6, 26, nullptr, nullptr},
    {ID_FIND, "FIND", 274, 2, 26, 24, nullptr, "Find"},
    {ID_NEXT, "NEXT", 309, 2, 26, 24, nullptr, "Find Next"},
    {ID_TOP, "TOP", 345, 2, 26, 24, nullptr, "Beginning of File"},
    {ID_BOTTOM, "BOTTOM", 381, 2, 26, 24, nullptr, "End of File"},
}};

CPictureButton::CPictureButton(const CCommandBarEntry& entry, QAction* action, int glyphSize, QWidget* parent)
    : QAbstractButton(parent), m_Entry(entry), m_pAction(action), m_nGlyphSize(glyphSize) {
    // The separators share one caption, so their id is added to keep the object names distinct. A
    // command with an action is named by its caption alone, as in "buttonLIBRARY".
    setObjectName(QStringLiteral("button") + QLatin1String(entry.m_szCaption) +
                  (action ? QString() : QString::number(entry.m_nId)));
    setText(QLatin1String(entry.m_szCaption));
    // Commands take the focus by the Tab key only, so a mouse click leaves it where it was.
    // Separators are skipped.
    setFocusPolicy(action ? Qt::TabFocus : Qt::NoFocus);
    if (entry.m_szToolTip) setToolTip(QLatin1String(entry.m_szToolTip));
    // A screen reader names the command as its tip does and reads its prompt after it.
    if (entry.m_szToolTip) setAccessibleName(QLatin1String(entry.m_szToolTip));
    if (entry.m_szPrompt) setAccessibleDescription(QLatin1String(entry.m_szPrompt));
    // Every button starts disabled; the command enabling switches them on.
    setEnabled(false);
    if (action) {
        connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, this, [this] {
            // The changed signal also reports new texts, icons and the like, so the button is
            // touched only when the enabled state really differs.
            if (m_pAction && m_pAction->isEnabled() != isEnabled()) setEnabled(m_pAction->isEnabled());
        });
    }
}

QSize CPictureButton::sizeHint() const { return CommandPictureSize(QLatin1String(m_Entry.m_szCaption), m_nGlyphSize); }

QString CPictureButton::CurrentPictureName() const {
    // The order of the tests is the priority: disabled beats pressed, and pressed beats focus or
    // hover. paintEvent makes the same choice, so both must change together for the reported name
    // to match the painted picture.
    PictureState state = PictureState::Up;
    if (!isEnabled()) state = PictureState::Disabled;
    else if (isDown()) state = PictureState::Down;
    else if (hasFocus() || m_bHover) state = PictureState::Focused;
    return PictureName(QLatin1String(m_Entry.m_szCaption), state);
}

void CPictureButton::paintEvent(QPaintEvent*) {
    PictureState state = PictureState::Up;
    if (!isEnabled()) state = PictureState::Disabled;
    else if (isDown()) state = PictureState::Down;
    else if (hasFocus() || m_bHover) state = PictureState::Focused;
    QPainter p(this);
    p.drawPixmap(0, 0, CommandPicture(QLatin1String(m_Entry.m_szCaption), state, m_nGlyphSize));
}

void CPictureButton::ShowPrompt(const QString& text) {
    QStatusTipEvent tip(text);
    // The event goes to the top-level window, where a main window shows it in its status bar; an
    // empty text clears it. sendEvent returns after delivery, so an event on the stack will do.
    QApplication::sendEvent(window(), &tip);
}

void CPictureButton::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    if (m_Entry.m_szPrompt) ShowPrompt(QLatin1String(m_Entry.m_szPrompt));
    update();
    QAbstractButton::enterEvent(event);
}

void CPictureButton::leaveEvent(QEvent* event) {
    EndHover();
    QAbstractButton::leaveEvent(event);
}

void CPictureButton::EndHover() {
    // Leaving and deactivation can both lead here for one hover. The flag lets only the first
    // clear the prompt, so a later call does not wipe a text that has since replaced it.
    if (!m_bHover) return;
    m_bHover = false;
    if (m_Entry.m_szPrompt) ShowPrompt(QString());
    update();
}

void CPictureButton::changeEvent(QEvent* event) {
    // While another window is active (the dialog a command opened, a message), the
    // pointer's leaving is not reported to this window: the prompt would stay behind,
    // and the button may be disabled when the window is active again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) EndHover();
    QAbstractButton::changeEvent(event);
}

CCommandBar::CCommandBar(const std::function<QAction*(int)>& actionFor, int glyphSize, QWidget* parent)
    : QToolBar(QStringLiteral("Command Bar"), parent) {
    // The static makes the installation happen once per process, however many bars are created.
    static const bool factory = (QAccessible::installFactory(SeparatorAccessibleFactory), true);
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("commandBar"));
    setMovable(true);
    setFloatable(false);
    setAllowedAreas(Qt::AllToolBarAreas);
    // The buttons keep the places of the bar's layout (in dialog units: a 26 x 24 button
    // at x = 8, 49, 83 ...), scaled so that a button is as large as its picture.
    const QSize picture = CommandPictureSize(QStringLiteral("LIBRARY"), glyphSize);
    // A picture of 52 x 48 pixels gives 2.0 for both factors, so the INDEX button at 49, 2 is
    // placed at pixel 98, 4.
    const double sx = picture.width() / 26.0, sy = picture.height() / 24.0;
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("commandPanel"));
    int right = 0, bottom = 0;
    for (size_t i = 0; i < kCommandBarEntries.size(); ++i) {
        const CCommandBarEntry& entry = kCommandBarEntries[i];
        const bool separator = QLatin1String(entry.m_szCaption) == QLatin1String("SEPARAT");
        // The null action is what makes CPictureButton treat the entry as a separator: no focus,
        // an id in its object name and no way to become enabled through an action.
        QAction* action = separator ? nullptr : actionFor(entry.m_nId);
        m_Buttons[i] = new CPictureButton(entry, action, glyphSize, panel);
        const QSize size = m_Buttons[i]->sizeHint();
        m_Buttons[i]->setGeometry(qRound(entry.m_nX * sx), qRound(entry.m_nY * sy), size.width(), size.height());
        right = std::max(right, m_Buttons[i]->geometry().right());
        bottom = std::max(bottom, m_Buttons[i]->geometry().bottom());
        // The button starts disabled and follows its action only from the next change on, so the
        // present state has to be copied once.
        if (action) m_Buttons[i]->setEnabled(action->isEnabled());
    }
    // QRect's right and bottom are the last pixels inside: a 52 pixel wide button at 762 ends at
    // 813. The panel must reach beyond them, and the scaled 8 and 1 units form the margin.
    panel->setFixedSize(right + qRound(8 * sx), bottom + 1 + qRound(1 * sy));
    addWidget(panel);
}

// Finds the button through the table index it shares with m_Buttons; an id that is not in the
// table gives null, which the caller must allow for.
CPictureButton* CCommandBar::Button(int id) const {
    for (size_t i = 0; i < kCommandBarEntries.size(); ++i)
        if (kCommandBarEntries[i].m_nId == id) return m_Buttons[i];
    return nullptr;
}

}  // namespace tallowfin::gui
