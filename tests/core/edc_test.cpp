// Sector error correction against images made by independent tools (tests/fixtures/edc).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "disco/edc.h"
#include "disco/edc_caminhos.h"
#include "edc_conferencia.h"
#include "temporario.h"

namespace {

constexpr std::size_t kSetor = 2352;

std::string fixture(const char* nome) {
    return teste::leArquivo(std::filesystem::path(REMENDO_FIXTURES) / "edc" / nome);
}

unsigned char* setor(std::string& imagem, std::size_t numero) {
    return reinterpret_cast<unsigned char*>(imagem.data() + numero * kSetor);
}

TEST(Edc, EverySectorOfAValidImageChecksAndRecomputesToItself) {
    std::string imagem = fixture("valid.bin");
    ASSERT_EQ(imagem.size(), 26 * kSetor);
    const std::string original = imagem;
    for (std::size_t k = 0; k < 26; ++k) {
        const edc::Verificacao v = edc::verifica(setor(imagem, k));
        EXPECT_EQ(v.tipo, k < 16 ? edc::Tipo::Modo2Forma2 : edc::Tipo::Modo2Forma1) << k;
        EXPECT_TRUE(v.valida()) << k;
        EXPECT_TRUE(edc::recalcula(setor(imagem, k)));
    }
    EXPECT_EQ(imagem, original);
}

TEST(Edc, AStaleImageFailsInTheTouchedSectorsAndFixingThemGivesTheReference) {
    teste::PastaTemporaria pasta;
    teste::gravaArquivo(pasta / "a.bin", fixture("patched-stale.bin"));
    funcoes::ArquivoIso imagem;
    imagem.atribui((pasta / "a.bin").string());
    imagem.abre();
    const auto problemas = edc::verificaImagem(imagem);
    ASSERT_EQ(problemas.size(), 2u);
    EXPECT_EQ(problemas[0].setor, 23);
    EXPECT_EQ(problemas[1].setor, 24);
    for (const auto& p : problemas) {
        EXPECT_EQ(p.verificacao.tipo, edc::Tipo::Modo2Forma1);
        EXPECT_FALSE(p.verificacao.edc);
        EXPECT_FALSE(p.verificacao.eccP);
        EXPECT_FALSE(p.verificacao.eccQ);
    }
    EXPECT_EQ(edc::corrigeSetores(imagem, {23, 24}), 2u);
    imagem.fecha();
    EXPECT_EQ(teste::leArquivo(pasta / "a.bin"), fixture("patched-fixed.bin"));
}

TEST(Edc, EachDamagedFieldIsDetected) {
    struct Caso {
        const char* campo;
        std::size_t byte;
        bool edc, p, q;
    };
    // P covers everything from the header to the EDC; Q is checked against the P computed anew.
    const Caso casos[] = {
        {"EDC", 2072, false, false, false},   {"P", 2100, true, false, true},
        {"Q", 2300, true, true, false},       {"subcabeçalho", 18, false, false, false},
        {"dados", 1000, false, false, false},
    };
    for (const Caso& c : casos) {
        std::string imagem = fixture("valid.bin");
        setor(imagem, 20)[c.byte] ^= 0x01;
        const edc::Verificacao v = edc::verifica(setor(imagem, 20));
        EXPECT_EQ(v.edc, c.edc) << c.campo;
        EXPECT_EQ(v.eccP, c.p) << c.campo;
        EXPECT_EQ(v.eccQ, c.q) << c.campo;
    }
    // The header takes no part in Mode 2's ECC, and the EDC does not cover it.
    std::string imagem = fixture("valid.bin");
    setor(imagem, 20)[12] ^= 0x01;
    EXPECT_TRUE(edc::verifica(setor(imagem, 20)).valida());
}

TEST(Edc, AForm2SectorWithoutEdcIsLeftAlone) {
    std::string imagem = fixture("valid.bin");
    unsigned char* s = setor(imagem, 3);
    std::memset(s + 2348, 0, 4);
    s[100] = 0x55;  // changed data: an EDC would have to change, but there is none
    const std::string antes = imagem;
    EXPECT_TRUE(edc::verifica(s).valida());
    EXPECT_FALSE(edc::recalcula(s));
    EXPECT_EQ(imagem, antes);
}

TEST(Edc, OtherSectorsAreNeverChanged) {
    std::string audio(kSetor, '\x5A');
    const std::string antes = audio;
    auto* s = reinterpret_cast<unsigned char*>(audio.data());
    EXPECT_EQ(edc::tipoDoSetor(s), edc::Tipo::Outro);
    EXPECT_TRUE(edc::verifica(s).valida());
    EXPECT_FALSE(edc::recalcula(s));
    EXPECT_EQ(audio, antes);
}

TEST(Edc, Mode1SectorsCarryTheirOwnEdcAndEcc) {
    std::string imagem = fixture("valid.bin");
    unsigned char* s = setor(imagem, 20);
    s[15] = 1;  // the same bytes as a Mode 1 sector: its EDC and ECC cover the header
    EXPECT_FALSE(edc::verifica(s).valida());
    ASSERT_TRUE(edc::recalcula(s));
    EXPECT_TRUE(edc::verifica(s).valida());
    s[13] ^= 0x01;  // in Mode 1 the header is protected
    const edc::Verificacao v = edc::verifica(s);
    EXPECT_FALSE(v.edc);
    EXPECT_FALSE(v.eccP);
}

// Sectors to compare the paths over: every sector of the fixtures, and random ones of each
// kind (random bytes under a sync and header of that kind, Form 2 with an EDC and without).
std::vector<std::string> setoresDeTeste() {
    std::vector<std::string> setores;
    for (const char* nome : {"valid.bin", "patched-stale.bin", "patched-fixed.bin"}) {
        const std::string imagem = fixture(nome);
        for (std::size_t k = 0; k + kSetor <= imagem.size(); k += kSetor)
            setores.push_back(imagem.substr(k, kSetor));
    }
    std::mt19937 gerador(2352);
    for (int k = 0; k < 300; ++k) {
        std::string s(kSetor, '\0');
        for (char& c : s)
            c = static_cast<char>(gerador());
        std::memcpy(s.data(), "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
        s[15] = static_cast<char>(k % 3 == 0 ? 1 : 2);
        s[18] = static_cast<char>(k % 3 == 2 ? 0x28 : 0x08);
        if (k % 12 == 2) std::memset(s.data() + 2348, 0, 4);  // Form 2 without an EDC
        setores.push_back(s);
    }
    return setores;
}

// The tests' own check of EDC and ECC, written apart from the program's, agrees with the
// outside images (every sector of the valid ones passes, the stale one fails in the two sectors
// it touched) and with the program in each kind of sector, whose damage it finds.
TEST(Edc, TheTestsOwnCheckAgreesWithTheOutsideImagesAndTheProgram) {
    EXPECT_TRUE(teste::setoresComCorrecaoErrada(fixture("valid.bin")).empty());
    EXPECT_TRUE(teste::setoresComCorrecaoErrada(fixture("patched-fixed.bin")).empty());
    EXPECT_EQ(teste::setoresComCorrecaoErrada(fixture("patched-stale.bin")),
              (std::vector<std::size_t>{23, 24}));
    std::vector<std::string> setores = setoresDeTeste();
    std::mt19937 gerador(7);
    for (std::size_t k = 0; k < setores.size(); ++k) {
        std::string& s = setores[k];
        edc::recalcula(reinterpret_cast<unsigned char*>(s.data()));
        EXPECT_TRUE(teste::setoresComCorrecaoErrada(s).empty()) << k;
        // A byte that the EDC covers, changed.
        const bool forma2 = s[15] == 2 && (s[18] & 0x20) != 0;
        if (forma2 && std::memcmp(s.data() + 2348, "\0\0\0\0", 4) == 0) continue;
        const std::size_t inicio = s[15] == 1 ? 12 : 24;
        const std::size_t fim = s[15] == 1 ? 2064 : forma2 ? 2348 : 2072;
        s[inicio + gerador() % (fim - inicio)] ^= 0x10;
        EXPECT_EQ(teste::setoresComCorrecaoErrada(s), (std::vector<std::size_t>{0})) << k;
    }
}


// Every path of the processor running the tests gives the plain path's bytes: the CRC over
// every length up to a sector's, the parity, and the sector functions that use them.
TEST(Edc, EveryVectorPathGivesThePlainPathsBytes) {
    const auto caminhos = edc::caminhos::disponiveis();
    const edc::caminhos::Caminho& escalar = edc::caminhos::escalar();
    const std::vector<std::string> setores = setoresDeTeste();
    for (const edc::caminhos::Caminho& caminho : caminhos) {
        SCOPED_TRACE(caminho.nome);
        for (std::size_t k = 0; k < setores.size(); ++k) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(setores[k].data());
            for (const std::size_t n :
                 {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{63}, std::size_t{64},
                  std::size_t{79}, std::size_t{2056}, std::size_t{2064}, std::size_t{2332},
                  std::size_t{kSetor}, k % kSetor})
                ASSERT_EQ(caminho.crc(bytes, n), escalar.crc(bytes, n)) << k << ", " << n;
            // The parity into places of its own, and into the sector's own places after the
            // data (where Q reads the P just written), with and without the header.
            for (const bool cabecalhoZero : {false, true}) {
                std::array<unsigned char, 172 + 104> plano{}, vetorial{};
                escalar.paridades(bytes + 12, cabecalhoZero, plano.data(), plano.data() + 172);
                caminho.paridades(bytes + 12, cabecalhoZero, vetorial.data(),
                                  vetorial.data() + 172);
                ASSERT_TRUE(plano == vetorial) << k << ", " << cabecalhoZero;
                std::string noSetor = setores[k];
                auto* s = reinterpret_cast<unsigned char*>(noSetor.data());
                caminho.paridades(s + 12, cabecalhoZero, s + 2076, s + 2248);
                ASSERT_EQ(noSetor.substr(0, 2076), setores[k].substr(0, 2076)) << k;
                ASSERT_TRUE(std::equal(plano.begin(), plano.end(), s + 2076))
                    << k << ", " << cabecalhoZero;
            }
        }
    }
    for (const edc::caminhos::Caminho& caminho : caminhos)
        for (std::size_t k = 0; k < setores.size(); ++k) {
            std::string plano = setores[k], vetorial = setores[k];
            edc::caminhos::usa(escalar);
            const edc::Verificacao v =
                edc::verifica(reinterpret_cast<unsigned char*>(plano.data()));
            const bool r = edc::recalcula(reinterpret_cast<unsigned char*>(plano.data()));
            edc::caminhos::usa(caminho);
            const edc::Verificacao w =
                edc::verifica(reinterpret_cast<unsigned char*>(vetorial.data()));
            EXPECT_EQ(edc::recalcula(reinterpret_cast<unsigned char*>(vetorial.data())), r);
            EXPECT_EQ(std::tuple(w.tipo, w.edc, w.eccP, w.eccQ),
                      std::tuple(v.tipo, v.edc, v.eccP, v.eccQ))
                << caminho.nome << ", " << k;
            EXPECT_TRUE(plano == vetorial) << caminho.nome << ", " << k;
        }
    edc::caminhos::usa(caminhos.back());
}

}  // namespace
