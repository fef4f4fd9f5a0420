// Hit location: hit strings, hit stepping through records (ordinary and PROX), hit
// counts from the candidate bits, and the PDF title.
#include "core/search/HitLocator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "core/search/DocumentTextFixtures.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// The pointer borrows the string's buffer, so the string must outlive it and stay unchanged; the
// length has to be passed separately.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Stands in for the search engine, so a test decides which records are candidates and which
// proximity pairs exist, and can afterwards see what the locator cleared or asked for. Ordinary
// stepping uses the term bits, PROX stepping the pairs.
class CFakeSource : public IHitSource {
public:
    bool TermBit(int term, int record) override { return m_Bits.count({term, record}) != 0; }
    void ClearTermBit(int term, int record) override { m_Bits.erase({term, record}); }
    // Gives the first pair in list order at or after startRecord, so m_Pairs must be listed by
    // ascending record. The match is kept for ProximityPair(); when 0 is returned the earlier pair
    // stays there, so it means something only after a 1.
    int CheckProximity(int startRecord) override {
        m_Starts.push_back(startRecord);
        for (const CProximityPair& p : m_Pairs) {
            if (p.m_nRecord >= startRecord) {
                m_Pair = p;
                return 1;
            }
        }
        return 0;
    }
    const CProximityPair& ProximityPair() const override { return m_Pair; }

    // Candidate bits as (term, record). Clearing a bit erases its entry, so what is left after a
    // run shows which candidates survived.
    std::set<std::pair<int, int>> m_Bits;
    std::vector<CProximityPair> m_Pairs;
    // Logs the start record of each proximity check, so a test can prove that no check was made
    // past the file's last record.
    std::vector<int> m_Starts;
    CProximityPair m_Pair;
};

struct Hit {
    int term;
    std::string text;
    int64_t position;
    bool operator==(const Hit&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints readable hits when two
// lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Hit& h) {
    return os << "{" << h.term << ", \"" << h.text << "\", " << h.position << "}";
}

// A sentence of more than 80 characters with word at its start.
std::string LongSentence(const std::string& word, const std::string& filler) {
    // The length matters: punctuation ends a hit string only once it is long enough, so a shorter
    // sentence could run on into the next one. "The cat sat by the old stone wall" has 33
    // characters and grows by 19 at a time to 52, 71 and 90, then gets its full stop.
    std::string s = "The " + word + " " + filler;
    while (s.size() < 90) s += " and then some more";
    return s + ".";
}

class HitLocatorTest : public ::testing::Test {
protected:
    // Declaration order is construction order: the application takes the prompt, the text takes
    // the application, and the locator takes both. The folder is declared before the text and the
    // locator, so it is destroyed after them.
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    TempDir m_Dir;
    CDocumentText m_Text{m_App};
    CHitLocator m_Hits{m_App, m_Text};

    CDocumentRef Doc(const std::string& bytes, int type, int first = 0) {
        CDocumentRef doc;
        doc.m_strPath = m_Dir.Write(type == 1 ? "doc.txt" : "doc.doc", bytes);
        doc.m_nType = type;
        doc.m_nFirstRecord = first;
        // The last record is inclusive and comes from scanning the same bytes under the rule of
        // this type, so the range fits the text without being counted by hand. With first 7 and
        // one span, both ends are 7.
        doc.m_nLastRecord = first + static_cast<int>(ScanRecordSpans(ScannedText(bytes, type), RuleOf(type)).size()) - 1;
        return doc;
    }

