// Every glyph is drawn on a 16 x 16 grid and scaled, so the 16- and 24-pixel sets are
// the same drawing. Outlines in one dark ink, one or two flat fills per glyph.
#include "gui/frame/CommandPictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace tallowfin::gui {
namespace {

// MakePalette fills this struct by position, so the field order here and the order of its brace
// lists must change together.
struct Palette {
    QColor ink, paper, blue, red, green, yellow, orange, brown, grey;
};

// Gives the glyph code one set of colour names for the three inks, so DrawGlyph keeps a single
// drawing per caption and needs no branch on the state.
Palette MakePalette(GlyphInk ink) {
    if (ink == GlyphInk::Disabled) {
        // Two greys stand in for nine colours. Ink and brown take the dark one, so outlines and
        // the magnifier handle, which is drawn in brown, still stand out from the light fills.
        QColor g(150, 150, 150), l(222, 222, 222);
        return {g, l, l, l, l, l, l, g, l};
    }
    if (ink == GlyphInk::Emboss) {
        // With all nine colours white the glyph turns into a plain silhouette, which the disabled
        // pictures lay under the grey drawing as a highlight.
        QColor w(255, 255, 255);
        return {w, w, w, w, w, w, w, w, w};
    }
    return {QColor(36, 44, 64),   QColor(255, 255, 255), QColor(70, 130, 200), QColor(196, 68, 56),
            QColor(64, 150, 88),  QColor(255, 214, 64),  QColor(232, 142, 48), QColor(140, 96, 56),
            QColor(200, 204, 212)};
}

// Draws a sheet with the caller's pen and leaves the paper brush set, so a caller must choose its
// own brush before the next filled shape. Without the dog-ear, ear is 0 and the two upper right
// points fall together on the corner, giving a plain rectangle. With r at (2.5, 0.5) and 11 wide,
// the fold runs from x = 10 on the top edge to y = 4 on the right edge.
void Page(QPainter& p, const Palette& c, QRectF r, bool dogEar = true) {
    QPainterPath path;
    const qreal ear = dogEar ? 3.5 : 0;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - ear, r.top());
    path.lineTo(r.right(), r.top() + ear);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(c.paper);
    p.drawPath(path);
    if (dogEar) {
        p.drawLine(QPointF(r.right() - ear, r.top()), QPointF(r.right() - ear, r.top() + ear));
        p.drawLine(QPointF(r.right() - ear, r.top() + ear), QPointF(r.right(), r.top() + ear));
    }
}

// Lines with an odd index end 1.5 units early, which gives a ragged right margin like real text.
// From x0 = 4 to x1 = 12 with n = 2, the first line ends at 12 and the second at 10.5.
void TextLines(QPainter& p, qreal x0, qreal x1, qreal y0, int n, qreal step = 2.0) {
    for (int i = 0; i < n; ++i) p.drawLine(QPointF(x0, y0 + i * step), QPointF(x1 - (i % 2) * 1.5, y0 + i * step));
}

// The sign in dir turns one outline into an up or a down arrow. For from = 1.5 and to = 12.5 the
// head starts at y = 8.5 and its tip is at 12.5. The head takes 4 units, so the two ends must lie
// further apart than that to leave a shaft.
void Arrow(QPainter& p, const Palette& c, qreal x, qreal from, qreal to) {
    // A vertical arrow with its head at 'to'.
    const qreal dir = to > from ? 1 : -1;
    p.setBrush(c.green);
    QPolygonF poly;
    poly << QPointF(x - 1.5, from) << QPointF(x + 1.5, from) << QPointF(x + 1.5, to - dir * 4)
         << QPointF(x + 4, to - dir * 4) << QPointF(x, to) << QPointF(x - 4, to - dir * 4)
         << QPointF(x - 1.5, to - dir * 4);
    p.drawPolygon(poly);
}

// The handle is drawn before the lens, so the rim covers its inner end. The handle argument is the
// offset along both axes, not the length of the stroke, and the caller's pen is put back before
// the lens is outlined.
void Magnifier(QPainter& p, const Palette& c, QPointF centre, qreal radius, qreal handle) {
    QPen old = p.pen();
    QPen thick = old;
    thick.setWidthF(2.4);
    thick.setCapStyle(Qt::RoundCap);
    thick.setColor(c.brown);
    p.setPen(thick);
    // Along the diagonal 0.72 of the radius per axis is about 1.02 radii from the centre, so the
    // handle starts just at the rim.
    const qreal d = radius * 0.72;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d + handle, d + handle));
    p.setPen(old);
    p.setBrush(QColor(c.blue.red(), c.blue.green(), c.blue.blue(), 90));
    // The see-through blue lens suits the coloured palette. In the grey and white palettes blue
    // equals paper, and there the lens is filled solid, so that the silhouette has no
    // half-transparent hole.
    if (c.blue == c.paper) p.setBrush(c.paper);
    p.drawEllipse(centre, radius, radius);
}

}  // namespace

