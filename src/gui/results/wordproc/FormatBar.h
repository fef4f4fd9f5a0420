// The word processor's two tool bars: the format bar ("Formatting": font, size, bold,
// italic, underline, colour, alignment, bullets) and the ruler (the current paragraph's
// indents and tab stops on a scale; a click sets a tab stop, a click on a stop removes
// it). Both follow the caret and act on the selection.
#pragma once

#include <QTextCharFormat>
#include <QToolBar>

class QComboBox;
class QFontComboBox;

namespace tallowfin::gui {

class CTallowfinView;

class CFormatBar : public QToolBar {
    Q_OBJECT
public:
    CFormatBar(CTallowfinView& view, QWidget* parent = nullptr);
    // Shows the format at the caret.
    void Refresh();
    QAction* Command(const char* objectName) const;

private:
    QAction* AddToggle(const QString& text, const char* objectName, const char* themeIcon);
    void MergeFormat(const QTextCharFormat& format);
    // True after the note while a PDF is shown over the view (nothing is formatted).
    bool Refused();

    CTallowfinView& m_View;
    QFontComboBox* m_pFont;
    QComboBox* m_pSize;
};

class CRulerBar : public QToolBar {
    Q_OBJECT
public:
    CRulerBar(CTallowfinView& view, QWidget* parent = nullptr);
};

// A tab stop at x pixels from the left margin is added, or removed when one lies within
// 4 pixels of x; the positions stay sorted.
QList<qreal> ToggleTabStop(const QList<qreal>& stops, qreal x);

}  // namespace tallowfin::gui
