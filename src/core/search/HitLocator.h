// Hit location for the result views: how many records of a result file hold hits,
// the PDF title, and the hits of one file in document order, each with its hit string
// (the sentence-like piece of text around it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/search/DocumentText.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchTerm.h"

namespace tallowfin {

class CTallowfinApp;

// What hit stepping needs of the engine: the candidate bits of the terms (the bit of
// record r from block r / 65,536) and, for PROX searches, the proximity check.
class IHitSource : public ICandidateBits {
public:
    // Looks for a pair within the distance from startRecord on: 1 (the pair is then in
    // ProximityPair(), positions as offsets in the document text), 0 none, <0 failure.
    virtual int CheckProximity(int startRecord) = 0;
    virtual const CProximityPair& ProximityPair() const = 0;
};

// A hit string and where collecting it began and ended.
struct CHitSentence {
    std::string m_strText;
    int64_t m_nStart = 0;      // text position of its first character
    int64_t m_nNext = 0;       // where the next search in the record starts
    int64_t m_nEnd = 0;        // past the text the string took (a final "?" included)
    bool m_bPairInside = false;  // collecting went past the second position
};

// Cuts the hit string around position p of text (available bytes). With bContinue the
// string starts at p itself; otherwise it starts after the nearest sentence break before
// p (at most 64 characters back to a blank). Leading white space is skipped up to
// skipLimit. second is the second position of a proximity pair, or -1.
CHitSentence ExtractHitSentence(const unsigned char* text, int64_t available, int64_t skipLimit, int64_t p,
                                bool bContinue, int64_t second);

class CHitLocator {
public:
    CHitLocator(CTallowfinApp& app, CDocumentText& text) : m_App(app), m_Text(text) {}

    // The title of a PDF file, or "" when it has none (or the file cannot be read).
    static std::string PdfTitle(const std::string& path);

    // Opens (type 1, without a message) or loads the document and starts its hits at
    // its first record. 0, or <0 when the document cannot be read (it then has no hits).
    int PrepareHits(const CDocumentRef& doc);

    // The next hit of the prepared document: 0 with the term index, the hit string and
    // the hit position (offset in the document text of the string's first character),
    // or -1 when the file has no more hits. hitString comes in as the previous one.
    // A candidate record that does not hold its term has the term's bit cleared.
    int GetNextHitInFile(IHitSource& source, const std::vector<CSearchTerm>& terms, bool bProximity, int& term,
                         std::string& hitString, int64_t& hitPosition);

    // Frees the loaded text and closes the streamed document.
    void ReleaseDocument();


private:
    int NextOrdinaryHit(IHitSource& source, const std::vector<CSearchTerm>& terms, int& term, std::string& hitString,
                        int64_t& hitPosition);
    int NextProximityHit(IHitSource& source, int& term, std::string& hitString, int64_t& hitPosition);
    void Produce(int64_t p, bool bContinue, int64_t second, std::string& hitString, int64_t& hitPosition);
    int64_t SkipLimit() const;

    CTallowfinApp& m_App;
    CDocumentText& m_Text;
    CDocumentRef m_Doc;
    bool m_bReadable = false;

    int m_nHitRecord = 0;       // the record being examined
    bool m_bNewRecord = true;   // the next step looks for a further hit record
    int m_nHitTerm = 0;         // the term of the current record's hits
    int64_t m_nNextSearch = 0;  // window position where the next search in the record starts
    int64_t m_nHitEnd = 0;      // window position past the text of the last hit string
    int64_t m_nMatchPos = 0;    // window position of the last verified occurrence
    int64_t m_nSecond = -1;     // window position of the pair's second occurrence
    int m_nSecondTerm = 1;
    bool m_bSentenceDone = false;
    bool m_bPairInside = false;
};

}  // namespace tallowfin
