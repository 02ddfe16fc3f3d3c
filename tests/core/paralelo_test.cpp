// The team of threads that whole-image work runs on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/paralelo.h"

namespace {

// Runs callbacks on teams of several sizes, where part 0 runs on the calling thread and each other
// part on a thread of its own. Parts run concurrently, so callbacks share only atomics or write to
// the slot of their own part number. The plain reads after a round rely on executa returning only
// once every part has ended. One team serves many rounds, even after one that threw, until
// executaPorUltimo closes it.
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
            // The delay keeps parts 0, 2 and 4 busy after 1 and 3 have thrown, so an executa that
            // returned early would leave the count below 3.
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

// After the last round each thread of the team has ended before the team does (what a thread
// keeps of its own is let go as it ends), each part having run once; no round may follow.
TEST(EquipeTest, TheLastRoundEndsTheTeamsThreads) {
    for (const std::size_t tamanho : {std::size_t{1}, std::size_t{4}}) {
        // Static because a local struct's destructor cannot use the function's automatic
        // variables; the count therefore carries over between sizes and is reset for each.
        static std::mutex trava;
        static std::condition_variable mudou;
        static std::size_t encerradas;
        struct AoEncerrar {
            ~AoEncerrar() {
                std::lock_guard t(trava);
                ++encerradas;
                mudou.notify_all();
            }
        };
        encerradas = 0;
        paralelo::Equipe equipe(tamanho);
        equipe.executa([](std::size_t) {});
        std::vector<std::atomic<int>> vezes(tamanho);
        equipe.executaPorUltimo([&](std::size_t parte) {
            ++vezes[parte];
            // Part 0 is left out because its thread is the test's own and does not end here: a
            // team of 4 gives 3 endings, a team of 1 gives none.
            if (parte != 0) {
                // Built when the thread first reaches this line and destroyed as that thread
                // exits, which makes the exit countable.
                thread_local AoEncerrar aoEncerrar;
                (void)aoEncerrar;
            }
        });
        for (std::size_t p = 0; p < tamanho; ++p)
            EXPECT_EQ(vezes[p], 1) << tamanho << ", " << p;
        {
            // (A bound only so that a fault fails instead of waiting for ever.)
            std::unique_lock t(trava);
            // The team is still in scope, so these endings cannot come from its destructor.
            EXPECT_TRUE(mudou.wait_for(t, std::chrono::minutes(1),
                                       [&] { return encerradas == tamanho - 1; }))
                << tamanho << ": " << encerradas << " ended";
        }
        EXPECT_THROW(equipe.executa([](std::size_t) {}), std::logic_error);
    }
}

}  // namespace
