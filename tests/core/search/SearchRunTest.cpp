// Searches over small indexed Libraries: what each kind of term finds, the operators,
// both run modes, proximity, two blocks and the vector file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "SearchTestLibrary.h"

using namespace tallowfin;
using tallowfin::testing::CSearchTestLibrary;
using tallowfin::testing::TestDoc;

namespace {

using Names = std::vector<std::string>;

// One document per text, named d0.txt, d1.txt, ...
void AddTexts(CSearchTestLibrary& lib, const std::vector<std::string>& texts, char type = kTypeText) {
    // The numbers restart at 0 on each call, so a second call on the same library would repeat the
    // names. The expected lists below refer to a text by its index.
    for (size_t i = 0; i < texts.size(); ++i) lib.Add("d" + std::to_string(i) + ".txt", texts[i], type);
}

}  // namespace

// The same cases over an index built by the indexer itself and by the fixture builder.
class SearchRunBuilt : public ::testing::TestWithParam<bool> {
protected:
    static void Build(CSearchTestLibrary& lib) {
        // GetParam is static in the gtest base class, which is what lets this static helper read
        // the parameter of the running case.
        if (GetParam()) lib.BuildWithIndexer();
        else lib.Build();
    }
};

// Runs each TEST_P of the suite twice, and the generator puts the index builder's name into the
// test name, so a failure shows which of the two indexes it came from.
INSTANTIATE_TEST_SUITE_P(Indexers, SearchRunBuilt, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Indexer" : "Fixture"; });

TEST_P(SearchRunBuilt, WhatATermFinds) {
    struct Case { const char* term; std::vector<std::string> texts; Names found; } cases[] = {
        {"cat", {"the cat sat", "concatenate", "Cat food"}, {"d0.txt", "d2.txt"}},
        {"cat*", {"a catalog", "bobcat", "cat"}, {"d0.txt", "d2.txt"}},
        {"*cat", {"a catalog", "bobcat", "cat"}, {"d1.txt", "d2.txt"}},
        {"*cat*", {"concatenate", "dog"}, {"d0.txt"}},
        {"b*cat", {"a bobcat", "bcat", "bob cat", "bobcats", "wildcat"}, {"d0.txt", "d1.txt"}},
        {"cou?t", {"count here", "a court", "cout scan"}, {"d0.txt", "d1.txt"}},
        {"new york", {"New\r\n   York", "new  \t york", "newyork", "new jersey york"}, {"d0.txt", "d1.txt"}},
        {"New York", {"New York", "new york", "NEW YORK"}, {"d0.txt"}},
        {"Bill", {"Bill paid", "bill paid"}, {"d0.txt"}},
        {"bill", {"Bill paid", "bill paid", "billing"}, {"d0.txt", "d1.txt"}},
        {"foo* bar", {"football bar", "football barn", "foo bar"}, {"d0.txt", "d2.txt"}},
        {"of the people", {"government of the people", "the people", "of  the people"}, {"d0.txt", "d2.txt"}},
    };
    for (const Case& c : cases) {
        CSearchTestLibrary lib;
        AddTexts(lib, c.texts);
        Build(lib);
        EXPECT_EQ(lib.Search(std::string("FullText(\"") + c.term + "\")"), c.found) << c.term;
    }
}

TEST(SearchRun, FoldedBytesFindFoldedWords) {
    // 0x82 folds to 'E': the word "caf\x82" is indexed as CAFE and the search word folds alike.
    // (The fixture indexes the bytes as they are; the indexer reads a text file that is
    // not UTF-8 as Windows-1252, UnicodeTextEndToEndTest.)
    CSearchTestLibrary lib;
    AddTexts(lib, {"le caf\x82 noir", "un cafe noir", "la tasse"});
    lib.Build();
    // Count mode compares only folded trigrams and so takes in d1, which has a plain "e".
    // Verification would not accept that spelling for this term.
    EXPECT_EQ(lib.Search("FullText(\"caf\x82\")", SearchMode::Count), (Names{"d0.txt", "d1.txt"}));
}

TEST_P(SearchRunBuilt, OperatorsInVerifyMode) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple banana", "apple only", "banana only", "nothing here", "cherry apple banana"});
    Build(lib);
    // With five small texts each result can be worked out by hand. For "apple" AND "banana" NOT
    // "cherry", d0 and d4 hold the first two words and d4 drops out for "cherry", which leaves d0.
    // A NOT in front of "apple" leaves only d2 among the files with "banana". The name pattern
    // "d3" has no star and still matches d3.txt.
    struct Case { const char* expr; Names found; } cases[] = {
        {"FullText(\"apple\" AND \"banana\")", {"d0.txt", "d4.txt"}},
        {"FullText(\"apple\" NOT \"banana\")", {"d1.txt"}},
        {"FullText(\"apple\" OR \"banana\")", {"d0.txt", "d1.txt", "d2.txt", "d4.txt"}},
        {"FullText(\"apple\" OR \"cherry\" OR \"grape\")", {"d0.txt", "d1.txt", "d4.txt"}},
        {"FullText(\"apple\" AND \"banana\" NOT \"cherry\")", {"d0.txt"}},
        {"FullText(\"grape\")", {}},
        // Only NOT terms: every file that lacks them.
        {"FullText(NOT \"banana\")", {"d1.txt", "d3.txt"}},
        {"FullText(NOT \"banana\" NOT \"cherry\")", {"d1.txt", "d3.txt"}},
        {"FullText(NOT \"grape\")", {"d0.txt", "d1.txt", "d2.txt", "d3.txt", "d4.txt"}},
        {"FullText(NOT \"apple\" AND \"banana\")", {"d2.txt"}},
        {"FullText(NOT \"banana\"), Document(Name=\"d3\")", {"d3.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lib.Search(c.expr), c.found) << c.expr;
}

TEST(SearchRun, NotOnlySearchLeavesNoHitsInItsFiles) {
    CSearchTestLibrary lib;
    // d1 holds the trigrams of "banana" without the word: a candidate that verification clears.
    AddTexts(lib, {"a banana split", "bananas and nanas", "plain text"});
    lib.Build();
    // One engine does both runs, so the second also has to replace the results and bits left by
    // the first.
    auto e = lib.Engine();
    ASSERT_EQ(lib.Search(*e, "FullText(NOT \"banana\")", SearchMode::Count),
              (Names{"d0.txt", "d1.txt", "d2.txt"}));  // a NOT term never lowers the count
    ASSERT_EQ(lib.Search(*e, "FullText(NOT \"banana\")"), (Names{"d1.txt", "d2.txt"}));
    // d1 had a candidate bit for "banana" after the count. Verification has to clear it, or the
    // file would be listed as a result and also show a hit for the very word it lacks.
    EXPECT_EQ(e->RawHitCount(), 0);
    for (int i = 0; i < e->ResultCount(); ++i) {
        const std::string path = e->ResultEntry(i).m_strPath;
        EXPECT_EQ(e->CountFileHits(path), 0) << path;
        // Preparing a file without hits still succeeds. Its emptiness shows in the next call,
        // which returns -1 at once.
        ASSERT_EQ(e->PrepareHits(path), 0);
        int term = -1;
        std::string hit;
        int64_t pos = 0;
        EXPECT_EQ(e->GetNextHitInFile(term, hit, pos), -1) << path;
        // Each prepared document is released before the next path is prepared.
        e->ReleaseDocument();
    }
}

TEST(SearchRun, CountModeDecidesFromTheVectorsAlone) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple banana", "apple only", "banana only", "nothing here"});
    lib.Build();
    auto e = lib.Engine();
    // A NOT term never lowers the count; an AND term without a candidate bit excludes.
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" NOT \"banana\")", SearchMode::Count), (Names{"d0.txt", "d1.txt"}));
    EXPECT_EQ(e->DocumentsRead(), 0);
    EXPECT_EQ(e->MatchedCount(), 2);
    // Matched and excluded files add up to all four, so each file was judged once.
    EXPECT_EQ(e->ExcludedCount(), 2);
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" AND \"banana\")", SearchMode::Count), (Names{"d0.txt"}));
    // Reading the text confirms "banana" in d0, so the file that the count kept now drops out.
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" NOT \"banana\")", SearchMode::Verify), (Names{"d1.txt"}));
    // Asks for more than zero and not an exact number, which leaves the engine free in how many
    // candidates it opens.
    EXPECT_GT(e->DocumentsRead(), 0);
}

