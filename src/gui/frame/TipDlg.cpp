/*
 * Builds a fixed-size tip window and places it against its owner's frame. The constructor makes
 * the child widgets without a tip in them; the caller then fills the public fields, and the first
 * show copies them into the widgets and moves the window. Placement is plain arithmetic on
 * rectangles, kept apart from the dialog. The turn-off answer is held in m_bTurnOff, written by a
 * click on the box or its label and by OK.
 */
#include "gui/frame/TipDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace tallowfin::gui {
namespace {

// Dialog units of an 8-point dialog font, in pixels.
QRect Du(int x, int y, int w, int h) {
    // Integer division drops the fraction of each value by itself: Du(7, 39, 277, 107) gives x 10,
    // y 63, width 415 and height 173.
    auto px = [](int v) { return v * 3 / 2; };
    auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

QFont TipFont(const QString& face, int pixelHeight, bool bold) {
    QFont f(face);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// The light-bulb picture beside the caption line (LGTBLBU) and the rule under the
// heading (TIPSLNU), drawn for this program.
QPixmap BulbPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For a label of 45 by 27 pixels r is 8.1 and the centre (22.5, 12.1), so the bulb's top is at
    // y 4, which leaves the rows above it for the three rays.
    const qreal r = size.height() * 0.30;
    const QPointF c(size.width() / 2.0, r + 4.0);
    p.setPen(QPen(QColor(36, 44, 64), 1.2));
    p.setBrush(QColor(255, 214, 64));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(c.x() - r * 0.45, c.y() + r * 0.8, r * 0.9, size.height() - (c.y() + r * 0.8) - 1.5));
    p.setPen(QPen(QColor(232, 142, 48), 1.0));
    for (int i = 0; i < 3; ++i) {
        const qreal x = size.width() / 2.0 + (i - 1) * r * 1.6;
        p.drawLine(QPointF(x, 1.0), QPointF(x + (i - 1) * 0.8, 3.0));
    }
    return pm;
}

QPixmap RulePicture(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(47, 111, 179));
    g.setColorAt(1, QColor(47, 111, 179, 0));
    p.fillRect(QRect(0, size.height() / 2 - 1, size.width(), 2), g);
    return pm;
}

}  // namespace

QPoint TipPlacement(int placement, const QRect& owner, const QSize& dialog, const QRect& screen) {
    const int w = dialog.width(), h = dialog.height();
    // Window rectangles here follow the right/bottom-exclusive convention of the owner's
    // frame rectangle: right = left + width.
    const int left = owner.x(), top = owner.y();
    const int right = owner.x() + owner.width(), bottom = owner.y() + owner.height();
    const int cy = (top + bottom) / 2;
    // With w 440 and an owner whose right edge is 900, x is 570: the dialog ends at 1010, a
    // quarter of its width past the owner. Placements 1 and 3 return without the screen limits
    // below.
    if (placement == 1) return QPoint(right - w + w / 4, cy - h);
    if (placement == 3) return QPoint(right - w + w / 4, cy - h / 8);
    const int cx = (left + right) / 2;
    // Any other placement is centred, then limited. The far edge is checked last, so a dialog
    // larger than the screen gets a negative position and loses its left or top part rather than
    // the bottom right, where the buttons are.
    int x = cx - w / 2;
    if (cx < w / 2) x = 0;
    if (x + w > screen.width()) x = screen.width() - w;
    int y = cy - h / 2;
    if (y < 0) y = 0;
    if (y + h > screen.height()) y = screen.height() - h;
    return QPoint(x, y);
}

