// The verify-mode judgement of one file: each term confirmed in the document text by
// its governing operator, and for PROX searches the pair within the distance. It sees
// the candidate bits only through ICandidateBits and the text only through its own
// CDocumentText, so the engine runs it over its vectors on the calling thread, and
// the verification workers over a copy of one file's bits.
#pragma once

#include <cstdint>
#include <vector>

#include "core/search/DocumentText.h"
#include "core/search/SearchTerm.h"

namespace tallowfin {

// The last pair CheckProximity found: the earlier occurrence ("first") and the one
// within the distance ("second"), as term indexes and offsets in the document text.
struct CProximityPair {
    int m_nRecord = -1;             // record of the first occurrence
    int m_nFirstTerm = 0, m_nSecondTerm = 1;
    int64_t m_nFirstPos = 0, m_nSecondPos = 0;
};

// What the judgement of a file came to.
enum class FileVerdict {
    Register,  // the file matches
    Exclude,   // it does not, or it cannot be read and the user chose to go on
    Abort,     // the user cancelled at an unreadable document, or an index block failed
    Retry,     // (quiet only) the document could not be read without asking: judge it again asking
};

struct CFileJudgement {
    FileVerdict m_Verdict = FileVerdict::Exclude;
    bool m_bDocumentRead = false;  // its text was loaded, or the streamed file taken up
    bool m_bPairFound = false;     // CheckProximity found m_Pair
    CProximityPair m_Pair;
};

// The operator a term is judged by: its own letter, except that the first term of an
// OR expression counts as an OR term.
char GoverningOperator(const std::vector<CSearchTerm>& terms, int t);
bool IsOrExpression(const std::vector<CSearchTerm>& terms);
bool IsProximityExpression(const std::vector<CSearchTerm>& terms);

// The record a file's judgement reads first: the first record from firstRecord to
// lastRecord with a bit of the first term that has a bit there; -1 when none has.
int FirstCandidateRecord(ICandidateBits& bits, int terms, int firstRecord, int lastRecord);

class CFileVerifier {
public:
    // bQuiet: no question is asked; a document that cannot be read gives Retry (the
    // document must have been set quiet as well).
    CFileVerifier(const std::vector<CSearchTerm>& terms, int proximity, CDocumentText& text, ICandidateBits& bits,
                  const CDocumentRef& doc, bool bQuiet)
        : m_Terms(terms), m_nProximity(proximity), m_Text(text), m_Bits(bits), m_Doc(doc), m_bQuiet(bQuiet) {}

    // Judges the file: its text loaded (or the streamed file opened), every term in list
    // order, then the proximity pair. Candidate bits of records that do not hold their
    // term are cleared. The streamed file is closed again; a loaded text stays loaded.
    CFileJudgement Judge();

    // The first record from first to last in which the term is confirmed: 1 with the
    // record and the match offset in the document text; 0 none; -1 unreadable (OK), -2
    // cancelled.
    int VerifyTermInFile(int term, int firstRecord, int lastRecord, int& record, int64_t& matchPos);
    // A pair of the first two terms within the distance from record start on: 1 (in
    // pair), 0 none, -1 unreadable, -2 cancelled.
    int CheckProximity(int startRecord, CProximityPair& pair);

private:
    int WordsExceed(int64_t from, int64_t to, int n);

    const std::vector<CSearchTerm>& m_Terms;
    int m_nProximity;
    CDocumentText& m_Text;
    ICandidateBits& m_Bits;
    CDocumentRef m_Doc;
    bool m_bQuiet;
};

}  // namespace tallowfin
