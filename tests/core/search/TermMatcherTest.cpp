// The term matcher over texts held in memory: wildcards, case, word boundaries,
// white-space runs, invisible and non-text characters, candidate ranges and limits.
#include "core/search/TermMatcher.h"
#include "core/search/Occurrences.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Utf8MatchCases.h"

namespace tallowfin {
namespace {

// Compares the match offsets that the term matcher reports for small texts in memory with offsets
// written out by hand. The tabled cases go through one helper that treats the whole text as a
// single record. The tests after them call MatchTermAt directly, because they vary the available
// length, the candidate range, the skip offset or the accent folding separately. The last two
// tests take the character reader underneath by itself, and then the collection of occurrences of
// several terms with their lines and columns.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The match position of term in the whole text taken as one record, or -1.
int64_t Find(const std::string& text, const std::string& term, int skip = 0) {
    // Neither a real offset nor the -1 for no match, so a matcher that returns 1 without setting
    // the position fails the comparison visibly.
    int64_t pos = -7;
    const auto n = static_cast<int64_t>(text.size());
    // The length is passed twice: once as the text available for reading, once as the end of the
    // candidate range.
    if (MatchTermAt(term, skip, Bytes(text), n, 0, n, pos) != 1) return -1;
    return pos;
}

struct MatchCase {
    const char* name;
    // A std::string rather than a pointer, so that the NUL case can carry its explicit length of 8
    // and keep the "cat" behind the NUL.
    std::string text;
    std::string term;
    // Counted in bytes from 0. A leading star adds nothing to the match: "*cat" in "a bobcat!"
    // gives 5, the "c", not 2, where the word begins.
    int64_t expected;  // match position, -1 for none
};

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, FindsTheExpectedPosition) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(Find(c.text, c.term), c.expected) << c.name << ": term \"" << c.term << "\"";
}

