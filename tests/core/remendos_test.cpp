// Patches: made from two images and applied back, both formats, with the checks that refuse a
// wrong base or a damaged patch before anything is written.
#include "remendos/remendos.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>

#include "disco/chamadas.h"
#include "disco/imagem.h"
#include "disco/somas.h"
#include "erros.h"
#include "filho.h"
#include "iso_teste.h"
#include "remendos/comum.h"
#include "remendos/registro.h"
#include "temporario.h"

namespace {

using remendos::Formato;

class RemendosTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 gerador(5);
        std::string dados(40 * 2048, '\0');
        for (char& c : dados)
            c = static_cast<char>(gerador());
        original_ = teste::imagemBruta(dados);
        teste::gravaArquivo(pasta_ / "a.bin", original_);
    }

    std::string caminho(const std::string& nome) { return (pasta_ / nome).string(); }
    std::string le(const std::string& nome) { return teste::leArquivo(pasta_ / nome); }
    void grava(const std::string& nome, const std::string& bytes) {
        teste::gravaArquivo(pasta_ / nome, bytes);
    }
    remendos::Resumo cria(const std::string& modificada, const std::string& saida, Formato formato,
                          bool desfazer = true) {
        return remendos::cria(caminho("a.bin"), caminho(modificada), caminho(saida),
                              {formato, "Tradução de teste", desfazer});
    }

    teste::PastaTemporaria pasta_;
    std::string original_;
};

std::string nomeDoRemendo(Formato formato) {
    return formato == Formato::Ppf ? "r.ppf" : formato == Formato::Bps ? "r.bps" : "r.xdelta";
}

// The changes each case makes to the original, and the image they make.
struct Mudanca {
    const char* caso;
    std::vector<std::pair<std::size_t, std::string>> trechos;
};

std::string aplicaMudanca(std::string imagem, const Mudanca& m) {
    for (const auto& [p, bytes] : m.trechos)
        imagem.replace(p, bytes.size(), bytes);
    return imagem;
}

const Mudanca kMudancas[] = {
    {"scattered bytes", {{47064, "ABC"}, {52000, "x"}, {90000, "yz"}}},
    {"a run longer than a record", {{60000, std::string(600, 'R')}}},
    {"a run across a 4 KiB page", {{3 * 4096 - 4, "PAGINA!!"}}},
    {"the last byte of the image", {{40 * 2352 - 1, "!"}}},
    {"sector 16, where the block check reads", {{0x9320 + 10, "PVD"}}},
};

TEST_F(RemendosTest, APatchFromTwoImagesMakesTheSecondFromTheFirst) {
    for (Formato formato : {Formato::Ppf, Formato::Bps, Formato::Xdelta})
        for (const Mudanca& m : kMudancas) {
            const std::string nome = remendos::nomeDoFormato(formato) + ", " + m.caso;
            const std::string modificada = aplicaMudanca(original_, m);
            grava("b.bin", modificada);
            const std::string remendo = nomeDoRemendo(formato);
            std::filesystem::remove(pasta_ / remendo);
            cria("b.bin", remendo, formato);

            // Into a copy, and in place.
            std::filesystem::remove(pasta_ / "c.bin");
            remendos::aplica(caminho("a.bin"), caminho(remendo), caminho("c.bin"));
            EXPECT_EQ(le("c.bin"), modificada) << nome;
            EXPECT_EQ(le("a.bin"), original_) << nome;
            remendos::aplica(caminho("a.bin"), caminho(remendo), std::nullopt);
            EXPECT_EQ(le("a.bin"), modificada) << nome;
            EXPECT_FALSE(std::filesystem::exists(caminho("a.bin.remendo-diario"))) << nome;
            grava("a.bin", original_);
        }
}

// The fixture's real disc image and its copy with three bytes changed and their sectors'
// error correction recomputed, through every format.
TEST_F(RemendosTest, TheFixtureImagesGoThroughEveryFormat) {
    const std::string base = REMENDO_FIXTURES "/edc/valid.bin";
    const std::string corrigida = REMENDO_FIXTURES "/edc/patched-fixed.bin";
    for (Formato formato : {Formato::Ppf, Formato::Bps, Formato::Xdelta}) {
        const std::string remendo = caminho(nomeDoRemendo(formato));
        remendos::cria(base, corrigida, remendo, {formato, "", true});
        std::filesystem::remove(pasta_ / "c.bin");
        remendos::aplica(base, remendo, caminho("c.bin"));
        EXPECT_EQ(le("c.bin"), teste::leArquivo(corrigida)) << remendos::nomeDoFormato(formato);
    }
}