TEST(SearchRun, CountModeReadsNoDocument) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple banana", "apple"});
    lib.Build();
    // Documents that cannot be read do not matter to a count.
    for (const auto& d : lib.m_Docs) RemoveFile(lib.DocPath(d));
    // The files are already gone when the engine is created, so the index alone has to be enough
    // for setting up as well as for counting.
    auto e = lib.Engine();
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\")", SearchMode::Count), (Names{"d0.txt", "d1.txt"}));
    // An attempt to open one of the deleted documents would have left a message here.
    EXPECT_TRUE(lib.m_Prompt.Messages().empty());
}

TEST(SearchRun, DocumentPartOnlyRegistersEveryLiveFileThatPasses) {
    CSearchTestLibrary lib;
    lib.Add("report.txt", "x");
    lib.Add("notes.txt.bak", "some notes");
    lib.Add("old.txt", "gone").m_cStatus = kStatusVoided;
    lib.Add("image.png", std::string(3000, 'y'));
    lib.Build();
    for (const auto& d : lib.m_Docs) RemoveFile(lib.DocPath(d));  // no document is read
    EXPECT_EQ(lib.Search("Document(Name=\".txt\")"), (Names{"report.txt", "notes.txt.bak"}));
    EXPECT_EQ(lib.Search("Document(Name=\"*.txt\")"), (Names{"report.txt"}));
    EXPECT_EQ(lib.Search("Document(Size => 2000)"), (Names{"image.png"}));
    EXPECT_EQ(lib.Search("Document(Days <= 7)").size(), 3u);
    EXPECT_TRUE(lib.m_Prompt.Messages().empty());
}

