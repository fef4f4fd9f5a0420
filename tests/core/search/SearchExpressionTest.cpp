// The search expression language: term rules, date boxes, canonical builders and
// the parser, with the document items it reads.
#include <gtest/gtest.h>

#include <climits>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchExpression.h"
#include "support/TempDir.h"

using namespace tallowfin;

namespace {

// Runs the expression functions on short literal texts and compares what they return, mostly
// through tables whose failures print the case they belong to. Parse gives each call a fresh
// Parsed, so terms, distance and filter from one text cannot show up in the result of another. The
// builder tests feed their output back to the parser, which ties the two to one spelling of the
// language. Only the last test needs an application and a file on disk.
struct Parsed {
    bool ok = false;
    std::vector<CSearchTerm> terms;
    // Starts at -1 so that a distance seen after a parse, such as the 5 of the round trip, can
    // only have come from the parser.
    int prox = -1;
    CDocumentFilter filter;
};

// The parser takes the current time as an argument. A fixed default keeps the Days and Months
// cases independent of the clock of the machine that runs them.
Parsed Parse(const std::string& text, double now = MakeDateTime({2025, 3, 31, 14, 30, 0})) {
    Parsed p;
    // The parser fills the members in place and they are returned even when it fails, so a test
    // can look at what was read before the error.
    p.ok = ParseSearchText(text, now, p.terms, p.prox, p.filter);
    return p;
}

}  // namespace

