// Document texts: record windows cut where the scanner cut the records (streamed and
// loaded), verification against candidate bits, and the messages for unreadable files.
#include "core/search/DocumentText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/Tokeniser.h"
#include "core/search/DocumentTextFixtures.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Candidate bits held in a set of (term, record); records asked for are kept in order.
class CBits : public ICandidateBits {
public:
    bool TermBit(int term, int record) override {
        m_Asked.push_back(record);
        return m_Set.count({term, record}) != 0;
    }
    void ClearTermBit(int term, int record) override { m_Set.erase({term, record}); }
    void Set(int term, int record) { m_Set.insert({term, record}); }
    bool Has(int term, int record) const { return m_Set.count({term, record}) != 0; }

    std::set<std::pair<int, int>> m_Set;
    std::vector<int> m_Asked;
};

class DocumentTextTest : public ::testing::Test {
protected:
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    TempDir m_Dir;

    CDocumentRef Doc(const std::string& name, const std::string& bytes, int type, int first = 0) {
        CDocumentRef doc;
        doc.m_strPath = m_Dir.Write(name, bytes);
        doc.m_nType = type;
        doc.m_nFirstRecord = first;
        doc.m_nLastRecord = first + static_cast<int>(ScanRecordSpans(ScannedText(bytes, type), RuleOf(type)).size()) - 1;
        return doc;
    }

    // Verifies word over the records the index marks for it; the record found
    // (counted from the document's first), or -1.
    int VerifyIndexed(const std::string& bytes, int type, const std::string& word, const std::string& term) {
        const CDocumentRef doc = Doc("doc.txt", bytes, type, 100);
        CBits bits;
        for (int k : IndexedRecords(ScannedText(bytes, type), RuleOf(type), word)) bits.Set(0, doc.m_nFirstRecord + k);
        CDocumentText text(m_App);
        int record = -1;
        int64_t pos = -1;
        const int rc = text.VerifyTermInFile(term, 0, true, 0, bits, doc, doc.m_nFirstRecord, doc.m_nLastRecord, record, pos);
        if (rc != 1) return -1;
        EXPECT_EQ(bytes.compare(static_cast<size_t>(pos), word.size(), word), 0) << "match offset " << pos;
        return record - doc.m_nFirstRecord;
    }
};

// A text whose words and separators are drawn at random: long words run over record
// boundaries, punctuation joins words in a stream, and blanks begin stretches.
std::string RandomText(std::mt19937& rng, size_t length) {
    const std::string seps[] = {" ", " ", "\n", "\r\n", ". ", ",", "-", "'", "\t", "..", " x "};
    std::string text;
    while (text.size() < length) {
        const int kind = static_cast<int>(rng() % 10);
        const size_t wordLength = kind == 0 ? 200 + rng() % 400 : 1 + rng() % 12;
        for (size_t i = 0; i < wordLength; ++i) text += static_cast<char>('a' + rng() % 26);
        text += seps[rng() % std::size(seps)];
    }
    text.resize(length);
    return text;
}

// Words far apart: runs of up to 1,600 blanks leave records without text, so that where
// a record's text begins is decided far after its window starts.
std::string SparseText(std::mt19937& rng, size_t length) {
    std::string text;
    while (text.size() < length) {
        text += std::string(rng() % 4 ? 1 + rng() % 3 : 200 + rng() % 1400, rng() % 2 ? ' ' : '\n');
        for (size_t i = 1 + rng() % 12; i > 0; --i) text += static_cast<char>('a' + rng() % 26);
    }
    text.resize(length);
    return text;
}

TEST_F(DocumentTextTest, RecordWindowsRunFromTheScannersRecordStartToTheNextRecordWithText) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 60; ++round) {
        const size_t length = 1 + rng() % 4000;
        const std::string bytes = RandomText(rng, length);
        for (int type : {1, 2}) {
            const CDocumentRef doc = Doc("r.txt", bytes, type);
            std::vector<RecordSpan> spans;
            if (type == 1) {
                ASSERT_TRUE(ScanFileRecordSpans(doc.m_strPath, spans));
            } else {
                spans = ScanRecordSpans(ScannedText(bytes, type), TextRule::Memory);
            }
            CDocumentText text(m_App);
            text.SetDocument(doc);
            ASSERT_GE(text.Open(), 0);
            for (size_t k = 0; k < spans.size(); ++k) {
                int64_t start = spans[k].start, end = start;
                if (spans[k].end > spans[k].start) {
                    end = spans.back().end;
                    for (size_t j = k + 1; j < spans.size(); ++j) {
                        if (spans[j].end > spans[j].start) {
                            end = spans[j].start;
                            break;
                        }
                    }
                }
                ASSERT_TRUE(text.LoadRecordWindow(static_cast<int>(k)));
                EXPECT_EQ(text.DocumentOffset(text.RecordStart()), start) << "type " << type << " round " << round << " record " << k;
                EXPECT_EQ(text.DocumentOffset(text.RecordEnd()), end) << "type " << type << " round " << round << " record " << k;
                // The window holds the text it claims, and a streamed one stays small.
                const int64_t from = text.DocumentOffset(0);
                const auto shown = static_cast<size_t>(std::min<int64_t>(text.Available(), static_cast<int64_t>(bytes.size()) - from));
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Text()), shown), bytes.substr(static_cast<size_t>(from), shown));
                if (type == 1 && end > start && end - start < 256) {
                    EXPECT_LE(text.Available(), 1024) << "record " << k;
                }
            }
        }
    }
}

