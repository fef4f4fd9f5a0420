/*
 * Checks the way from a locale name to a language, from the language to dictionary files, and from
 * these files to a service that finds spelling errors, suggestions and meanings. The choice of
 * files is tested on dummy files in a temporary folder, where only their names matter. The answers
 * about words are tested on the dictionaries installed on the system, through one service that the
 * tests of that group share.
 */
#include "core/results/SpellingService.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// What follows the dot, the encoding and the modifier, is cut off. "C" and "POSIX" name no
// language and give an empty string, just as an empty locale does.
TEST(SpellingServiceTest, LocaleNamesGiveTheirLanguage) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"de_DE.UTF-8@euro", "de_DE"}, {"en_GB.UTF-8", "en_GB"}, {"fr_FR", "fr_FR"},
        {"C.UTF-8", ""},               {"POSIX", ""},            {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleLanguage(c.locale), c.language) << c.locale;
}

TEST(SpellingServiceTest, DictionaryFollowsTheLanguageElseUsEnglish) {
    TempDir dir;
    for (const char* name : {"one/de_DE.aff", "two/de_DE.aff", "two/de_DE.dic", "two/en_US.aff", "two/en_US.dic",
                             "th/th_de_DE.idx", "th/th_de_DE.dat", "th/th_en_US_v2.idx", "th/th_en_US_v2.dat",
                             "th/th_en_US.idx", "th/th_en_US.dat"})
        dir.Write(name, "x");
    const std::vector<std::string> spelling = {dir / "one", dir / "two"}, thesaurus = {dir / "th"};

    // de_DE in "one" lacks its .dic, so the complete pair in "two" is taken.
    SDictionaryFiles de = FindDictionary("de_DE", spelling, thesaurus);
    EXPECT_EQ(de.m_strLanguage, "de_DE");
    EXPECT_EQ(de.m_strAffix, dir / "two/de_DE.aff");
    EXPECT_EQ(de.m_strWords, dir / "two/de_DE.dic");
    EXPECT_EQ(de.m_strThesaurusIndex, dir / "th/th_de_DE.idx");

    // A language without files and no language at all both end at en_US. The plain and the _v2
    // thesaurus are both there, and the _v2 one is taken.
    for (const char* language : {"fr_FR", ""}) {
        SDictionaryFiles other = FindDictionary(language, spelling, thesaurus);
        EXPECT_EQ(other.m_strLanguage, "en_US") << language;
        EXPECT_EQ(other.m_strAffix, dir / "two/en_US.aff");
        EXPECT_EQ(other.m_strThesaurusData, dir / "th/th_en_US_v2.dat");
    }

    // Folder "one" has only de_DE.aff, so neither French nor the English fallback has a pair. The
    // names stay empty, and a service made from them reports that it is not available.
    SDictionaryFiles none = FindDictionary("fr_FR", {dir / "one"}, {});
    EXPECT_EQ(none.m_strLanguage, "");
    EXPECT_EQ(none.m_strAffix, "");
    EXPECT_FALSE(CSpellingService(none).Available());
}

TEST(SpellingServiceTest, WithoutDictionaryEverythingPasses) {
    CSpellingService service(SDictionaryFiles{});
    EXPECT_FALSE(service.Available());
    EXPECT_FALSE(service.ThesaurusAvailable());
    // With nothing to check against, a word counts as correct, so a system without dictionaries
    // shows no false errors.
    EXPECT_TRUE(service.IsCorrect("qwxzv"));
    EXPECT_TRUE(service.SpellingErrors("qwxzv bnmrt").empty());
    EXPECT_TRUE(service.Suggestions("qwxzv").empty());
    EXPECT_TRUE(service.Meanings("happy").empty());
}

