/*
 * Checks that clusteredOrder turns a square table of pairwise scores into one fixed order with
 * like items adjacent, and that scriptSafeJson leaves no character in JSON text that could end or
 * open markup inside a script.
 */
#include "results_page.h"
#include "score_clustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// The positions of the items in the order, so that a test can ask which
// items sit side by side.
std::vector<int> placeOf(const std::vector<int>& order) {
    // The inverse of the order, which must hold each index below its size once: {0, 2, 4, 1, 3}
    // gives {0, 3, 1, 4, 2}.
    std::vector<int> place(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) place[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    return place;
}

}  // namespace

TEST(ScoreClustering, PutsItemsThatAreAlikeSideBySide) {
    // Items 0, 2, 4 alike, 1 and 3 alike, the two groups apart.
    const double a = 0.9, b = 0.8, x = 0.05;
    const std::vector<std::vector<double>> s = {
        {1, x, a, x, b}, {x, 1, x, a, x}, {a, x, 1, x, b}, {x, a, x, 1, x}, {b, x, b, x, 1}};
    const std::vector<int> order = clusteredOrder(s);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 1, 3}));
    const std::vector<int> place = placeOf(order);
    EXPECT_EQ(std::abs(place[1] - place[3]), 1);
}

TEST(ScoreClustering, TiesAndMissingScoresGiveOneOrder) {
    const double nan = std::nan("");
    const std::vector<std::vector<double>> cases[] = {
        {},
        {{1}},
        {{1, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 1}},
        {{1, nan, 0.7}, {nan, 1, 0}, {0.7, 0, 1}},
    };
    // Equal scores keep the index order. In the last case item 0 has no score with 1 but 0.7 with
    // 2, so 2 comes next to it.
    const std::vector<int> expected[] = {{}, {0}, {0, 1, 2}, {0, 2, 1}};
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(clusteredOrder(cases[i]), expected[i]) << i;
}

TEST(ResultsPage, ScriptSafeJsonEscapesWhatEndsOrOpensMarkup) {
    // The UTF-8 bytes of U+2028 and U+2029, which have to come out escaped, while the accented
    // letter after them passes unchanged.
    const std::string line = "\xE2\x80\xA8", paragraph = "\xE2\x80\xA9";
    EXPECT_EQ(scriptSafeJson("{\"a\":\"</script><!-- & " + line + paragraph + " \xC3\xA9\"}"),
              "{\"a\":\"\\u003c/script\\u003e\\u003c!-- \\u0026 \\u2028\\u2029 \xC3\xA9\"}");
}
