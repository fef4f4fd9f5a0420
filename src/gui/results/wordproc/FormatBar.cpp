/*
 * Formats the text of the word processor's view and mirrors its format back in the tool bars. A
 * user's choice in the format bar goes through a check for a shown PDF and then to the view's
 * cursor. The view's caret and format signals call Refresh, which sets the controls from the
 * document. The handlers hang on signals that only user activation sends, so Refresh can set the
 * controls without changing the text. The ruler paints from the caret paragraph's block format and
 * writes changed tab stops straight back to it.
 */
#include "gui/results/wordproc/FormatBar.h"

#include "gui/results/wordproc/TallowfinView.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>

namespace tallowfin::gui {
namespace {

// Block margins and tab positions are in pixels, and the ruler counts 96 of them to an inch.
constexpr qreal kPixelsPerInch = 96.0;

// The scale of the ruler, with the current paragraph's indents and tab stops.
class CRulerWidget : public QWidget {
public:
    explicit CRulerWidget(CTallowfinView& view, QWidget* parent) : QWidget(parent), m_View(view) {
        setObjectName(QStringLiteral("rulerScale"));
        setAccessibleName(QStringLiteral("Ruler"));
        setMinimumSize(400, 22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A repaint follows each caret move; a change of format that leaves the caret in place
        // needs its own update().
        connect(&view, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // The x at which the text begins: the view's frame plus the document's margin. Painting adds
    // it and a mouse click subtracts it, so both must use the same value.
    qreal Origin() const { return m_View.document()->documentMargin() + m_View.frameWidth(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Text));
        const qreal origin = Origin();
        // One tick per eighth of an inch, 12 pixels apart, until the widget's right edge.
        for (int i = 0; origin + i * kPixelsPerInch / 8 < width(); ++i) {
            const qreal x = origin + i * kPixelsPerInch / 8;
            // Whole inches get 8 pixels, halves 5 and the other eighths 3. At i = 8 the tick is 96
            // pixels from the origin, is long and carries the number 1.
            const int len = i % 8 == 0 ? 8 : i % 4 == 0 ? 5 : 3;
            p.drawLine(QPointF(x, height() - len), QPointF(x, height()));
            if (i % 8 == 0 && i > 0) p.drawText(QPointF(x + 2, 10), QString::number(i / 8));
        }
        const QTextBlockFormat f = m_View.textCursor().blockFormat();
        // Indents as triangles: first line above, left indent below; tab stops as "L".
        auto marker = [&](qreal x, bool top) {
            // The tip touches the widget's upper or lower edge at x, and the base is 8 pixels wide
            // and 6 pixels away from it.
            const QPointF a(origin + x, top ? 0 : height()), b(origin + x - 4, top ? 6 : height() - 6),
                c(origin + x + 4, top ? 6 : height() - 6);
            const QPointF tri[3] = {a, b, c};
            p.setBrush(palette().color(QPalette::Text));
            p.drawPolygon(tri, 3);
        };
        // The first-line indent counts from the left margin, so the two are added; a negative one
        // puts the upper triangle left of the lower.
        marker(f.leftMargin() + f.textIndent(), true);
        marker(f.leftMargin(), false);
        for (const QTextOption::Tab& t : f.tabPositions()) {
            const qreal x = origin + t.position;
            p.drawLine(QPointF(x, height() - 9), QPointF(x, height() - 2));
            p.drawLine(QPointF(x, height() - 2), QPointF(x + 5, height() - 2));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Asked before anything is changed, so a click over a shown PDF leaves the stops alone.
        if (m_View.RefusedForPdf(CTallowfinView::PdfNote::Edit)) return;
        QTextCursor c = m_View.textCursor();
        // Starting from the whole block format keeps alignment and margins when it is set again
        // below.
        QTextBlockFormat f = c.blockFormat();
        QList<qreal> stops;
        for (const QTextOption::Tab& t : f.tabPositions()) stops << t.position;
        QList<QTextOption::Tab> tabs;
        // The click is turned from widget to text coordinates first. The stops are passed as bare
        // positions, so all of them are written back as left tabs.
        for (qreal x : ToggleTabStop(stops, event->position().x() - Origin()))
            tabs << QTextOption::Tab(x, QTextOption::LeftTab);
        f.setTabPositions(tabs);
        c.setBlockFormat(f);
        // Setting tab stops doesn't move the caret, so the ruler must ask for its own repaint.
        update();
    }

private:
    CTallowfinView& m_View;
};

}  // namespace

// With stops at 96 and 192, x = 99 lies 3 pixels from the first and leaves only 192, while x = 150
// gives 96, 150, 192.
QList<qreal> ToggleTabStop(const QList<qreal>& stops, qreal x) {
    QList<qreal> result;
    bool removed = false;
    for (qreal s : stops) {
        // Every stop within reach goes, so two close together are removed by one click.
        if (qAbs(s - x) <= 4) removed = true;
        else result << s;
    }
    // A click left of the text's origin adds no stop.
    if (!removed && x >= 0) result << x;
    std::sort(result.begin(), result.end());
    return result;
}

CFormatBar::CFormatBar(CTallowfinView& view, QWidget* parent) : QToolBar(QStringLiteral("Formatting"), parent), m_View(view) {
    setObjectName(QStringLiteral("formatBar"));
    m_pFont = new QFontComboBox(this);
    m_pFont->setObjectName(QStringLiteral("fontCombo"));
    m_pFont->setAccessibleName(QStringLiteral("Font"));
    addWidget(m_pFont);
    m_pSize = new QComboBox(this);
    m_pSize->setObjectName(QStringLiteral("sizeCombo"));
    m_pSize->setAccessibleName(QStringLiteral("Font Size"));
    m_pSize->setEditable(true);
    for (int s : QFontDatabase::standardSizes()) m_pSize->addItem(QString::number(s));
    addWidget(m_pSize);
    connect(m_pFont, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies({family});
        MergeFormat(f);
    });
    connect(m_pSize, &QComboBox::textActivated, this, [this](const QString& size) {
        bool ok = false;
        // The field is editable, so any text can arrive; what isn't a number above zero is
        // ignored, and fractions such as 10.5 are allowed.
        const qreal points = size.toDouble(&ok);
        if (!ok || points <= 0) return;
        QTextCharFormat f;
        f.setFontPointSize(points);
        MergeFormat(f);
    });
    addSeparator();
    connect(AddToggle(QStringLiteral("&Bold"), "actionBold", "format-text-bold"), &QAction::triggered, this,
            [this](bool on) {
                QTextCharFormat f;
                f.setFontWeight(on ? QFont::Bold : QFont::Normal);
                MergeFormat(f);
            });
    connect(AddToggle(QStringLiteral("&Italic"), "actionItalic", "format-text-italic"), &QAction::triggered, this,
            [this](bool on) {
                QTextCharFormat f;
                f.setFontItalic(on);
                MergeFormat(f);
            });
    connect(AddToggle(QStringLiteral("&Underline"), "actionUnderline", "format-text-underline"), &QAction::triggered,
            this, [this](bool on) {
                QTextCharFormat f;
                f.setFontUnderline(on);
                MergeFormat(f);
            });
    QAction* color = addAction(QStringLiteral("&Color..."));
    color->setObjectName(QStringLiteral("actionColor"));
    color->setData(32801);
    connect(color, &QAction::triggered, this, [this] {
        // Checked before the colour dialog opens, so that the user isn't asked for a colour that
        // can't be applied.
        if (Refused()) return;
        const QColor c = QColorDialog::getColor(m_View.textColor(), &m_View, QStringLiteral("Color"));
        // The colour is invalid when the dialog was cancelled.
        if (!c.isValid()) return;
        QTextCharFormat f;
        f.setForeground(c);
        MergeFormat(f);
    });
    addSeparator();
    // The group is exclusive: checking one alignment unchecks the others, which Refresh relies on.
    auto* align = new QActionGroup(this);
    const struct {
        const char* text;
        const char* name;
        const char* icon;
        Qt::Alignment alignment;
    } aligns[] = {{"Align &Left", "actionAlignLeft", "format-justify-left", Qt::AlignLeft | Qt::AlignAbsolute},
                  {"&Center", "actionAlignCenter", "format-justify-center", Qt::AlignHCenter},
                  {"Align &Right", "actionAlignRight", "format-justify-right", Qt::AlignRight | Qt::AlignAbsolute},
                  {"&Justify", "actionAlignJustify", "format-justify-fill", Qt::AlignJustify}};
    for (const auto& a : aligns) {
        QAction* action = AddToggle(QLatin1String(a.text), a.name, a.icon);
        align->addAction(action);
        // Copied into the handler because the table is local to the constructor and gone by the
        // time of a click.
        const Qt::Alignment alignment = a.alignment;
        connect(action, &QAction::triggered, this, [this, alignment] {
            if (!Refused()) m_View.setAlignment(alignment);
        });
    }
    addSeparator();
    connect(AddToggle(QStringLiteral("&Bullet Style"), "actionBullets", "format-list-unordered"), &QAction::triggered,
            this, [this](bool on) {
                if (Refused()) return;
                QTextCursor c = m_View.textCursor();
                if (on) {
                    c.createList(QTextListFormat::ListDisc);
                } else if (QTextList* list = c.currentList()) {
                    // The block must leave the list before its format is read. A format read
                    // earlier would still name the list and put the block back in it.
                    list->remove(c.block());
                    QTextBlockFormat f = c.blockFormat();
                    // Leaving the list gives the block the list's indent; zero brings the text
                    // back to the margin.
                    f.setIndent(0);
                    c.setBlockFormat(f);
                }
            });
    connect(&view, &QTextEdit::currentCharFormatChanged, this, &CFormatBar::Refresh);
    connect(&view, &QTextEdit::cursorPositionChanged, this, &CFormatBar::Refresh);
    // Must come after all toggles are made, since Refresh looks them up by name and uses the
    // results without a null test.
    Refresh();
}

QAction* CFormatBar::AddToggle(const QString& text, const char* objectName, const char* themeIcon) {
    QAction* a = addAction(QIcon::fromTheme(QLatin1String(themeIcon)), text);
    a->setObjectName(QLatin1String(objectName));
    a->setCheckable(true);
    return a;
}

QAction* CFormatBar::Command(const char* objectName) const { return findChild<QAction*>(QLatin1String(objectName)); }

// A checkable button has already flipped when its handler runs, so a refusal has to put its state
// back.
bool CFormatBar::Refused() {
    if (!m_View.RefusedForPdf(CTallowfinView::PdfNote::Edit)) return false;
    Refresh();  // the buttons show the document's format again, not the click
    return true;
}

void CFormatBar::MergeFormat(const QTextCharFormat& format) {
    if (Refused()) return;
    QTextCursor c = m_View.textCursor();
    // Without a selection the word at the caret is formatted. The cursor is a copy, so the user
    // sees no selection appear.
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    // Also sets the view's current format, so that text typed next at the caret has it too.
    m_View.mergeCurrentCharFormat(format);
    // Returns the keyboard to the text after a choice in a combo box.
    m_View.setFocus();
}

void CFormatBar::Refresh() {
    const QTextCharFormat f = m_View.currentCharFormat();
    // Attributes the text doesn't set itself come from the document's default font.
    const QFont font = f.font().resolve(m_View.document()->defaultFont());
    // Keeps the combo boxes from sending change signals while they are filled from the document.
    const QSignalBlocker b1(m_pFont), b2(m_pSize);
    m_pFont->setCurrentFont(font);
    m_pSize->setEditText(QString::number(font.pointSizeF()));
    Command("actionBold")->setChecked(font.bold());
    Command("actionItalic")->setChecked(font.italic());
    Command("actionUnderline")->setChecked(font.underline());
    // Drops the vertical bits. What is neither centred, justified nor right counts as left, so one
    // button is always checked.
    const Qt::Alignment a = m_View.alignment() & Qt::AlignHorizontal_Mask;
    Command(a & Qt::AlignHCenter ? "actionAlignCenter"
            : a & Qt::AlignJustify ? "actionAlignJustify"
            : a & (Qt::AlignRight | Qt::AlignTrailing) ? "actionAlignRight"
                                                        : "actionAlignLeft")
        ->setChecked(true);
    Command("actionBullets")->setChecked(m_View.textCursor().currentList() != nullptr);
}

// Only holds the scale, which listens to the view by itself, so this bar has nothing to refresh.
CRulerBar::CRulerBar(CTallowfinView& view, QWidget* parent) : QToolBar(QStringLiteral("Ruler"), parent) {
    setObjectName(QStringLiteral("rulerBar"));
    addWidget(new CRulerWidget(view, this));
}

}  // namespace tallowfin::gui