// The system's U.S. English dictionary and thesaurus (hunspell-en-us, mythes-en-us).
class SystemDictionaryTest : public ::testing::Test {
protected:
    // Runs once before the first test of the group. The service belongs to s_pService until
    // TearDownTestSuite deletes it. If the system has no dictionary, the ASSERT at the head of
    // each test fails first, before any check of words.
    static void SetUpTestSuite() {
        s_pService = new CSpellingService(FindDictionary("en_US", {"/usr/share/hunspell"}, {"/usr/share/mythes"}));
    }
    static void TearDownTestSuite() {
        delete s_pService;
        s_pService = nullptr;
    }
    static CSpellingService* s_pService;
};
CSpellingService* SystemDictionaryTest::s_pService = nullptr;

TEST_F(SystemDictionaryTest, ErrorsInTextOrderOncePerOccurrence) {
    ASSERT_TRUE(s_pService->Available());
    EXPECT_EQ(s_pService->Language(), "en_US");
    const std::string text = "teh quick brwn fox and teh dog's bone";
    // Offsets count from the start of the text: "teh" at 0, "brwn" at 10 and the second "teh" at
    // 23. The repeated word is listed again, and "dog's" passes as one word.
    const std::vector<SSpellingError> errors = s_pService->SpellingErrors(text);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].m_strWord, "teh");
    EXPECT_EQ(errors[0].m_nOffset, 0u);
    EXPECT_EQ(errors[1].m_strWord, "brwn");
    EXPECT_EQ(errors[1].m_nOffset, text.find("brwn"));
    EXPECT_EQ(errors[2].m_strWord, "teh");
    EXPECT_EQ(errors[2].m_nOffset, text.rfind("teh"));
}

TEST_F(SystemDictionaryTest, WildcardsDigitsAndQuotesAreNotErrors) {
    ASSERT_TRUE(s_pService->Available());
    // Fragments that a wildcard completes, words with digits, apostrophes inside words.
    EXPECT_TRUE(s_pService->SpellingErrors("comput* *ology anal?sis abc123 don't 'quoted'").empty());
    // The hyphen parts the words, so "bugget" is reported without "-report", and the double quotes
    // are not part of "wrold".
    const std::vector<SSpellingError> errors = s_pService->SpellingErrors("bugget-report, \"wrold\"");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].m_strWord, "bugget");
    EXPECT_EQ(errors[1].m_strWord, "wrold");
}

TEST_F(SystemDictionaryTest, SuggestionsOfferTheRightWord) {
    ASSERT_TRUE(s_pService->Available());
    EXPECT_FALSE(s_pService->IsCorrect("wrold"));
    EXPECT_TRUE(s_pService->IsCorrect("world"));
    const std::vector<std::string> s = s_pService->Suggestions("wrold");
    // Only the presence of "world" is checked, since the order and number of suggestions depend on
    // the installed dictionary.
    EXPECT_NE(std::find(s.begin(), s.end(), "world"), s.end());
}

TEST_F(SystemDictionaryTest, MeaningsOfWordsAndTheirForms) {
    ASSERT_TRUE(s_pService->ThesaurusAvailable());
    // Looks for an exact synonym in any of the meanings, because a word can have several and their
    // order is up to the thesaurus.
    auto holds = [](const std::vector<SMeaning>& meanings, const std::string& synonym) {
        for (const SMeaning& m : meanings)
            if (std::find(m.m_Synonyms.begin(), m.m_Synonyms.end(), synonym) != m.m_Synonyms.end()) return true;
        return false;
    };
    const std::vector<SMeaning> happy = s_pService->Meanings("happy");
    ASSERT_FALSE(happy.empty());
    EXPECT_NE(happy[0].m_strDescription.find("(adj)"), std::string::npos);
    EXPECT_TRUE(holds(happy, "glad"));
    EXPECT_TRUE(holds(happy, "blissful"));  // "(similar term)" removed
    EXPECT_FALSE(holds(happy, "unhappy"));  // an antonym
    EXPECT_FALSE(holds(happy, "happy"));
    EXPECT_TRUE(holds(s_pService->Meanings("Happy"), "glad"));
    EXPECT_TRUE(holds(s_pService->Meanings("walked"), "locomotion"));  // by its stem "walk"
    EXPECT_TRUE(s_pService->Meanings("qwxzv").empty());
}

}  // namespace
}  // namespace tallowfin