// A long streamed document is read in pieces: records visited onward, backward and
// at random are cut as the whole file was cut, whichever piece serves them.
TEST_F(DocumentTextTest, StreamedRecordsAreTheSameInWhateverOrderTheyAreVisited) {
    std::mt19937 rng(77);
    const std::string bytes = RandomText(rng, 300000);
    const CDocumentRef doc = Doc("long.txt", bytes, 1);
    std::vector<RecordSpan> spans;
    ASSERT_TRUE(ScanFileRecordSpans(doc.m_strPath, spans));
    std::vector<int> order(spans.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::vector<int> visits = order;                          // onward
    visits.insert(visits.end(), order.rbegin(), order.rend());  // backward
    std::shuffle(order.begin(), order.end(), rng);
    visits.insert(visits.end(), order.begin(), order.end());  // at random
    CDocumentText text(m_App);
    text.SetDocument(doc);
    ASSERT_GE(text.Open(), 0);
    for (int k : visits) {
        const RecordSpan& span = spans[static_cast<size_t>(k)];
        int64_t end = span.start;
        if (span.end > span.start) {
            end = spans.back().end;
            for (size_t j = static_cast<size_t>(k) + 1; j < spans.size(); ++j) {
                if (spans[j].end > spans[j].start) {
                    end = spans[j].start;
                    break;
                }
            }
        }
        ASSERT_TRUE(text.LoadRecordWindow(k));
        ASSERT_EQ(text.DocumentOffset(text.RecordStart()), span.start) << "record " << k;
        ASSERT_EQ(text.DocumentOffset(text.RecordEnd()), end) << "record " << k;
        const int64_t from = text.DocumentOffset(0);
        // Room for a match running 65 characters past the record, unless the file ends.
        ASSERT_TRUE(from + text.Available() == static_cast<int64_t>(bytes.size()) ||
                    text.RecordEnd() + 65 <= text.Available())
            << "record " << k;
        ASSERT_EQ(std::memcmp(text.Text(), bytes.data() + from, static_cast<size_t>(text.Available())), 0);
    }
}

// The first piece of a streamed document may come read already (with the pieces of
// other documents): every record window is then the one the document's own reads give,
// whether the piece decides it or the document must be opened to read further, and a
// document gone since its piece was read still shows what the piece holds.
TEST_F(DocumentTextTest, AGivenFirstPieceGivesTheWindowsOfTheDocumentsOwnReads) {
    std::mt19937 rng(1216);
    auto window = [](CDocumentText& text) {
        return std::to_string(text.DocumentOffset(text.RecordStart())) + ".." +
               std::to_string(text.DocumentOffset(text.RecordEnd())) + " of " +
               std::string(reinterpret_cast<const char*>(text.Text()), static_cast<size_t>(text.Available()));
    };
    for (int round = 0; round < 60; ++round) {
        const size_t length = 1 + rng() % 6000;
        const std::string bytes = round < 40 ? RandomText(rng, length) : SparseText(rng, length);
        const CDocumentRef doc = Doc("p.txt", bytes, 1);
        const int records = doc.m_nLastRecord - doc.m_nFirstRecord + 1;
        std::vector<std::string> own(static_cast<size_t>(records));
        {
            CDocumentText text(m_App);
            text.SetDocument(doc);
            for (int k = 0; k < records; ++k) {
                ASSERT_TRUE(text.LoadRecordWindow(k));
                own[static_cast<size_t>(k)] = window(text);
            }
        }
        for (int k = 0; k < records; ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + " record " + std::to_string(k));
            const int64_t offset = CDocumentText::RecordWindowStart(k);
            const size_t length = CDocumentText::FirstPieceLength();
            const std::string piece =
                static_cast<size_t>(offset) < bytes.size() ? bytes.substr(static_cast<size_t>(offset), length) : "";
            std::vector<unsigned char> given(piece.begin(), piece.end());
            CDocumentText text(m_App);
            text.SetDocument(doc);
            text.GivePiece(offset, given, piece.size() < length);
            ASSERT_TRUE(text.LoadRecordWindow(k));
            EXPECT_EQ(window(text), own[static_cast<size_t>(k)]);
            EXPECT_FALSE(text.StreamOpen() && piece.size() < length);  // a piece to the end needs no file
            // Further on, the document is read as ever.
            const int later = std::min(records - 1, k + 9);
            ASSERT_TRUE(text.LoadRecordWindow(later));
            EXPECT_EQ(window(text), own[static_cast<size_t>(later)]);
        }
    }
    // Gone since its piece was read: the records the piece decides are still shown, and
    // a record past it cannot be read.
    std::string bytes;
    while (bytes.size() < 6000) bytes += "the falcon flew over the river ";
    const CDocumentRef doc = Doc("gone.txt", bytes, 1);
    const auto pieceEnd = bytes.begin() + static_cast<std::ptrdiff_t>(CDocumentText::FirstPieceLength());
    std::vector<unsigned char> given(bytes.begin(), pieceEnd);
    ASSERT_EQ(std::remove(doc.m_strPath.c_str()), 0);
    CDocumentText text(m_App);
    text.SetDocument(doc);
    text.GivePiece(0, given, false);
    EXPECT_TRUE(text.LoadRecordWindow(0));
    EXPECT_FALSE(text.LoadRecordWindow(20));
    EXPECT_TRUE(m_Prompt.Texts().empty());
}