    std::vector<Hit> AllHits(CFakeSource& source, const std::vector<CSearchTerm>& terms, bool prox = false) {
        std::vector<Hit> hits;
        int term = 0;
        std::string text;
        int64_t position = -1;
        while (m_Hits.GetNextHitInFile(source, terms, prox, term, text, position) == 0) {
            hits.push_back({term, text, position});
            // Stops a locator that fails to advance from looping forever; the 51 collected hits
            // then fail the comparison.
            if (hits.size() > 50) break;
        }
        return hits;
    }
};

// The document starts at record 7, so the candidate bit is (0, 7) while positions still count from
// the start of the file. The sentences have 94 and 91 characters before the last one, which puts
// the hits at 0, 95 and 187. One bit must yield all three.
TEST_F(HitLocatorTest, ThreeHitsInOneRecordEachSearchStartingAfterTheLastHitString) {
    const std::string s1 = LongSentence("cat", "walked along the garden path");
    const std::string s2 = LongSentence("cat", "sat by the old stone wall");
    const std::string s3 = LongSentence("cat", "slept");
    const std::string bytes = s1 + " " + s2 + " " + s3 + "\n";
    ASSERT_LT(s1.size() + s2.size() + 6, 256u);  // all three cats begin in record 0
    for (int type : {1, 2}) {
        const CDocumentRef doc = Doc(bytes, type, 7);
        ASSERT_EQ(m_Hits.PrepareHits(doc), 0);
        CFakeSource source;
        source.m_Bits = {{0, 7}};
        const std::vector<Hit> expected = {{0, s1, 0},
                                           {0, s2, static_cast<int64_t>(s1.size() + 1)},
                                           {0, s3, static_cast<int64_t>(s1.size() + s2.size() + 2)}};
        EXPECT_EQ(AllHits(source, {CSearchTerm("cat", 0, 'A')}), expected) << "type " << type;
        m_Hits.ReleaseDocument();
    }
}

TEST_F(HitLocatorTest, OneTermPerRecordAndFalseCandidatesLoseTheirBits) {
    // Record 0 holds both words, record 1 only dog, record 2 neither.
    std::string bytes(768, ' ');
    // Each replacement is exactly as long as the stretch it overwrites, so the size stays 768 and
    // offsets 10, 300 and 600 fall in the first, second and third 256 characters.
    bytes.replace(10, 16, "The dog and cat\n");
    bytes.replace(300, 12, "Another dog\n");
    bytes.replace(600, 10, "Something\n");
    const CDocumentRef doc = Doc(bytes, 2);
    ASSERT_EQ(doc.m_nLastRecord, 2);
    CFakeSource source;
    source.m_Bits = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    const std::vector<CSearchTerm> terms = {CSearchTerm("cat", 0, 'A'), CSearchTerm("dog", 0, 'O')};
    ASSERT_EQ(m_Hits.PrepareHits(doc), 0);
    // Record 0 gives only the hit of cat, the first term, although dog's bit is set there too. In
    // record 1 cat fails verification and dog is reported instead.
    const std::vector<Hit> expected = {{0, "The dog and cat", 10}, {1, "Another dog", 300}};
    EXPECT_EQ(AllHits(source, terms), expected);
    // cat's bits of records 1 and 2 were false: record 2 no longer counts.
    EXPECT_EQ(source.m_Bits, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}));
}

TEST_F(HitLocatorTest, AWordTheStreamReadsIntoTwoRecordsIsOneHit) {
    // "cat" begins record 1's stretch after a blank: the stream scanner records it in
    // record 0 and reads it again into record 1.
    const std::string bytes = std::string(254, 'z') + ". cat nap\n" + std::string(300, ' ') + "end";
    const std::set<int> indexed = IndexedRecords(bytes, TextRule::Stream, "cat");
    // Guards the premise: if the scanner put the word in one record only, the single hit below
    // would prove nothing.
    ASSERT_EQ(indexed, (std::set<int>{0, 1}));
    const CDocumentRef doc = Doc(bytes, 1);
    CFakeSource source;
    for (int r : indexed) source.m_Bits.insert({0, r});
    ASSERT_EQ(m_Hits.PrepareHits(doc), 0);
    const std::vector<Hit> expected = {{0, "cat nap", 256}};
    EXPECT_EQ(AllHits(source, {CSearchTerm("cat", 0, 'A')}), expected);
}