// In "bcacat" the star of "b*cat" must give up the empty run and take "ca" before the rest fits.
// The case of many stars has 60 letters to share among 11 stars and no final "b", so trying every
// division would take far too long. A carriage return can begin a white-space run but not continue
// one: "\r\n   " is one blank, " \r\n" is two. Literals are split after \x10 because a following
// "a" or "c" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Terms, MatchTable,
    ::testing::Values(
        MatchCase{"whole word", "the cat sat", "cat", 4},
        MatchCase{"word inside a word", "concatenate", "cat", -1},
        MatchCase{"word followed by letters", "cats and dogs", "cat", -1},
        MatchCase{"word after a digit", "9cat", "cat", -1},
        MatchCase{"punctuation is a boundary", "(cat)", "cat", 1},
        MatchCase{"trailing star", "a catalog", "cat*", 2},
        MatchCase{"trailing star keeps the left boundary", "bobcatalog", "cat*", -1},
        MatchCase{"leading star", "a bobcat!", "*cat", 5},
        MatchCase{"leading star keeps the right boundary", "bobcats", "*cat", -1},
        MatchCase{"stars on both sides", "concatenate", "*cat*", 3},
        MatchCase{"star inside a word", "a bobcat", "b*cat", 2},
        MatchCase{"star inside a word stands for no characters too", "bcat", "b*cat", 0},
        MatchCase{"star inside a word keeps both boundaries", "bobcats abobcat", "b*cat", -1},
        MatchCase{"star inside a word runs over word characters only", "bob-cat", "b*cat", -1},
        MatchCase{"star inside a word tries every run", "bcacat", "b*cat", 0},
        MatchCase{"stars inside a word", "bobtailcat", "b*t*cat", 0},
        MatchCase{"star inside a phrase word", "new yolk york", "new yo*k york", 0},
        MatchCase{"many stars against a long word", std::string(60, 'a') + "c", "a*a*a*a*a*a*a*a*a*a*a*b", -1},
        MatchCase{"question mark, u", "cut", "c?t", 0},
        MatchCase{"question mark, a", "a cat", "c?t", 2},
        MatchCase{"question mark needs a character", "ct", "c?t", -1},
        MatchCase{"lower-case term ignores case", "The CAT", "cat", 4},
        MatchCase{"upper-case letter makes the term exact", "the cat", "Cat", -1},
        MatchCase{"exact case matches itself", "the Cat", "Cat", 4},
        MatchCase{"phrase over CR LF and blanks", "New\r\n   York", "new york", 0},
        MatchCase{"exact phrase over CR LF and blanks", "New\r\n   York", "New York", 0},
        MatchCase{"exact phrase in another case", "new\r\n   york", "New York", -1},
        MatchCase{"tabs and line feeds are one blank", "new\t\n \tyork", "new york", 0},
        MatchCase{"carriage return after a blank is a second blank", "new \r\nyork", "new york", -1},
        MatchCase{"phrase words keep their boundaries", "new yorker", "new york", -1},
        MatchCase{"star ends a phrase word", "football bar", "foo* bar", 0},
        MatchCase{"star word before a blank only", "foo bar", "foo* bar", 0},
        MatchCase{"star word keeps the next word whole", "football barn", "foo* bar", -1},
        MatchCase{"star word ended by punctuation", "football-bar", "foo* bar", -1},
        MatchCase{"leading star lifts the boundary of a lone word only", "xnew york", "*new york", -1},
        MatchCase{"leading star on every word", "xnew york", "*new *york", 1},
        MatchCase{"character 16 is invisible", "cat\x10" "alog", "catalog", 0},
        MatchCase{"character 16 at a candidate start", "\x10" "cat", "cat", 1},
        MatchCase{"a non-text character inside the word", "ca\x01t", "cat", -1},
        MatchCase{"a non-text character fails only its candidate", "c\x01 and a cat", "cat", 9},
        MatchCase{"a NUL fails only its candidate", std::string("ca\0t cat", 8), "cat", 5},
        MatchCase{"text ends before the term", "the ca", "cat", -1},
        MatchCase{"match at the very start", "cat", "cat", 0},
        // Candidates are skipped by the term's first character; these begin otherwise.
        MatchCase{"question mark first", "a cat", "?at", 2},
        MatchCase{"exact case passes over other cases", "cat CAT Cat", "Cat", 8},
        MatchCase{"term beginning with punctuation", "x (cat)", "(cat)", 2},
        MatchCase{"character 16 before the first letter", "a \x10" "cat", "cat", 3}));

TEST(MatchTermAt, Utf8TextByCharacterClasses) {
    for (const testing::Utf8MatchCase& c : testing::Utf8MatchCases()) {
        int64_t pos = -7, end = -7;
        const auto n = static_cast<int64_t>(c.text.size());
        const int found = MatchTermAt(c.term, 0, Bytes(c.text), n, 0, n, pos, &end);
        EXPECT_EQ(found ? pos : -1, c.start) << c.name;
        // The end is compared for matches only; after a miss there is no end to check.
        if (found) {
            EXPECT_EQ(end, c.end) << c.name;
        }
    }
}

