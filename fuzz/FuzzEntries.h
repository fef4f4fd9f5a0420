// The entry points of the fuzz targets: each takes the bytes of one input, hands them
// to one reader of bytes that come from outside the program, and returns 0. libFuzzer
// calls them from FuzzTarget.cpp; the regression test replays the kept inputs through
// the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin::fuzz {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

int FuzzControlFile(const uint8_t* data, size_t size);   // the control file reader and FindFileItem
int FuzzTableFile(const uint8_t* data, size_t size);     // LoadTableFile and PatternRow
int FuzzBlockFile(const uint8_t* data, size_t size);     // block file 0 of a small Library, searched
int FuzzProfile(const uint8_t* data, size_t size);       // the CFG file: profile reader and Library definitions
int FuzzSettings(const uint8_t* data, size_t size);      // the settings store and the program settings
int FuzzWordPerfect(const uint8_t* data, size_t size);   // the WordPerfect filter
int FuzzPdf(const uint8_t* data, size_t size);           // the PDF loader wrapper and the title reader
int FuzzExpression(const uint8_t* data, size_t size);    // the search expression parser and date items
int FuzzHistoryDocument(const uint8_t* data, size_t size);  // the document part of a history entry
int FuzzOffice(const uint8_t* data, size_t size);        // the OpenDocument / Office Open XML filter
int FuzzRtf(const uint8_t* data, size_t size);           // the rich text reader, and its writer on the result
int FuzzTitle(const uint8_t* data, size_t size);         // the document title readers
int FuzzTextCache(const uint8_t* data, size_t size);     // the text cache of an index folder
int FuzzLegacyOffice(const uint8_t* data, size_t size);  // the Word, Excel and PowerPoint 97-2003 filter
int FuzzHtml(const uint8_t* data, size_t size);          // the HTML filter and its charset detection
int FuzzMail(const uint8_t* data, size_t size);          // the e-mail filter (GMime) on a message or mailbox
int FuzzEpub(const uint8_t* data, size_t size);          // the EPUB filter (the office module and the HTML filter)

struct CFuzzTarget {
    const char* m_pszName;  // the target's name: scripts/fuzz NAME, fuzz-regressions/NAME/
    FuzzEntry m_pfnEntry;
};
// Every target, by name.
const std::vector<CFuzzTarget>& FuzzTargets();

}  // namespace tallowfin::fuzz
