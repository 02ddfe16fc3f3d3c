/*
 * Checks reads and writes of an image made of 2352-byte sectors, of which only bytes 24 to 2071
 * hold data, against real temporary files. The fixture fills a four-sector file with
 * position-dependent bytes and opens it through the shared arqiso, which leiso, gravaiso and
 * gravaLoteIso then use. Expected results come from positions written by hand or from a slow
 * byte-by-byte mapping, and writes are judged by reading the whole file back outside arqiso. The
 * ArquivoIso tests use objects of their own and cover opening, failed writes and the messages for
 * system errors.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/erro.h"
#include "disco/diario.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "temporario.h"
#include "usuario.h"

namespace {

using funcoes::arqiso;
using namespace std::string_literals;

constexpr std::int64_t kSetores = 4;

// A byte that differs between nearby positions, so that a wrong position shows.
char marca(std::int64_t p) {
    // The p / 251 term matters: 7p alone repeats every 256 bytes. Position 0 gives 0 and position
    // 256 gives 1, and a gap of 304 bytes left unskipped shifts the value by 81 or 82.
    return static_cast<char>((p * 7 + p / 251) & 0xFF);
}

std::string imagemMarcada(std::int64_t tamanho) {
    std::string s(static_cast<std::size_t>(tamanho), '\0');
    for (std::int64_t p = 0; p < tamanho; ++p)
        s[p] = marca(p);
    return s;
}

// The positions a run touches, one byte at a time, exactly as the mapping rules state them.
std::vector<std::int64_t> posicoesByteAByte(std::int64_t inicio, std::int64_t quantidade) {
    std::vector<std::int64_t> posicoes;
    std::int64_t p = inicio;
    for (std::int64_t k = 0; k < quantidade; ++k) {
        // The position is corrected before it is recorded, so a start at 2072 becomes 2376. Only
        // the exact end of a data area jumps: a start at 2100 runs on through the bytes between
        // the areas until 4424, which becomes 4728. A count of zero or less gives an empty list.
        if (p < 24)
            p = 24;
        else if (p % 2352 == 2072)
            p += 304;
        posicoes.push_back(p);
        ++p;
    }
    return posicoes;
}

// arqiso is shared by the whole program, so each test gets a fresh file opened in SetUp and closed
// in TearDown. The file must be written before it is opened, and pasta_ must stay declared before
// caminho_, whose initializer uses it.
class ImagemTest : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = imagemMarcada(kSetores * funcoes::kTamanhoSetor);
        teste::gravaArquivo(caminho_, original_);
        arqiso.atribui(caminho_.string());
        arqiso.abre();
    }
    void TearDown() override { arqiso.fecha(); }

    std::string conteudo() const { return teste::leArquivo(caminho_); }

    teste::PastaTemporaria pasta_;
    std::filesystem::path caminho_ = pasta_ / "jogo.bin";
    std::string original_;
};

// The positions are listed by hand, so this check does not depend on posicoesByteAByte being
// right.
struct CasoDeTrecho {
    std::int32_t inicio;
    std::int32_t quantidade;
    std::vector<std::int64_t> posicoes;
};

TEST_F(ImagemTest, LeisoStepsOverTheGapsBetweenDataAreas) {
    // In the first case sector 1 starts at 2352 and its data ends before 2352 + 2072 = 4424, so
    // the fifth byte comes from 2 * 2352 + 24 = 4728. Any start below 24, negative ones included,
    // reads from 24.
    const CasoDeTrecho casos[] = {
        {4420, 6, {4420, 4421, 4422, 4423, 4728, 4729}},
        {2070, 4, {2070, 2071, 2376, 2377}},
        {5, 3, {24, 25, 26}},
        {-100000, 2, {24, 25}},
        {2071, 2, {2071, 2376}},
        {2072, 2, {2376, 2377}},
        {2352 + 2072, 1, {2 * 2352 + 24}},
    };
    for (const auto& caso : casos) {
        std::string esperado;
        for (auto p : caso.posicoes)
            esperado += marca(p);
        std::string lido;
        funcoes::leiso(caso.inicio, caso.quantidade, lido);
        EXPECT_EQ(lido, esperado) << "inicio " << caso.inicio;
    }
}

TEST_F(ImagemTest, LongRunsAndStartsOutsideADataAreaFollowTheByteByByteMapping) {
    // A data area holds 2048 bytes, so 2049 bytes from 24 end with a single byte of the next
    // sector, at 2376. The start at 2100 lies outside a data area and is still read from where it
    // stands.
    const std::pair<std::int32_t, std::int32_t> casos[] = {{24, 2049},   {24, 4097}, {100, 6000},
                                                           {2100, 3000}, {0, 2352},  {2072, 4096}};
    for (auto [inicio, quantidade] : casos) {
        std::string esperado;
        for (auto p : posicoesByteAByte(inicio, quantidade))
            esperado += marca(p);
        std::string lido;
        funcoes::leiso(inicio, quantidade, lido);
        EXPECT_EQ(lido, esperado) << "inicio " << inicio << ", " << quantidade << " bytes";
    }
}

// The old contents must go even though nothing is read. INT32_MIN is there because negating it or
// subtracting from it would overflow.
TEST(Leiso, ACountOfZeroOrLessReadsNothingEvenWithoutAnOpenImage) {
    arqiso.fecha();
    for (std::int32_t quantidade : {0, -1, INT32_MIN}) {
        std::string bytes = "antigo";
        funcoes::leiso(100, quantidade, bytes);
        EXPECT_EQ(bytes, "");
    }
}

TEST_F(ImagemTest, ReadingPastTheEndFailsAndGivesNoBytes) {
    std::string bytes = "antigo";
    try {
        // The start is 9056 and the last data area ends before 9128, so 72 of the 100 bytes exist.
        // The caller must get none of them, and not its old contents either.
        funcoes::leiso(3 * 2352 + 2000, 100, bytes);
        FAIL() << "a leitura além do fim passou";
    } catch (const funcoes::Erro& e) {
        EXPECT_STREQ(e.what(), "Leitura além do fim do arquivo");
    }
    EXPECT_EQ(bytes, "");
}

TEST_F(ImagemTest, GravaisoWritesEachPairAsOneByteAndIgnoresAnOddLastDigit) {
    // The s suffix keeps the zero byte in the expected string, which a plain literal would cut
    // off. With at most two bytes from 2070, each case stays inside the first data area, and "ABC"
    // writes only AB.
    const std::pair<std::string, std::string> casos[] = {
        {"0a0B", "\x0A\x0B"}, {"ABC", "\xAB"}, {"ff00", "\xFF\x00"s}, {"7f", "\x7F"}};
    for (const auto& [hex, bytes] : casos) {
        funcoes::gravaiso(2070, hex);
        std::string lido;
        funcoes::leiso(2070, static_cast<std::int32_t>(bytes.size()), lido);
        EXPECT_EQ(lido, bytes) << hex;
    }
}

TEST_F(ImagemTest, GravaisoWithLessThanOnePairTouchesNothing) {
    arqiso.fecha();  // not even an open image is needed
    for (const std::string hex : {"", "A"})
        funcoes::gravaiso(30, hex);
    EXPECT_EQ(conteudo(), original_);
}

TEST_F(ImagemTest, AWriteAcrossGapsChangesOnlyDataBytes) {
    // The run takes 72 bytes up to 2071, 2048 from 2376 to 4423, and the last 80 from 4728.
    // Comparing the whole file shows that both gaps kept their bytes.
    const std::int32_t inicio = 2000;
    const std::int32_t quantidade = 2200;  // over two gaps
    funcoes::gravaiso(inicio, std::string(2 * quantidade, 'E'));
    std::string esperado = original_;
    for (auto p : posicoesByteAByte(inicio, quantidade))
        esperado[p] = '\xEE';
    EXPECT_EQ(conteudo(), esperado);
}

TEST_F(ImagemTest, ABadPairStopsTheRunAfterTheBytesBeforeIt) {
    try {
        // 41 and 42 land on 2070 and 2071, the last bytes of the area, before G1 is reached. Pairs
        // are thus judged as the run goes on, unlike positions, which are refused before the first
        // byte.
        funcoes::gravaiso(2070, "4142G1434\xC9");
        FAIL() << "o par inválido passou";
    } catch (const funcoes::Erro& e) {
        EXPECT_STREQ(e.what(), "'$G1' não é um valor inteiro válido");
    }
    std::string esperado = original_;
    esperado[2070] = 'A';
    esperado[2071] = 'B';
    EXPECT_EQ(conteudo(), esperado);
}

TEST_F(ImagemTest, WritesThatWouldLeaveTheDataAreasAreRefusedBeforeAnyByte) {
    const std::int64_t tamanho = kSetores * 2352;
    // Reading from 2100 is allowed, but writing there is not. The last case puts two bytes at 9126
    // and 9127; the third would map to 9432, beyond the 9408 bytes of the image.
    const std::pair<std::int32_t, std::string> casos[] = {
        {2100, "A posição 2100 não fica na área de dados de um setor; nada foi gravado"},
        {2351, "A posição 2351 não fica na área de dados de um setor; nada foi gravado"},
        {3 * 2352 + 2070,
         // The third byte goes on in the next sector's data, 24 bytes past the image's end.
         "A gravação em 9126 de 3 bytes iria até o byte 9432, fora da imagem (9.408 bytes); nada "
         "foi gravado"},
    };
    for (const auto& [inicio, mensagem] : casos) {
        try {
            funcoes::gravaiso(inicio, "414243");
            ADD_FAILURE() << "a gravação em " << inicio << " passou";
        } catch (const funcoes::Erro& e) {
            EXPECT_EQ(e.what(), mensagem);
        }
    }
    EXPECT_EQ(conteudo(), original_);
    EXPECT_EQ(arqiso.tamanho(), tamanho);
}

TEST_F(ImagemTest, StartsThatTheMappingMovesIntoADataAreaAreWritten) {
    funcoes::gravaiso(-5, "61");
    funcoes::gravaiso(2072, "62");
    std::string esperado = original_;
    esperado[24] = 'a';
    esperado[2376] = 'b';
    EXPECT_EQ(conteudo(), esperado);
}

// A batch of writes ends as the same writes made one by one: the bytes between runs that go to
// the image together stay as they were, a later run wins over an earlier one, in any order. A
// pass that does not end puts every byte back.
TEST_F(ImagemTest, ABatchOfWritesEndsAsTheWritesOneByOneAndGoesBackWhole) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::int32_t, std::size_t>> gravacoes;  // start, length
    };
    // In the fourth case, 410 to 414 end as 'c' inside a run of 'a', and the 'd' run from 90 to
    // 129 hides the 'b' run completely. In the fifth, 30 bytes from 2060 split into 12 up to 2071
    // and 18 from 2376, where a later run overwrites some.
    const Caso casos[] = {
        {"apart in one sector", {{100, 10}, {300, 20}, {700, 5}}},
        {"far apart", {{100, 4}, {1000, 4}}},
        {"touching and overlapping", {{200, 10}, {210, 10}, {215, 10}}},
        {"later over earlier, out of order", {{400, 30}, {100, 10}, {410, 5}, {90, 40}, {600, 3}}},
        {"past a data area's end", {{2060, 30}, {2400, 10}, {2380, 4}, {2500, 3}}},
        {"an empty one among them", {{100, 0}, {120, 3}, {130, 0}}},
        {"over several sectors", {{24, 5000}, {3000, 10}, {5000, 2}}},
    };
    const auto diario = diario::caminhoDo(caminho_.string());
    for (const Caso& caso : casos) {
        std::vector<std::string> bytes;
        std::vector<funcoes::GravacaoDeDados> lote;
        std::string esperado = original_;
        for (const auto& [inicio, n] : caso.gravacoes) {
            // Each run is filled with its own letter, so the file shows which run wrote a byte
            // last. An empty run uses up a letter but has no positions, so it changes nothing in
            // the expected image.
            bytes.emplace_back(n, static_cast<char>('a' + bytes.size()));
            const auto posicoes = posicoesByteAByte(inicio, static_cast<std::int64_t>(n));
            for (const std::int64_t p : posicoes)
                esperado[static_cast<std::size_t>(p)] = bytes.back()[0];
        }
        for (std::size_t k = 0; k < bytes.size(); ++k)
            lote.push_back({caso.gravacoes[k].first, bytes[k]});

        {
            // The pass must be concluded before its scope ends, or its destructor puts the old
            // bytes back.
            funcoes::Passagem passagem(arqiso);
            funcoes::gravaLoteIso(lote);
            passagem.conclui();
        }
        EXPECT_TRUE(conteudo() == esperado) << caso.nome;
        arqiso.abre();
        {
            // The same batch again, without conclui: going back must restore what the first pass
            // left, not the original image.
            funcoes::Passagem passagem(arqiso);
            funcoes::gravaLoteIso(lote);
        }
        EXPECT_TRUE(conteudo() == esperado) << caso.nome << ": over itself, not ended";
        teste::gravaArquivo(caminho_, original_);
        arqiso.abre();
        {
            funcoes::Passagem passagem(arqiso);
            funcoes::gravaLoteIso(lote);
            // Checked while the pass is still open, to prove that the writes had reached the file
            // and that there was something to put back.
            ASSERT_TRUE(conteudo() == esperado) << caso.nome;
        }
        EXPECT_TRUE(conteudo() == original_) << caso.nome << ": put back";
        EXPECT_FALSE(std::filesystem::exists(diario)) << caso.nome;
        arqiso.abre();
    }
    // A run that would leave the image refuses the batch before any of its writes.
    const std::string bytes(3, 'z');
    try {
        funcoes::gravaLoteIso({{100, bytes}, {3 * 2352 + 2070, bytes}});
        ADD_FAILURE() << "the batch was written";
    } catch (const funcoes::Erro& e) {
        EXPECT_NE(std::string(e.what()).find("fora da imagem"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(conteudo() == original_);
}

// In a walk in order, small reads come from a window read ahead: it must follow this
// program's writes, and take in another program's at the next opening.
TEST_F(ImagemTest, BytesWrittenAreReadBackAndOtherProgramsWritesShowAtTheNextOpening) {
    std::string lido;
    for (std::int32_t p = 2400; p < 2460; p += 5) {  // a walk: the window is read
        funcoes::leiso(p, 5, lido);
        ASSERT_EQ(lido, original_.substr(p, 5));
    }
    // The write covers 2454 to 2458, bytes the walk has just read. The read from 2452 then takes
    // two old bytes on either side, so stale or misplaced bytes would show.
    funcoes::gravaiso(2454, "0102030405");
    funcoes::leiso(2452, 9, lido);
    EXPECT_EQ(lido, original_.substr(2452, 2) + "\x01\x02\x03\x04\x05" + original_.substr(2459, 2));

    const int outro = ::open(caminho_.c_str(), O_WRONLY);
    ASSERT_GE(outro, 0);
    ASSERT_EQ(::pwrite(outro, "XYZ", 3, 5000), 3);
    ::close(outro);
    arqiso.fecha();
    arqiso.abre();
    // The walk stops at 4997, just short of the bytes changed at 5000, so the next read can be
    // served from bytes read ahead after the reopening.
    for (std::int32_t p = 4950; p < 4998; p += 6)
        funcoes::leiso(p, 6, lido);
    funcoes::leiso(4998, 6, lido);
    EXPECT_EQ(lido, original_.substr(4998, 2) + "XYZ" + original_.substr(5003, 1));
}

// Returns "abriu" on success, so an opening that should have failed shows up as a wrong message.
std::string mensagemAoAbrir(const std::string& nome) {
    funcoes::ArquivoIso arquivo;
    arquivo.atribui(nome);
    try {
        arquivo.abre();
        return "abriu";
    } catch (const funcoes::Erro& e) {
        return e.what();
    }
}

TEST(ArquivoIso, OpeningFailuresGiveTheSystemsMessage) {
    teste::PastaTemporaria pasta;
    // A name of 300 characters exceeds the usual limit of 255 for one path component. Opening a
    // folder for writing gives error 21, which has no message of its own and so shows its number.
    const std::pair<std::string, const char*> casos[] = {
        {(pasta / "falta.bin").string(), "Arquivo não encontrado"},
        {"", "Nome de arquivo inválido"},
        {(pasta / std::string(300, 'x')).string(), "Nome de arquivo inválido"},
        {pasta.caminho().string(), "Erro de I/O 21"},  // a folder
    };
    for (const auto& [nome, mensagem] : casos)
        EXPECT_EQ(mensagemAoAbrir(nome), mensagem) << nome;
    EXPECT_FALSE(std::filesystem::exists(pasta / "falta.bin"));
}

TEST(ArquivoIso, OpeningNeitherCreatesNorTruncates) {
    teste::PastaTemporaria pasta;
    teste::gravaArquivo(pasta / "a.bin", "conteudo");
    funcoes::ArquivoIso arquivo;
    arquivo.atribui((pasta / "a.bin").string());
    arquivo.abre();
    arquivo.abre();  // opening again closes first
    EXPECT_EQ(arquivo.tamanho(), 8);
    arquivo.fecha();
    EXPECT_EQ(arquivo.nome(), (pasta / "a.bin").string());
    EXPECT_EQ(teste::leArquivo(pasta / "a.bin"), "conteudo");
}

TEST(ArquivoIso, AReadOnlyImageCannotBeOpened) {
    teste::PastaTemporaria pasta;
    // Others may pass through the folder, so an account that does not own it still reaches the
    // file. Otherwise the folder could cause the same refusal and the test would pass for the
    // wrong reason.
    std::filesystem::permissions(
        pasta.caminho(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    teste::gravaArquivo(pasta / "ro.bin", std::string(2352, '\0'));
    std::filesystem::permissions(
        pasta / "ro.bin", std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    // Permission bits do not hold back root, so the outcome depends on the user the opening runs
    // as.
    EXPECT_EQ(teste::comoUsuarioComum([&] { return mensagemAoAbrir((pasta / "ro.bin").string()); }),
              "Acesso ao arquivo negado");
}

TEST(ArquivoIso, AFullDiskIsReported) {
    funcoes::ArquivoIso arquivo;
    // On Linux this device opens normally and fails every write with ENOSPC, so the error comes
    // from escreve and not from abre.
    arquivo.atribui("/dev/full");
    arquivo.abre();
    try {
        arquivo.escreve(0, "x", 1);
        FAIL() << "a gravação em /dev/full passou";
    } catch (const funcoes::Erro& e) {
        EXPECT_STREQ(e.what(), "Disco cheio");
    }
}

TEST(ArquivoIso, SystemErrorNumbersMapToTheirMessages) {
    const std::pair<int, const char*> casos[] = {
        {ENOENT, "Arquivo não encontrado"},
        {ENAMETOOLONG, "Nome de arquivo inválido"},
        {EMFILE, "Muitos arquivos abertos"},
        {ENFILE, "Muitos arquivos abertos"},
        {EACCES, "Acesso ao arquivo negado"},
        {EPERM, "Acesso ao arquivo negado"},
        {EROFS, "Acesso ao arquivo negado"},
        {ENOSPC, "Disco cheio"},
        {EDQUOT, "Disco cheio"},
        {EIO, "Erro de I/O 5"},
    };
    for (auto [erro, mensagem] : casos)
        EXPECT_EQ(funcoes::mensagemDoSistema(erro), mensagem);
}

}  // namespace