TEST(SearchRun, VoidedFilesAreNeverExamined) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple", "apple"});
    lib.m_Docs[0].m_cStatus = kStatusVoided;
    lib.Build();
    auto e = lib.Engine();
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\")"), (Names{"d1.txt"}));
    // A voided file is counted as excluded, though its text would match.
    EXPECT_EQ(e->ExcludedCount(), 1);
}

TEST(SearchRun, UnreadableDocumentAsksOkOrCancel) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple", "apple"});
    lib.Build();
    // Removed after the build, so the index still proposes the document and the failure comes when
    // verification opens it.
    RemoveFile(lib.DocPath(lib.m_Docs[0]));
    {
        // The answer must be queued before the search, which asks while it is running. OK skips
        // the unreadable document and goes on to d1.
        lib.m_Prompt.Answer(IDOK);
        EXPECT_EQ(lib.Search("FullText(\"apple\")"), (Names{"d1.txt"}));
        ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
        EXPECT_EQ(lib.m_Prompt.Messages()[0].buttons, Buttons::OkCancel);
    }
    lib.m_Prompt.Clear();
    lib.m_Prompt.Answer(IDCANCEL);
    // Parse and Run are called directly here because the Search helper returns names, and the -1
    // of a cancelled run has to be seen.
    auto e = lib.Engine();
    ASSERT_TRUE(e->ParseSearchExpression("FullText(\"apple\")"));
    EXPECT_EQ(e->Run(SearchMode::Verify), -1);
}

namespace {

// n two-letter filler words ("xx "), which give no trigrams.
std::string Filler(int words) {
    // Each word takes three characters with its blank, so the cases below can place a word at an
    // exact offset: 84 words fill 252 characters.
    std::string s;
    for (int i = 0; i < words; ++i) s += "xx ";
    return s;
}

}  // namespace

