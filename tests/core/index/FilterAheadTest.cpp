// Extraction ahead hands over, in file order, exactly the texts the filter gives, with
// any window and any pattern of documents taken or passed over.
#include "core/index/FilterAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/index/PdfFilter.h"

namespace tallowfin {
namespace {

std::string Fixture(const std::string& name) { return std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/" + name; }

TEST(FilterAhead, HandsOverTheFiltersTextsInFileOrder) {
    const char* names[] = {"long.pdf", "two-pages.pdf", "damaged.pdf", "long.pdf", "encrypted.pdf",
                           "nocopy.pdf", "two-pages.pdf", "long.pdf", "title-hex.pdf", "long.pdf"};
    std::vector<std::pair<int, std::string>> documents;
    std::vector<std::pair<int, std::string>> expected;  // by document: the filter's result and text
    for (int i = 0; i < 10; ++i) {
        documents.emplace_back(3 * i + 1, Fixture(names[i]));  // file numbers with gaps between them
        std::string text;
        const int rc = ExtractPdfTextQuietly(documents.back().second, text);
        expected.emplace_back(rc, text);
    }
    ASSERT_EQ(expected[0].first, 1);
    ASSERT_NE(expected[2].first, 1);  // the damaged one gives no text
    struct Case {
        int workers;
        size_t budget;  // 1: one extraction at a time, each waiting for the text before it
        std::vector<int> taken;  // indexes into documents, ascending
    } cases[] = {
        {1, CFilterAhead::kDefaultBudget, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, CFilterAhead::kDefaultBudget, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 1, {1, 3, 7, 9}},
        {3, CFilterAhead::kDefaultBudget, {6, 7, 9}},
        {2, 20000, {0, 2, 3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, budget " << c.budget);
        CFilterAhead ahead(c.workers, c.budget);
        ahead.Start(documents);
        for (int i : c.taken) {
            std::string text = "stale";
            const size_t at = static_cast<size_t>(i);
            if (ahead.Take(documents[at].first, text)) {
                EXPECT_EQ(expected[at].first, 1) << i;
                EXPECT_EQ(text, expected[at].second) << i;
            } else {
                EXPECT_EQ(text, "stale") << i;  // left to the caller, untouched
            }
        }
    }
    // Without workers every document is left to the caller.
    CFilterAhead none(0);
    none.Start(documents);
    std::string text;
    EXPECT_FALSE(none.Take(1, text));
}

}  // namespace
}  // namespace tallowfin