// The sums of both images come with the patch, taken in the read that makes it (or, for
// xdelta, beside xdelta3's): images of several blocks, of one size and of two (the second
// longer or shorter, read past the first's end), and the patch still makes the second.
TEST_F(RemendosTest, TheSumsOfBothImagesComeWithThePatch) {
    constexpr std::size_t kMega = std::size_t{1} << 20;
    struct Caso {
        Formato formato;
        std::size_t tamanhoA, tamanhoB;
    };
    const Caso casos[] = {
        {Formato::Ppf, 2 * kMega + 5, 2 * kMega + 5},
        {Formato::Bps, 2 * kMega + 5, 2 * kMega + 5},
        {Formato::Bps, 2 * kMega + 5, 3 * kMega + 9},
        {Formato::Bps, 3 * kMega, kMega - 1},
        {Formato::Xdelta, 2 * kMega + 5, 2 * kMega + 5},
        {Formato::Xdelta, kMega + 1, 2 * kMega + 3},
    };
    std::mt19937_64 gerador(11);
    for (const Caso& c : casos) {
        const std::string nome = remendos::nomeDoFormato(c.formato) + ", " +
                                 std::to_string(c.tamanhoA) + " -> " + std::to_string(c.tamanhoB);
        std::string a(c.tamanhoA, '\0');
        for (char& x : a)
            x = static_cast<char>(gerador());
        std::string b = a;
        b.resize(c.tamanhoB, 'N');
        for (std::size_t p = 1000; p < b.size(); p += 300'001)
            b[p] = static_cast<char>(b[p] ^ 0x5A);
        grava("s.bin", a);
        grava("m.bin", b);
        const std::string remendo = caminho(nomeDoRemendo(c.formato));
        std::filesystem::remove(remendo);
        remendos::OpcoesDeCriacao opcoes{c.formato, "", true};
        opcoes.somas = true;
        const remendos::Resumo r =
            remendos::cria(caminho("s.bin"), caminho("m.bin"), remendo, opcoes);
        for (const auto& [somas, arquivo] :
             {std::pair{r.somasDaOriginal, "s.bin"}, std::pair{r.somasDaModificada, "m.bin"}}) {
            ASSERT_TRUE(somas) << nome;
            const somas::Somas esperadas = somas::doArquivo(caminho(arquivo));
            EXPECT_EQ(somas->crc32, esperadas.crc32) << nome << ", " << arquivo;
            EXPECT_EQ(somas->md5, esperadas.md5) << nome << ", " << arquivo;
            EXPECT_EQ(somas->sha1, esperadas.sha1) << nome << ", " << arquivo;
        }
        std::filesystem::remove(pasta_ / "c.bin");
        remendos::aplica(caminho("s.bin"), remendo, caminho("c.bin"));
        EXPECT_EQ(le("c.bin"), b) << nome;
        // Not asked for, not taken.
        std::filesystem::remove(remendo);
        EXPECT_FALSE(
            remendos::cria(caminho("s.bin"), caminho("m.bin"), remendo, {c.formato, "", true})
                .somasDaOriginal)
            << nome;
    }
}

// An application that asks for them has the sums of the image before and of the result,
// into a copy and in place, for every format, and taking a PPF back off: the same as the sums
// of those files read on their own. Images of several blocks, changed in the last one too.
TEST_F(RemendosTest, AnApplicationHasTheSumsOfTheImageBeforeAndAfter) {
    constexpr std::size_t kTamanho = (std::size_t{2} << 20) + 5;
    std::mt19937_64 gerador(13);
    std::string a(kTamanho, '\0');
    for (char& x : a)
        x = static_cast<char>(gerador());
    std::string b = a;
    for (const std::size_t p : {std::size_t{0}, std::size_t{1} << 20, kTamanho - 3})
        b.replace(p, 3, "MUD");
    grava("m.bin", b);
    const auto confere = [&](const remendos::Resumo& r, const std::string& antes,
                             const std::string& depois, const std::string& nome) {
        ASSERT_TRUE(r.somasDaOriginal && r.somasDaModificada) << nome;
        for (const auto& [somas, bytes] :
             {std::pair{*r.somasDaOriginal, antes}, std::pair{*r.somasDaModificada, depois}}) {
            grava("esperado.bin", bytes);
            const somas::Somas esperadas = somas::doArquivo(caminho("esperado.bin"));
            EXPECT_EQ(somas.crc32, esperadas.crc32) << nome;
            EXPECT_EQ(somas.md5, esperadas.md5) << nome;
            EXPECT_EQ(somas.sha1, esperadas.sha1) << nome;
        }
    };
    for (Formato formato : {Formato::Ppf, Formato::Bps, Formato::Xdelta}) {
        const std::string nome = remendos::nomeDoFormato(formato);
        grava("s.bin", a);
        const std::string remendo = caminho(nomeDoRemendo(formato));
        std::filesystem::remove(remendo);
        remendos::cria(caminho("s.bin"), caminho("m.bin"), remendo, {formato, "", true});

        std::filesystem::remove(pasta_ / "c.bin");
        confere(remendos::aplica(caminho("s.bin"), remendo, caminho("c.bin"), true), a, b,
                nome + ", into a copy");
        EXPECT_EQ(le("c.bin"), b) << nome;
        confere(remendos::aplica(caminho("s.bin"), remendo, std::nullopt, true), a, b,
                nome + ", in place");
        EXPECT_EQ(le("s.bin"), b) << nome;
        if (formato == Formato::Ppf) {
            confere(remendos::desfaz(caminho("s.bin"), remendo, true), b, a, nome + ", undone");
            EXPECT_EQ(le("s.bin"), a) << nome;
        }
        grava("s.bin", a);
        EXPECT_FALSE(remendos::aplica(caminho("s.bin"), remendo, caminho("d.bin")).somasDaOriginal);
        std::filesystem::remove(pasta_ / "d.bin");
    }
}

TEST_F(RemendosTest, PpfRecordsHoldAtMost255BytesAndItsUndoTakesThePatchOff) {
    std::string modificada = original_;
    for (std::size_t k = 60000; k < 60600; ++k)  // every byte changed
        modificada[k] = static_cast<char>(~modificada[k]);
    grava("b.bin", modificada);
    const remendos::Resumo r = cria("b.bin", "r.ppf", Formato::Ppf);
    EXPECT_EQ(r.registros, 3);  // 255 + 255 + 90
    EXPECT_EQ(r.bytes, 600);
    EXPECT_TRUE(r.verificacaoDeBloco);
    const remendos::Resumo lido = remendos::le(caminho("r.ppf"));
    EXPECT_EQ(lido.descricao, "Tradução de teste");
    // In the file, in Windows-1252 as the patchers that show it read it, padded with spaces.
    EXPECT_EQ(teste::leArquivo(pasta_ / "r.ppf").substr(6, 50),
              "Tradu\xE7\xE3o de teste" + std::string(33, ' '));
    // A description is cut at 50 bytes, one a letter.
    remendos::cria(caminho("a.bin"), caminho("b.bin"), caminho("longa.ppf"),
                   {Formato::Ppf, std::string(49, 'x') + "ção", true});
    EXPECT_EQ(remendos::le(caminho("longa.ppf")).descricao, std::string(49, 'x') + "ç");
    EXPECT_EQ(lido.registros, 3);
    EXPECT_TRUE(lido.desfazer);
    EXPECT_EQ(std::filesystem::file_size(pasta_ / "r.ppf"), 60u + 1024 + 3 * 9 + 2 * 600);

    // Taken off only when it is on.
    EXPECT_EQ(teste::mensagemDe([&] { remendos::desfaz(caminho("a.bin"), caminho("r.ppf")); }),
              "O remendo " + caminho("r.ppf") +
                  " não é para esta imagem: ele não está aplicado nela (os bytes na posição "
                  "60000 não são os dele); nada foi gravado");
    remendos::aplica(caminho("a.bin"), caminho("r.ppf"), std::nullopt);
    remendos::desfaz(caminho("a.bin"), caminho("r.ppf"));
    EXPECT_EQ(le("a.bin"), original_);

    cria("b.bin", "sem.ppf", Formato::Ppf, false);
    EXPECT_EQ(teste::mensagemDe([&] { remendos::desfaz(caminho("a.bin"), caminho("sem.ppf")); }),
              "O remendo " + caminho("sem.ppf") +
                  " foi feito sem os bytes originais e não pode ser desfeito");
}

TEST_F(RemendosTest, AWrongBaseIsRefusedAndNothingIsWritten) {
    grava("b.bin", aplicaMudanca(original_, kMudancas[0]));
    cria("b.bin", "r.ppf", Formato::Ppf);
    cria("b.bin", "r.bps", Formato::Bps);
    cria("b.bin", "sem.ppf", Formato::Ppf, false);
    cria("b.bin", "r.xdelta", Formato::Xdelta);

    std::string outra = original_;
    outra[0x9320 + 100] ^= 1;  // only the block check sees it
    grava("outra.bin", outra);
    std::string curta = original_.substr(0, 39 * 2352);
    grava("curta.bin", curta);
    const std::string base = "O remendo " + caminho("");
    const struct {
        const char* imagem;
        const char* remendo;
        std::string dito;
    } casos[] = {
        {"outra.bin", "sem.ppf",
         "sem.ppf não é para esta imagem: os 1024 bytes em 0x9320 (a verificação de bloco do "
         "PPF) são outros; nada foi gravado"},
        {"b.bin", "r.ppf",  // the patched image: applied twice
         "r.ppf parece já ter sido aplicado a esta imagem (os bytes dele já estão nela); nada "
         "foi gravado"},
        {"outra.bin", "r.ppf",
         "r.ppf não é para esta imagem: os 1024 bytes em 0x9320 (a verificação de bloco do "
         "PPF) são outros; nada foi gravado"},
        {"outra.bin", "r.bps",
         "r.bps não é para esta imagem: o CRC32 da imagem é " +
             somas::hex32(somas::crc32(0, outra.data(), outra.size())) +
             ", e o do original do remendo, " +
             somas::hex32(somas::crc32(0, original_.data(), original_.size())) +
             "; nada foi gravado"},
        {"curta.bin", "r.bps",
         "r.bps não é para esta imagem: o original do remendo tem 94080 bytes, e a imagem, "
         "91728; nada foi gravado"},
        {"outra.bin", "r.xdelta",  // xdelta checks the result, which the wrong byte spoils
         "r.xdelta não é para esta imagem: o resultado não confere com a verificação que o "
         "remendo guarda; nada foi gravado"},
        {"curta.bin", "r.xdelta",
         "r.xdelta não é para esta imagem: a imagem é menor que a original de que o remendo foi "
         "feito; nada foi gravado"},
    };
    for (const auto& c : casos) {
        const std::string antes = le(c.imagem);
        EXPECT_EQ(teste::mensagemDe([&] {
                      remendos::aplica(caminho(c.imagem), caminho(c.remendo), std::nullopt);
                  }),
                  base + c.dito)
            << c.remendo << " em " << c.imagem;
        EXPECT_EQ(le(c.imagem), antes);
        EXPECT_EQ(teste::mensagemDe([&] {
                      remendos::aplica(caminho(c.imagem), caminho(c.remendo), caminho("d.bin"));
                  }),
                  base + c.dito);
        EXPECT_FALSE(std::filesystem::exists(pasta_ / "d.bin"));
    }
}

TEST_F(RemendosTest, ADamagedPatchIsRefused) {
    grava("b.bin", aplicaMudanca(original_, kMudancas[1]));
    cria("b.bin", "r.ppf", Formato::Ppf);
    cria("b.bin", "r.bps", Formato::Bps);
    cria("b.bin", "r.xdelta", Formato::Xdelta);
    const std::string ppf = le("r.ppf"), bps = le("r.bps"), xdelta = le("r.xdelta");
    std::string trocado = bps;
    trocado[40] ^= 0x55;
    // A record whose offset is near 2^63, after the good ones: offset + length wraps past 64 bits.
    std::string longe = ppf;
    for (int k = 0; k < 8; ++k)
        longe += static_cast<char>(k == 7 ? 0x7F : 0xFF);
    longe += std::string("\x01" "AB", 3);
    // A FILE_ID.DIZ trailer whose length reaches back past the header (but not past the file).
    const std::size_t quase = ppf.size() - 10;
    const std::string dizLongo = ppf + "@END_FILE_ID.DIZ" + static_cast<char>(quase & 0xFF) +
                                 static_cast<char>(quase >> 8);
    const std::pair<std::string, std::string> casos[] = {
        {longe, "um registro na posição 9223372036854775807 passa do fim da imagem"},
        {dizLongo, "o FILE_ID.DIZ do fim está incompleto"},
        {ppf + "@END_FILE_ID.DIZ\xFF\x7F", "o FILE_ID.DIZ do fim está incompleto"},
        {ppf.substr(0, ppf.size() - 7), "o arquivo acaba no meio do registro no byte"},
        {ppf.substr(0, 70), "o arquivo acaba no meio dos 1024 bytes da verificação de bloco"},
        {bps.substr(0, bps.size() - 3), "o CRC32 do remendo não confere"},
        {trocado, "o CRC32 do remendo não confere"},
        {xdelta.substr(0, xdelta.size() - 10),
         "está cortado ou corrompido (o xdelta3 não achou nele o que aplicar)"},
        {xdelta.substr(0, 12),
         "está cortado ou corrompido (o xdelta3 não achou nele o que aplicar)"},
        {xdelta.substr(0, 10) + "\xFF\xFF\xFF" + xdelta.substr(13),
         "está cortado ou corrompido (o xdelta3 achou nele dados inválidos)"},
        {"PPF20" + ppf.substr(5), "não é um remendo PPF 3.0, BPS ou xdelta"},
    };
    for (const auto& [bytes, dito] : casos) {
        grava("x.rem", bytes);
        const std::string mensagem = teste::mensagemDe(
            [&] { remendos::aplica(caminho("a.bin"), caminho("x.rem"), std::nullopt); });
        EXPECT_NE(mensagem.find(dito), std::string::npos) << mensagem;
        EXPECT_EQ(le("a.bin"), original_);
    }
}

TEST_F(RemendosTest, BpsChangesTheSizeIntoACopyOnly) {
    grava("b.bin", original_ + std::string(2352, 'E'));
    cria("b.bin", "r.bps", Formato::Bps);
    remendos::aplica(caminho("a.bin"), caminho("r.bps"), caminho("c.bin"));
    EXPECT_EQ(le("c.bin"), le("b.bin"));
    EXPECT_EQ(teste::mensagemDe(
                  [&] { remendos::aplica(caminho("a.bin"), caminho("r.bps"), std::nullopt); }),
              "O remendo muda o tamanho da imagem (de 94080 para 96432 bytes); aplique-o numa "
              "cópia, com -o");
    EXPECT_EQ(teste::mensagemDe([&] { cria("b.bin", "r.ppf", Formato::Ppf); }),
              "Um PPF não muda o tamanho de uma imagem: " + caminho("a.bin") +
                  " tem 94080 bytes, e " + caminho("b.bin") +
                  ", 96432; use --formato bps ou --formato xdelta");
}

// The patch of a pass is made from the sectors it wrote: one that reaches past the image's end
// (a pass that grew it) is refused, saying which formats carry it, and nothing is written.
TEST_F(RemendosTest, APassPatchOfAGrownImageIsRefusedAndNamesTheFormatsThatCarryIt) {
    const std::string setor(2352, 'N');
    for (const std::int64_t numero : {39, 40, 45}) {
        const std::map<std::int64_t, std::string> setores = {{3, setor}, {numero, setor}};
        const std::string dito = teste::mensagemDe([&] {
            remendos::criaDeSetores(caminho("a.bin"), setores, caminho("r.ppf"),
                                    {Formato::Ppf, "", true});
        });
        if (numero == 39) {
            EXPECT_EQ(dito, "sem erro");
            std::filesystem::remove(pasta_ / "r.ppf");
            continue;
        }
        EXPECT_EQ(dito, "A gravação faria a imagem " + caminho("a.bin") +
                            " crescer (de 94080 para " + std::to_string((numero + 1) * 2352) +
                            " bytes), o que um PPF não guarda; faça a mudança numa cópia e crie o "
                            "remendo com remendo criar entre as duas imagens, em BPS ou xdelta; "
                            "nada foi gravado")
            << numero;
        EXPECT_FALSE(std::filesystem::exists(pasta_ / "r.ppf")) << numero;
    }
}

// An xdelta result taken in place from xdelta3's output as it comes: one of another size,
// longer or shorter, is refused with both sizes, the image untouched.
TEST_F(RemendosTest, XdeltaInPlaceRefusesAResultOfAnotherSize) {
    for (const std::string& outra :
         {original_ + std::string(2352, 'E'), original_.substr(0, 2352 * 30)}) {
        grava("b.bin", outra);
        std::filesystem::remove(pasta_ / "r.xdelta");
        cria("b.bin", "r.xdelta", Formato::Xdelta);
        EXPECT_EQ(teste::mensagemDe([&] {
                      remendos::aplica(caminho("a.bin"), caminho("r.xdelta"), std::nullopt);
                  }),
                  "O remendo muda o tamanho da imagem (de 94080 para " +
                      std::to_string(outra.size()) + " bytes); aplique-o numa cópia, com -o");
        EXPECT_EQ(le("a.bin"), original_);
        EXPECT_FALSE(std::filesystem::exists(caminho("a.bin.remendo-diario")));
    }
}

// BPS numbers as the format spells them, for patches made by hand.
std::string numero(std::uint64_t n) {
    std::string s;
    for (;;) {
        const auto x = static_cast<char>(n & 0x7F);
        n >>= 7;
        if (n == 0) return s + static_cast<char>(0x80 | x);
        s += x;
        --n;
    }
}
std::string pequeno32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// Other tools copy from elsewhere in the source and from the target made so far.
TEST_F(RemendosTest, BpsCopiesFromTheSourceAndFromItsOwnTarget) {
    grava("s.bin", "ABCDEFGH");
    const std::string alvo = "ABCABCABHGXY";
    std::string p = "BPS1" + numero(8) + numero(alvo.size()) + numero(0);
    p += numero((3 - 1) << 2 | 0);                       // SourceRead "ABC"
    p += numero((5 - 1) << 2 | 3) + numero(0 << 1);      // TargetCopy from 0, overlapping: "ABCAB"
    p += numero((1 - 1) << 2 | 2) + numero(7 << 1);      // SourceCopy from 7: "H"
    p += numero((1 - 1) << 2 | 2) + numero(2 << 1 | 1);  // SourceCopy back to 6: "G"
    p += numero((2 - 1) << 2 | 1) + "XY";                // TargetRead
    p += pequeno32(somas::crc32(0, "ABCDEFGH", 8)) +
         pequeno32(somas::crc32(0, alvo.data(), alvo.size()));
    p += pequeno32(somas::crc32(0, p.data(), p.size()));
    grava("m.bps", p);
    remendos::aplica(caminho("s.bin"), caminho("m.bps"), caminho("t.bin"));
    EXPECT_EQ(le("t.bin"), alvo);
}

// The footer of a BPS made by hand: the source's and target's CRC32s, then the patch's own.
std::string fechaBps(std::string p, const std::string& origem, const std::string& alvo) {
    p += pequeno32(somas::crc32(0, origem.data(), origem.size())) +
         pequeno32(somas::crc32(0, alvo.data(), alvo.size()));
    return p + pequeno32(somas::crc32(0, p.data(), p.size()));
}

// A BPS that reads `inicio` bytes of `origem`, then copies `n` bytes of its own target from
// `distancia` bytes behind; and the target it makes, byte by byte as the format reads it.
std::pair<std::string, std::string> copiaDoAlvo(const std::string& origem, std::size_t inicio,
                                                std::size_t distancia, std::size_t n) {
    std::string alvo = origem.substr(0, inicio);
    for (std::size_t k = 0; k < n; ++k)
        alvo += alvo[alvo.size() - distancia];
    std::string p = "BPS1" + numero(origem.size()) + numero(alvo.size()) + numero(0);
    p += numero((inicio - 1) << 2 | 0);                                 // SourceRead
    p += numero((n - 1) << 2 | 3) + numero((inicio - distancia) << 1);  // TargetCopy
    return {fechaBps(p, origem, alvo), alvo};
}

// A TargetCopy that starts a few bytes behind the end repeats those bytes; one that starts
// further back than a block is a plain copy. Every distance and length gives the bytes that a
// copy made one byte at a time gives.
TEST_F(RemendosTest, BpsTargetCopyRepeatsWhatItOverlapsAtEveryDistance) {
    constexpr std::size_t kBloco = remendos::kBloco;
    std::mt19937 gerador(11);
    std::string origem(kBloco + 100, '\0');
    for (char& c : origem)
        c = static_cast<char>(gerador());
    grava("s.bin", origem);
    struct Caso {
        const char* caso;
        std::size_t inicio, distancia, n;
    };
    const Caso casos[] = {
        {"one byte, over several blocks", 1, 1, 3 * kBloco + 5},
        {"three bytes, past one block", 3, 3, kBloco + 7},
        {"a distance that does not divide a block", 7, 5, 2 * kBloco + 3},
        {"a pattern of 4095 bytes", 5000, 4095, kBloco + 1},
        {"a distance of a whole block", kBloco + 100, kBloco, kBloco + 9},
        {"a distance past a block, no overlap", kBloco + 100, kBloco + 50, 20},
        {"a copy shorter than its distance", 1000, 900, 10},
        {"a copy as long as its distance", 10, 10, 10},
        {"one byte from the byte just made", 1, 1, 1},
    };
    for (const Caso& c : casos) {
        const auto [remendo, alvo] = copiaDoAlvo(origem, c.inicio, c.distancia, c.n);
        grava("m.bps", remendo);
        std::filesystem::remove(pasta_ / "t.bin");
        remendos::aplica(caminho("s.bin"), caminho("m.bps"), caminho("t.bin"));
        EXPECT_TRUE(le("t.bin") == alvo) << c.caso;
    }
}

// The write calls this process has made so far (its I/O accounting), or nothing where the
// system keeps none.
std::optional<long> escritasDoProcesso() {
    std::ifstream io("/proc/self/io");
    for (std::string chave; io >> chave;) {
        long valor = 0;
        io >> valor;
        if (chave == "syscw:") return valor;
    }
    return std::nullopt;
}

// A run-length TargetCopy of 10 MB, one byte repeated, is written a block at a time, not a
// byte at a time.
TEST_F(RemendosTest, BpsRunLengthCopyIsWrittenInBlocks) {
    if (!escritasDoProcesso()) GTEST_SKIP() << "this system counts no write calls";
    grava("s.bin", "R");
    const auto [remendo, alvo] = copiaDoAlvo("R", 1, 1, 10 << 20);
    grava("m.bps", remendo);
    const long antes = *escritasDoProcesso();
    remendos::aplica(caminho("s.bin"), caminho("m.bps"), caminho("t.bin"));
    const long escritas = *escritasDoProcesso() - antes;
    EXPECT_LT(escritas, 100);  // 10 blocks of 1 MiB, and the few of the file's making
    EXPECT_TRUE(le("t.bin") == alvo);
}

// A write of a new file that the disk takes only in part, then refuses: the message says the
// disk is full (a write that takes less than asked leaves errno as it was).
TEST_F(RemendosTest, AWriteCutShortByAFullDiskSaysTheDiskIsFull) {
    std::string b = original_;
    for (std::size_t k = 0; k < b.size(); k += 3)
        b[k] = static_cast<char>(~b[k]);
    grava("b.bin", b);
    for (const Formato formato : {Formato::Ppf, Formato::Bps}) {
        const std::string remendo = nomeDoRemendo(formato);
        errno = ENOENT;  // what an earlier look for a file that is not there leaves
        chamadas::defineFalha({chamadas::Alvo::Novo, chamadas::Chamada::Escrita, 1, ENOSPC, true});
        const std::string dito = teste::mensagemDe([&] { cria("b.bin", remendo, formato); });
        chamadas::semFalha();
        EXPECT_NE(dito.find("(Disco cheio); nada foi mudado"), std::string::npos)
            << remendos::nomeDoFormato(formato) << ": " << dito;
        EXPECT_FALSE(std::filesystem::exists(pasta_ / remendo));
    }
    // The same for the target of a BPS applied into a new file.
    cria("b.bin", "r.bps", Formato::Bps);
    chamadas::defineFalha({chamadas::Alvo::Novo, chamadas::Chamada::Escrita, 1, ENOSPC, true});
    const std::string dito = teste::mensagemDe(
        [&] { remendos::aplica(caminho("a.bin"), caminho("r.bps"), caminho("c.bin")); });
    chamadas::semFalha();
    EXPECT_NE(dito.find("(Disco cheio); nada foi mudado"), std::string::npos) << dito;
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "c.bin"));
}

