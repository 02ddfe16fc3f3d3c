#include "disco/somas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "temporario.h"

namespace {

// What a coreutils program (md5sum, sha1sum) prints for `caminho`: its first word.
std::string somaDe(const std::string& programa, const std::filesystem::path& caminho) {
    const std::string comando = programa + " '" + caminho.string() + "'";
    FILE* canal = ::popen(comando.c_str(), "r");
    if (!canal) return "";
    std::string saida;
    char bloco[256];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, canal)) > 0;)
        saida.append(bloco, n);
    ::pclose(canal);
    return saida.substr(0, saida.find(' '));
}

// The three sums of a file, each hash on its own thread fed block by block, against the
// coreutils programs and the CRC32 of the whole: sizes around a block and past the blocks that
// the threads keep in flight, so that a block handed over twice, lost, or taken before it was
// read shows.
TEST(SomasTest, EachHashOnItsThreadSumsEveryBlockOnceInOrder) {
    constexpr std::size_t kBloco = somas::SomasEmParalelo::kTamanhoDoBloco;
    teste::PastaTemporaria pasta;
    std::mt19937_64 sorteio(7);
    for (const std::size_t tamanho : {std::size_t{0}, std::size_t{1}, std::size_t{63}, kBloco - 1,
                                      kBloco, kBloco + 1, 9 * kBloco + 13, 17 * kBloco}) {
        std::string bytes(tamanho, '\0');
        for (char& c : bytes)
            c = static_cast<char>(sorteio());
        const auto caminho = pasta / ("a" + std::to_string(tamanho) + ".bin");
        teste::gravaArquivo(caminho, bytes);
        const somas::Somas s = somas::doArquivo(caminho.string());
        EXPECT_EQ(s.md5, somaDe("md5sum", caminho)) << tamanho;
        EXPECT_EQ(s.sha1, somaDe("sha1sum", caminho)) << tamanho;
        EXPECT_EQ(s.crc32, somas::crc32(0, bytes.data(), bytes.size())) << tamanho;
    }
}

// Blocks handed over by hand, and a summer dropped before its sums are taken (the path of a
// failed read): its threads stop.
TEST(SomasTest, BlocksHandedByHandAndASummerLeftUnfinished) {
    somas::SomasEmParalelo somas;
    std::string tudo;
    for (int k = 0; k < 20; ++k) {
        char* bloco = somas.bloco();
        const std::string parte = "parte " + std::to_string(k) + std::string(k * 1000, 'x');
        parte.copy(bloco, parte.size());
        somas.entrega(parte.size());
        tudo += parte;
    }
    teste::PastaTemporaria pasta;
    teste::gravaArquivo(pasta / "tudo", tudo);
    EXPECT_EQ(somas.conclui().md5, somaDe("md5sum", pasta / "tudo"));

    somas::SomasEmParalelo deixado;
    deixado.bloco()[0] = 'a';
    deixado.entrega(1);
}

TEST(SomasTest, AFileThatCannotBeReadIsNamed) {
    try {
        somas::doArquivo("/nao/existe.bin");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nao/existe.bin"), std::string::npos) << e.what();
    }
}

}  // namespace
