// Small makers of the Library dialogs' controls: every control gets its object name
// and an accessible name (its label), and read-only boxes that answer typing with the
// dialog's own message.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace tallowfin::gui {

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent);
QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent);
// An edit box announced by its own label (the label's text without "&").
QLineEdit* NamedEdit(const QString& label, const char* name, QWidget* parent);
// The accessible form of a label text: without "&" and line breaks.
QString AccessibleText(const QString& label);

// A box the user may not type into: any key that would change it calls onTyping (which
// shows the dialog's message), after clearing the box when `clears` is set.
class CGuardedEdit : public QLineEdit {
public:
    CGuardedEdit(const QString& label, const char* name, QWidget* parent, std::function<void()> onTyping,
                 bool clears = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_fnTyping;
    bool m_bClears;
};

}  // namespace tallowfin::gui
