/*
 * Makes labels, buttons and edit boxes whose object name and accessible name are set in one step,
 * with AccessibleText turning the visible label into the spoken one. CGuardedEdit adds a box that
 * filters its own key presses while it is read-only.
 */
#include "gui/library/LibraryWidgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tallowfin::gui {

// For example, "&Library\nName" becomes "Library Name"; simplified also trims the ends and joins
// runs of spaces.
QString AccessibleText(const QString& label) {
    QString text = label;
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(AccessibleText(text));
    return label;
}

QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(AccessibleText(text));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // whichever has the focus.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NamedEdit(const QString& label, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(AccessibleText(label));
    return edit;
}

CGuardedEdit::CGuardedEdit(const QString& label, const char* name, QWidget* parent, std::function<void()> onTyping,
                           bool clears)
    : QLineEdit(parent), m_fnTyping(std::move(onTyping)), m_bClears(clears) {
    setObjectName(QLatin1String(name));
    setAccessibleName(AccessibleText(label));
    setReadOnly(true);
}

// Once code makes the box writable, keys pass straight through.
void CGuardedEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Moving about and copying are allowed; anything that types is not.
    const bool types = !event->text().isEmpty() && event->text().at(0).isPrint();
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Ctrl combinations such as Ctrl+C go to the base class, which changes nothing in a read-only
    // box.
    if (!(types || erases) || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_bClears) clear();
    if (m_fnTyping) m_fnTyping();
}

}  // namespace tallowfin::gui
