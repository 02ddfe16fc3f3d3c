// The team of threads that whole-image work runs on.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/paralelo.h"

namespace {

TEST(EquipeTest, EveryRoundRunsEachPartOnceEachOnAThreadOfItsOwn) {
    for (const std::size_t tamanho : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        paralelo::Equipe equipe(tamanho);
        ASSERT_EQ(equipe.tamanho(), tamanho);
        for (int rodada = 0; rodada < 200; ++rodada) {
            std::vector<std::atomic<int>> vezes(tamanho);
            std::vector<std::thread::id> threads(tamanho);
            equipe.executa([&](std::size_t parte) {
                ++vezes[parte];
                threads[parte] = std::this_thread::get_id();
            });
            for (std::size_t p = 0; p < tamanho; ++p)
                ASSERT_EQ(vezes[p], 1) << tamanho << ", " << rodada << ", " << p;
            EXPECT_EQ(threads[0], std::this_thread::get_id());
            EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), tamanho);
        }
    }
}

TEST(EquipeTest, TheLowestFailingPartsErrorIsRaisedAfterAllEndedAndTheTeamGoesOn) {
    paralelo::Equipe equipe(5);
    std::atomic<int> terminadas{0};
    try {
        equipe.executa([&](std::size_t parte) {
            if (parte == 3 || parte == 1)
                throw std::runtime_error("parte " + std::to_string(parte));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++terminadas;
        });
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "parte 1");
    }
    EXPECT_EQ(terminadas, 3);
    std::atomic<int> depois{0};
    equipe.executa([&](std::size_t) { ++depois; });
    EXPECT_EQ(depois, 5);
}

}  // namespace