TEST_F(DocumentTextTest, WordsKeptInTheEarlierRecordAreFoundThere) {
    struct Case {
        const char* name;
        std::string bytes;
        int type;
        std::string word, term;
        int record;
    };
    // 256 characters: the next one begins record 1's stretch.
    const std::string boundary = std::string(255, 'z') + " ";
    const std::vector<Case> cases = {
        // "In-" ends record 0 and "kernel" begins at the boundary: one word for the scanner.
        {"In-kernel across a boundary, loaded", std::string(250, ' ') + "xx In-kernel module", 2, "kernel", "kernel", 0},
        {"In-kernel across a boundary, streamed", std::string(250, ' ') + "xx In-kernel module", 1, "kernel", "kernel", 0},
        {"word beginning exactly at a boundary, loaded", boundary + "cat sat on the mat" + std::string(300, ' '), 2, "cat",
         "cat", 0},
        {"word at a boundary running past the next one, streamed", boundary + "cat" + std::string(300, 'z') + " end", 1,
         "cat", "cat*", 0},
        {"word at a boundary running to the end of the file, streamed", boundary + "cat" + std::string(300, 'z'), 1, "cat",
         "cat*", 0},
        {"word just after a boundary running past the next one, streamed", boundary + " cat" + std::string(300, 'z') + " end",
         1, "cat", "cat*", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerifyIndexed(c.bytes, c.type, c.word, c.term), c.record) << c.name;
    }
}

TEST_F(DocumentTextTest, VerificationClearsFalseCandidatesAndAsksForEachRecordOfItsOwnBlock) {
    // Records 65,534 to 65,537: the document crosses from block 0 into block 1.
    std::string bytes(1024, ' ');
    bytes.replace(600, 5, "zebra");  // record 2 (65,536)
    bytes.replace(900, 5, "zebra");  // record 3
    for (int type : {1, 2}) {
        CDocumentRef doc = Doc("z.txt", bytes, type, 65534);
        ASSERT_EQ(doc.m_nLastRecord, 65537);
        CBits bits;
        for (int r = 65534; r <= 65537; ++r) bits.Set(0, r);
        CDocumentText text(m_App);
        int record = -1;
        int64_t pos = -1;
        EXPECT_EQ(text.VerifyTermInFile("zebra", 0, true, 0, bits, doc, 65534, 65537, record, pos), 1);
        EXPECT_EQ(record, 65536);
        EXPECT_EQ(pos, 600);
        EXPECT_FALSE(bits.Has(0, 65534));
        EXPECT_FALSE(bits.Has(0, 65535));
        EXPECT_TRUE(bits.Has(0, 65536));
        EXPECT_TRUE(bits.Has(0, 65537));  // not needed: left unconfirmed
        EXPECT_EQ(bits.m_Asked, (std::vector<int>{65534, 65535, 65536}));
        EXPECT_FALSE(text.StreamOpen());

        // Another term, absent from the document: its bits go, the first term's stay.
        bits.Set(1, 65536);
        bits.Set(1, 65537);
        EXPECT_EQ(text.VerifyTermInFile("okapi", 0, true, 1, bits, doc, 65536, 65537, record, pos), 0);
        EXPECT_FALSE(bits.Has(1, 65536));
        EXPECT_FALSE(bits.Has(1, 65537));
        EXPECT_TRUE(bits.Has(0, 65536));
    }
}