// The names in `pasta`, hidden ones too, in order.
std::string nomesEm(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    std::string lista;
    for (const std::string& n : nomes)
        lista += (lista.empty() ? "" : " ") + n;
    return lista;
}

// A BPS result that cannot fit is refused before a byte of it is written: one larger than any
// disc image (a few bytes of patch can declare 8 GiB), one larger than the free space of the
// file system it goes to, into a new file or in place; and a patch that fills the disk while it
// is made says the disk is full. Each leaves nothing behind.
TEST_F(RemendosTest, APatchResultThatCannotFitIsRefusedBeforeItIsWritten) {
    const std::string disco = caminho("disco");
    std::filesystem::create_directories(disco);
    grava("b.bin", aplicaMudanca(original_, kMudancas[0]));
    cria("b.bin", "r.bps", Formato::Bps);
    grava("um.bin", "R");
    {  // a byte read, then a copy of it that its header says makes 8 GiB
        std::string p = "BPS1" + numero(1) + numero((std::uint64_t{8} << 30)) + numero(0);
        p += numero(0 << 2 | 0) + numero(((std::uint64_t{8} << 30) - 2) << 2 | 3) + numero(0);
        grava("g8.bps", fechaBps(p, "R", ""));
    }
    grava("m1.bps", copiaDoAlvo("R", 1, 1, (1 << 20) - 1).first);
    std::string diferente = original_;
    for (char& c : diferente)
        c = static_cast<char>(~c);
    grava("d.bin", diferente);

    const auto resposta = teste::numDiscoPequeno(disco, "128k", [&]() -> std::string {
        std::string dito;
        const auto tenta = [&](const std::function<void()>& acao) {
            dito += teste::mensagemDe(acao) + " | " + nomesEm(disco) + "\n";
        };
        tenta([&] { remendos::aplica(caminho("um.bin"), caminho("g8.bps"), disco + "/g.bin"); });
        tenta([&] { remendos::aplica(caminho("um.bin"), caminho("m1.bps"), disco + "/m.bin"); });
        teste::gravaArquivo(disco + "/a.bin", original_);
        tenta([&] { remendos::aplica(disco + "/a.bin", caminho("r.bps"), std::nullopt); });
        tenta([&] {
            remendos::cria(caminho("a.bin"), caminho("d.bin"), disco + "/d.bps",
                           {Formato::Bps, "", true});
        });
        return dito + (teste::leArquivo(disco + "/a.bin") == original_ ? "" : "a imagem mudou\n");
    });
    if (!resposta) GTEST_SKIP() << "this machine mounts no file system for a test";
    // The free space varies.
    const std::string dito =
        std::regex_replace(*resposta, std::regex("só há \\d+ bytes"), "só há N bytes");
    EXPECT_EQ(dito,
              "O remendo " + caminho("g8.bps") +
                  " faria uma imagem de 8589934592 bytes, mais que o limite de 4294967296 bytes "
                  "(4 GiB, maior que qualquer imagem de CD ou DVD de jogo); nada foi gravado | \n"
                  "O resultado do remendo tem 1048576 bytes, e só há N bytes livres em " +
                  disco + "; nada foi gravado | \n" +
                  "O resultado do remendo tem 94080 bytes, e só há N bytes livres em " + disco +
                  "; nada foi gravado | a.bin\n" + "Não foi possível gravar o arquivo " + disco +
                  "/d.bps (Disco cheio); nada foi mudado | a.bin\n");
}

