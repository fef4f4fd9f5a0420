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

// Holds what the parser hands back in one value, so that a case can look at the terms and the
// filter even when the parse failed.
struct Parsed {
    bool ok = false;
    std::vector<CSearchTerm> terms;
    // Starts at -1 so that a 0 seen after a parse must have been written by the parser, as it is
    // for an expression without PROX.
    int prox = -1;
    CDocumentFilter filter;
};

// The default time is a fixed moment instead of the clock, which keeps day and month limits the
// same on every run. The outputs are filled through references, so terms stored before an error
// stay in the result.
Parsed Parse(const std::string& text, double now = MakeDateTime({2025, 3, 31, 14, 30, 0})) {
    Parsed p;
    p.ok = ParseSearchText(text, now, p.terms, p.prox, p.filter);
    return p;
}

}  // namespace

TEST(SearchExpression, LongestSearchableRun) {
    // A space ends a run and the longest run counts: "ab cde" has runs of 2 and 3 and gives 3. A
    // hyphen inside a word counts, so "ab-cd" gives 5, while the last period of "e.g." does not,
    // which gives 3. A question mark splits "c?t" into runs of 1, yet in "x-*y" the star is
    // counted and the result is the full length 4.
    struct Case { const char* term; int run; } cases[] = {
        {"ab*", 2}, {"ab-cd", 5}, {"ab cde", 3}, {"ab cd", 2}, {"*cat*", 3}, {"*cat", 3},
        {"cat?", 3}, {"c?t", 1}, {"e.g.", 3}, {"c++", 3}, {"don't", 5}, {"", 0}, {"a. b", 1},
        {"x-*y", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(LongestSearchableRun(c.term), c.run) << c.term;
}

TEST(SearchExpression, TermRules) {
    // A byte above 0x7f and a tab are accepted, while the control byte 0x01 is refused.
    EXPECT_TRUE(CheckSearchCharacters("caf\xe9 au\tlait"));
    EXPECT_FALSE(CheckSearchCharacters("ca\x01t"));
    // The length limit is inclusive: 65 characters pass and 66 fail.
    EXPECT_EQ(CheckTermText(std::string(65, 'x')), SearchInputError::None);
    EXPECT_EQ(CheckTermText(std::string(66, 'x')), SearchInputError::TooLong);
    // The bad byte is what gets reported here, although the letters around it are only two and one
    // long.
    EXPECT_EQ(CheckTermText("ca\x7ft"), SearchInputError::InvalidCharacter);
    // Four letters are not enough when the space splits them 2 and 2, because at least one run
    // must reach 3. "ab cde" passes on its second word alone.
    EXPECT_EQ(CheckTermText("ab cd"), SearchInputError::TooFewSearchable);
    EXPECT_EQ(CheckTermText("ab cde"), SearchInputError::None);
    EXPECT_EQ(CheckProxValue(""), SearchInputError::NoProxValue);
    // The whole text must be a number; leading digits are not taken and the rest dropped.
    EXPECT_EQ(CheckProxValue("1x"), SearchInputError::NoProxValue);
    EXPECT_EQ(CheckProxValue("15"), SearchInputError::None);
    EXPECT_EQ(CheckMonthsValue(""), SearchInputError::MonthsBad);
    // The trailing space is not trimmed, so even "7 " is refused.
    EXPECT_EQ(CheckDaysValue("7 "), SearchInputError::DaysBad);
}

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
    // An empty box sets no limit and is no error. The order of the two values is checked only
    // between real limits: 2000 with 100 is a range error, but 2000 with 0 passes. The value
    // 99999999999, too big for 32 bits, is still ordered above 5.
    for (const Case& c : cases)
        EXPECT_EQ(CheckSizeValues(c.atLeast, c.atMost), c.error) << c.atLeast << " / " << c.atMost;
}

TEST(SearchExpression, DateBoxes) {
    struct Case { const char* text; bool ok; } cases[] = {
        {"12/31/99", true}, {"1/5/99", true}, {"01/15/05", true}, {"02/30/99", true},
        {"00/01/99", false}, {"13/01/99", false}, {"01/32/99", false}, {"01/00/99", false},
        {"01/01/00", false}, {"1/1/1", false}, {"12-31-99", false}, {"1/15x/99", false},
        {"123/1/99", false}, {"1/1/1999", false}, {"a1/01/99", false},
    };
    // Month must be 1 to 12 and day 1 to 31, without regard to the length of the month, so
    // 02/30/99 passes. Month and day may have one digit, but the year needs exactly two, and 00 is
    // refused.
    for (const Case& c : cases) EXPECT_EQ(CheckDateText(c.text), c.ok) << c.text;
    // Years are not compared as plain two-digit numbers: 99 comes before 05, so this range runs
    // forward over the turn of the century and its reverse is refused.
    EXPECT_EQ(CheckDateRange("12/31/99", "01/15/05"), SearchInputError::None);
    EXPECT_EQ(CheckDateRange("01/15/05", "12/31/99"), SearchInputError::DateRangeBad);
    // Both ends belong to the range, so a single day is valid, while an end one day before the
    // start is not.
    EXPECT_EQ(CheckDateRange("5/5/05", "5/5/05"), SearchInputError::None);
    EXPECT_EQ(CheckDateRange("5/5/05", "5/4/05"), SearchInputError::DateRangeBad);
    // Each box is checked as a date before the two are compared, and the error tells which box is
    // bad. In the next case the end date has no year.
    EXPECT_EQ(CheckDateRange("01/01/00", "01/15/05"), SearchInputError::StartDateBad);
    EXPECT_EQ(CheckDateRange("01/15/05", "1/1"), SearchInputError::EndDateBad);
}

TEST(SearchExpression, MessagesShownWithOk) {
    // The scripted prompt records messages instead of showing them, so the calls can be counted
    // afterwards.
    CScriptedPrompt prompt;
    ShowSearchInputError(prompt, SearchInputError::TooFewSearchable);
    ShowSearchInputError(prompt, SearchInputError::None);
    ShowSearchInputError(prompt, SearchInputError::Improper);
    // Three calls leave two messages, because None shows nothing. The size must be asserted before
    // the elements are indexed.
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Search criteria must contain at least 1 word of at least 3 searachable characters!");
    EXPECT_EQ(prompt.Messages()[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompt.Messages()[1].text, "Improper search criteria.\nTry again.");
    // The message is a C string, so its contents are compared and not the pointer.
    EXPECT_STREQ(SearchInputMessage(SearchInputError::SizeMaxBad),
                 "A Document Size value is negayive or not numeric!!");
}

TEST(SearchExpression, CanonicalFormRoundTrips) {
    // Each builder returns a fragment, and only the right sequence gives a valid whole: the first
    // opens the FullText part and ends in its operator, the distance adds "[5]", and the closing
    // term adds the parenthesis.
    std::string full = FirstTermText("New York", "PROX") + ProxDistanceText("5") + ClosingTermText("lawyer");
    // The true passed to MonthsItem selects "<=", which the parser later stores as the direction
    // '<'.
    std::string doc = DocumentPart({NameItem("*.doc"), SizeAtLeastItem("2000"), MonthsItem(true, "6")});
    std::string expr = JoinExpressionParts(full, doc);
    EXPECT_EQ(expr, "FullText(\"New York\" PROX[5] \"lawyer\"), Document(Name=\"*.doc\", Size => 2000, Months <= 6)");
    Parsed p = Parse(expr);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.terms.size(), 2u);
    EXPECT_EQ(p.terms[0].Text(), "New York");
    // The first term has no operator in front of it and gets 'A'.
    EXPECT_EQ(p.terms[0].Operator(), 'A');
    EXPECT_EQ(p.terms[1].Text(), "lawyer");
    // The builder writes PROX together with the first term, but the parser gives it to the term
    // that follows, so "lawyer" carries the 'P'.
    EXPECT_EQ(p.terms[1].Operator(), 'P');
    EXPECT_EQ(p.prox, 5);
    EXPECT_EQ(p.filter.m_strNamePattern, "*.doc");
    EXPECT_EQ(p.filter.m_nSizeMin, 2000);
    // Without an upper size in the text the filter holds the largest 32-bit value, which serves as
    // no limit.
    EXPECT_EQ(p.filter.m_nSizeMax, INT32_MAX);
    EXPECT_EQ(p.filter.m_nMonths, 6);
    EXPECT_EQ(p.filter.m_cDateDirection, '<');

    std::string chain = FirstTermText("cat", "AND") + FurtherTermText("dog", "NOT") + ClosingTermText("bird");
    EXPECT_EQ(chain, "FullText(\"cat\" AND \"dog\" NOT \"bird\")");
    EXPECT_EQ(SingleTermExpression("cat"), "FullText(\"cat\")");
    // An empty list gives an empty string and not "Document()". JoinExpressionParts relies on such
    // empty parts to leave out the comma, as the next case shows.
    EXPECT_EQ(DocumentPart({}), "");
    EXPECT_EQ(JoinExpressionParts("", DocumentPart({DaysItem(false, "3")})), "Document(Days >= 3)");
    EXPECT_EQ(DateRangeItem("12/31/99", "01/15/05"), "Date: 12/31/99 - 01/15/05");
}

TEST(SearchExpression, ParseValidity) {
    // Operators and items are matched strictly: lower-case "and" fails, and so does a quote with
    // no space before AND. Size takes "=>" while Months and Days take ">=", so "Months => 3" is
    // refused. Months and Days cannot be given together.
    struct Case { const char* expr; bool ok; size_t terms; } cases[] = {
        {"Document(Days <= 7)", true, 0},
        {"FullText(\"a*?b\")", false, 0},
        {"FullText(\"a?*b\")", false, 0},
        {"FullText(\"\")", false, 0},
        {"FullText(budget)", false, 0},
        {"FullText(\"f(x)\")", false, 0},
        {"FullText(\"x\" AND \"y\"), Document(Months >= 3, Days <= 5)", false, 2},
        {"FullText(\"x\" XOR \"y\")", false, 0},
        {"FullText(\"x\" and \"y\")", false, 0},
        {"FullText(\"x\" AND \"y\"", false, 0},
        {"FullText(\"cat\" OR \"dog\" OR \"bird\")", true, 3},
        {"Document(Size <= 0), FullText(\"cat\")", true, 1},
        {"FullText(\"x\" AND \"y\" AND \"z)", false, 2},
        {"FullText(\"cat\"AND \"dog\")", false, 0},
        {"", false, 0},
        {"cat", false, 0},
        {"Document(Name=\"\")", false, 0},
        {"Document(Name=abc)", false, 0},
        {"Document(Size => 12k)", false, 0},
        {"Document(Date: 01/01/99)", false, 0},
        {"Document(Date: 01/01/99 - 02/01/99)", true, 0},
        {"Document(Months => 3)", false, 0},
        {"Document(Days <= x)", false, 0},
        {"FullText(\"cat\"), Document(Size => 5", false, 1},
        {"FullText(\"cat\" PROX[1x] \"dog\")", false, 0},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.expr);
        EXPECT_EQ(p.ok, c.ok) << c.expr;
        // The count is checked for failed parses too. With "z" left unclosed, the two terms before
        // it remain; with the closing parenthesis missing, none do. A caller must therefore look
        // at the result before using the terms.
        EXPECT_EQ(p.terms.size(), c.terms) << c.expr;
    }
}