TEST_F(DocumentTextTest, UnreadableDocumentsAskWhetherToGoOn) {
    const std::string missing = m_Dir / "gone.txt";
    struct Case {
        int type;
        int answer;
        int expected;
        std::string message;
    };
    const std::string denied = "Some kind of problem accessing the file:\n\t" + missing +
                               "\nhas been denied.\n\nSelect OK to continue the search.\nSelect Cancel to abort the search.";
    const std::string encountered = "Some kind of problem accessing the file:\n\t" + missing +
                                    "\nhas been encountered.\n\nSelect OK to continue the search.\nSelect Cancel to abort the search.";
    const std::vector<Case> cases = {
        {1, IDOK, -1, denied}, {1, IDCANCEL, -2, denied}, {2, IDOK, -1, encountered}, {4, IDCANCEL, -2, encountered}};
    for (const Case& c : cases) {
        m_Prompt.Clear();
        m_Prompt.Answer(c.answer);
        CDocumentRef doc{missing, c.type, 0, 0};
        CBits bits;
        bits.Set(0, 0);
        CDocumentText text(m_App);
        int record = -1;
        int64_t pos = -1;
        EXPECT_EQ(text.VerifyTermInFile("cat", 0, true, 0, bits, doc, 0, 0, record, pos), c.expected);
        ASSERT_EQ(m_Prompt.Messages().size(), 1u);
        EXPECT_EQ(m_Prompt.Messages()[0].text, c.message);
        EXPECT_EQ(m_Prompt.Messages()[0].buttons, Buttons::OkCancel);
        EXPECT_TRUE(bits.Has(0, 0));  // nothing judged
    }

    // WordPerfect documents are told about with an OK button only.
    const std::string missingWpd = m_Dir / "gone.wpd";
    const std::string plainWpd = m_Dir.Write("plain.wpd", "just text");
    for (const auto& [path, message] :
         {std::pair{missingWpd, missingWpd + "\nCould not open the WordPerfect file.\n"},
          std::pair{plainWpd, plainWpd + "\nhas a WPD extension but is not a WordPerfect file.\n"}}) {
        m_Prompt.Clear();
        CDocumentText text(m_App);
        text.SetDocument({path, 6, 0, 0});
        EXPECT_EQ(text.LoadText(), -1);
        ASSERT_EQ(m_Prompt.Messages().size(), 1u);
        EXPECT_EQ(m_Prompt.Messages()[0].text, message);
        EXPECT_EQ(m_Prompt.Messages()[0].buttons, Buttons::Ok);
    }

    // Hit stepping opens a streamed document without a question; a PDF that cannot be
    // read fails without any message.
    m_Prompt.Clear();
    CDocumentText text(m_App);
    text.SetDocument({missing, 1, 0, 0});
    EXPECT_EQ(text.OpenStreamed(false), -1);
    text.SetDocument({m_Dir.Write("bad.pdf", "not a pdf"), 5, 0, 0});
    EXPECT_EQ(text.LoadText(), -1);
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(DocumentTextTest, OneLoadedTextAtATime) {
    const CDocumentRef a = Doc("a.doc", "alpha words here", 2);
    const CDocumentRef b = Doc("b.doc", "bravo words here", 2);
    CDocumentText text(m_App);
    text.SetDocument(a);
    ASSERT_EQ(text.LoadText(), 0);
    EXPECT_EQ(text.Kind(), TextKind::WholeFile);
    ASSERT_TRUE(text.LoadRecordWindow(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Text()), 5), "alpha");
    EXPECT_EQ(text.Available(), 16 + 10);  // the file and its zero padding
    // Another document's text replaces it; loading the same one again keeps it.
    text.SetDocument(b);
    EXPECT_EQ(text.Kind(), TextKind::None);
    ASSERT_EQ(text.LoadText(), 0);
    ASSERT_TRUE(text.LoadRecordWindow(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Text()), 5), "bravo");
    text.Release();
    EXPECT_EQ(text.Kind(), TextKind::None);
    EXPECT_FALSE(text.LoadRecordWindow(0));
}

}  // namespace
}  // namespace tallowfin