TEST_P(SearchRunBuilt, ProximityInWordsEitherOrder) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"alpha beta gamma", "beta xx xx alpha", "alpha xx xx xx beta", "doghouse dog"});
    Build(lib);
    // Distance is the difference between word positions. In d1 "beta" is word 0 and "alpha" word
    // 3, so PROX[3] accepts it; in d2 they are 4 apart and need PROX[4]. In d3 both "dog" and
    // "dog*" match word 1, which gives distance 0.
    struct Case { const char* expr; Names found; } cases[] = {
        {"FullText(\"alpha\" PROX[1] \"beta\")", {"d0.txt"}},
        {"FullText(\"alpha\" PROX[3] \"beta\")", {"d0.txt", "d1.txt"}},
        {"FullText(\"beta\" PROX[4] \"alpha\")", {"d0.txt", "d1.txt", "d2.txt"}},
        {"FullText(\"alpha\" PROX[0] \"beta\")", {}},
        // Distance 0: both must begin at the same word.
        {"FullText(\"dog\" PROX[0] \"dog*\")", {"d3.txt"}},
        {"FullText(\"alpha\" PROX[0] \"alph*\")", {"d0.txt", "d1.txt", "d2.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lib.Search(c.expr), c.found) << c.expr;
}

TEST_P(SearchRunBuilt, ProximityTwoRecordsApartNeverPasses) {
    CSearchTestLibrary lib;
    // alpha in record 0, beta in record 2: at least 257 characters apart.
    lib.Add("far.txt", "alpha " + Filler(180) + "beta");
    // alpha at the end of record 0, beta at the start of record 1.
    lib.Add("near.txt", Filler(82) + "alpha xx beta " + Filler(10));
    Build(lib);
    // In far.txt the words are 181 positions apart, well under 100000, so it is the distance in
    // records that rejects the file and not the number of words.
    EXPECT_EQ(lib.Search("FullText(\"alpha\" PROX[100000] \"beta\")"), (Names{"near.txt"}));
    // In near.txt one filler stands between the words, so they are two positions apart: a limit of
    // 1 fails and 2 passes.
    EXPECT_EQ(lib.Search("FullText(\"alpha\" PROX[1] \"beta\")"), (Names{}));
    EXPECT_EQ(lib.Search("FullText(\"alpha\" PROX[2] \"beta\")"), (Names{"near.txt"}));
}

TEST_P(SearchRunBuilt, ProximityPairsALaterOccurrenceOfTheFirstTerm) {
    CSearchTestLibrary lib;
    // The first alpha is too far from beta; the second one is next to it.
    lib.Add("a.txt", "alpha xx xx xx xx xx alpha beta");
    // Loaded whole (memory text): offsets are document offsets there too.
    lib.Add("b.doc", std::string(300, ' ') + "alpha xx xx xx xx alpha beta", kTypeWord);
    Build(lib);
    // In a.txt the first "alpha" is word 0 and "beta" word 7, while the second is word 6 and gives
    // distance 1. In b.doc the distances are 6 and 1. A search that gave up after the first
    // "alpha" would lose both files. The 300 blanks move the words of b.doc beyond the first 256
    // characters, so a position counted from the start of a record would be wrong.
    EXPECT_EQ(lib.Search("FullText(\"alpha\" PROX[1] \"beta\")"), (Names{"a.txt", "b.doc"}));
}

TEST_P(SearchRunBuilt, PhraseAcrossARecordBoundary) {
    // "new" ends record 0 and "york" begins record 1: the later word's rows lie in the
    // next record, and the phrase is still a candidate and verified.
    CSearchTestLibrary lib;
    std::string text = Filler(84) + "new";  // 255 characters
    // The case depends on this length: the blank that follows becomes character 255, the last of
    // record 0, and "york" starts at 256.
    ASSERT_EQ(text.size(), 255u);
    lib.Add("a.txt", text + " york " + Filler(20));
    // Here "york" starts at 324, also in record 1, so the records hold the same search words as in
    // a.txt, but "jersey" stands between them.
    lib.Add("b.txt", Filler(84) + "new" + " jersey " + Filler(20) + " york");
    Build(lib);
    auto e = lib.Engine();
    // The index knows words by record and not by neighbour, so the count keeps both files and only
    // verification drops b.txt.
    EXPECT_EQ(lib.Search(*e, "FullText(\"new york\")", SearchMode::Count), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(lib.Search(*e, "FullText(\"new york\")"), (Names{"a.txt"}));
}

TEST(SearchRun, RawHitCountIsTheFirstTermsBits) {
    CSearchTestLibrary lib;
    // The three words start at offsets 0, 306 and 612, which puts one into each 256-character
    // record.
    lib.Add("a.txt", "apple " + Filler(100) + "apple " + Filler(100) + "apple");  // 3 records
    lib.Add("b.txt", "banana");
    lib.Build();
    auto e = lib.Engine();
    lib.Search(*e, "FullText(\"apple\")", SearchMode::Count);
    // Bits are counted per record, not per occurrence or per file. A second "apple" in the same
    // record would not raise the number.
    EXPECT_EQ(e->RawHitCount(), 3);
    // A size limit of 0 lets every file pass, and without a term there are no bits to count. The
    // result is the number of records, 3 + 1.
    lib.Search(*e, "Document(Size => 0)", SearchMode::Count);
    EXPECT_EQ(e->RawHitCount(), 4);  // every record of every file
}

TEST(SearchRunBlocks, SecondBlockIsJudgedWithItsOwnRowsAndVectorsSurvive) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "apple pie");
    lib.Add("b.txt", "banana split");
    // Setting the first record by hand puts the document into the next block without having to
    // build 65,536 records in front of it.
    lib.Add("c.txt", "apple banana").m_nFirstRecord = kRecordsPerBlock;  // block 1
    lib.Add("d.txt", "cherry apple");
    lib.Build();
    // Makes sure that the fixture did write a second block file; without it the searches below
    // would prove nothing about changing blocks.
    ASSERT_TRUE(PathExists(BlockFilePath(lib.IndexFolder(), 1)));
    auto e = lib.Engine();
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\")"), (Names{"a.txt", "c.txt", "d.txt"}));
    // The total joins both blocks: one record each from a.txt, c.txt and d.txt.
    EXPECT_EQ(e->RawHitCount(), 3);
    EXPECT_EQ(lib.Search(*e, "FullText(\"banana\")", SearchMode::Count), (Names{"b.txt", "c.txt"}));
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" NOT \"banana\")"), (Names{"a.txt", "d.txt"}));
    // Block 0's vectors went to the vector file while block 1 was current and come back whole.
    EXPECT_EQ(e->CountFileHits(lib.DocPath(lib.m_Docs[0])), 1);
    EXPECT_EQ(e->CountFileHits(lib.DocPath(lib.m_Docs[3])), 1);
    // b.txt holds only the NOT term, so it was excluded for lack of "apple" and has no hit to
    // show.
    EXPECT_EQ(e->CountFileHits(lib.DocPath(lib.m_Docs[1])), 0);
    EXPECT_EQ(e->CountFileHits(lib.DocPath(lib.m_Docs[2])), 0);  // excluded: its bits are cleared
}