TEST_F(HitLocatorTest, ProximityPairsGiveOneOrTwoHitStrings) {
    const std::string far = "Did the cat go out? The dog barked.\n";
    const std::string near = "The cat and the dog met.\n";
    for (int type : {1, 2}) {
        // Spread over two sentences: the first term's sentence, then the text after it.
        {
            const CDocumentRef doc = Doc(far, type);
            CFakeSource source;
            const auto dog = static_cast<int64_t>(far.find("dog"));
            // The pair reads record, first term, second term and their positions: cat at 8, dog at
            // 24. The first string ends before the question mark at 18, so it doesn't reach 24 and
            // a second string starts at 20.
            source.m_Pairs = {{0, 0, 1, 8, dog}};
            ASSERT_EQ(m_Hits.PrepareHits(doc), 0);
            const std::vector<Hit> expected = {{0, "Did the cat go out", 0}, {1, "The dog barked.", 20}};
            EXPECT_EQ(AllHits(source, {CSearchTerm("cat", 0, 'A'), CSearchTerm("dog", 0, 'P')}, true), expected);
            EXPECT_EQ(source.m_Starts, (std::vector<int>{0}));  // the file has one record
        }
        // Both inside one sentence: one hit string, then the next record.
        {
            const CDocumentRef doc = Doc(near, type);
            CFakeSource source;
            source.m_Pairs = {{0, 1, 0, 4, 16}};  // the terms in the other order
            ASSERT_EQ(m_Hits.PrepareHits(doc), 0);
            // The string from 0 covers both 4 and 16, so it is the only hit, and it carries the
            // index of the term that comes first in the text: cat, which is term 1 here.
            const std::vector<Hit> expected = {{1, "The cat and the dog met.", 0}};
            EXPECT_EQ(AllHits(source, {CSearchTerm("dog", 0, 'A'), CSearchTerm("cat", 0, 'P')}, true), expected);
            EXPECT_EQ(source.m_Starts, (std::vector<int>{0}));
        }
    }
}

TEST_F(HitLocatorTest, UnreadableDocumentsHaveNoHits) {
    CFakeSource source;
    source.m_Bits = {{0, 0}};
    ASSERT_LT(m_Hits.PrepareHits({m_Dir / "missing.txt", 1, 0, 0}), 0);
    EXPECT_TRUE(m_Prompt.Messages().empty());  // the run already reported it
    // The candidate bit is still set, so the list is empty because stepping refuses a document
    // that failed to prepare, not for want of candidates.
    EXPECT_TRUE(AllHits(source, {CSearchTerm("cat", 0, 'A')}).empty());
}

// One row of the table below: p is the offset of the hit in text, second that of its proximity
// partner or -1 for none, and start the offset where the expected string begins.
struct SentenceCase {
    const char* name;
    std::string text;
    int64_t p;
    int64_t second;
    std::string expected;
    int64_t start;
};

