/*
 * Checks the functions that run before a search. One compares a matched count with the limit
 * stored in a Library, one tells whether an expression may be refined, and two cut an expression
 * into its full-text and document parts. The calls work on plain strings and counts, so no index
 * is built.
 */
#include "core/search/SearchStart.h"

#include <gtest/gtest.h>

#include "core/app/Library.h"

namespace tallowfin {
namespace {

TEST(SearchStartTest, ThresholdByCountOrPercentage) {
    const struct {
        const char* type;
        const char* value;
        int matched, items;
        bool exceeded;
    } cases[] = {
        {"F", "10", 10, 50, false}, {"F", "10", 11, 50, true},
        {"L", "20", 10, 50, false},  // 1,000 is not above 1,000
        {"L", "20", 11, 50, true},   // 1,100 > 1,000
        {"N", "10", 500, 50, false}, {"", "1", 500, 50, false},
        {"F", "", 1, 50, true},  // no value reads as 0
    };
    // Type F compares the count itself, so 11 exceeds 10. Type L compares matched * 100 with items
    // * value, as in 11 * 100 against 50 * 20.
    for (const auto& c : cases) {
        CLibrary lib;
        lib.m_strRefineType = c.type;
        lib.m_strRefineValue = c.value;
        EXPECT_EQ(ThresholdExceeded(lib, c.matched, c.items), c.exceeded) << c.type << " " << c.value << " " << c.matched;
    }
}

TEST(SearchStartTest, OnlyAndNotExpressionsAreRefinable) {
    const std::string orExpr = "FullText(\"a\" OR \"b\")", prox = "FullText(\"a\" PROX[5] \"b\")";
    EXPECT_TRUE(IsRefinable("FullText(\"abc\")", "FullText(\"abc\")"));
    EXPECT_TRUE(IsRefinable("FullText(\"a\" AND \"b\")", "FullText(\"a\" AND \"b\")"));
    EXPECT_FALSE(IsRefinable(orExpr, orExpr));
    EXPECT_FALSE(IsRefinable(prox, prox));
    EXPECT_TRUE(IsRefinable("", "Document(Size => 5)"));
}

TEST(SearchStartTest, PartsOfAnExpression) {
    const std::string both = "FullText(\"x\" AND \"y\"), Document(Name=\"a\", Size => 5)";
    EXPECT_EQ(FullTextPartOf(both), "FullText(\"x\" AND \"y\")");
    EXPECT_EQ(DocumentPartOf(both), "Document(Name=\"a\", Size => 5)");
    // An unclosed part is returned up to the end of the text.
    EXPECT_EQ(FullTextPartOf("FullText(\"x\" AND "), "FullText(\"x\" AND ");
    EXPECT_EQ(DocumentPartOf("FullText(\"x\")"), "");
    EXPECT_EQ(FullTextPartOf("Document(Days <= 7)"), "");
}

}  // namespace
}  // namespace tallowfin
