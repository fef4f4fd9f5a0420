// The search expression language: checks, canonical builders, messages, history
// rule and parser.
#include "core/search/SearchExpression.h"

#include <algorithm>

#include "core/app/TallowfinApp.h"
#include "core/index/CaseFold.h"
#include "core/platform/CharClass.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

namespace {

// Letters, digits and "+" count wherever they stand. Other punctuation counts only when a
// non-space byte follows directly: the "." of "a.b" counts, the one ending "ab." does not. A "?"
// never counts, so it splits a run in two.
bool Searchable(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (charclass::IsAlnum(c) || c == '+') return true;
    if (!charclass::IsPunct(c) || c == '?') return false;
    if (i + 1 >= s.size()) return false;
    unsigned char next = static_cast<unsigned char>(s[i + 1]);
    return next != 0 && !charclass::IsSpace(next);
}

// True for empty text as well, so a caller that needs a value has to test for empty itself.
// CheckSizeValues relies on this to let a blank bound through.
bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return charclass::IsDigit(static_cast<unsigned char>(c)); });
}


}  // namespace

// One pass that keeps the longest run of bytes accepted by Searchable. A term without any gives 0,
// which CheckTermText then compares with kMinSearchableRun.
int LongestSearchableRun(const std::string& term) {
    int best = 0;
    size_t runStart = 0;
    int run = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(term.data());
    const auto size = static_cast<int64_t>(term.size());
    // Up to and including the terminating NUL, which closes the last run.
    for (size_t i = 0; i <= term.size(); ++i) {
        // A byte that a fold frees (the second of é, a combining mark's) gives the index
        // no code: it neither counts nor ends the run.
        if (i < term.size() && bytes[i] >= 0x80 &&
            FoldedByteAt(bytes, static_cast<int64_t>(i), size, true) == kFoldedAway)
            continue;
        if (i < term.size() && Searchable(term, i)) {
            if (run == 0) runStart = i;
            ++run;
            continue;
        }
        if (run > 0) {
            // A "*" inside a run counts, but one at its edge is taken off: "*abc" is a run of 4
            // worth 3, and in "ab*?" the run of 3 is worth 2. A run of "*" alone, as in "*?",
            // comes to -1, and the max keeps best at 0.
            int value = run;
            if (term[runStart] == '*') --value;
            if (term[runStart + static_cast<size_t>(run) - 1] == '*') --value;
            best = std::max(best, value);
            run = 0;
        }
    }
    return best;
}

// Tests character classes only, so empty text passes.
bool CheckSearchCharacters(const std::string& term) {
    return std::all_of(term.begin(), term.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return charclass::IsAlnum(c) || charclass::IsPunct(c) || charclass::IsSpace(c);
    });
}

// Reads month/day/two-digit year, as "1/5/24" or "12/31/24". The separators are placed first, so
// the pieces have known lengths before they are converted. The date is written only on success.
// The day is held to 1..31 whatever the month, and year "00" is refused.
bool DateTextToSearchDate(const std::string& t, SSearchDate& date) {
    if (t.size() < 6 || t.size() > 8) return false;
    size_t s1 = t.find('/');
    // A missing "/" fails here too, since npos is neither 1 nor 2, so s1 + 1 below stays within
    // the text.
    if (s1 != 1 && s1 != 2) return false;
    size_t s2 = t.find('/', s1 + 1);
    if (s2 == std::string::npos) return false;
    // The day is one or two digits and the second "/" follows it; the year is the last two.
    if (s2 != s1 + 2 && s2 != s1 + 3) return false;
    if (t.size() != s2 + 3) return false;
    std::string m = t.substr(0, s1), d = t.substr(s1 + 1, s2 - s1 - 1), y = t.substr(s2 + 1);
    // The pieces are one or two characters long by now, so once they are all digits std::stoi can
    // neither throw nor meet a sign.
    if (!AllDigits(m) || !AllDigits(d) || !AllDigits(y)) return false;
    int mm = std::stoi(m), dd = std::stoi(d), yy = std::stoi(y);
    if (mm < 1 || mm > 12 || dd < 1 || dd > 31 || yy < 1 || yy > 99) return false;
    date.month = mm;
    date.day = dd;
    date.year = FullYear(yy);
    return true;
}