TEST(SearchRunBlocks, DocumentSpanningTwoBlocksIsJudgedRecordByRecord) {
    CSearchTestLibrary lib;
    lib.Add("first.txt", "kernel");
    // Records 65,534 .. 65,538: "kernel" only in the records of block 1.
    TestDoc& big = lib.Add("big.txt", "start " + Filler(250) + "kernel " + Filler(80));
    big.m_nFirstRecord = kRecordsPerBlock - 2;
    lib.Build();
    auto e = lib.Engine();
    // Confirms that the document really reaches into block 1 before the results are taken as proof
    // of it.
    ASSERT_GE(e->Files()[1].m_nLastRecord, kRecordsPerBlock + 1);
    EXPECT_EQ(lib.Search(*e, "FullText(\"kernel\")", SearchMode::Count), (Names{"first.txt", "big.txt"}));
    EXPECT_EQ(lib.Search(*e, "FullText(\"kernel\")"), (Names{"first.txt", "big.txt"}));
    // "start" lies in block 0 and "kernel" in block 1. Judging AND within one block at a time
    // would exclude the document, so the terms must be joined over all its records.
    EXPECT_EQ(lib.Search(*e, "FullText(\"start\" AND \"kernel\")"), (Names{"big.txt"}));
    // One record for each of the two terms, added up over the block change.
    EXPECT_EQ(e->CountFileHits(lib.DocPath(lib.m_Docs[1])), 2);
    ASSERT_EQ(e->PrepareHits(lib.DocPath(lib.m_Docs[1])), 0);
    int term = 0;
    std::string hit;
    int64_t pos = 0;
    std::vector<int> terms;
    while (e->GetNextHitInFile(term, hit, pos) == 0) terms.push_back(term);
    e->ReleaseDocument();
    // Hits come in document order, so the term from block 0 is reported before the one from block
    // 1.
    EXPECT_EQ(terms, (std::vector<int>{0, 1}));
}

