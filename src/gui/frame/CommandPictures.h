// The pictures of the command bar and the standard toolbar, drawn by the program
// itself: one glyph per caption, rendered in the four button states.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace tallowfin::gui {

// The four pictures of an owner-drawn button, found by caption plus letter:
// U (up), D (down), F (focused), X (disabled), e.g. LIBRARYU.
enum class PictureState { Up, Down, Focused, Disabled };

// 16 on ordinary screens, 24 when the screen reports more than 119 dots per inch.
int GlyphSizeForDpi(double logicalDpi);

// How a glyph is inked: in colour, greyed, or all white (the highlight under a greyed glyph).
enum class GlyphInk { Normal, Disabled, Emboss };

// Draws the glyph of a command caption ("LIBRARY", "SEARCH", ... and the standard
// toolbar's "NEW", "OPEN", ...) into rect. Unknown captions draw nothing.
void DrawGlyph(QPainter& p, const QString& caption, const QRectF& rect, GlyphInk ink = GlyphInk::Normal);

// The whole button picture (face, bevel, glyph and caption text) for a state.
// "SEPARAT" gives the groove that separates groups of buttons.
QPixmap CommandPicture(const QString& caption, PictureState state, int glyphSize);

// The size of a command picture for a glyph size.
QSize CommandPictureSize(const QString& caption, int glyphSize);

// A plain toolbar icon (glyph only) with its disabled form.
QPixmap ToolbarPicture(const QString& caption, int glyphSize, bool disabled);

// The window's large icons for the word processor's document types: 154 the default,
// 155 the plain-text types, 165 Write.
enum : int { kIconDefault = 154, kIconPlainText = 155, kIconWrite = 165 };
QIcon DocTypeIcon(int iconId);

// The picture name as the resources know it: caption + state letter.
QString PictureName(const QString& caption, PictureState state);

}  // namespace tallowfin::gui