// The accent rule beside the case rule, and on an index that folds no accents.
TEST(MatchTermAt, AccentsBesideCaseAndOnAnIndexWithoutAccentFolding) {
    // An accent in the term makes accents exact, yet "e" followed by the combining mark CC 81
    // still equals the single character C3 A9. Case is decided separately: "Caf\xC3\xA9" finds the
    // decomposed text with a capital and misses the one without.
    const struct {
        const char* text;
        const char* term;
        // When false, a plain letter in the term no longer stands for an accented one, while case
        // is still ignored for a lower-case term.
        bool indexFolds;
        int64_t expected;
    } cases[] = {
        {"Caf\xC3\xA9", "Cafe", true, 0},            // a capital keeps the case, not the accents
        {"CAF\xC3\x89", "Cafe", true, -1},
        {"Cafe\xCC\x81", "Caf\xC3\xA9", true, 0},
        {"cafe\xCC\x81", "Caf\xC3\xA9", true, -1},
        {"caf\xC3\xA9", "cafe", false, -1},          // an older index: accents exact
        {"cafe", "cafe", false, 0},
        {"cafe\xCC\x81", "cafe", false, -1},
        {"cafe\xCC\x81", "caf\xC3\xA9", false, 0},
        {"CAF\xC3\x89", "caf\xC3\xA9", false, 0},
        {"\xE1\xBC\x80\xCE\xB2", "\xCE\xB1\xCE\xB2", true, 0},   // ἀβ: three bytes read as α
        {"\xE1\xBC\x80\xCE\xB2", "\xCE\xAC\xCE\xB2", true, -1},  // άβ asks for another mark
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        int64_t pos = -7;
        const auto n = static_cast<int64_t>(text.size());
        const int found = MatchTermAt(c.term, 0, Bytes(text), n, 0, n, pos, nullptr, c.indexFolds);
        EXPECT_EQ(found ? pos : -1, c.expected) << c.text << " / " << c.term << " / " << c.indexFolds;
    }
    // 'Y' means accents must match exactly. Either an accent in the term or an index without
    // folding is enough to require it.
    EXPECT_EQ(AccentRuleFor("cafe", true), 'N');
    EXPECT_EQ(AccentRuleFor("cafe", false), 'Y');
    EXPECT_EQ(AccentRuleFor("caf\xC3\xA9", true), 'Y');
}

TEST(MatchTermAt, BoundaryChecksSeeNothingPastTheAvailableText) {
    const std::string text = "catalog";
    int64_t pos = -1;
    // Only "cat" is available: the letters beyond it are not part of the text.
    EXPECT_EQ(MatchTermAt("cat", 0, Bytes(text), 3, 0, 3, pos), 1);
    EXPECT_EQ(pos, 0);
    // With all 7 bytes available, the "a" at offset 3 continues the word and the right boundary
    // fails.
    EXPECT_EQ(MatchTermAt("cat", 0, Bytes(text), 7, 0, 7, pos), 0);
}

// The first candidate is the range start less the skip offset: start 6 with skip 3 tries offset 3,
// where "of" begins.
TEST(MatchTermAt, CandidatesRunFromStartToEndLessTheSkipOffset) {
    //                       0123456789012345
    const std::string text = "xx of the people";
    const auto n = static_cast<int64_t>(text.size());
    int64_t pos = -1;
    // "of " is skipped by the index: a record starting at "the" still finds the term.
    EXPECT_EQ(MatchTermAt("of the people", 3, Bytes(text), n, 6, n, pos), 1);
    EXPECT_EQ(pos, 3);
    // The first candidate is now 7 - 3 = 4, one past the "o".
    EXPECT_EQ(MatchTermAt("of the people", 3, Bytes(text), n, 7, n, pos), 0);
    EXPECT_EQ(MatchTermAt("of the people", 0, Bytes(text), n, 6, n, pos), 0);

    //                        0123456
    const std::string text2 = "aaa cat";
    // A candidate must begin before the record end; the match itself may run past it.
    EXPECT_EQ(MatchTermAt("cat", 0, Bytes(text2), 7, 0, 4, pos), 0);
    // The candidate at 4 lies below the end 5, though its match covers offsets 4 to 6.
    EXPECT_EQ(MatchTermAt("cat", 0, Bytes(text2), 7, 0, 5, pos), 1);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(MatchTermAt("cat", 0, Bytes(text2), 7, 5, 7, pos), 0);
}

