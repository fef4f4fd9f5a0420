// The start-up splash window and the About window: a borderless picture centred on
// the main window. The splash closes after 2000 ms; both close on a mouse button press
// (in or outside a window's client area) or a key press, which they swallow.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QPointer>
#include <QWidget>

class QTimer;

namespace tallowfin::gui {

// Where the pictures' subtitle is drawn, and the largest size of font (at most the
// one given) whose wrapped text fits there whole.
QRect SubtitleArea();
QFont FittedFont(QFont font, const QRect& area, int flags, const QString& text);

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Splash, About };
    static constexpr int kSplashMs = 2000;

    // Shows the window centred on centreOn (the screen when null).
    CSplashWnd(Kind kind, QWidget* centreOn);
    ~CSplashWnd() override;

    Kind WindowKind() const { return m_kind; }
    // Closes the window (once) and emits Closed.
    void Hide();

signals:
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Kind m_kind;
    QPixmap m_picture;
    QTimer* m_pTimer = nullptr;
    bool m_bClosed = false;
};

}  // namespace tallowfin::gui