// The limit itself still counts as small: 96 and 119 give 16, 120 gives 24.
int GlyphSizeForDpi(double logicalDpi) { return logicalDpi > 119.0 ? 24 : 16; }

QString PictureName(const QString& caption, PictureState state) {
    // The letters are indexed by the enumerator's value, so their order must follow PictureState:
    // Up, Down, Focused, Disabled. LIBRARY with Disabled becomes LIBRARYX.
    static const char* letters = "UDFX";
    return caption + QLatin1Char(letters[static_cast<int>(state)]);
}

// Maps the 16 x 16 grid onto rect and then picks the drawing by caption, ignoring case. The outer
// save and restore return the painter to the caller with its own transform, pen, brush and font.
// Branches that change the pen or the transform for a detail put it back before they draw on.
void DrawGlyph(QPainter& p, const QString& caption, const QRectF& rect, GlyphInk ink) {
    Palette c = MakePalette(ink);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(rect.topLeft());
    // The scale also applies to line widths: in a 24-pixel rect the factor is 1.5, so the one-unit
    // outline becomes 1.5 pixels wide.
    p.scale(rect.width() / 16.0, rect.height() / 16.0);
    QPen pen(c.ink, 1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const QString k = caption.toUpper();

    if (k == "LIBRARY") {
        p.setBrush(c.blue);   p.drawRect(QRectF(1.5, 3.5, 3, 10));
        p.setBrush(c.red);    p.drawRect(QRectF(4.5, 1.5, 3.5, 12));
        p.setBrush(c.green);  p.drawRect(QRectF(8, 4.5, 3, 9));
        // The leaning book is a rectangle turned 16 degrees about its upper left corner. Its lower
        // left corner lands near (8.8, 13.5), level with the feet of the upright books, whose
        // rectangles end at y = 13.5. The inner restore is needed before the title line and the
        // shelf, or they would be tilted too.
        p.save();
        p.translate(11.2, 5.2);
        p.rotate(16);
        p.setBrush(c.yellow); p.drawRect(QRectF(0, 0, 3, 8.6));
        p.restore();
        p.drawLine(QPointF(5.5, 4), QPointF(7, 4));
        p.drawLine(QPointF(0.5, 14.5), QPointF(15.5, 14.5));
    } else if (k == "INDEX") {
        Page(p, c, QRectF(3.5, 1.5, 9, 8), false);
        p.setBrush(c.yellow); p.drawRect(QRectF(5.5, 0.5, 3, 1.5));
        Page(p, c, QRectF(2.5, 3.5, 11, 6), false);
        TextLines(p, 4, 12, 5.5, 2);
        // The drawer is painted after the cards and hides their lower edge: it starts at y = 8.5
        // while the cards reach 9.5, so they seem to stand in it.
        p.setBrush(c.brown); p.drawRect(QRectF(1.5, 8.5, 13, 6));
        p.setBrush(c.paper); p.drawRect(QRectF(6, 10.5, 4, 2));
    } else if (k == "SEARCH") {
        Magnifier(p, c, QPointF(6.5, 6.5), 4.8, 5.0);
        p.drawLine(QPointF(4.5, 5), QPointF(6, 3.8));
    } else if (k == "REFINE") {
        p.setBrush(c.orange);
        QPolygonF funnel;
        funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 14.5)
               << QPointF(6.5, 12.5) << QPointF(6.5, 8.5);
        p.drawPolygon(funnel);
        p.setBrush(c.paper);
        // The ellipse goes over the straight top edge of the cone and turns it into an open rim.
        p.drawEllipse(QRectF(2.2, 1.4, 11.6, 2.4));
    } else if (k == "FILES") {
        Page(p, c, QRectF(4.5, 0.5, 10, 12), false);
        Page(p, c, QRectF(1.5, 2.5, 11, 13), false);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i == 0 ? c.red : c.blue);
            // Rows are 2.6 units apart, and each line runs at the middle of its square: 4.5 plus
            // half of 1.6 is 5.3. The fourth square ends at y = 13.9, inside the page's bottom
            // edge at 15.5.
            p.drawRect(QRectF(3, 4.5 + i * 2.6, 1.6, 1.6));
            p.drawLine(QPointF(6, 5.3 + i * 2.6), QPointF(11, 5.3 + i * 2.6));
        }
    } else if (k == "HITS") {
        Page(p, c, QRectF(2.5, 0.5, 11, 15));
        // The highlights have no outline and are painted before the text, so the lines stay
        // visible on them. The text lines fall at 4, 6.5, 9, 11.5 and 14, and the two yellow bars
        // cover those at 6.5 and 11.5.
        p.setPen(Qt::NoPen);
        p.setBrush(c.yellow);
        p.drawRect(QRectF(5, 5.2, 5, 1.8));
        p.drawRect(QRectF(4, 10.2, 4, 1.8));
        p.setPen(pen);
        TextLines(p, 4.5, 12, 4, 5, 2.5);
    } else if (k == "DOC") {
        Page(p, c, QRectF(2.5, 0.5, 11, 15));
        p.setBrush(c.blue);
        p.drawRect(QRectF(4.5, 3, 4, 3));
        TextLines(p, 4.5, 12, 8, 4, 2);
    } else if (k == "FIND") {
        p.setBrush(c.grey);
        p.drawRect(QRectF(2.5, 3.5, 3.5, 6));
        p.drawRect(QRectF(10, 3.5, 3.5, 6));
        p.drawRect(QRectF(6, 5.5, 4, 2.5));
        p.setBrush(c.blue);
        p.drawEllipse(QPointF(4.25, 11.5), 3.2, 3.2);
        p.drawEllipse(QPointF(11.75, 11.5), 3.2, 3.2);
    } else if (k == "NEXT") {
        Page(p, c, QRectF(1.5, 0.5, 9, 15), false);
        TextLines(p, 3, 9, 3, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(c.yellow);
        p.drawRect(QRectF(2.5, 11, 7, 2.2));
        p.setPen(pen);
        TextLines(p, 3, 9, 12.1, 1, 2);
        Arrow(p, c, 12.5, 1.5, 12.5);
    } else if (k == "TOP" || k == "BOTTOM") {
        // Both captions share one drawing with the bar and the arrow mirrored. For TOP the bar
        // ends at y = 3 and the tip stops at 4; for BOTTOM the tip stops at 11.5 and the bar
        // begins at 13.
        const bool top = k == "TOP";
        p.setBrush(c.ink);
        p.drawRect(QRectF(2.5, top ? 1.5 : 13, 11, 1.5));
        Arrow(p, c, 8, top ? 14.5 : 1.5, top ? 4 : 11.5);
    } else if (k == "NEW") {
        Page(p, c, QRectF(2.5, 0.5, 10, 15));
        p.setBrush(c.yellow);
        p.drawEllipse(QPointF(12, 4), 2.6, 2.6);
    } else if (k == "OPEN") {
        p.setBrush(c.yellow);
        QPolygonF back;
        back << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(13.5, 5) << QPointF(13.5, 13.5)
             << QPointF(1.5, 13.5);
        p.drawPolygon(back);
        p.setBrush(c.orange);
        QPolygonF flap;
        flap << QPointF(1.5, 13.5) << QPointF(4, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5);
        p.drawPolygon(flap);
    } else if (k == "SAVE") {
        p.setBrush(c.blue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(c.paper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(c.grey);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    } else if (k == "PRINT" || k == "PREVIEW") {
        if (k == "PRINT") {
            Page(p, c, QRectF(4.5, 0.5, 7, 6), false);
            p.setBrush(c.grey);
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            // The printed sheet is drawn after the printer body, so it lies in front of it, while
            // the blank sheet drawn earlier stays behind.
            Page(p, c, QRectF(4.5, 10.5, 7, 5), false);
            p.setBrush(c.green);
            p.drawRect(QRectF(11.5, 8, 1.5, 1.5));
        } else {
            Page(p, c, QRectF(1.5, 0.5, 10, 14));
            TextLines(p, 3, 9.5, 3, 3, 2);
            Magnifier(p, c, QPointF(9.5, 9.5), 3.3, 3.5);
        }
    } else if (k == "CUT") {
        p.setBrush(c.red);
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
        QPen blade(c.grey.darker(160), 1.6);
        p.setPen(blade);
        p.drawLine(QPointF(5.5, 9.8), QPointF(11, 1));
        p.drawLine(QPointF(10.5, 9.8), QPointF(5, 1));
        p.setPen(pen);
    } else if (k == "COPY") {
        Page(p, c, QRectF(1.5, 0.5, 8, 10));
        TextLines(p, 3, 7.5, 4, 2, 2);
        Page(p, c, QRectF(6.5, 5.5, 8, 10));
        TextLines(p, 8, 12.5, 9, 3, 2);
    } else if (k == "PASTE") {
        p.setBrush(c.brown);
        p.drawRect(QRectF(1.5, 2.5, 10, 12.5));
        p.setBrush(c.grey);
        p.drawRect(QRectF(4, 1, 5, 3));
        Page(p, c, QRectF(6.5, 6.5, 8, 9));
        TextLines(p, 8, 12.5, 10, 2, 2);
    } else if (k == "UNDO") {
        QPen thick(c.blue.darker(130), 2.2);
        thick.setCapStyle(Qt::RoundCap);
        p.setPen(thick);
        // An open path is filled as if it were closed, so the brush has to be off while the curve
        // is stroked.
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(4, 7);
        arc.cubicTo(QPointF(8, 3), QPointF(15, 5), QPointF(13, 11));
        arc.cubicTo(QPointF(12, 13.5), QPointF(9, 14), QPointF(7, 13.5));
        p.drawPath(arc);
        p.setPen(pen);
        p.setBrush(c.blue.darker(130));
        QPolygonF head;
        head << QPointF(1, 4) << QPointF(7, 4.5) << QPointF(3.5, 9.5);
        p.drawPolygon(head);
    } else if (k == "DATETIME") {
        p.setBrush(c.paper);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        QPen hands(c.ink, 1.4);
        hands.setCapStyle(Qt::RoundCap);
        p.setPen(hands);
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    } else if (k == "ICONDEFAULT") {
        // The program's own document: a page with a picture block, text and an orange fin.
        Page(p, c, QRectF(2.5, 0.5, 11, 15));
        p.setBrush(c.blue);
        p.drawRect(QRectF(4.5, 3, 4, 3));
        TextLines(p, 4.5, 12, 8, 3, 2);
        p.setBrush(c.orange);
        QPolygonF fin;
        fin << QPointF(7.5, 15.5) << QPointF(10, 11.5) << QPointF(15.5, 10.5) << QPointF(13.5, 15.5);
        p.drawPolygon(fin);
    } else if (k == "ICONTEXT") {
        // Plain text: a grey page of even lines and no formatting.
        p.setBrush(c.grey);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        for (int i = 0; i < 6; ++i) p.drawLine(QPointF(4, 2.5 + i * 2.2), QPointF(12, 2.5 + i * 2.2));
    } else if (k == "ICONWRITE") {
        // A Write document: a page with a pen laid across it.
        Page(p, c, QRectF(1.5, 0.5, 11, 15));
        TextLines(p, 3.5, 10.5, 3, 5, 2);
        p.save();
        // The pen is drawn upright around its own origin and then turned 35 degrees as a whole.
        // Its tip, 13 units below the origin, ends up near (7, 12.6) on the page.
        p.translate(14.5, 2);
        p.rotate(35);
        p.setBrush(c.yellow);
        p.drawRect(QRectF(-1.5, 0, 3, 10));
        p.setBrush(c.ink);
        QPolygonF nib;
        nib << QPointF(-1.5, 10) << QPointF(1.5, 10) << QPointF(0, 13);
        p.drawPolygon(nib);
        p.restore();
    } else if (k == "ABOUT" || k == "WHATSTHIS") {
        p.setBrush(c.blue);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        QFont f;
        // The size is in grid units because the painter is scaled: a 24-pixel glyph gets a
        // 15-pixel letter. A pixel size also keeps the letter independent of the screen's
        // resolution.
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.paper);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, k == "ABOUT" ? "i" : "?");
    }
    p.restore();
}