// A FILE_ID.DIZ trailer after the records is read as the trailer, not as more records.
TEST_F(RemendosTest, APpfWithAFileIdTrailerAppliesItsRecordsOnly) {
    grava("b.bin", aplicaMudanca(original_, kMudancas[0]));
    cria("b.bin", "r.ppf", Formato::Ppf);
    const std::string diz = "Traducao feita com carinho";
    std::string ppf = le("r.ppf") + "@BEGIN_FILE_ID.DIZ" + diz + "@END_FILE_ID.DIZ";
    ppf += static_cast<char>(diz.size()), ppf += '\0';
    grava("r.ppf", ppf);
    EXPECT_EQ(remendos::le(caminho("r.ppf")).registros, 3);
    EXPECT_EQ(remendos::le(caminho("r.ppf")).diz, diz);
    remendos::aplica(caminho("a.bin"), caminho("r.ppf"), caminho("c.bin"));
    EXPECT_EQ(le("c.bin"), le("b.bin"));

    // Written by Remendo itself, the same trailer.
    remendos::OpcoesDeCriacao comDiz{Formato::Ppf, "Tradução de teste", true, diz};
    remendos::cria(caminho("a.bin"), caminho("b.bin"), caminho("d.ppf"), comDiz);
    EXPECT_EQ(le("d.ppf"), ppf);
}