TEST(SearchRunBlocks, MissingBlockFileEndsTheRun) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "apple");
    lib.Add("c.txt", "apple").m_nFirstRecord = kRecordsPerBlock;
    lib.Build();
    auto e = lib.Engine();
    // The engine exists before the block file is removed, so the failure falls into the run and
    // not into the setup.
    RemoveFile(BlockFilePath(lib.IndexFolder(), 1));
    lib.m_Prompt.Answer(IDOK);
    ASSERT_TRUE(e->ParseSearchExpression("FullText(\"apple\")"));
    // a.txt lies in block 0 and could still be judged, but a missing block ends the whole run
    // instead of giving a partial count.
    EXPECT_EQ(e->Run(SearchMode::Count), -1);
    ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
    EXPECT_EQ(lib.m_Prompt.Messages()[0].text, IndexMessageText(606));
}

// Two engines search side by side, each through its own work file, which goes with its
// engine; a work file that cannot be made gets its message.
TEST(SearchRun, EnginesSearchSideBySide) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "apple");
    lib.Add("b.txt", "apple pear");
    lib.Build();
    auto first = lib.Engine();
    EXPECT_EQ(lib.Search(*first, "FullText(\"apple\")"), (Names{"a.txt", "b.txt"}));
    {
        auto second = lib.Engine();
        EXPECT_EQ(lib.Search(*second, "FullText(\"pear\")"), (Names{"b.txt"}));
        EXPECT_NE(second->VectorFilePath(), first->VectorFilePath());
        EXPECT_TRUE(lib.m_Prompt.Messages().empty());
    }
    // The first engine still holds its vectors, and keeps its file across its next run.
    EXPECT_EQ(first->CountFileHits(lib.DocPath(lib.m_Docs[0])), 1);
    const std::string vectorFile = first->VectorFilePath();
    EXPECT_EQ(lib.Search(*first, "FullText(\"apple\" NOT \"pear\")"), (Names{"a.txt"}));
    EXPECT_EQ(first->VectorFilePath(), vectorFile);
    EXPECT_TRUE(PathExists(vectorFile));
    first.reset();
    EXPECT_FALSE(PathExists(vectorFile));

    // A file where the work folder should be.
    auto blocked = lib.Engine();
    blocked->SetVectorFolder(lib.m_Dir.Write("blocked", ""));
    ASSERT_TRUE(blocked->ParseSearchExpression("FullText(\"apple\")"));
    EXPECT_EQ(blocked->Run(SearchMode::Count), -1);
    ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
    EXPECT_EQ(lib.m_Prompt.Messages()[0].text,
              "Could not open a Tallowfin work file!\nPerhaps Tallowfin is already being used.\n"
              "Correct the problem and try again.");
}

