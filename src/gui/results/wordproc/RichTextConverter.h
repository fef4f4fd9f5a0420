// Turns the window-free rich-text document into the view's QTextDocument and back:
// fonts, sizes, bold, italic, underline, strike-out, colours, alignment, indents, tab
// stops and bullets. Lengths are twips in the model and pixels (1/96 inch) here.
#pragma once

#include "core/index/RichText.h"

class QTextDocument;

namespace tallowfin::gui {

void RichToTextDocument(const CRichDocument& rich, QTextDocument& doc);
CRichDocument TextDocumentToRich(const QTextDocument& doc);

}  // namespace tallowfin::gui