CTipDlg::CTipDlg(QWidget* owner) : QDialog(owner) {
    // The faces of the tip's fonts, with what a Linux desktop usually has in their place.
    static const bool substituted = [] {
        // The substitution table belongs to the whole process, so the static initialiser fills it
        // once, at the first dialog and before the TipFont calls below.
        QFont::insertSubstitutions(QStringLiteral("Century Schoolbook"),
                                   {QStringLiteral("C059"), QStringLiteral("TeX Gyre Schola"),
                                    QStringLiteral("Century Schoolbook L"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    setObjectName(QStringLiteral("tipDialog"));
    setWindowTitle(QStringLiteral("Tallowfin Tips"));
    setFixedSize(Du(0, 0, 293, 174).size());

    auto* bulb = new QLabel(this);
    bulb->setObjectName(QStringLiteral("bulbPicture"));
    bulb->setGeometry(Du(8, 2, 30, 17));
    bulb->setPixmap(BulbPicture(bulb->size()));

    m_pCaption = new QLabel(this);
    m_pCaption->setObjectName(QStringLiteral("captionLine"));
    m_pCaption->setGeometry(Du(50, 3, 220, 16));
    m_pCaption->setFont(TipFont(QStringLiteral("Century Schoolbook"), 20, true));

    m_pHeading = new QLabel(this);
    m_pHeading->setObjectName(QStringLiteral("headingLine"));
    m_pHeading->setGeometry(Du(50, 18, 240, 12));
    m_pHeading->setFont(TipFont(QStringLiteral("Century Schoolbook"), 16, true));

    auto* rule = new QLabel(this);
    rule->setObjectName(QStringLiteral("headingRule"));
    rule->setGeometry(Du(7, 35, 50, 6));
    rule->setPixmap(RulePicture(rule->size()));

    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QStringLiteral("tipText"));
    m_pText->setGeometry(Du(7, 39, 277, 107));
    m_pText->setReadOnly(true);
    m_pText->setAccessibleName(QStringLiteral("Tip"));
    m_pText->setFont(TipFont(QStringLiteral("Arial"), 12, false));

    m_pTurnOffBox = new QCheckBox(this);
    m_pTurnOffBox->setObjectName(QStringLiteral("turnOffBox"));
    m_pTurnOffBox->setGeometry(Du(7, 155, 12, 9));
    // The clicked signal comes from the user or click(), not from setChecked, so Prepare can clear
    // the box without passing here.
    connect(m_pTurnOffBox, &QCheckBox::clicked, this, [this](bool checked) { m_bTurnOff = checked; });

    m_pTurnOffLabel = new QLabel(this);
    m_pTurnOffLabel->setObjectName(QStringLiteral("turnOffLabel"));
    // Up to the Cancel button and two lines high: the longest headings need both.
    m_pTurnOffLabel->setGeometry(Du(20, 151, 153, 21));
    m_pTurnOffLabel->setWordWrap(true);
    m_pTurnOffLabel->installEventFilter(this);

    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    m_pCancel->setGeometry(Du(175, 153, 50, 14));
    // With auto-default on, focus on Cancel would make it the default button and Enter would
    // cancel; OK keeps that role.
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_pOk = new QPushButton(this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setGeometry(Du(234, 153, 50, 14));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] {
        // The box is read again here, so a check made by setChecked, which sends no clicked
        // signal, is recorded too.
        m_bTurnOff = m_pTurnOffBox->isChecked();
        accept();
    });
}

// Runs once, at the first show; fields changed after that don't reach the widgets.
void CTipDlg::Prepare() {
    m_pCaption->setText(m_strCaptionLine);
    const QString heading = IsGeneral() ? QStringLiteral("Tips") : m_strHeading;
    m_pHeading->setText(QStringLiteral("this about Tallowfin ") + heading + QStringLiteral("?"));
    // A long heading gets a smaller font rather than losing its end.
    QFont headingFont = TipFont(QStringLiteral("Century Schoolbook"), 16, true);
    // Starts at 16 pixels and goes down one at a time until the text fits the label. It stops at
    // 9, where a still longer heading is cut.
    while (headingFont.pixelSize() > 9 &&
           QFontMetrics(headingFont).horizontalAdvance(m_pHeading->text()) > m_pHeading->width())
        headingFont.setPixelSize(headingFont.pixelSize() - 1);
    m_pHeading->setFont(headingFont);
    m_pText->setPlainText(m_strTipText);
    setAccessibleName(m_pCaption->text() + QLatin1Char(' ') + m_pHeading->text());
    m_pTurnOffLabel->setText(IsGeneral() ? QStringLiteral("Turn off all Tips ")
                                         : QStringLiteral("Don't show any ") + m_strHeading +
                                               QStringLiteral(" tips again"));
    // The box has no text of its own: the label beside it names it.
    m_pTurnOffBox->setAccessibleName(m_pTurnOffLabel->text().trimmed());
    m_pOk->setText(m_strButtonText);
    m_pCancel->setVisible(m_bShowCancel);
    m_pTurnOffBox->setChecked(false);
    // Cleared by hand, since setChecked(false) doesn't run the clicked handler. A value the caller
    // set before the show is lost.
    m_bTurnOff = false;
    m_bPrepared = true;
}

void CTipDlg::showEvent(QShowEvent* event) {
    if (!m_bPrepared) Prepare();
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Falls back step by step: the owner's screen, the primary screen, then a plain 1024 by 768
    // area. Without an owner the screen rectangle stands in for it, so placement 0 centres the
    // dialog on the screen.
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect ownerRect = owner ? owner->frameGeometry() : screenRect;
    move(TipPlacement(m_nPlacement, ownerRect, frameGeometry().size(), screenRect));
    QDialog::showEvent(event);
}

bool CTipDlg::eventFilter(QObject* watched, QEvent* event) {
    // The label reports clicks: a click on it toggles the box just as a click on the box.
    if (watched == m_pTurnOffLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Uses click() rather than setChecked because it sends the clicked signal that updates
        // m_bTurnOff.
        m_pTurnOffBox->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tallowfin::gui