TEST(SearchRunHits, StepsHitsAndClearsFalseCandidates) {
    CSearchTestLibrary lib;
    // Record 0 holds kernel three times; record 1 holds its trigrams without the word.
    std::string text = "The kernel boots.\nA kernel panics!\nEvery kernel logs.\n";
    // The text so far is 54 characters long, so 202 blanks fill up record 0 and the next line
    // starts exactly at record 1. "kern" supplies KER and ERN, and "burnel" supplies RNE and NEL,
    // which are all the trigrams of "kernel".
    text += std::string(256 - text.size() % 256, ' ');
    text += "kern burnel";
    lib.Add("a.txt", text);
    lib.Build();
    auto e = lib.Engine();
    ASSERT_EQ(lib.Search(*e, "FullText(\"kernel\")"), (Names{"a.txt"}));
    const std::string path = lib.DocPath(lib.m_Docs[0]);
    // One verified record is enough to accept the file, so the false bit of record 1 has not been
    // looked at yet.
    EXPECT_EQ(e->CountFileHits(path), 2);  // the run stopped at the first verified record
    ASSERT_EQ(e->PrepareHits(path), 0);
    int term = -1;
    std::string hit;
    int64_t pos = 0;
    std::vector<std::string> hits;
    // Stepping to the end matters, because reading record 1 is what disproves its candidate bit.
    while (e->GetNextHitInFile(term, hit, pos) == 0) {
        EXPECT_EQ(term, 0);
        hits.push_back(hit);
    }
    e->ReleaseDocument();
    // All three hits lie in record 0, which has a single bit, so the number of hits can be larger
    // than the count of bits.
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(e->CountFileHits(path), 1);  // the false candidate's bit is gone
}

TEST(SearchRunHits, ProximityPairGivesHitStringsThroughTheEngine) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "Nothing here.\nThe alpha ends here.\nThen beta follows.\n");
    lib.Add("b.txt", "alpha\n" + Filler(200) + "\nbeta\n");
    lib.Build();
    auto e = lib.Engine();
    // In a.txt "beta" is the fourth word after "alpha", within the limit of 5. In b.txt 200
    // fillers lie between them.
    ASSERT_EQ(lib.Search(*e, "FullText(\"alpha\" PROX[5] \"beta\")"), (Names{"a.txt"}));
    const std::string path = lib.DocPath(lib.m_Docs[0]);
    ASSERT_EQ(e->PrepareHits(path), 0);
    int term = -1;
    std::string hit;
    int64_t pos = 0;
    std::vector<std::pair<int, std::string>> hits;
    while (e->GetNextHitInFile(term, hit, pos) == 0 && hits.size() < 5) hits.push_back({term, hit});
    e->ReleaseDocument();
    // Only a first hit is demanded, since the checks below look at nothing further.
    ASSERT_GE(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 0);
    EXPECT_NE(hits[0].second.find("alpha"), std::string::npos);
    // The pair is still available after the document has been released. It names the term that
    // stands first in the text, which here is also the first of the expression.
    EXPECT_EQ(e->ProximityPair().m_nFirstTerm, 0);
    EXPECT_LT(e->ProximityPair().m_nFirstPos, e->ProximityPair().m_nSecondPos);
}

