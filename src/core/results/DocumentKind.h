// Where a document is shown, decided by its file name: the document kind (built-in
// word processor, office suite, WordPerfect, PDF, or another program), the viewer kind
// that holds it, and the find options a search term asks of a viewer.
#pragma once

#include <string>

namespace tallowfin {

// Document kinds, by extension (compared without regard to case).
enum DocumentKind : int {
    kDocBuiltIn = 0,     // text, sources, sequence data, no extension: the built-in word processor
    kDocOffice = 1,      // word-processor, spreadsheet and presentation files, rich text
    kDocWordPerfect = 2, // ".wpd" whose bytes 1 to 3 are "WPC"
    kDocPdf = 3,
    kDocOther = 4,       // every other extension: the desktop's program for the file
};

// Viewer kinds: which viewer holds the current document.
enum ViewerKind : int {
    kViewerNone = 0,  // the built-in view
    kViewerWord = 1,
    kViewerExcel = 2,
    kViewerPowerPoint = 3,
    kViewerWordPerfect = 4,
    kViewerPdf = 5,
    kViewerShell = 9,  // the desktop's default application, or none
};

// The extension of a path's file name with its dot (".txt"), empty when the name has
// none. A name that starts with its only dot (".profile") has none, as on a Linux desktop.
std::string FileExtension(const std::string& path);

// The document kind of a file. A ".wpd" file is read for its signature; one that cannot
// be read, or lacks "WPC" at bytes 1 to 3, is shown by the built-in view.
int GetDocumentKind(const std::string& path);
// The viewer kind of a file by its extension. A ".rtf" file is an office document but
// goes to the desktop's program for rich text.
int GetViewerKind(const std::string& path);

// The find options of a term: match case when it has an upper-case letter, whole words
// unless it has a "*", wildcards when it has a "?" or a "*"; with wildcards the other
// two are off.
struct CFindFlags {
    bool m_bMatchCase = false;
    bool m_bWholeWords = false;
    bool m_bWildcards = false;
    bool operator==(const CFindFlags&) const = default;
};
CFindFlags TermFindFlags(const std::string& term);

// A search term as the viewers look for it: without its leading blanks and tabs.
std::string FindTextOfTerm(const std::string& term);

}  // namespace tallowfin
