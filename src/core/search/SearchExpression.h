// The search expression: the one-line text form of a search, "FullText(" terms and
// operators ")" and/or "Document(" items ")". Here are the character and length
// rules the search pages apply to a term, the date box check, the builders of the
// canonical text, the messages that reject bad input, the history rule and the
// parser that turns the text back into terms, a proximity distance and filters.
#pragma once

#include <string>
#include <vector>

#include "core/search/DocumentFilter.h"
#include "core/search/SearchTerm.h"

namespace tallowfin {

class IPrompt;
class CTallowfinApp;

inline constexpr int kMaxTermLength = 65;
inline constexpr int kMinSearchableRun = 3;

// Length of the longest run of searchable characters (a star at either end of a
// run does not count), in the codes the index gives them: a byte of a multi-byte
// character counts once (北京 counts six), a byte that the accent fold frees none (é
// counts one, e + U+0301 one), so a run of three or more has a trigram.
int LongestSearchableRun(const std::string& term);
// True when every character is a letter, digit, punctuation character or white space.
bool CheckSearchCharacters(const std::string& term);

// The date box rule: "m/d/yy" .. "mm/dd/yy", month 1-12, day 1-31, year 01-99.
// Whether the day exists in that month is not tested.
bool CheckDateText(const std::string& text);
// The date of an acceptable date box text (the year with its century).
bool DateTextToSearchDate(const std::string& text, SSearchDate& date);
// True when end is not earlier than start (both acceptable date texts).
bool DateRangeInOrder(const std::string& start, const std::string& end);

// Rules the search pages enforce, and their messages.
enum class SearchInputError {
    None,
    TooFewSearchable,   // longest searchable run under 3
    InvalidCharacter,   // a character outside letters, digits, punctuation, white space
    TooLong,            // term longer than 65 characters
    DoubleQuote,        // a double quote typed on the simple page
    EmptyCriteria,      // Apply on the simple page with an empty box
    MixOr,              // OR while the expression holds an AND
    MixProx,            // Proximity while the expression holds AND, OR or NOT
    SecondProx,         // Proximity while an expression is already started
    NoProxValue,        // proximity value empty or not all digits
    SizeMinBad,         // "Greater than" not all digits
    SizeMaxBad,         // "Less than" not all digits
    SizeRange,          // "Less than" above 0 and below "Greater than"
    MonthsBad,          // months value empty or not all digits
    DaysBad,            // days value empty or not all digits
    StartDateBad,       // start date not acceptable
    EndDateBad,         // end date not acceptable
    DateRangeBad,       // end date earlier than start date
    Improper,           // the expression does not parse
};
const char* SearchInputMessage(SearchInputError error);
// Shows the message with an OK button (nothing for None).
void ShowSearchInputError(IPrompt& prompt, SearchInputError error);

// The term rules in the order the pages apply them: length, characters, searchable run.
SearchInputError CheckTermText(const std::string& term);
// A proximity value: one or more digits.
SearchInputError CheckProxValue(const std::string& value);
// The size boxes ("Greater than", "Less than"); an empty box holds no value.
SearchInputError CheckSizeValues(const std::string& atLeast, const std::string& atMost);
SearchInputError CheckMonthsValue(const std::string& value);
SearchInputError CheckDaysValue(const std::string& value);
SearchInputError CheckDateRange(const std::string& start, const std::string& end);

// Builders of the canonical text the pages produce.
std::string QuotedTerm(const std::string& term);
// "FullText(" + quoted term + " " + word + " " ("PROX" gets no trailing blank).
std::string FirstTermText(const std::string& term, const std::string& operatorWord);
// quoted term + " " + word + " " for AND, OR and NOT.
std::string FurtherTermText(const std::string& term, const std::string& operatorWord);
// "[" + distance + "] ", directly after "PROX".
std::string ProxDistanceText(const std::string& distance);
// quoted term + ")".
std::string ClosingTermText(const std::string& term);
// "FullText(" + quoted term + ")" (the simple page).
std::string SingleTermExpression(const std::string& term);
std::string NameItem(const std::string& text);
std::string SizeAtLeastItem(const std::string& n);
std::string SizeAtMostItem(const std::string& n);
std::string DateRangeItem(const std::string& start, const std::string& end);
// within: "Months <= n" (changed within the previous n months), else "Months >= n".
std::string MonthsItem(bool within, const std::string& n);
std::string DaysItem(bool within, const std::string& n);
// "Document(" + items joined by ", " + ")"; no items give "" (an empty part is dropped).
std::string DocumentPart(const std::vector<std::string>& items);
// The full-text part, ", ", the document part; either may be empty.
std::string JoinExpressionParts(const std::string& fullText, const std::string& document);

// The history rule: an earlier identical entry is removed and the expression goes
// to the head (most recent first).
void PutInSearchHistory(std::vector<std::string>& history, const std::string& expression);
// An expression that parsed: into the current Library's history, then the configuration
// files are saved. False when there is no current Library or saving failed.
bool RememberSearch(CTallowfinApp& app, const std::string& expression);

// Where and why a typed expression is not the language.
struct SSearchParseError {
    int m_nColumn = 0;        // 1-based character of the typed text (UTF-8 characters), 0 when none
    std::string m_strDetail;  // what was expected there, or the rule the expression breaks
};
// "Improper search criteria.\n" + "At character N: " + detail + "." (the second line
// in place of the dialog's "Try again."): the text both front ends show.
std::string ImproperCriteriaText(const SSearchParseError& error);

// Reads a typed expression and gives its canonical form, the text the search pages
// would have written for it. The language as typed:
//
//   expression := blanks part blanks [ "," blanks part blanks ]   (each kind once, any order)
//   part       := "FullText" blanks "(" blanks fulltext blanks ")"
//               | "Document" blanks "(" blanks item { blanks "," blanks item } blanks ")"
//   fulltext   := [ "NOT" blanks ] term { blanks operator blanks term }
//   operator   := "AND" | "OR" | "NOT" | "AND" blanks "NOT" (the same as "NOT")
//               | "PROX" blanks "[" blanks digits blanks "]"
//   term       := '"' 1 to 65 characters, neither '"' nor ")" '"'
//   item       := "Name" blanks "=" blanks '"' text, neither '"' nor ")" '"'
//               | "Size" blanks ( "=>" | ">=" | "<=" | "=<" ) blanks digits
//               | "Date" [ ":" ] blanks date blanks "-" blanks date
//               | ( "Months" | "Days" ) blanks ( "<=" | "=<" | ">=" | "=>" ) blanks digits
//   date       := month "/" day "/" yy   (1-2 digits 1-12, 1-2 digits 1-31, 2 digits 01-99)
//
// blanks are any run of white space, possibly none; keywords and operator words are
// read in any case. The search pages' rules hold as well: each term passes CheckTermText
// (65 characters, its characters, a run of 3 searchable ones) and holds neither "*?"
// nor "?*"; OR is not mixed with AND or NOT; PROX stands alone between exactly two
// terms; each document item appears once, at most one of Date, Months and Days; a
// "Size <=" above 0 is not below "Size =>"; a Date range does not end before it starts.
// The canonical form writes keywords as "FullText(", "Document(", " AND ", " OR ",
// " NOT ", " PROX[n] ", "Name=\"...\"", "Size => n", "Size <= n", "Date: a - b",
// "Months <= n" (or >=), "Days <= n" (or >=), items in the order Name, Size =>, Size <=,
// date item, and the full-text part first, joined by ", ". Terms, names, numbers and
// dates keep their text as typed.
bool CanonicalSearchText(const std::string& typed, std::string& canonical, SSearchParseError& error);

// Parses a whole expression (as CanonicalSearchText reads it). Terms are appended to
// terms, the PROX distance goes to proximity and the document items to filter (which is
// reset first). now is the local date-time the date items count from. On failure error
// (when given) says where and why; on success canonical (when given) is the expression's
// canonical form, the form to keep in the history.
bool ParseSearchText(const std::string& expression, double now, std::vector<CSearchTerm>& terms, int& proximity,
                     CDocumentFilter& filter, SSearchParseError* error = nullptr, std::string* canonical = nullptr);

}  // namespace tallowfin