// The result is the length of the longest stretch without a break, not the sum: "ab cde" gives 3
// and "ab cd" gives 2. The rule of at least 3 searchable characters in a term rests on this
// number.
TEST(SearchExpression, LongestSearchableRun) {
    // A space ends a run, and so do the wildcards in "c?t" and "*cat*", while a hyphen, an
    // apostrophe and a plus sign count. A full stop counts inside a word but not at its end:
    // "e.g." gives 3, "a. b" gives 1. In "x-*y" the asterisk counts along with its neighbours,
    // which gives 4. An accented e takes two bytes but folds to one, so the five bytes of the
    // first multi-byte case count as 3.
    struct Case { const char* term; int run; } cases[] = {
        {"ab*", 2}, {"ab-cd", 5}, {"ab cde", 3}, {"ab cd", 2}, {"*cat*", 3}, {"*cat", 3},
        {"cat?", 3}, {"c?t", 1}, {"e.g.", 3}, {"c++", 3}, {"don't", 5}, {"", 0}, {"a. b", 1},
        {"x-*y", 4},
        // In the index's codes: a multi-byte character by its bytes, a byte a fold frees not at all.
        {"\xC3\xA9t\xC3\xA9", 3}, {"\xC3\xA9t", 2}, {"e\xCC\x81t", 2}, {"\xE5\x8C\x97\xE4\xBA\xAC", 6},
        {"\xD0\xB4\xD0\xB0", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(LongestSearchableRun(c.term), c.run) << c.term;
}

// CheckSearchCharacters looks at the characters alone, and lets a tab and a byte above 0x7F
// through. CheckTermText adds the length and the searchable run, and reports which of the rules
// was broken.
TEST(SearchExpression, TermRules) {
    EXPECT_TRUE(CheckSearchCharacters("caf\xe9 au\tlait"));
    EXPECT_FALSE(CheckSearchCharacters("ca\x01t"));
    // 65 characters is the longest term allowed; the next line goes one past it.
    EXPECT_EQ(CheckTermText(std::string(65, 'x')), SearchInputError::None);
    EXPECT_EQ(CheckTermText(std::string(66, 'x')), SearchInputError::TooLong);
    EXPECT_EQ(CheckTermText("ca\x7ft"), SearchInputError::InvalidCharacter);
    // Five characters in all, but the space splits them into two runs of 2. One more letter in the
    // second word makes a run of 3, and the term passes.
    EXPECT_EQ(CheckTermText("ab cd"), SearchInputError::TooFewSearchable);
    EXPECT_EQ(CheckTermText("ab cde"), SearchInputError::None);
    EXPECT_EQ(CheckProxValue(""), SearchInputError::NoProxValue);
    // Digits followed by anything else count as no value at all, with the same error as an empty
    // box.
    EXPECT_EQ(CheckProxValue("1x"), SearchInputError::NoProxValue);
    EXPECT_EQ(CheckProxValue("15"), SearchInputError::None);
    EXPECT_EQ(CheckMonthsValue(""), SearchInputError::MonthsBad);
    // The box checks do not trim: one trailing space is enough to refuse the number. The parser is
    // looser, as it skips the blanks in a typed "prox [ 3 ]".
    EXPECT_EQ(CheckDaysValue("7 "), SearchInputError::DaysBad);
}

// An empty box sets no limit and is no error, so {"", "-1"} gets past the minimum and fails on the
// maximum. The two are compared only when both are numbers, and equal values form a valid range. A
// number too large for 32 bits must still count as larger than 5.
TEST(SearchExpression, SizeBoxes) {
    struct Case { const char* atLeast; const char* atMost; SearchInputError error; } cases[] = {
        {"2000", "", SearchInputError::None},
        {"x", "", SearchInputError::SizeMinBad},
        {"", "-1", SearchInputError::SizeMaxBad},
        {"2000", "100", SearchInputError::SizeRange},
        {"2000", "0", SearchInputError::None},       // "Less than" 0 is no upper bound
        {"100", "100", SearchInputError::None},
        {"99", "0100", SearchInputError::None},      // compared as numbers, not as texts
        {"99999999999", "5", SearchInputError::SizeRange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSizeValues(c.atLeast, c.atMost), c.error) << c.atLeast << " / " << c.atMost;
}

// Month and day are each held to their own range, without a look at the length of the month, so
// 02/30/99 passes. The year needs exactly two digits and may not be 00, while month and day may
// have one digit or two.
TEST(SearchExpression, DateBoxes) {
    struct Case { const char* text; bool ok; } cases[] = {
        {"12/31/99", true}, {"1/5/99", true}, {"01/15/05", true}, {"02/30/99", true},
        {"00/01/99", false}, {"13/01/99", false}, {"01/32/99", false}, {"01/00/99", false},
        {"01/01/00", false}, {"1/1/1", false}, {"12-31-99", false}, {"1/15x/99", false},
        {"123/1/99", false}, {"1/1/1999", false}, {"a1/01/99", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDateText(c.text), c.ok) << c.text;
    // Taken as bare numbers, 99 would come after 05. The range is valid only because 99 is read as
    // 1999 and 05 as 2005.
    EXPECT_EQ(CheckDateRange("12/31/99", "01/15/05"), SearchInputError::None);
    EXPECT_EQ(CheckDateRange("01/15/05", "12/31/99"), SearchInputError::DateRangeBad);
    // A range of a single day is allowed; only an end before the start is refused.
    EXPECT_EQ(CheckDateRange("5/5/05", "5/5/05"), SearchInputError::None);
    EXPECT_EQ(CheckDateRange("5/5/05", "5/4/05"), SearchInputError::DateRangeBad);
    // Each date is checked by itself before the order of the two, so the user learns which box is
    // wrong and not merely that the range is.
    EXPECT_EQ(CheckDateRange("01/01/00", "01/15/05"), SearchInputError::StartDateBad);
    EXPECT_EQ(CheckDateRange("01/15/05", "1/1"), SearchInputError::EndDateBad);
}

TEST(SearchExpression, MessagesShownWithOk) {
    CScriptedPrompt prompt;
    ShowSearchInputError(prompt, SearchInputError::TooFewSearchable);
    ShowSearchInputError(prompt, SearchInputError::None);
    ShowSearchInputError(prompt, SearchInputError::Improper);
    // Three calls but two messages: None shows nothing. The count is asserted because the lines
    // below index into the list.
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Search criteria must contain at least 1 word of at least 3 searachable characters!");
    EXPECT_EQ(prompt.Messages()[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompt.Messages()[1].text, "Improper search criteria.\nTry again.");
    EXPECT_STREQ(SearchInputMessage(SearchInputError::SizeMaxBad),
                 "A Document Size value is negayive or not numeric!!");
}

TEST(SearchExpression, CanonicalFormRoundTrips) {
    // The operator is given with the term before it, and a PROX needs its distance appended next.
    // ClosingTermText ends the part, so the three pieces work only in this order.
    std::string full = FirstTermText("New York", "PROX") + ProxDistanceText("5") + ClosingTermText("lawyer");
    // The first argument of MonthsItem chooses the direction: true writes "<=". DaysItem further
    // down shows false writing ">=".
    std::string doc = DocumentPart({NameItem("*.doc"), SizeAtLeastItem("2000"), MonthsItem(true, "6")});
    std::string expr = JoinExpressionParts(full, doc);
    EXPECT_EQ(expr, "FullText(\"New York\" PROX[5] \"lawyer\"), Document(Name=\"*.doc\", Size => 2000, Months <= 6)");
    Parsed p = Parse(expr);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.terms.size(), 2u);
    EXPECT_EQ(p.terms[0].Text(), "New York");
    // An operator is stored with the term that follows it. The first term has none in front and
    // gets 'A', as if joined by AND; the PROX typed after "New York" is found on "lawyer" as 'P'.
    EXPECT_EQ(p.terms[0].Operator(), 'A');
    EXPECT_EQ(p.terms[1].Text(), "lawyer");
    EXPECT_EQ(p.terms[1].Operator(), 'P');
    EXPECT_EQ(p.prox, 5);
    EXPECT_EQ(p.filter.m_strNamePattern, "*.doc");
    EXPECT_EQ(p.filter.m_nSizeMin, 2000);
    // No upper size was given, and INT32_MAX stands for that in the filter.
    EXPECT_EQ(p.filter.m_nSizeMax, INT32_MAX);
    EXPECT_EQ(p.filter.m_nMonths, 6);
    EXPECT_EQ(p.filter.m_cDateDirection, '<');

    std::string chain = FirstTermText("cat", "AND") + FurtherTermText("dog", "NOT") + ClosingTermText("bird");
    EXPECT_EQ(chain, "FullText(\"cat\" AND \"dog\" NOT \"bird\")");
    EXPECT_EQ(SingleTermExpression("cat"), "FullText(\"cat\")");
    // Without items the result is empty and not "Document()", which the parser would refuse.
    // JoinExpressionParts in turn leaves out the comma when one of its parts is empty.
    EXPECT_EQ(DocumentPart({}), "");
    EXPECT_EQ(JoinExpressionParts("", DocumentPart({DaysItem(false, "3")})), "Document(Days >= 3)");
    EXPECT_EQ(DateRangeItem("12/31/99", "01/15/05"), "Date: 12/31/99 - 01/15/05");
}

// Each typed expression is accepted with its canonical form (what it means, as the
// pages would write it) or refused at a character with what was expected there.
TEST(SearchExpression, TypedExpressions) {
    // The meaning is "= " and the canonical form, or the column and the reason. Columns start at 1
    // and count characters, not bytes: the two-byte letter in the XOR case moves the error from 16
    // to 17 only. The text after "found" stops at a blank or after 12 characters, hence
    // "Document(Day". A size range is judged at the closing parenthesis (35), a date range is
    // reported at its start date (16). The canonical form puts FullText before Document and Name
    // before Size, whatever the typed order.
    struct Case { std::string typed; std::string meaning; } cases[] = {
        // The language as the pages write it.
        {"FullText(\"New York\" PROX[5] \"lawyer\"), Document(Name=\"*.doc\", Size => 2000, Months <= 6)",
         "= FullText(\"New York\" PROX[5] \"lawyer\"), Document(Name=\"*.doc\", Size => 2000, Months <= 6)"},
        {"Document(Days <= 7)", "= Document(Days <= 7)"},
        {"FullText(\"cat\" OR \"dog\" OR \"bird\")", "= FullText(\"cat\" OR \"dog\" OR \"bird\")"},
        {"FullText(NOT \"cat\" AND \"dog\")", "= FullText(NOT \"cat\" AND \"dog\")"},
        {"Document(Size <= 0), FullText(\"cat\")", "= FullText(\"cat\"), Document(Size <= 0)"},
        {"Document(Size => 2000, Size <= 0)", "= Document(Size => 2000, Size <= 0)"},
        {"Document(Date: 12/31/99 - 01/15/05)", "= Document(Date: 12/31/99 - 01/15/05)"},
        {"FullText(\"b*cat\" AND \"of the people\")", "= FullText(\"b*cat\" AND \"of the people\")"},
        // Plain spellings users type.
        {"Document(Size >= 100000)", "= Document(Size => 100000)"},
        {"Document(size => 100000)", "= Document(Size => 100000)"},
        {"Document(Days<=1)", "= Document(Days <= 1)"},
        {"Document(Months => 3)", "= Document(Months >= 3)"},
        {"Document(name=\"zzz\")", "= Document(Name=\"zzz\")"},
        {"fulltext(\"lynx\" and \"bobcat\")", "= FullText(\"lynx\" AND \"bobcat\")"},
        {"FullText( \"lynx\" )", "= FullText(\"lynx\")"},
        {"FullText(\"cat\"AND \"dog\")", "= FullText(\"cat\" AND \"dog\")"},
        {"FullText(\"cat\" and not \"dog\")", "= FullText(\"cat\" NOT \"dog\")"},
        {"FullText(\"lynx\" prox [ 3 ] \"bobcat\")", "= FullText(\"lynx\" PROX[3] \"bobcat\")"},
        {"  Document( Size =< 10 ,  name = \"a\" ) , FullText(\"cat\")", "= FullText(\"cat\"), Document(Name=\"a\", Size <= 10)"},
        {"Document(Date:12/31/99-01/15/05)", "= Document(Date: 12/31/99 - 01/15/05)"},
        // Refused, with the place and the reason.
        {"Document(Colour = red)",
         "10: expected Name=, Size =>, Size <=, Date:, Months <= or >=, or Days <= or >=, found \"Colour\""},
        {"FullText(\"lynx\"), Document(Name=\"*.txt\"), FullText(\"bob\")", "43: FullText may be given only once"},
        {"FullText(\"lynx\" PROX \"bobcat\")", "22: expected \"[\" and a distance after PROX, found \"\"bobcat\")\""},
        {"FullText(\"lynx\" AND \"bobcat\" OR \"bob\")",
         "30: Illegal to mix OR operator with other search operations."},
        {"FullText(\"cat\" PROX[1] \"dog\" PROX[2] \"cow\")", "30: Illegal to use more than one PROX operator!!"},
        {"FullText(\"cat\" AND \"dog\" PROX[2] \"cow\")", "26: Illegal to mix PROX operator with other search operations."},
        {"FullText(\"cat\" PROX[2] \"dog\" AND \"cow\")", "30: Illegal to mix PROX operator with other search operations."},
        {"lynx", "1: expected FullText( or Document(, found \"lynx\""},
        {"\"lynx\"", "1: expected FullText( or Document(, found \"\"lynx\"\""},
        {"", "1: expected FullText( or Document(, found the end of the expression"},
        {"FullText(\"lynx)", "10: the term has no closing double quote"},
        {"FullText(\"cat\" and \"dog\"", "25: expected AND, OR, NOT, PROX[n] or \")\" after the term, found the end of the expression"},
        {"FullText(\"a\")", "10: Search criteria must contain at least 1 word of at least 3 searachable characters!"},
        {"FullText(\"to be\")", "10: Search criteria must contain at least 1 word of at least 3 searachable characters!"},
        {"FullText(\"" + std::string(66, 'x') + "\")", "10: Search value exceeds size limits!!"},
        {"FullText(\"ca\x01t\")", "10: Invalid character in search criteria!"},
        {"FullText(\"a*?b\")", "10: a term may not hold \"*?\" or \"?*\""},
        {"FullText(\"\")", "10: the term is empty"},
        {"FullText(budget)", "10: expected a term in double quotes, found \"budget)\""},
        {"FullText(\"f(x)\")", "10: a term may not hold \")\""},
        {"FullText(\"cat\" XOR \"dog\")", "16: expected AND, OR, NOT, PROX[n] or \")\" after the term, found \"XOR\""},
        {"FullText(\"cat\" AND)", "19: expected a term in double quotes, found \")\""},
        {"FullText(\"caf\xc3\xa9\" XOR \"dog\")", "17: expected AND, OR, NOT, PROX[n] or \")\" after the term, found \"XOR\""},
        {"FullText(\"cat\") Document(Days <= 1)",
         "17: expected \",\" and a further part, or the end of the expression, found \"Document(Day\""},
        {"FullText(\"cat\"), ", "18: expected FullText( or Document( after \",\", found the end of the expression"},
        {"FullText(\"xxx\" AND \"yyy\"), Document(Months >= 3, Days <= 5)", "50: only one of Date, Months and Days may be given"},
        {"Document()", "10: expected Name=, Size =>, Size <=, Date:, Months <= or >=, or Days <= or >=, found \")\""},
        {"Document(Name=\"\")", "15: the name is empty"},
        {"Document(Name=abc)", "15: expected the name in double quotes, found \"abc)\""},
        {"Document(Name=\"a\", name=\"b\")", "20: Name may be given only once"},
        {"Document(Size => 12k)", "20: expected \",\" or \")\" after the document item, found \"k)\""},
        {"Document(Size >> 5)", "15: expected \"=>\" or \"<=\" after Size, found \">>\""},
        {"Document(Size => 2000, Size <= 100)", "35: The Document size values do not include a valid range of numbers!!"},
        {"Document(Days = 5)", "15: expected \"<=\" or \">=\" after Days, found \"=\""},
        {"Document(Days <= x)", "18: expected the number of days, found \"x)\""},
        {"Document(Date: 01/01/99)", "24: expected \"-\" and the end date, found \")\""},
        {"Document(Date: 01/15/05 - 12/31/99)", "16: Incorrect Date Between range!!"},
        {"Document(Date: 01/01/00 - 01/15/05)",
         "16: expected a date mm/dd/yy (month 1-12, day 1-31, year 01-99), found \"01/01/00\""},
    };
    for (const Case& c : cases) {
        std::string canonical;
        SSearchParseError error;
        const bool ok = CanonicalSearchText(c.typed, canonical, error);
        // Both outcomes become one string, so a text accepted or refused by mistake fails the same
        // comparison and shows what happened instead.
        const std::string got = ok ? "= " + canonical : std::to_string(error.m_nColumn) + ": " + error.m_strDetail;
        EXPECT_EQ(got, c.meaning) << c.typed;
        if (!ok) continue;
        // The canonical form is the language as written: it reads back as itself.
        std::string again;
        // Writing the canonical form a second time must change nothing. Otherwise a search kept in
        // the history could alter each time it is run from there.
        EXPECT_TRUE(CanonicalSearchText(canonical, again, error) && again == canonical) << canonical;
    }
}

TEST(SearchExpression, ImproperCriteriaText) {
    Parsed p;
    SSearchParseError error;
    // No date item is involved, so the time can be 0. The column is that of the X: the opening
    // quote of "cat" is character 10, the closing one 14, and a blank follows.
    p.ok = ParseSearchText("FullText(\"cat\" XOR \"dog\")", 0, p.terms, p.prox, p.filter, &error);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(ImproperCriteriaText(error),
              "Improper search criteria.\nAt character 16: expected AND, OR, NOT, PROX[n] or \")\" after the term, "
              "found \"XOR\".");
    // Replaces the parser's error with one built by hand, whose text ends in "!!". A full stop is
    // added after the XOR detail above, but not after a text that has its own end mark.
    error = {30, SearchInputMessage(SearchInputError::SecondProx)};
    EXPECT_EQ(ImproperCriteriaText(error), "Improper search criteria.\nAt character 30: Illegal to use more than one PROX operator!!");
}

TEST(SearchExpression, ParseGivesTermsAndFilters) {
    // A failure keeps the terms read before it; nothing of the document part is set.
    Parsed p = Parse("FullText(\"aaa\" AND \"bbb\" AND \"c\"), Document(Size => 5)");
    EXPECT_FALSE(p.ok);
    // "aaa" and "bbb" were read before "c" failed for having a run of only 1. The size item stands
    // after that point, so the filter still has no size.
    EXPECT_EQ(p.terms.size(), 2u);
    EXPECT_FALSE(p.filter.HasSize());
    // Typed spellings give the same filter as the canonical ones.
    p = Parse("document( size >= 100 , DAYS=<3 ), FULLTEXT( \"cat\" )");
    // The parts come in reverse order, in mixed case and with "=<" for "<=". The assertions stop
    // the test before terms[0] is read from an empty list.
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.terms.size(), 1u);
    EXPECT_EQ(p.terms[0].Text(), "cat");
    EXPECT_EQ(p.filter.m_nSizeMin, 100);
    EXPECT_EQ(p.filter.m_nSizeMax, INT32_MAX);
    EXPECT_EQ(p.filter.m_nDays, 3);
    EXPECT_EQ(p.filter.m_cDateDirection, '<');
    std::string canonical;
    // This call goes to the parser directly and not through Parse, so the results of the previous
    // text have to be cleared by hand.
    p = Parsed{};
    // The error pointer may be null when only the canonical form is wanted.
    p.ok = ParseSearchText("Document(Name=\"a*b\")", 0, p.terms, p.prox, p.filter, nullptr, &canonical);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(canonical, "Document(Name=\"a*b\")");
    EXPECT_EQ(p.filter.m_strNamePattern, "a*b");
}

// The skip is the offset of the first word long enough to search for, counted with the blanks
// before it: "a an and" skips 2 and then 3, which gives 5, and the double blank in "of  the" gives
// 4. Short words after a long one, as in "people of", skip nothing. The term itself keeps its full
// text.
TEST(SearchExpression, ShortLeadingWords) {
    struct Case { const char* term; bool ok; int skip; } cases[] = {
        {"of the people", true, 3}, {"to be", false, 0}, {"abc", true, 0}, {"a an and", true, 5},
        {"of  the", true, 4}, {"a b c", false, 0}, {"people of", true, 0}, {"a bcd", true, 2},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(std::string("FullText(\"") + c.term + "\")");
        EXPECT_EQ(p.ok, c.ok) << c.term;
        // A plain condition and not an assertion, so that one bad case does not hide the rest of
        // the table.
        if (c.ok && p.terms.size() == 1) {
            EXPECT_EQ(p.terms[0].Text(), c.term);
            EXPECT_EQ(p.terms[0].SkipOffset(), c.skip) << c.term;
        }
    }
}

// The most recent search comes first and each text is there once. Repeating "b" moves it to the
// front without a second copy, and the others keep their order.
TEST(SearchExpression, HistoryRule) {
    std::vector<std::string> h{"a", "b", "c"};
    PutInSearchHistory(h, "b");
    EXPECT_EQ(h, (std::vector<std::string>{"b", "a", "c"}));
    PutInSearchHistory(h, "d");
    EXPECT_EQ(h, (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(SearchExpression, SortTermsByViewPosition) {
    // The last term has the smallest position on purpose. Sorting the whole list would bring "z"
    // to the front; with a count of 3 only 30, 10 and 20 are put in order and "z" stays last.
    std::vector<CSearchTerm> t{{"c", 0, 'A'}, {"a", 0, 'A'}, {"b", 0, 'A'}, {"z", 0, 'A'}};
    t[0].m_nViewPosition = 30;
    t[1].m_nViewPosition = 10;
    t[2].m_nViewPosition = 20;
    t[3].m_nViewPosition = 5;  // beyond count: stays where it is
    SortTermsByViewPosition(t, 3);
    EXPECT_EQ(t[0].Text(), "a");
    EXPECT_EQ(t[1].Text(), "b");
    EXPECT_EQ(t[2].Text(), "c");
    EXPECT_EQ(t[3].Text(), "z");
}

TEST(SearchExpression, RememberedSearchIsSavedWithTheLibraries) {
    // Declared before the application, so the folder is still there until the application is gone.
    tallowfin::testing::TempDir dir;
    CScriptedPrompt prompt;
    CTallowfinApp app(prompt);
    // Has to be set before RememberSearch, which writes the Libraries to this file.
    app.m_strLocalCFGLocation = dir / "tallowfin.cfg";
    auto lib = std::make_unique<CLibrary>();
    lib->m_strName = "Lib";
    lib->m_strScope = "2";
    lib->m_SearchHistory = {"FullText(\"old\")", "FullText(\"cat\")"};
    app.m_pLibraries.push_back(std::move(lib));
    // The list owns the Library and this is a plain pointer into it. It is taken from the list
    // because lib is empty after the move.
    app.m_pCurLibrary = app.m_pLibraries.back().get();
    // The text is already second in the history, so the call has to move it to the front and then
    // save.
    ASSERT_TRUE(RememberSearch(app, "FullText(\"cat\")"));
    EXPECT_EQ(app.m_pCurLibrary->m_SearchHistory,
              (std::vector<std::string>{"FullText(\"cat\")", "FullText(\"old\")"}));
    std::string saved = tallowfin::testing::TempDir::Read(app.m_strLocalCFGLocation);
    EXPECT_NE(saved.find("FullText(\"cat\")"), std::string::npos);
    app.m_pCurLibrary = nullptr;
    // Without a current Library there is no history to add to, and the call reports failure.
    EXPECT_FALSE(RememberSearch(app, "FullText(\"dog\")"));
}