TEST(SearchRun, LogLinesWhileLoggingIsOn) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple", "pear"});
    lib.Build();
    lib.m_App.m_strLocalCFGLocation = lib.m_Dir / "tallowfin.cfg";
    // The flag is set before OpenLog and the engine is created afterwards, so the whole search
    // runs with the log open.
    lib.m_App.m_bCreateLogfile = true;
    ASSERT_TRUE(lib.m_App.OpenLog());
    {
        auto e = lib.Engine();
        lib.Search(*e, "FullText(\"apple\")");
    }
    // The log is closed before it is read back, so that no line is still waiting in a buffer.
    lib.m_App.CloseLog();
    std::string log = tallowfin::testing::TempDir::Read(lib.m_App.m_strLogPath);
    for (const char* line : {"\n\nProcessing Search.", "\nindexloc = ", "\nctlcount=2 delcount=0 blkcount=0 lastrec=1",
                             "\n\nSearchByFiles SEARCHVERIFY", "\nSearchByFiles dosname=", "\nRegister d0.txt\n",
                             "\nCheckBlock str=apple currblk=0", "\nGetRawHitCountForSearch with items hits=1"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // d1 holds only "pear", so it must not be registered. The line for d0 above shows that
    // registering is logged at all.
    EXPECT_EQ(log.find("Register d1.txt"), std::string::npos);
}

TEST_P(SearchRunBuilt, EveryWordOfARandomCorpusIsFoundExactlyWhereItIs) {
    // More letter trigrams than the frequent table holds, so words use both the frequent
    // and the hash rows; documents of several records, words across every boundary.
    std::mt19937 rng(11);
    // With at least four letters every word has two or more trigrams, so none is too short for the
    // index to find.
    std::uniform_int_distribution<int> letter(0, 25), length(4, 7);
    std::vector<std::string> vocab;
    for (int i = 0; i < 150; ++i) {
        std::string w;
        for (int k = length(rng); k > 0; --k) w += static_cast<char>('a' + letter(rng));
        vocab.push_back(w);
    }
    std::uniform_int_distribution<size_t> pick(0, vocab.size() - 1);
    std::uniform_int_distribution<int> sep(0, 9);
    CSearchTestLibrary lib;
    // Keeps the set of words put into each document. It is the reference for the search results
    // and is built without any help from the index.
    std::vector<std::set<std::string>> contents;
    for (int d = 0; d < 12; ++d) {
        std::string text;
        std::set<std::string> words;
        // A document ends with the first word that reaches 1500 characters, which makes it at
        // least six records of 256.
        while (text.size() < 1500) {
            const std::string& w = vocab[pick(rng)];
            words.insert(w);
            text += w;
            // The number is drawn again for the second test, so about a tenth of the gaps are line
            // ends, slightly fewer are commas and the rest are blanks.
            text += sep(rng) == 0 ? "\r\n" : sep(rng) == 1 ? ", " : " ";
        }
        contents.push_back(words);
        lib.Add("d" + std::string(1, static_cast<char>('a' + d)) + ".txt", text);
    }
    Build(lib);
    auto e = lib.Engine();
    for (size_t v = 0; v < 60; ++v) {
        // A word that was drawn for no document leaves this list empty, and the search then has to
        // find nothing.
        Names expected;
        for (size_t d = 0; d < contents.size(); ++d)
            if (contents[d].count(vocab[v])) expected.push_back(lib.m_Docs[d].m_strName);
        std::string expr = "FullText(\"" + vocab[v] + "\")";
        // The count may hold extra files, because trigrams can come together from other words, so
        // each expected name is looked up in it. A missing one would mean that the index lost a
        // word.
        Names counted = lib.Search(*e, expr, SearchMode::Count);
        for (const std::string& name : expected)
            EXPECT_NE(std::find(counted.begin(), counted.end(), name), counted.end()) << vocab[v] << " " << name;
        // After verification the list must be equal, in document order and without extra names.
        EXPECT_EQ(lib.Search(*e, expr), expected) << vocab[v];
    }
}

TEST(SearchRunBlocks, BlockFileOfTheWrongLengthEndsTheRun) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "apple " + Filler(200));
    lib.Build();
    auto e = lib.Engine();
    // The length is changed after the build and after the engine was created, so the index still
    // describes the three records of a.txt while the block file no longer fits them.
    std::filesystem::resize_file(BlockFilePath(lib.IndexFolder(), 0), kBlockRows * 2);
    lib.m_Prompt.Answer(IDOK);
    ASSERT_TRUE(e->ParseSearchExpression("FullText(\"apple\")"));
    EXPECT_EQ(e->Run(SearchMode::Count), -1);
    ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
    EXPECT_EQ(lib.m_Prompt.Messages()[0].text, IndexMessageText(609));
    // A failed run leaves no partial results behind.
    EXPECT_EQ(e->ResultCount(), 0);
}
