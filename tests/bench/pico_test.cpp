// The peak memory that the benchmarks hold commands to is the command's own: a probe that takes
// 250 MB reads as that much, and one that takes nothing as a few megabytes, from a measuring
// process that holds 300 MB itself; so a memory target of twice the small run is missed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "pico.h"

namespace {

TEST(PicoDeMemoria, IsTheCommandsOwnHoweverMuchTheMeasuringProcessHolds) {
    std::vector<char> lastro(300u << 20, 1);  // every page touched
    benchmark::DoNotOptimize(lastro.data());
    const auto pasta = std::filesystem::temp_directory_path();
    const bancada::Execucao grande =
        bancada::executaMedindo(pasta, bancada::lancador(), bancada::argumentosDaSonda(250));
    const bancada::Execucao pequena =
        bancada::executaMedindo(pasta, bancada::lancador(), bancada::argumentosDaSonda(0));
    ASSERT_TRUE(grande.sucesso);
    ASSERT_TRUE(pequena.sucesso);
    EXPECT_GE(grande.picoMB, 250);
    EXPECT_LT(grande.picoMB, 280);
    EXPECT_LT(pequena.picoMB, 25);
    EXPECT_GT(grande.picoMB / pequena.picoMB, 2);
}

TEST(PicoDeMemoria, ACommandThatFailsOrCannotStartIsARunThatFailed) {
    const auto pasta = std::filesystem::temp_directory_path();
    const struct {
        const char* programa;
        bool sucesso;
    } casos[] = {{"/bin/true", true}, {"/bin/false", false}, {"/nao/existe", false}};
    for (const auto& caso : casos)
        EXPECT_EQ(bancada::executaMedindo(pasta, caso.programa, {}).sucesso, caso.sucesso)
            << caso.programa;
}

}  // namespace
