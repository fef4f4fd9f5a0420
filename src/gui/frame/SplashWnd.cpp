/*
 * Shows a frameless, topmost picture window that serves as the start-up splash or the about box,
 * depending on its kind. The constructor paints the whole picture once into a pixmap, and later
 * paint events only copy it. It then filters the application's events, so a key or mouse press in
 * any of the program's windows dismisses it; the splash also has a timer. Both routes end in Hide,
 * which closes the window and emits Closed once.
 */
#include "gui/frame/SplashWnd.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace tallowfin::gui {
namespace {

const QColor kBackground(50, 50, 50);

// The fish of the program's name: a body, a tall dorsal fin, a tail and an eye.
void DrawFish(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.topLeft());
    // The shapes below use a grid of 100 by 60 units. The 150 by 90 rectangle passed by Picture
    // gives a scale of 1.5 both ways; a rectangle of another ratio would stretch the fish.
    p.scale(r.width() / 100.0, r.height() / 60.0);
    QLinearGradient body(0, 20, 0, 50);
    body.setColorAt(0, QColor(255, 196, 84));
    body.setColorAt(1, QColor(214, 112, 40));
    QPainterPath fin;
    fin.moveTo(30, 24);
    fin.cubicTo(36, 2, 52, 0, 64, 4);
    fin.cubicTo(58, 12, 58, 20, 60, 26);
    fin.closeSubpath();
    p.setPen(QPen(QColor(255, 230, 170), 0.8));
    p.setBrush(QColor(230, 140, 50));
    p.drawPath(fin);
    QPainterPath tail;
    tail.moveTo(82, 36);
    tail.lineTo(99, 20);
    tail.cubicTo(95, 32, 95, 40, 99, 54);
    tail.closeSubpath();
    p.drawPath(tail);
    QPainterPath fish;
    fish.moveTo(4, 36);
    fish.cubicTo(16, 16, 56, 14, 84, 36);
    fish.cubicTo(56, 58, 16, 56, 4, 36);
    p.setBrush(body);
    p.drawPath(fish);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 50, 50));
    p.drawEllipse(QPointF(17, 33), 2.6, 2.6);
    p.setPen(QPen(QColor(255, 236, 190), 1.0));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so each arc runs from -60 to +60 degrees,
    // the right-hand side of its ellipse.
    for (int i = 0; i < 3; ++i) p.drawArc(QRectF(34 + i * 12, 27, 10, 18), -60 * 16, 120 * 16);
    p.restore();
}

// Shared by measuring and drawing: with different flags the text could wrap differently from what
// FittedFont measured.
constexpr int kSubtitleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QPixmap Picture(const QString& subtitle, const QString& footer) {
    QPixmap pm(440, 260);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so the
    // rectangle is reduced to keep the right and bottom edges inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    DrawFish(p, QRectF(22, 52, 150, 90));
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(245, 240, 230));
    p.drawText(QRect(192, 62, 238, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tallowfin"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(14);
    const QRect subtitleArea = SubtitleArea();
    p.setFont(FittedFont(small, subtitleArea, kSubtitleFlags, subtitle));
    p.setPen(QColor(255, 196, 84));
    p.drawText(subtitleArea, kSubtitleFlags, subtitle);
    p.setPen(QColor(180, 180, 180));
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRect(28, 176, 384, 70), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, footer);
    return pm;
}

}  // namespace

// Ends at y 174, just above the footer box that starts at 176, so a subtitle that fits here cannot
// run into the footer.
QRect SubtitleArea() { return QRect(196, 116, 234, 58); }

// Shrinks the font a pixel at a time until the wrapped text is no higher than the area. The
// measuring height of 10000 leaves room for every line. At 8 pixels it stops even if the text is
// still too high. The font needs a pixel size: one set in points reports -1 and comes back
// unchanged.
QFont FittedFont(QFont font, const QRect& area, int flags, const QString& text) {
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).boundingRect(QRect(area.topLeft(), QSize(area.width(), 10000)), flags, text).height() >
               area.height())
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// The two texts of each window: its line under the name, and the lines below.
static std::pair<QString, QString> WindowTexts(CSplashWnd::Kind kind) {
    if (kind == CSplashWnd::Kind::Splash)
        return {QStringLiteral("Full-text search for your document Libraries"),
                QStringLiteral("Version ") + QCoreApplication::applicationVersion() + QStringLiteral("\nHollowmere")};
    return {QStringLiteral("Index once, search in a moment: words, fragments, phrases and proximity."),
            QStringLiteral("Tallowfin version ") + QCoreApplication::applicationVersion() +
                QStringLiteral(" for Linux, built with Qt ") + QString::fromLatin1(qVersion()) +
                QStringLiteral(".\nHollowmere. Press a key or click to close.")};
}

CSplashWnd::CSplashWnd(Kind kind, QWidget* centreOn)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_kind(kind),
      m_picture(Picture(WindowTexts(kind).first, WindowTexts(kind).second)) {
    setObjectName(kind == Kind::Splash ? QStringLiteral("splashWindow") : QStringLiteral("aboutWindow"));
    // The window is a picture: a screen reader reads its texts from here.
    setAccessibleName(kind == Kind::Splash ? QStringLiteral("Tallowfin") : QStringLiteral("About Tallowfin"));
    setAccessibleDescription(WindowTexts(kind).first + QLatin1Char('\n') + WindowTexts(kind).second);
    // Closing also deletes the window, so it must be created with new, and a pointer kept
    // elsewhere must notice the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    QRect area;
    if (centreOn && centreOn->isVisible()) area = centreOn->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->geometry();
    // On a 1920 by 1080 screen at the origin this gives (959, 539) - (219, 129) = (740, 410).
    // Without a visible window or a screen the area stays invalid and the default position is
    // kept.
    if (area.isValid()) move(area.center() - rect().center());
    qApp->installEventFilter(this);
    if (kind == Kind::Splash) {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        connect(m_pTimer, &QTimer::timeout, this, &CSplashWnd::Hide);
        m_pTimer->start(kSplashMs);
    }
    show();
}

// Covers a window destroyed without passing through Hide; removing the filter a second time does
// nothing.
CSplashWnd::~CSplashWnd() { qApp->removeEventFilter(this); }

void CSplashWnd::Hide() {
    // The timer and several queued presses can each call this, and only the first call may close
    // the window and emit Closed.
    if (m_bClosed) return;
    m_bClosed = true;
    qApp->removeEventFilter(this);
    if (m_pTimer) m_pTimer->stop();
    close();
    emit Closed();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // The filter sees events for every object, so only those sent to widgets and windows
            // count.
            if (!m_bClosed && (watched->isWidgetType() || watched->isWindowType())) {
                // Deferred, so the window is not destroyed inside its own event delivery.
                QTimer::singleShot(0, this, &CSplashWnd::Hide);
                // Swallows the press, so the key or click that dismisses the picture does not also
                // act on the window beneath.
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tallowfin::gui
