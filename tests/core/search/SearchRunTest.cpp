// Searches over small indexed Libraries: what each kind of term finds, the operators,
// both run modes, proximity, two blocks and the vector file.
#include <gtest/gtest.h>

#include "SearchTestLibrary.h"

using namespace tallowfin;
using tallowfin::testing::CSearchTestLibrary;

namespace {

using Names = std::vector<std::string>;

// One document per text, named d0.txt, d1.txt, ...
void AddTexts(CSearchTestLibrary& lib, const std::vector<std::string>& texts, char type = kTypeText) {
    for (size_t i = 0; i < texts.size(); ++i) lib.Add("d" + std::to_string(i) + ".txt", texts[i], type);
}

}  // namespace

TEST(SearchRun, WhatATermFinds) {
    struct Case { const char* term; std::vector<std::string> texts; Names found; } cases[] = {
        {"cat", {"the cat sat", "concatenate", "Cat food"}, {"d0.txt", "d2.txt"}},
        {"cat*", {"a catalog", "bobcat", "cat"}, {"d0.txt", "d2.txt"}},
        {"*cat", {"a catalog", "bobcat", "cat"}, {"d1.txt", "d2.txt"}},
        {"*cat*", {"concatenate", "dog"}, {"d0.txt"}},
        {"c?t", {"cut here", "a cat", "ct scan"}, {"d0.txt", "d1.txt"}},
        {"new york", {"New\r\n   York", "new  \t york", "newyork", "new jersey york"}, {"d0.txt", "d1.txt"}},
        {"New York", {"New York", "new york", "NEW YORK"}, {"d0.txt"}},
        {"Bill", {"Bill paid", "bill paid"}, {"d0.txt"}},
        {"bill", {"Bill paid", "bill paid", "billing"}, {"d0.txt", "d1.txt"}},
        {"foo* bar", {"football bar", "football barn", "foo bar"}, {"d0.txt", "d2.txt"}},
        {"of the people", {"government of the people", "the people", "of  the people"}, {"d0.txt", "d2.txt"}},
        {"caf\x82", {"the CAF\x82 is open", "the CAFE is open"}, {"d0.txt"}},
    };
    for (const Case& c : cases) {
        CSearchTestLibrary lib;
        AddTexts(lib, c.texts);
        lib.Build();
        EXPECT_EQ(lib.Search(std::string("FullText(\"") + c.term + "\")"), c.found) << c.term;
    }
}

TEST(SearchRun, FoldedBytesFindFoldedWords) {
    // 0x82 folds to 'E': the word "caf\x82" is indexed as CAFE and the search word folds alike.
    CSearchTestLibrary lib;
    AddTexts(lib, {"le caf\x82 noir", "un cafe noir", "la tasse"});
    lib.Build();
    EXPECT_EQ(lib.Search("FullText(\"caf\x82\")", SearchMode::Count), (Names{"d0.txt", "d1.txt"}));
}

TEST(SearchRun, OperatorsInVerifyMode) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple banana", "apple only", "banana only", "nothing here", "cherry apple banana"});
    lib.Build();
    struct Case { const char* expr; Names found; } cases[] = {
        {"FullText(\"apple\" AND \"banana\")", {"d0.txt", "d4.txt"}},
        {"FullText(\"apple\" NOT \"banana\")", {"d1.txt"}},
        {"FullText(\"apple\" OR \"banana\")", {"d0.txt", "d1.txt", "d2.txt", "d4.txt"}},
        {"FullText(\"apple\" OR \"cherry\" OR \"grape\")", {"d0.txt", "d1.txt", "d4.txt"}},
        {"FullText(\"apple\" AND \"banana\" NOT \"cherry\")", {"d0.txt"}},
        {"FullText(\"grape\")", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lib.Search(c.expr), c.found) << c.expr;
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
    EXPECT_EQ(e->ExcludedCount(), 2);
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" AND \"banana\")", SearchMode::Count), (Names{"d0.txt"}));
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\" NOT \"banana\")", SearchMode::Verify), (Names{"d1.txt"}));
    EXPECT_GT(e->DocumentsRead(), 0);
}

TEST(SearchRun, CountModeReadsNoDocument) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple banana", "apple"});
    lib.Build();
    // Documents that cannot be read do not matter to a count.
    for (const auto& d : lib.m_Docs) RemoveFile(lib.DocPath(d));
    auto e = lib.Engine();
    EXPECT_EQ(lib.Search(*e, "FullText(\"apple\")", SearchMode::Count), (Names{"d0.txt", "d1.txt"}));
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
    EXPECT_EQ(lib.Search("Document(Name=\"*.txt\")"), (Names{"report.txt", "notes.txt.bak"}));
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
    EXPECT_EQ(e->ExcludedCount(), 1);
}

TEST(SearchRun, UnreadableDocumentAsksOkOrCancel) {
    CSearchTestLibrary lib;
    AddTexts(lib, {"apple", "apple"});
    lib.Build();
    RemoveFile(lib.DocPath(lib.m_Docs[0]));
    {
        lib.m_Prompt.Answer(IDOK);
        EXPECT_EQ(lib.Search("FullText(\"apple\")"), (Names{"d1.txt"}));
        ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
        EXPECT_EQ(lib.m_Prompt.Messages()[0].buttons, Buttons::OkCancel);
    }
    lib.m_Prompt.Clear();
    lib.m_Prompt.Answer(IDCANCEL);
    auto e = lib.Engine();
    ASSERT_TRUE(e->ParseSearchExpression("FullText(\"apple\")"));
    EXPECT_EQ(e->Run(SearchMode::Verify), -1);
}
