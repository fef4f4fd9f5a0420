#include "core/results/FindTermInText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/search/TermMatcher.h"
#include "support/Utf8MatchCases.h"

namespace tallowfin {
namespace {

struct Case {
    const char* text;
    const char* term;
    int start;  // -1: not found
    int end;
};

TEST(FindTermInText, TableOfCases) {
    const Case cases[] = {
        {"the plan and the pear", "plan", 4, 8},
        {"the plan and the pear", "pear", 17, 21},
        {"planning", "plan", -1, 0},        // whole words only
        {"planning", "plan*", 0, 4},        // the match stops before the star
        {"planning", "*ing", 5, 8},
        {"planning", "*ning", 4, 8},        // found although an earlier attempt compared into it
        {"xplan plan", "plan", 6, 10},      // the first plan is inside a word
        {"PLAN", "plan", 0, 4},             // upper-case compare
        {"a plan", "PLAN", 2, 6},
        {"plan", "p?an", 0, 4},
        {"pl", "plan", -1, 0},              // the text ends while comparing
        {"", "plan", -1, 0},
        {"a big house", "big house", 2, 11},
        {"big  house", "big house", -1, 0},  // one blank in the term is one in the text
        {"big\rhouse", "big house", 0, 9},   // a carriage return compares as a blank
        {"football bar", "foo* bar", 0, 12},
        {"football barn", "foo* bar", -1, 0},
        {"bobcat", "*cat", 3, 6},
        {"concatenate", "*cat*", 3, 6},
        {"catalog cat", "cat", 8, 11},
        {"planning house", "*plan* house", 0, 14},
        {"xplanning house", "*plan* house", -1, 0},  // the later word checks before the match again
        {"pl*n plan", "pl*a*n", 5, 9},     // every star inside a word is a wildcard
        {"pl*n plan", "p*l*n", 5, 9},
        {"a \xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD1\x80\xD0\xB8", 2, 8},  // UTF-8 letters by their fold: "При", "при"
        {"\xC3\xA9lan", "\xC3\x89LAN", 0, 5},                                  // "élan", "ÉLAN"
    };
    for (const Case& c : cases) {
        size_t start = 99, end = 99;
        const bool found = FindTermInText(c.text, c.term, start, end);
        SCOPED_TRACE(std::string("text \"") + c.text + "\" term \"" + c.term + "\"");
        ASSERT_EQ(found, c.start >= 0);
        if (found) {
            EXPECT_EQ(start, static_cast<size_t>(c.start));
            EXPECT_EQ(end, static_cast<size_t>(c.end));
        }
    }
}

// A star inside a word matches as the searcher has it: both matchers find the same
// occurrence, or none.
TEST(FindTermInText, AStarInsideAWordAsTheSearcherHasIt) {
    const Case cases[] = {
        {"a bobcat", "b*cat", 2, 8},
        {"bcat", "b*cat", 0, 4},               // the run may be empty
        {"bobcats abobcat", "b*cat", -1, 0},   // both boundaries hold
        {"bob-cat", "b*cat", -1, 0},           // the run takes word characters only
        {"bcacat", "b*cat", 0, 6},             // every length of run is tried
        {"big bobcat house", "b*cat house", 4, 16},
        {"xbobcat", "*b*cat", 1, 7},           // with a leading star
        {"bobcatalog house", "b*cat* house", 0, 16},  // with a trailing star
        {"abxbyc", "a*b*c", 0, 6},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "a*a*a*a*a*a*a*a*a*a*a*c", -1, 0},  // no exponential run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" term \"" + c.term + "\"");
        size_t start = 99, end = 99;
        const bool found = FindTermInText(c.text, c.term, start, end);
        ASSERT_EQ(found, c.start >= 0);
        const std::string_view text = c.text;
        int64_t pos = -1, posEnd = -1;
        const auto n = static_cast<int64_t>(text.size());
        const int searcher =
            MatchTermAt(c.term, 0, reinterpret_cast<const unsigned char*>(text.data()), n, 0, n, pos, &posEnd);
        ASSERT_EQ(searcher, found ? 1 : 0);
        if (!found) continue;
        EXPECT_EQ(start, static_cast<size_t>(c.start));
        EXPECT_EQ(end, static_cast<size_t>(c.end));
        EXPECT_EQ(pos, c.start);
        EXPECT_EQ(posEnd, c.end);
    }
}

TEST(FindTermInText, Utf8TextByCharacterClasses) {
    for (const testing::Utf8MatchCase& c : testing::Utf8MatchCases()) {
        size_t start = 99, end = 99;
        const bool found = FindTermInText(c.text, c.term, start, end);
        ASSERT_EQ(found, c.start >= 0) << c.name;
        if (found) {
            EXPECT_EQ(start, static_cast<size_t>(c.start)) << c.name;
            EXPECT_EQ(end, static_cast<size_t>(c.end)) << c.name;
        }
    }
}

}  // namespace
}  // namespace tallowfin
