// When the benchmarks add alternations: only while the ratios leave open whether their median
// keeps to the target, so that one stalled side neither decides a miss nor keeps a settled
// benchmark running.
#include <vector>

#include <gtest/gtest.h>

#include "comparacao.h"

namespace {

TEST(Alternacoes, MoreOnlyWhileTheMedianIsUndecided) {
    const struct {
        std::vector<double> razoes;
        double meta;
        bool indecisa;
    } casos[] = {
        {{1.00, 1.02, 1.01}, 1.5, false},                         // narrow and clear of the target
        {{2.40, 2.45, 2.50}, 1.5, false},                         // narrow and clearly missed
        {{1.45, 1.46, 1.47}, 1.5, true},                          // narrow but at the target
        {{1.55, 1.56, 1.57}, 1.5, true},                          // just above it
        {{1.70, 1.71, 1.72}, 1.5, true},                          // near enough for a burst of load
        {{1.00, 1.05, 5.00}, 1.5, true},                          // one stalled side out of three
        {{1.00, 1.02, 1.05, 1.01, 1.03, 1.04, 5.0}, 1.5, false},  // the same, outvoted
        {{0.90, 1.80, 1.10, 2.60, 1.00, 3.10}, 1.5, true},        // the middle half spread wide
        {{1.10}, 1.5, false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(bancada::indecisa(caso.razoes, caso.meta), caso.indecisa)
            << "mediana " << bancada::mediana(caso.razoes) << ", central "
            << bancada::dispersaoCentral(caso.razoes);
    }
}

TEST(Alternacoes, TheCentralSpreadIsThatOfTheMiddleHalf) {
    // Quartiles between ranks: 1.75 and 3.25 around a median of 2.5.
    EXPECT_DOUBLE_EQ(bancada::dispersaoCentral({4, 1, 3, 2}), 1.5 / 2.5);
    EXPECT_DOUBLE_EQ(bancada::dispersaoCentral({2, 2, 2}), 0);
    // One value far out moves the full spread, not the middle half's.
    const std::vector<double> comUmaParada{1, 1, 1, 1, 1, 1, 9};
    EXPECT_DOUBLE_EQ(bancada::dispersao(comUmaParada), 8);
    EXPECT_DOUBLE_EQ(bancada::dispersaoCentral(comUmaParada), 0);
}

}  // namespace
