// Document kinds, viewer kinds and the find flags of a term.
#include "core/results/DocumentKind.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(DocumentKind, KindsByExtensionAsOneTable) {
    TempDir dir;
    // The length is passed because the text holds zero bytes. Built from the literal alone, the
    // string would stop before the first of them.
    const std::string wpc = dir.Write("real.WPD", std::string("\xFFWPC\x10\x00\x00\x00", 8));
    const std::string notWpc = dir.Write("plain.WPD", "Just a text that calls itself WordPerfect");
    // Only wpc and notWpc are files on disk. The other paths are never created, so their kinds
    // must come from the name alone. The .wpd rows show where content matters: without the
    // signature, or without a file, the document kind falls back to built-in, while the viewer
    // stays WordPerfect.
    struct Case {
        std::string path;
        int doc, viewer;
    } cases[] = {
        {"a/report.doc", kDocOffice, kViewerWord},
        {"a/REPORT.DOCX", kDocOffice, kViewerWord},
        {"a/letter.odt", kDocOffice, kViewerWord},
        {"a/letter.fodt", kDocOffice, kViewerWord},
        {"a/sheet.XLS", kDocOffice, kViewerExcel},
        {"a/sheet.xlsx", kDocOffice, kViewerExcel},
        {"a/sheet.ods", kDocOffice, kViewerExcel},
        {"a/talk.Ppt", kDocOffice, kViewerPowerPoint},
        {"a/talk.pptx", kDocOffice, kViewerPowerPoint},
        {"a/talk.odp", kDocOffice, kViewerPowerPoint},
        {"a/talk.fodp", kDocOffice, kViewerPowerPoint},
        {"a/sheet.FODS", kDocOffice, kViewerExcel},
        {"a/plan.odg", kDocOffice, kViewerPowerPoint},
        {"a/plan.fodg", kDocOffice, kViewerPowerPoint},
        {"a/NOTES.RTF", kDocOffice, kViewerShell},  // rich text is office, but the desktop shows it
        {wpc, kDocWordPerfect, kViewerWordPerfect},
        {notWpc, kDocBuiltIn, kViewerWordPerfect},
        {dir / "missing.wpd", kDocBuiltIn, kViewerWordPerfect},
        {"a/paper.PDF", kDocPdf, kViewerPdf},
        {"a/readme.txt", kDocBuiltIn, kViewerShell},
        {"a/genes.FASTA", kDocBuiltIn, kViewerShell},
        {"a/prog.C++", kDocBuiltIn, kViewerShell},
        {"a/prog.c", kDocBuiltIn, kViewerShell},
        {"a/Prog.Rex", kDocBuiltIn, kViewerShell},
        {"a/Makefile", kDocBuiltIn, kViewerShell},
        {"a.d/Makefile", kDocBuiltIn, kViewerShell},  // a dot in the folder is no extension
        {"a/.profile", kDocBuiltIn, kViewerShell},
        {"a/page.html", kDocOther, kViewerShell},
        {"a/photo.jpeg", kDocOther, kViewerShell},
        {"a/archive.tar.gz", kDocOther, kViewerShell},
    };
    // The two functions are checked side by side because neither follows from the other. Names
    // without an extension count as built-in, but html and jpeg give kDocOther.
    for (const Case& c : cases) {
        EXPECT_EQ(GetDocumentKind(c.path), c.doc) << c.path;
        EXPECT_EQ(GetViewerKind(c.path), c.viewer) << c.path;
    }
}

TEST(DocumentKind, TermFindFlagsAsOneTable) {
    struct Case {
        std::string term;
        CFindFlags flags;  // match case, whole words, wildcards
    } cases[] = {
        {"apple", {false, true, false}},
        {"Apple", {true, true, false}},
        {"APPLE pie", {true, true, false}},
        {"app*", {false, false, true}},
        {"App*", {false, false, true}},  // wildcards turn match case off
        {"*ple", {false, false, true}},
        {"a?ple", {false, false, true}},
        {"A?PLE", {false, false, true}},
        {"caf\xC3\xA9", {false, true, false}},  // bytes above 0x7F are neither upper nor lower
        {"", {false, true, false}},
    };
    for (const Case& c : cases) {
        // One upper-case letter anywhere turns on match case, as in "APPLE pie". A "*" or "?"
        // anywhere turns off both match case and whole words, so "A?PLE" gives wildcards only. An
        // empty term gets the flags of a plain lower-case word.
        const CFindFlags f = TermFindFlags(c.term);
        // Each flag has its own check, so a failure shows which one is wrong as well as the term.
        EXPECT_EQ(f.m_bMatchCase, c.flags.m_bMatchCase) << c.term;
        EXPECT_EQ(f.m_bWholeWords, c.flags.m_bWholeWords) << c.term;
        EXPECT_EQ(f.m_bWildcards, c.flags.m_bWildcards) << c.term;
    }
}

TEST(DocumentKind, FindTextDropsLeadingBlanksAndTabsOnly) {
    // The trailing blank stays and so does the blank between the words. A term made only of blanks
    // and tabs becomes empty.
    EXPECT_EQ(FindTextOfTerm(" \t apple pie "), "apple pie ");
    EXPECT_EQ(FindTextOfTerm(" \t "), "");
    EXPECT_EQ(FindTextOfTerm("apple"), "apple");
}

}  // namespace
}  // namespace tallowfin