TEST(ExtractHitSentence, CutsTheSentenceAroundTheHit) {
    // Forty times "word " without punctuation, so only the length rule can end the string. The
    // first blank past 130 characters is at offset 134, and the string keeps it, hence 135
    // characters.
    const std::string words200 = [] {
        std::string s;
        while (s.size() < 200) s += "word ";
        return s;
    }();
    const std::string sixtyFive(65, 'x');
    const std::vector<SentenceCase> cases = {
        {"from the previous full stop", "The cat sat. The dog ran away", 17, -1, "The dog ran away", 13},
        {"a full stop after a capital is passed over", "In the U.S. a dog ran", 14, -1, "In the U.S. a dog ran", 0},
        {"a full stop inside a word is passed over", "see file.txt for the dog", 21, -1, "see file.txt for the dog", 0},
        {"a question mark stops the walk", "<b>is it? the dog> ran", 14, -1, "the dog> ran", 10},
        {"an angle bracket stops the walk", "<b>is it? the dog> ran", 19, -1, "ran", 19},
        {"a line break stops the walk and ends the string", "first\r\nthe dog\r\nnext", 11, -1, "the dog", 7},
        {"a document that starts with the hit", "cat sat", 0, -1, "cat sat", 0},
        {"a question mark within 80 characters ends the string", "Where is the dog? Here.", 13, -1, "Where is the dog",
         0},
        {"a blank more than 64 characters back ends the walk", "a " + sixtyFive + " dog", 68, -1, sixtyFive + " dog", 2},
        {"200 characters without punctuation end at a blank after 130", words200, 5, -1, words200.substr(0, 135), 0},
        {"punctuation after 80 characters ends the string", std::string(85, 'a') + " dog, more", 86, -1,
         std::string(85, 'a') + " dog,", 0},
        {"not before the second position", std::string(85, 'a') + " dog, more; yes", 0, 92,
         std::string(85, 'a') + " dog, more;", 0},
        {"a non-text character ends the string", "the dog\x01tail", 4, -1, "the dog", 0},
    };
    for (const SentenceCase& c : cases) {
        // The whole text length is given as the room for skipping white space, so that limit never
        // decides a case here; false lets the search walk back from the hit to its sentence start.
        const CHitSentence s = ExtractHitSentence(Bytes(c.text), static_cast<int64_t>(c.text.size()),
                                                  static_cast<int64_t>(c.text.size()), c.p, false, c.second);
        EXPECT_EQ(s.m_strText, c.expected) << c.name;
        EXPECT_EQ(s.m_nStart, c.start) << c.name;
    }
}

// Offsets count bytes of the source, not characters of the expanded string. The two tabs at 3 and
// 4 become ten blanks while the one between the words becomes a single blank, so 17 characters
// come from the bytes between 3 and the question mark at 12.
TEST(ExtractHitSentence, ContinuesWithoutLookingBackAndExpandsTabs) {
    const std::string text = "ab.\t\tcat\tdog? more";
    // Continuing at the tabs with no room to skip them: leading tabs become five blanks.
    CHitSentence s = ExtractHitSentence(Bytes(text), static_cast<int64_t>(text.size()), 0, 3, true, -1);
    EXPECT_EQ(s.m_strText, "          cat dog");
    EXPECT_EQ(s.m_nStart, 3);
    EXPECT_EQ(s.m_nNext, 11);  // the character before the question mark
    EXPECT_EQ(s.m_nEnd, 13);   // past the question mark
    EXPECT_FALSE(s.m_bPairInside);
    // With room to skip, the white space goes.
    s = ExtractHitSentence(Bytes(text), static_cast<int64_t>(text.size()), 100, 3, true, 8);
    EXPECT_EQ(s.m_strText, "cat dog");
    EXPECT_EQ(s.m_nStart, 5);
    EXPECT_TRUE(s.m_bPairInside);
}

TEST(PdfTitle, ReadsTheTitleEntry) {
    TempDir dir;
    EXPECT_EQ(CHitLocator::PdfTitle(dir.Write("a.pdf", "%PDF-1.4\n1 0 obj << /Title (Annual Report) >>\n")),
              "Annual Report");
    // A title of 260 characters is dropped entirely, not shortened. An empty result therefore also
    // stands for a missing entry or a file that can't be opened, and a caller can't tell these
    // apart.
    EXPECT_EQ(CHitLocator::PdfTitle(dir.Write("b.pdf", "%PDF-1.4\n<< /Title (" + std::string(260, 'T') + ") >>")), "");
    EXPECT_EQ(CHitLocator::PdfTitle(dir.Write("c.pdf", "%PDF-1.4\n<< /Author (Me) >>")), "");
    EXPECT_EQ(CHitLocator::PdfTitle(dir / "missing.pdf"), "");
}

}  // namespace
}  // namespace tallowfin
