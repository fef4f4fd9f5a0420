/*
 * Maps a document type number to its settings section and its window icon; both functions take any
 * int, and a number without a case of its own ends in the fallback, null or kIconDefault.
 */
#include "gui/frame/BarLayout.h"

#include "gui/frame/CommandPictures.h"

namespace tallowfin::gui {

const char* LayoutSection(int docType) {
    switch (docType) {
        case kDocTypeWinWord2:
        case kDocTypeWinWord6:
        case kDocTypeWordPad:
        case kDocTypeWord97: return "Word6";
        case kDocTypeWrite: return "Write";
        case kDocTypeRichText: return "RTF";
        case kDocTypeText:
        case kDocTypeOemText: return "Text";
        case kDocTypeEmbedded: return "IP";
        default: return nullptr;
    }
}

int DocTypeIconId(int docType) {
    if (docType == kDocTypeWrite) return kIconWrite;
    if (docType == kDocTypeText || docType == kDocTypeOemText) return kIconPlainText;
    return kIconDefault;
}

}  // namespace tallowfin::gui