bool CheckDateText(const std::string& text) {
    SSearchDate d;
    return DateTextToSearchDate(text, d);
}

// The first differing part decides: from "3/9/24" to "4/1/24" the month settles it and the days
// are not compared. Equal dates are in order. A text that is no date gives false, so callers that
// want to tell the two cases apart check the texts first, as CheckDateRange does.
bool DateRangeInOrder(const std::string& start, const std::string& end) {
    SSearchDate a, b;
    if (!DateTextToSearchDate(start, a) || !DateTextToSearchDate(end, b)) return false;
    if (a.year != b.year) return b.year > a.year;
    if (a.month != b.month) return b.month > a.month;
    return b.day >= a.day;
}

const char* SearchInputMessage(SearchInputError error) {
    switch (error) {
    case SearchInputError::None: return "";
    case SearchInputError::TooFewSearchable:
        return "Search criteria must contain at least 1 word of at least 3 searachable characters!";
    case SearchInputError::InvalidCharacter: return "Invalid character in search criteria!";
    case SearchInputError::TooLong: return "Search value exceeds size limits!!";
    case SearchInputError::DoubleQuote:
        return "Double quote (\") character is not required and is illegal in search criteria!";
    case SearchInputError::EmptyCriteria: return "Search criteria is not formed incorrectly!!";
    case SearchInputError::MixOr: return "Illegal to mix OR operator with other search operations.";
    case SearchInputError::MixProx: return "Illegal to mix PROX operator with other search operations.";
    case SearchInputError::SecondProx: return "Illegal to use more than one PROX operator!!";
    case SearchInputError::NoProxValue: return "No PROX value enterred!!";
    case SearchInputError::SizeMinBad: return "A Document Size value is negative or not numeric!!";
    case SearchInputError::SizeMaxBad: return "A Document Size value is negayive or not numeric!!";
    case SearchInputError::SizeRange: return "The Document size values do not include a valid range of numbers!!";
    case SearchInputError::MonthsBad: return "During the Previous Months date field incorrect!!";
    case SearchInputError::DaysBad: return "Date field incorrect!!";
    case SearchInputError::StartDateBad: return "Between start date field not entered!!";
    case SearchInputError::EndDateBad: return "Between end date field not enterred!!";
    case SearchInputError::DateRangeBad: return "Incorrect Date Between range!!";
    case SearchInputError::Improper: return "Improper search criteria.\nTry again.";
    }
    // Reached only by a value that none of the cases lists.
    return "";
}

// None shows nothing, so the result of a check can be passed on without testing it.
void ShowSearchInputError(IPrompt& prompt, SearchInputError error) {
    if (error != SearchInputError::None) prompt.Show(SearchInputMessage(error));
}

// The first failing test picks the message. Length is in bytes, so a letter outside ASCII uses up
// more than one. Empty text gets as far as the last test, with a run of 0.
SearchInputError CheckTermText(const std::string& term) {
    if (term.size() > static_cast<size_t>(kMaxTermLength)) return SearchInputError::TooLong;
    if (!CheckSearchCharacters(term)) return SearchInputError::InvalidCharacter;
    if (LongestSearchableRun(term) < kMinSearchableRun) return SearchInputError::TooFewSearchable;
    return SearchInputError::None;
}

SearchInputError CheckProxValue(const std::string& value) {
    return value.empty() || !AllDigits(value) ? SearchInputError::NoProxValue : SearchInputError::None;
}

// A blank bound means no limit on that side, and the range is compared only when both are given.
SearchInputError CheckSizeValues(const std::string& atLeast, const std::string& atMost) {
    if (!AllDigits(atLeast)) return SearchInputError::SizeMinBad;
    if (!AllDigits(atMost)) return SearchInputError::SizeMaxBad;
    if (!atLeast.empty() && !atMost.empty()) {
        // Compared as numbers of any length: strip leading zeros, then length, then text.
        auto strip = [](const std::string& s) {
            size_t i = s.find_first_not_of('0');
            return i == std::string::npos ? std::string() : s.substr(i);
        };
        std::string lo = strip(atLeast), hi = strip(atMost);
        // A value made only of zeros strips to empty text. An upper value of zero therefore skips
        // the range test: 5 with 0 passes, 5 with 3 is a SizeRange error.
        bool hiAboveZero = !hi.empty();
        // Without leading zeros the shorter number is the smaller, and at equal length text order
        // is number order. "1000" with "0999" compares 4 digits with 3 and is refused, with no
        // conversion that could overflow.
        bool hiBelowLo = hi.size() != lo.size() ? hi.size() < lo.size() : hi < lo;
        if (hiAboveZero && hiBelowLo) return SearchInputError::SizeRange;
    }
    return SearchInputError::None;
}