TEST(SearchExpression, OperatorLettersAndProximity) {
    // Each letter comes from the word in front of the term: OR gives 'O' to "dog", NOT gives 'N'
    // to "bird", AND gives 'A' to "fish".
    Parsed p = Parse("FullText(\"cat\" OR \"dog\" NOT \"bird\" AND \"fish\")");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.terms.size(), 4u);
    EXPECT_EQ(p.terms[0].Operator(), 'A');
    EXPECT_EQ(p.terms[1].Operator(), 'O');
    EXPECT_EQ(p.terms[2].Operator(), 'N');
    EXPECT_EQ(p.terms[3].Operator(), 'A');
    EXPECT_EQ(p.prox, 0);
    // A NOT before the first term governs it; the terms after it keep their own words.
    p = Parse("FullText(NOT \"cat\" AND \"dog\")");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.terms.size(), 2u);
    EXPECT_EQ(p.terms[0].Operator(), 'N');
    EXPECT_EQ(p.terms[1].Operator(), 'A');
    // A leading AND has the same effect as no operator. The checked access with at() throws if the
    // parse stored no term, where plain indexing would be undefined.
    EXPECT_EQ(Parse("FullText(AND \"cat\")").terms.at(0).Operator(), 'A');
    // The terms contain digits on purpose: the 1 of "a1c" and the 2 of "b2d" must not get into the
    // distance, which is made of the digits in the brackets alone.
    EXPECT_EQ(Parse("FullText(\"a1c\" PROX[15] \"b2d\")").prox, 15);
    // A distance of 0 looks the same as no PROX at all, so the term's operator letter is what
    // tells them apart.
    EXPECT_EQ(Parse("FullText(\"a1c\" PROX[0] \"b2d\")").prox, 0);
    // The parser accepts what the pages never produce: two PROX digits run together.
    EXPECT_EQ(Parse("FullText(\"a1c\" PROX[1] \"b2d\" PROX[2] \"e3f\")").prox, 12);
}