// Multiplies before dividing to keep integer precision. A glyph size of 16 gives buttons of 44 x
// 38 and a separator of 10 x 41; 24 gives 66 x 57 and 15 x 61.
QSize CommandPictureSize(const QString& caption, int glyphSize) {
    const int h = glyphSize * 38 / 16;
    if (caption == "SEPARAT") return QSize(glyphSize * 10 / 16, h + glyphSize * 3 / 16);
    return QSize(glyphSize * 44 / 16, h);
}

// Paints from back to front: face, bevel, focus frame, glyph, caption. The separator returns early
// and looks the same in all four states.
QPixmap CommandPicture(const QString& caption, PictureState state, int glyphSize) {
    const QSize size = CommandPictureSize(caption, glyphSize);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor light(255, 255, 255), shadow(128, 124, 118), dark(72, 70, 66);
    if (caption == "SEPARAT") {
        // A dark line with a light one at its right reads as a groove. In the 10-pixel picture
        // they are at x = 4 and 5, either side of the middle.
        const int x = size.width() / 2 - 1;
        p.setPen(shadow);
        p.drawLine(x, 2, x, size.height() - 3);
        p.setPen(light);
        p.drawLine(x + 1, 2, x + 1, size.height() - 3);
        return pm;
    }
    const bool down = state == PictureState::Down;
    const bool disabled = state == PictureState::Disabled;
    QColor face(234, 232, 226);
    if (down) face = QColor(214, 211, 203);
    if (state == PictureState::Focused) face = QColor(242, 244, 248);
    const QRect r(0, 0, size.width(), size.height());
    // The face leaves a one-pixel border free for the bevel lines.
    p.fillRect(r.adjusted(1, 1, -1, -1), face);
    // The bevel: raised for up, focused and disabled, sunken for down.
    p.setPen(down ? dark : light);
    // QRect's right() and bottom() are the last pixels inside the picture, so the lines are not
    // clipped. The second pair is drawn later and therefore owns the two corners it shares with
    // the first.
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!down) {
        p.setPen(shadow);
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    if (state == PictureState::Focused) {
        p.setPen(QPen(QColor(47, 111, 179), 1));
        // An outline drawn with a one-pixel pen reaches one pixel further right and down than its
        // QRect, hence 3 there against 2. In a 44-pixel width the frame covers x = 2 to 41 and
        // clears the shadow at 42 and the edge at 43.
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
    // A pressed button moves its glyph and caption one pixel right and down together.
    const int shift = down ? 1 : 0;
    const int gx = (size.width() - glyphSize) / 2 + shift;
    const int gy = glyphSize * 4 / 16 + shift;
    if (disabled) {
        // The white copy goes first and one pixel lower right, so only its rim shows beside the
        // grey glyph and the picture looks engraved. In the other order the white would cover the
        // grey.
        DrawGlyph(p, caption, QRectF(gx + 1, gy + 1, glyphSize, glyphSize), GlyphInk::Emboss);
        DrawGlyph(p, caption, QRectF(gx, gy, glyphSize, glyphSize), GlyphInk::Disabled);
    } else {
        DrawGlyph(p, caption, QRectF(gx, gy, glyphSize, glyphSize), GlyphInk::Normal);
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(glyphSize / 2);
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(f);
    // The caption starts an eighth of a glyph below the drawing. At size 16 and not pressed, that
    // is y = 4 + 16 + 2 = 22 with a height of 10, in a picture 38 high.
    const QRect textRect(shift, gy + glyphSize + glyphSize / 8, size.width(), glyphSize * 10 / 16);
    if (disabled) {
        p.setPen(light);
        p.drawText(textRect.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, caption);
        p.setPen(QColor(150, 150, 150));
    } else {
        p.setPen(QColor(36, 44, 64));
    }
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, caption);
    return pm;
}

QPixmap ToolbarPicture(const QString& caption, int glyphSize, bool disabled) {
    QPixmap pm(glyphSize, glyphSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (disabled) {
        // Both copies are one pixel smaller than the picture, so the highlight, offset by one,
        // still fits inside it.
        DrawGlyph(p, caption, QRectF(1, 1, glyphSize - 1, glyphSize - 1), GlyphInk::Emboss);
        DrawGlyph(p, caption, QRectF(0, 0, glyphSize - 1, glyphSize - 1), GlyphInk::Disabled);
    } else {
        DrawGlyph(p, caption, QRectF(0, 0, glyphSize, glyphSize), GlyphInk::Normal);
    }
    return pm;
}

QIcon DocTypeIcon(int iconId) {
    // An id other than the plain-text and Write ones gets the default document picture.
    const char* caption = iconId == kIconPlainText ? "ICONTEXT" : iconId == kIconWrite ? "ICONWRITE" : "ICONDEFAULT";
    QIcon icon;
    // The glyph is drawn anew at each size instead of being stretched from one bitmap, so the icon
    // stays sharp where a larger one is wanted.
    for (int size : {16, 24, 32, 48}) icon.addPixmap(ToolbarPicture(QLatin1String(caption), size, false));
    return icon;
}

}  // namespace tallowfin::gui