SearchInputError CheckMonthsValue(const std::string& value) {
    return value.empty() || !AllDigits(value) ? SearchInputError::MonthsBad : SearchInputError::None;
}

SearchInputError CheckDaysValue(const std::string& value) {
    return value.empty() || !AllDigits(value) ? SearchInputError::DaysBad : SearchInputError::None;
}

SearchInputError CheckDateRange(const std::string& start, const std::string& end) {
    if (!CheckDateText(start)) return SearchInputError::StartDateBad;
    if (!CheckDateText(end)) return SearchInputError::EndDateBad;
    if (!DateRangeInOrder(start, end)) return SearchInputError::DateRangeBad;
    return SearchInputError::None;
}

// Nothing is escaped: a double quote inside the term would go into the expression as it is.
std::string QuotedTerm(const std::string& term) { return "\"" + term + "\""; }

// Opens the parenthesis that ClosingTermText closes. PROX gets no space after it because
// ProxDistanceText follows directly: FullText("cat" PROX[5] "dog"). With AND the result is
// FullText("cat" AND "dog").
std::string FirstTermText(const std::string& term, const std::string& word) {
    return "FullText(" + QuotedTerm(term) + " " + word + (word == "PROX" ? "" : " ");
}

std::string FurtherTermText(const std::string& term, const std::string& word) {
    return QuotedTerm(term) + " " + word + " ";
}

std::string ProxDistanceText(const std::string& distance) { return "[" + distance + "] "; }

std::string ClosingTermText(const std::string& term) { return QuotedTerm(term) + ")"; }

std::string SingleTermExpression(const std::string& term) { return "FullText(" + QuotedTerm(term) + ")"; }

std::string NameItem(const std::string& text) { return "Name=" + QuotedTerm(text); }
// The lower bound is spelled "=>" here, while the month and day items use ">=".
std::string SizeAtLeastItem(const std::string& n) { return "Size => " + n; }
std::string SizeAtMostItem(const std::string& n) { return "Size <= " + n; }
std::string DateRangeItem(const std::string& start, const std::string& end) {
    return "Date: " + start + " - " + end;
}
std::string MonthsItem(bool within, const std::string& n) { return (within ? "Months <= " : "Months >= ") + n; }
std::string DaysItem(bool within, const std::string& n) { return (within ? "Days <= " : "Days >= ") + n; }

// No items give empty text rather than "Document()", which lets JoinExpressionParts leave out the
// part and its comma.
std::string DocumentPart(const std::vector<std::string>& items) {
    if (items.empty()) return "";
    std::string s = "Document(";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ", ";
        s += items[i];
    }
    return s + ")";
}

std::string JoinExpressionParts(const std::string& fullText, const std::string& document) {
    if (fullText.empty()) return document;
    if (document.empty()) return fullText;
    return fullText + ", " + document;
}

// Moves a repeated expression to the front instead of listing it twice; only an exact match counts
// as a repeat. The expression must not refer to an element of the history itself, since the erase
// shifts the elements before the insert reads it.
void PutInSearchHistory(std::vector<std::string>& history, const std::string& expression) {
    history.erase(std::remove(history.begin(), history.end(), expression), history.end());
    history.insert(history.begin(), expression);
}

// False means either no current Library or a failed save. After a failed save the expression still
// stands in the history in memory.
bool RememberSearch(CTallowfinApp& app, const std::string& expression) {
    if (!app.m_pCurLibrary) return false;
    PutInSearchHistory(app.m_pCurLibrary->m_SearchHistory, expression);
    return app.SaveAllLibraries();
}

}  // namespace tallowfin