TEST(SearchExpression, ShortLeadingWords) {
    // The skip is the offset of the first word with at least three letters: in "a an and" the
    // words start at 0, 2 and 5, which gives 5. Every blank counts, so "of  the" gives 4. Several
    // words that are all short are refused, but a single short word such as "ab" passes with 0.
    struct Case { const char* term; bool ok; int skip; } cases[] = {
        {"of the people", true, 3}, {"to be", false, 0}, {"ab", true, 0}, {"a an and", true, 5},
        {"of  the", true, 4}, {"a b c", false, 0}, {"people of", true, 0}, {"a bcd", true, 2},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(std::string("FullText(\"") + c.term + "\")");
        EXPECT_EQ(p.ok, c.ok) << c.term;
        // The guard keeps a refused expression, which may have left no term, from being indexed.
        if (c.ok && p.terms.size() == 1) {
            // The short leading words stay in the term's text, and only the offset points past
            // them.
            EXPECT_EQ(p.terms[0].Text(), c.term);
            EXPECT_EQ(p.terms[0].SkipOffset(), c.skip) << c.term;
        }
    }
}

TEST(SearchExpression, HistoryRule) {
    std::vector<std::string> h{"a", "b", "c"};
    PutInSearchHistory(h, "b");
    // The newest entry stands first. A known text is moved to the front, not added twice, and the
    // others keep their order, so the length stays 3.
    EXPECT_EQ(h, (std::vector<std::string>{"b", "a", "c"}));
    PutInSearchHistory(h, "d");
    EXPECT_EQ(h, (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(SearchExpression, SortTermsByViewPosition) {
    std::vector<CSearchTerm> t{{"c", 0, 'A'}, {"a", 0, 'A'}, {"b", 0, 'A'}, {"z", 0, 'A'}};
    t[0].m_nViewPosition = 30;
    t[1].m_nViewPosition = 10;
    t[2].m_nViewPosition = 20;
    t[3].m_nViewPosition = 5;  // beyond count: stays where it is
    // Only the first three elements are sorted, by positions 30, 10 and 20. If the count were
    // ignored, "z" with position 5 would come to the front.
    SortTermsByViewPosition(t, 3);
    EXPECT_EQ(t[0].Text(), "a");
    EXPECT_EQ(t[1].Text(), "b");
    EXPECT_EQ(t[2].Text(), "c");
    EXPECT_EQ(t[3].Text(), "z");
}

TEST(SearchExpression, RememberedSearchIsSavedWithTheLibraries) {
    tallowfin::testing::TempDir dir;
    CScriptedPrompt prompt;
    CTallowfinApp app(prompt);
    // The path must point into the temporary folder before a search is remembered, because
    // RememberSearch writes the configuration file there.
    app.m_strLocalCFGLocation = dir / "tallowfin.cfg";
    auto lib = std::make_unique<CLibrary>();
    lib->m_strName = "Lib";
    lib->m_strScope = "2";
    lib->m_SearchHistory = {"FullText(\"old\")", "FullText(\"cat\")"};
    app.m_pLibraries.push_back(std::move(lib));
    // The vector owns the library after the move, so the current-library pointer has to be taken
    // from the vector and not from the emptied lib.
    app.m_pCurLibrary = app.m_pLibraries.back().get();
    ASSERT_TRUE(RememberSearch(app, "FullText(\"cat\")"));
    // The expression was already second in the history, so it moves to the front and the list
    // keeps two entries.
    EXPECT_EQ(app.m_pCurLibrary->m_SearchHistory,
              (std::vector<std::string>{"FullText(\"cat\")", "FullText(\"old\")"}));
    std::string saved = tallowfin::testing::TempDir::Read(app.m_strLocalCFGLocation);
    EXPECT_NE(saved.find("FullText(\"cat\")"), std::string::npos);
    // Without a current library there is no history to add to, and the call reports failure.
    app.m_pCurLibrary = nullptr;
    EXPECT_FALSE(RememberSearch(app, "FullText(\"dog\")"));
}