// The limit here is 256 + 65 = 321. A "york" at 300 ends at 304 and is accepted; one at 330 ends
// at 334 and is refused. The blanks between the words are read as one, so only the distance in
// bytes decides.
TEST(MatchTermAt, MatchRunsAtMost65CharactersPastTheRecordInAFullWindow) {
    // "new" near the end of record 0, "york" after a long white-space run.
    std::string text(900, 'x');
    for (int i = 240; i < 360; ++i) text[static_cast<size_t>(i)] = ' ';
    text.replace(250, 3, "new");
    text.replace(300, 4, "york");  // within 65 of 256
    int64_t pos = -1;
    EXPECT_EQ(MatchTermAt("new york", 0, Bytes(text), 900, 0, 256, pos), 1);
    EXPECT_EQ(pos, 250);
    // Blanks out the first "york", so that the white space from "new" to offset 330 is unbroken
    // and only the limit can prevent the match.
    text.replace(300, 4, "    ");
    text.replace(330, 4, "york");  // ends at 334, past 256 + 65
    EXPECT_EQ(MatchTermAt("new york", 0, Bytes(text), 900, 0, 256, pos), 0);
    // A shorter text lets the match run to its end.
    EXPECT_EQ(MatchTermAt("new york", 0, Bytes(text), 700, 0, 256, pos), 1);
}

TEST(NextTextChar, ReadsWhiteSpaceRunsAsOneBlankAndSkipsCharacter16) {
    // "a" is at 0, the white-space run with its characters 16 fills 1 to 6, "B" is at 7 and the
    // non-text character at 8.
    const std::string text = "a\x10\r\n\x10 \tB\x01";
    const auto n = static_cast<int64_t>(text.size());
    int64_t p = 0;
    // Rule 'N' returns letters in upper case; 'Y' returns them as written. Each call moves p
    // forward, so the order of these calls matters.
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'N'), 'A');
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'N'), ' ');
    EXPECT_EQ(p, 7);
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'Y'), 'B');
    // A non-text character gives 0, distinct from kTextEnd, which comes only once the bytes are
    // used up.
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'Y'), 0);
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'Y'), kTextEnd);
    p = 0;
    EXPECT_EQ(NextTextChar(Bytes(text), p, n, n, 'Y'), 'a');
}

// The end of a match, and every occurrence of the terms with its line and column.
TEST(Occurrences, EveryMatchWithItsLineAndColumn) {
    const std::string text = "catalog cat\r\nbobcat CAT\nno\ncat";
    // "dog" matches nothing but keeps its place, so the hit for "b*cat" must carry index 2.
    std::vector<CSearchTerm> terms{{"cat*", 0, 'A'}, {"dog", 0, 'N'}, {"b*cat", 0, 'A'}};
    const std::vector<COccurrence> found = FindOccurrences(text, terms);
    // Hits come in text order, whichever term they belong to. Offsets count from 0, lines and
    // columns from 1: "CAT" at 20 on the line beginning at 13 has column 20 - 13 + 1 = 8. The
    // trailing star adds to the length, so "cat*" covers all 7 letters of "catalog".
    struct Want { int term; int64_t offset, length, line, column; } want[] = {
        {0, 0, 7, 1, 1}, {0, 8, 3, 1, 9}, {2, 13, 6, 2, 1}, {0, 20, 3, 2, 8}, {0, 27, 3, 4, 1},
    };
    // Stops the test on a different count, since the loop would otherwise index past the end of
    // want.
    ASSERT_EQ(found.size(), std::size(want));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].m_nTerm, want[i].term) << i;
        EXPECT_EQ(found[i].m_nOffset, want[i].offset) << i;
        EXPECT_EQ(found[i].m_nLength, want[i].length) << i;
        EXPECT_EQ(found[i].m_nLine, want[i].line) << i;
        EXPECT_EQ(found[i].m_nColumn, want[i].column) << i;
    }
    // The line is returned without its CR LF.
    EXPECT_EQ(LineAt(text, 9), "catalog cat");
    EXPECT_EQ(LineAt(text, 27), "cat");
    EXPECT_EQ(LineAt(text, 25), "no");
}

}  // namespace
}  // namespace tallowfin
