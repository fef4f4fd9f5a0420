// The word processor's document types as the frame's layout message names them, the
// settings section that keeps each type's bar layout, and each type's window icon.
#pragma once

namespace tallowfin::gui {

enum WordDocType : int {
    kDocTypeNone = -1,  // the layout message then does nothing
    kDocTypeWinWord2 = 0,
    kDocTypeWinWord6 = 1,
    kDocTypeWordPad = 2,
    kDocTypeWrite = 3,
    kDocTypeRichText = 4,
    kDocTypeText = 5,
    kDocTypeOemText = 6,
    kDocTypeAll = 7,
    kDocTypeExe = 8,
    kDocTypeEmbedded = 9,
    kDocTypeWord97 = 10,
};

// The settings section of a type's layout: "Word6" for the Word and WordPad types,
// "Write", "RTF", "Text" for plain and MS-DOS text, "IP" for in-place editing. Null for
// every other type: their one shared layout is kept while the program runs, not stored.
const char* LayoutSection(int docType);

// The window's large icon while a document of that type is shown: 165 for Write, 155
// for the plain-text types, 154 for the others.
int DocTypeIconId(int docType);

}  // namespace tallowfin::gui