// The registry's formats, each at its place: the ones that code names under their names and
// endings, and every one recognising its own patches by name and by first bytes.
TEST(RegistroDeRemendos, TheNamedFormatsSitAtTheirPlacesUnderTheirNamesAndEndings) {
    const struct {
        Formato formato;
        const char* palavra;
        const char* nome;
        std::vector<std::string> arquivos;
    } casos[] = {
        {Formato::Ppf, "ppf", "PPF 3.0", {"t.ppf", "/a/T.PPF"}},
        {Formato::Bps, "bps", "BPS", {"t.bps", "jogo.Bps"}},
        {Formato::Xdelta, "xdelta", "xdelta (VCDIFF)", {"t.xdelta", "t.vcdiff", "T.VCDIFF"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(remendos::formato(c.formato).identidade().palavra, c.palavra) << c.nome;
        EXPECT_EQ(remendos::nomeDoFormato(c.formato), c.nome);
        for (const std::string& arquivo : c.arquivos)
            EXPECT_EQ(remendos::formatoDoNome(arquivo), c.formato) << arquivo;
    }
    for (const char* arquivo : {"t.xd3", "t.ppf.bin", "ppf", "t.bp", ""})
        EXPECT_EQ(remendos::formatoDoNome(arquivo), std::nullopt) << arquivo;
}

// Each word of --formato, each ending and each patch leads to one format only.
TEST(RegistroDeRemendos, NoTwoFormatsClaimOneWordEndingOrBeginning) {
    const auto lista = remendos::formatos();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const auto& a = lista[i]->identidade();
        EXPECT_FALSE(a.terminacoes.empty()) << a.nome;
        EXPECT_FALSE(a.assinatura.empty()) << a.nome;
        for (std::size_t j = i + 1; j < lista.size(); ++j) {
            const auto& b = lista[j]->identidade();
            EXPECT_NE(a.palavra, b.palavra);
            EXPECT_FALSE(a.assinatura.starts_with(b.assinatura) ||
                         b.assinatura.starts_with(a.assinatura))
                << a.nome << ", " << b.nome;
            for (const std::string_view x : a.terminacoes)
                for (const std::string_view y : b.terminacoes)
                    EXPECT_FALSE(x.ends_with(y) || y.ends_with(x)) << x << ", " << y;
        }
    }
}

TEST_F(RemendosTest, EveryFormatOfTheRegistryKnowsItsOwnPatches) {
    grava("b.bin", aplicaMudanca(original_, kMudancas[0]));
    const auto lista = remendos::formatos();
    for (std::size_t k = 0; k < lista.size(); ++k) {
        const Formato formato = remendos::formatoNaPosicao(k);
        const std::string nome = remendos::nomeDoFormato(formato);
        const std::string remendo = "r" + std::string(lista[k]->identidade().terminacoes.front());
        EXPECT_EQ(cria("b.bin", remendo, formato).formato, formato) << nome;
        EXPECT_EQ(remendos::formatoDoNome(caminho(remendo)), formato) << nome;
        EXPECT_EQ(remendos::formatoDoConteudo(caminho(remendo)), formato) << nome;
        // By its first bytes, whatever its name.
        grava("sem-nome.rem", le(remendo));
        EXPECT_EQ(remendos::le(caminho("sem-nome.rem")).formato, formato) << nome;
        remendos::aplica(caminho("a.bin"), caminho("sem-nome.rem"), caminho(nome + ".bin"));
        EXPECT_EQ(le(nome + ".bin"), le("b.bin")) << nome;
    }
}

// Only a format that can carry the bytes it replaces is taken back off; the others are named
// as not such a patch, and the image is left as it is.
TEST_F(RemendosTest, OnlyAPatchOfAFormatThatCanBeUndoneIsTakenOff) {
    grava("b.bin", aplicaMudanca(original_, kMudancas[0]));
    for (const char* remendo : {"r.bps", "r.xdelta"}) {
        cria("b.bin", remendo, *remendos::formatoDoNome(remendo));
        remendos::aplica(caminho("a.bin"), caminho(remendo), std::nullopt);
        EXPECT_EQ(teste::mensagemDe([&] { remendos::desfaz(caminho("a.bin"), caminho(remendo)); }),
                  "O arquivo " + caminho(remendo) + " não é um remendo PPF 3.0");
        EXPECT_EQ(le("a.bin"), le("b.bin")) << remendo;
        grava("a.bin", original_);
    }
}

// In place, a patch works on a file object of its own: the program's image keeps the name it
// had and stays closed. And while a pass holds the image, be it the program's image's or that
// of another file object, applying or taking off in place is refused before anything is read
// or written.
TEST_F(RemendosTest, InPlaceLeavesTheProgramsImageAloneAndIsRefusedWhileAPassHoldsIt) {
    const std::string modificada = aplicaMudanca(original_, kMudancas[0]);
    grava("b.bin", modificada);
    grava("outra.bin", original_);
    const std::string ocupada = "A imagem está sendo gravada por outro processo";
    const auto lista = remendos::formatos();
    for (std::size_t k = 0; k < lista.size(); ++k) {
        const Formato formato = remendos::formatoNaPosicao(k);
        const std::string nome = remendos::nomeDoFormato(formato);
        const std::string remendo =
            caminho("r" + std::string(lista[k]->identidade().terminacoes.front()));
        remendos::cria(caminho("a.bin"), caminho("b.bin"), remendo, {formato, "", true});
        const bool desfazivel = lista[k]->desfazivel() != nullptr;

        funcoes::arqiso.atribui(caminho("outra.bin"));
        remendos::aplica(caminho("a.bin"), remendo, std::nullopt);
        EXPECT_EQ(le("a.bin"), modificada) << nome;
        if (desfazivel) {
            remendos::desfaz(caminho("a.bin"), remendo);
            EXPECT_EQ(le("a.bin"), original_) << nome;
        }
        EXPECT_EQ(funcoes::arqiso.nome(), caminho("outra.bin")) << nome;
        EXPECT_FALSE(funcoes::arqiso.aberto()) << nome;
        grava("a.bin", original_);

        for (const bool doPrograma : {true, false}) {
            funcoes::ArquivoIso outra;
            funcoes::ArquivoIso& dona = doPrograma ? funcoes::arqiso : outra;
            dona.atribui(caminho("a.bin"));
            funcoes::Passagem passagem(dona);
            EXPECT_EQ(teste::mensagemDe(
                          [&] { remendos::aplica(caminho("a.bin"), remendo, std::nullopt); }),
                      ocupada)
                << nome;
            if (desfazivel) {
                EXPECT_EQ(teste::mensagemDe([&] { remendos::desfaz(caminho("a.bin"), remendo); }),
                          ocupada)
                    << nome;
            }
            passagem.conclui();
            EXPECT_EQ(le("a.bin"), original_) << nome;
        }
        EXPECT_FALSE(std::filesystem::exists(caminho("a.bin.remendo-diario"))) << nome;
        EXPECT_FALSE(std::filesystem::exists(caminho("a.bin.remendo-alvo"))) << nome;
    }
    funcoes::arqiso.atribui("");
}

// The second image's CRC32 from the first's and the bytes that differ, as patches of images of
// one size take it, against summing the second whole.
TEST(Crc32DaDiferenca, GivesTheSecondsSumFromTheFirstsAndTheDifferences) {
    std::mt19937 gerador(7);
    std::string a(300000, '\0');
    for (char& c : a)
        c = static_cast<char>(gerador());
    const std::pair<const char*, std::vector<std::pair<std::size_t, std::size_t>>> casos[] = {
        {"none", {}},
        {"the first and the last byte", {{0, 1}, {a.size() - 1, 1}}},
        {"scattered runs", {{10, 3}, {4095, 2}, {150000, 40}}},
        {"a run longer than what is summed at a time", {{1000, 70000}}},
    };
    for (const auto& [caso, trechos] : casos) {
        std::string b = a;
        for (auto [inicio, n] : trechos)
            for (std::size_t k = inicio; k < inicio + n; ++k)
                b[k] = static_cast<char>(b[k] ^ (1 + k % 255));
        somas::Crc32DaDiferenca diferenca;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k])
                diferenca.difere(static_cast<std::int64_t>(k),
                                 static_cast<unsigned char>(a[k] ^ b[k]));
        EXPECT_EQ(diferenca.daSegunda(somas::crc32(0, a.data(), a.size()),
                                      static_cast<std::int64_t>(a.size())),
                  somas::crc32(0, b.data(), b.size()))
            << caso;
    }
}

}  // namespace
