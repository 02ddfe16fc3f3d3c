// Translations in and out of the catalogue, over the demo workspace.
#include "trabalho/intercambio.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "catalogo/exportacoes.h"
#include "catalogo_teste.h"
#include "disco/iso9660.h"
#include "erros.h"
#include "temporario.h"
#include "texto/kana.h"
#include "trabalho/demo.h"

namespace {

using teste::mensagemDe;
using Tipo = intercambio::Problema::Tipo;

class IntercambioTest : public ::testing::Test {
protected:
    IntercambioTest() { demo::cria(pasta_.caminho()); }
    std::string texto(const std::string& tabela, int offset) {
        return teste::BancoDeTeste(arquivo_, false)
            .valor("select Texto from " + tabela + " where Offset = " + std::to_string(offset));
    }
    teste::PastaTemporaria pasta_;
    std::string arquivo_ = (pasta_ / "traduz.dat").string();
};

TEST_F(IntercambioTest, ExportGivesEveryEntryInOffsetOrderWithTheGamesText) {
    std::vector<intercambio::Linha> linhas;
    const intercambio::Exportacao exportacao = intercambio::exporta(
        arquivo_, 1, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_EQ(exportacao.entradas, 10u);
    EXPECT_TRUE(exportacao.defeitos.empty());
    ASSERT_EQ(linhas.size(), 10u);
    EXPECT_EQ(linhas[0].offset, 47064);
    EXPECT_EQ(linhas[0].tipo, "1");
    EXPECT_EQ(linhas[0].tamanho, 24);
    EXPECT_EQ(linhas[0].traducao, "NUEVO JUEGO");
    EXPECT_EQ(kana::comKanaReal(linhas[0].original), u"ニュ-ゲ-ム");  // without the padding
    EXPECT_EQ(linhas[7].original, u"PRESS START BUTTON");
    for (std::size_t k = 1; k < linhas.size(); ++k)
        EXPECT_LT(linhas[k - 1].offset, linhas[k].offset);
}

// The original comes without the slot's padding, found on its bytes: zero bytes and spaces, and
// in the double-byte kind the wide space 81 40 (shown as '@', which a text may hold before
// other characters); never half of a pair, and an '@' of the single-byte kind is its text.
TEST_F(IntercambioTest, TheOriginalComesWithoutTheSlotsPaddingFoundOnItsBytes) {
    struct Caso {
        std::int64_t offset;
        std::string tipo, hex;
        std::u16string original;
    };
    const Caso casos[] = {
        {3000000, "1", "826082618140814000", u"AB"},
        {3000100, "1", "8260814082618140200000", u"A@B"},
        {3000200, "1", "82608420", u"A?"},  // 84 20 is one unit
        {3000300, "1", "814081400000", u""},
        {3000400, "0", "41428140000020", u"AB@"},
        {3000500, "0", "4142200020", u"AB"},
    };
    teste::BancoDeTeste banco(arquivo_, false);
    for (const Caso& c : casos) {
        const std::string valores =
            std::to_string(c.offset) + ", '" + c.tipo + "', " + std::to_string(c.hex.size() / 2);
        banco.executa("insert into Orig values (" + valores + ", '" + c.hex + "')");
        banco.executa("insert into port values (" + valores + ", null)");
    }
    std::map<std::int64_t, std::u16string> originais;
    intercambio::exporta(arquivo_, 0,
                         [&](const intercambio::Linha& l) { originais[l.offset] = l.original; });
    for (const Caso& c : casos)
        EXPECT_EQ(originais.at(c.offset), c.original) << c.hex;
}

// Another tool's file may keep the padding of an older export: as the files write it, an
// escaped zero byte, a space, and in the double-byte kind the '@' of its wide space.
TEST(SemPreenchimento, TheFilesPaddingOfEachKind) {
    const std::tuple<std::string, std::string, std::string> casos[] = {
        {"ニュ@@ \\x00", "1", "ニュ"}, {"A@B@", "1", "A@B"},    {"AB@ \\x00", "0", "AB@"},
        {"AB\u3000 ", "0", "AB"},      {"\\x00\\x00", "0", ""},
    };
    for (const auto& [legivel, tipo, esperado] : casos)
        EXPECT_EQ(intercambio::semPreenchimento(legivel, tipo), esperado) << legivel << " " << tipo;
}

// An entry without an Offset (a PO without msgctxt) goes to the slot whose original it gives,
// padded or not; among several slots with that original, to the one at the place its
// references name, which only the disc's map can tell; otherwise it is named and left out.
TEST_F(IntercambioTest, AnEntryWithoutAnOffsetIsFoundByItsOriginalAndReferences) {
    teste::BancoDeTeste(arquivo_, false)
        .executa(
            "insert into Orig select Offset + 1000000, Tipo, Tamanho, Texto from Orig "
            "where Offset = 47096;"
            "insert into port values (1047096, '1', 20, null)");
    const std::optional<disco::Mapa> mapa = disco::mapaDe((pasta_ / "demo.bin").string());
    ASSERT_TRUE(mapa);
    using Referencias = std::vector<std::pair<std::string, std::int64_t>>;
    struct Caso {
        std::string fonte;
        Referencias referencias;
        bool comMapa;
        std::int64_t gravadaEm;  // 0: left out, with `aviso`
        std::string aviso;
    };
    const Caso casos[] = {
        {"ニュ-ゲ-ム", {}, false, 47064, ""},
        {"ニュ-ゲ-ム@@ ", {}, false, 47064, ""},  // the padding of an older export
        {"つづきから", {{"/MENU.BIN", 32}}, true, 47096, ""},
        {"つづきから", {{"/OUTRO.BIN", 1}, {"/MENU.BIN", 32}}, true, 47096, ""},
        {"つづきから",
         {{"/MENU.BIN", 33}},
         true,
         0,
         "linha 7 (sem Offset): o original \"つづきから\" é o de 2 espaços (Offsets 47096 ou "
         "1047096), e as referências (#:) da entrada não dizem qual; não foi importada"},
        {"つづきから",
         {},
         true,
         0,
         "linha 7 (sem Offset): o original \"つづきから\" é o de 2 espaços (Offsets 47096 ou "
         "1047096), e as referências (#:) da entrada não dizem qual; não foi importada"},
        {"つづきから",
         {{"/MENU.BIN", 32}},
         false,
         0,
         "linha 7 (sem Offset): o original \"つづきから\" é o de 2 espaços (Offsets 47096 ou "
         "1047096); com a imagem (--imagem), as referências (#:) da entrada dizem qual; não foi "
         "importada"},
        {"NADA",
         {},
         false,
         0,
         "linha 7 (sem Offset): nenhum espaço da tabela tem o original \"NADA\"; não foi "
         "importada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fonte + (c.comMapa ? " (com o mapa)" : ""));
        teste::BancoDeTeste(arquivo_, false)
            .executa("update port set Texto = null where Offset in (47064, 47096, 1047096)");
        intercambio::Traducao t{0, "Novo", 7};
        t.fonte = c.fonte;
        t.marcada = false;
        t.semOffset = true;
        t.referencias = c.referencias;
        const intercambio::Importacao r = intercambio::importa(
            arquivo_, 0, {t}, false, intercambio::Conflitos::Falha, c.comMapa ? &*mapa : nullptr);
        EXPECT_EQ(r.gravadas, c.gravadaEm ? 1u : 0u);
        for (const std::int64_t offset : {47064, 47096, 1047096})
            EXPECT_EQ(texto("port", static_cast<int>(offset)),
                      offset == c.gravadaEm ? "Novo" : "NULL")
                << offset;
        ASSERT_EQ(r.problemas.size(), c.aviso.empty() ? 0u : 1u);
        if (!c.aviso.empty()) {
            EXPECT_EQ(intercambio::descreve(r.problemas[0]), c.aviso);
            EXPECT_TRUE(intercambio::deixaDeFora(r.problemas[0]));
        }
    }
}

// An empty translation is no translation yet (NULL), unless its file marks it erased on
// purpose; the export tells the two apart the same way.
TEST_F(IntercambioTest, AnEmptyTranslationIsStoredAsNoneUnlessMarkedErased) {
    std::vector<intercambio::Traducao> traducoes = {{47064, "", 1}, {47096, "", 2}};
    traducoes[1].apagada = true;
    EXPECT_EQ(intercambio::importa(arquivo_, 0, traducoes).gravadas, 2u);
    EXPECT_EQ(texto("port", 47064), "NULL");
    EXPECT_EQ(texto("port", 47096), "");

    std::vector<intercambio::Linha> linhas;
    intercambio::exporta(arquivo_, 0, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_TRUE(linhas[0].semTraducao);
    EXPECT_FALSE(linhas[1].semTraducao);
    EXPECT_FALSE(linhas[2].semTraducao);
}

// An entry that cannot be used is left out and named; the entries after it still come, each
// with the game's text of its own Offset.
TEST_F(IntercambioTest, ExportLeavesOutABrokenEntryAndGoesOn) {
    teste::BancoDeTeste(arquivo_, false)
        .executa("update Esp set Offset = 'abc' where Offset = 47096");
    std::vector<intercambio::Linha> linhas;
    const intercambio::Exportacao exportacao = intercambio::exporta(
        arquivo_, 1, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_EQ(exportacao.entradas, 9u);
    ASSERT_EQ(linhas.size(), 9u);
    ASSERT_EQ(exportacao.defeitos.size(), 1u);
    EXPECT_EQ(tabelas::descreve(exportacao.defeitos[0]), "Linha 9: Offset inválido ('abc')");
    EXPECT_EQ(linhas[1].offset, 47128);
    EXPECT_EQ(linhas[6].original, u"PRESS START BUTTON");
}

TEST_F(IntercambioTest, ImportStoresWhatItCanAndReportsTheRestAsData) {
    const std::vector<intercambio::Traducao> traducoes = {{99, "perdido", 2},
                                                          {47064, "UM TEXTO LONGO DEMAIS", 3},
                                                          {47096, "Ol\xE1 voc\xEA", 4},
                                                          {51896, "SEGUIR", 5}};
    struct Esperado {
        Tipo tipo;
        std::string descricao;
        std::string estrita;
    };
    const Esperado esperados[] = {
        {Tipo::OffsetDesconhecido,
         "linha 2 (Offset 99): a tabela não tem esse Offset; não foi importada",
         "linha 2 (Offset 99): a tabela não tem esse Offset"},
        {Tipo::ForaDoOrcamento,
         "linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço; "
         "gravada mesmo assim",
         "linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço"},
        {Tipo::CaracteresDescartados,
         "linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres áê (sumiriam do "
         "jogo); gravada mesmo assim",
         "linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres áê (sumiriam do "
         "jogo)"},
    };
    for (const bool estrito : {true, false}) {
        const intercambio::Importacao importacao =
            intercambio::importa(arquivo_, 0, traducoes, estrito);
        ASSERT_EQ(importacao.problemas.size(), std::size(esperados));
        for (std::size_t k = 0; k < std::size(esperados); ++k) {
            EXPECT_EQ(importacao.problemas[k].tipo, esperados[k].tipo);
            EXPECT_EQ(intercambio::descreve(importacao.problemas[k], estrito),
                      estrito ? esperados[k].estrita : esperados[k].descricao);
        }
        EXPECT_EQ(importacao.gravadas, estrito ? 0u : 3u);
        EXPECT_EQ(texto("port", 51896), estrito ? "APERTE START" : "SEGUIR")
            << "a strict import with warnings stores nothing";
    }
    EXPECT_EQ(texto("port", 47064), "UM TEXTO LONGO DEMAIS");
    EXPECT_EQ(texto("port", 47096), "Olá você");
    EXPECT_EQ(texto("Esp", 47096), "Continuar");
}

TEST_F(IntercambioTest, AnOffsetOfSeveralEntriesOrATextTooLargeIsRefusedForThatEntry) {
    teste::BancoDeTeste(arquivo_, false).executa("insert into port values (47096, '1', 8, 'dup')");
    const std::vector<intercambio::Traducao> traducoes = {
        {47096, "Seguir", 2},
        {47064, std::string(intercambio::kMaiorTraducao + 1, 'A'), 3},
        {51896, "OK", 4}};
    const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, traducoes);
    ASSERT_EQ(importacao.problemas.size(), 2u);
    EXPECT_EQ(intercambio::descreve(importacao.problemas[0]),
              "linha 2 (Offset 47096): a tabela tem 2 entradas com esse Offset; não foi importada");
    EXPECT_EQ(intercambio::descreve(importacao.problemas[1]),
              "linha 3 (Offset 47064): a tradução passa de 1048576 bytes, mais do que qualquer "
              "espaço comporta; não foi importada");
    EXPECT_EQ(importacao.gravadas, 1u);
    EXPECT_EQ(texto("port", 47064), "NOVO JOGO");
    EXPECT_EQ(teste::BancoDeTeste(arquivo_, false)
                  .valor("select group_concat(Texto, '|') from port where Offset = 47096"),
              "Continuar|dup");
    EXPECT_EQ(texto("port", 51896), "OK");
}

// Of the translations of one Offset in a file, the last is stored and counted once; each
// earlier one is a problem that names its line and the line that wins.
TEST_F(IntercambioTest, AnOffsetRepeatedInTheFileStoresItsLastTranslationOnce) {
    const std::vector<intercambio::Traducao> traducoes = {
        {47064, "A", 2}, {51896, "X", 3}, {47064, "B", 5}, {99, "?", 6}, {47064, "C", 9}};
    const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, traducoes);
    ASSERT_EQ(importacao.problemas.size(), 3u);
    EXPECT_EQ(importacao.problemas[0].tipo, Tipo::RepetidaNoArquivo);
    EXPECT_EQ(intercambio::descreve(importacao.problemas[0]),
              "linha 2 (Offset 47064): o arquivo traz esse Offset de novo na linha 9, que vale no "
              "lugar desta; não foi importada");
    EXPECT_EQ(intercambio::descreve(importacao.problemas[1], true),
              "linha 5 (Offset 47064): o arquivo traz esse Offset de novo na linha 9, que vale no "
              "lugar desta");
    EXPECT_EQ(importacao.problemas[2].tipo, Tipo::OffsetDesconhecido);
    EXPECT_EQ(importacao.gravadas, 2u);
    EXPECT_EQ(texto("port", 47064), "C");
    EXPECT_EQ(texto("port", 51896), "X");
}

// The same for an Offset that no entry has: the earlier ones name the last, which is the one
// found unknown.
TEST_F(IntercambioTest, AnUnknownOffsetRepeatedInTheFileIsReportedOnceUnknown) {
    const std::vector<intercambio::Traducao> traducoes = {
        {99, "a", 2}, {47064, "A", 3}, {99, "b", 4}, {99, "c", 7}};
    const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, traducoes);
    ASSERT_EQ(importacao.problemas.size(), 3u);
    for (const std::size_t k : {0u, 1u}) {
        EXPECT_EQ(importacao.problemas[k].tipo, Tipo::RepetidaNoArquivo);
        EXPECT_EQ(importacao.problemas[k].outraLinha, 7u);
    }
    EXPECT_EQ(importacao.problemas[2].tipo, Tipo::OffsetDesconhecido);
    EXPECT_EQ(importacao.problemas[2].linha, 7u);
    EXPECT_EQ(importacao.gravadas, 1u);
}

TEST_F(IntercambioTest, AFailureMidwayStoresNothing) {
    teste::BancoDeTeste(arquivo_, false)
        .executa(
            "create trigger recusa before update on port when new.Texto = 'ruim' "
            "begin select raise(abort, 'recusado'); end");
    const std::vector<intercambio::Traducao> traducoes = {{47064, "bom", 2}, {47096, "ruim", 3}};
    EXPECT_EQ(mensagemDe([&] { (void)intercambio::importa(arquivo_, 0, traducoes); }),
              "Nada foi importado para o catálogo " + arquivo_ +
                  ": o banco de dados recusou a alteração (recusado)");
    EXPECT_EQ(texto("port", 47064), "NOVO JOGO");
}

// Two translators and the catalogue, against the record of the export each file came from:
// what changed only in the file is taken, what changed only in the catalogue stays, the same
// change on both sides is none, and different changes on both sides are a conflict that names
// the three texts and does what --conflitos says.
TEST_F(IntercambioTest, AnImportMergesThreeWaysAgainstTheRecordOfItsExport) {
    struct Caso {
        const char* nome;
        const char* naExportacao;
        const char* noCatalogo;
        const char* noArquivo;
        intercambio::Conflitos conflitos;
        const char* fica;
        std::size_t gravadas, inalteradas, iguais, conflitos_;
        bool deFora;
    };
    using C = intercambio::Conflitos;
    const Caso casos[] = {
        {"only the catalogue changed", "Continuar", "Prosseguir", "Continuar", C::Falha,
         "Prosseguir", 0, 1, 0, 0, false},
        {"only the file changed", "Continuar", "Continuar", "Seguir", C::Falha, "Seguir", 1, 0, 0,
         0, false},
        {"both to the same text", "Continuar", "Seguir", "Seguir", C::Falha, "Seguir", 0, 0, 1, 0,
         false},
        {"both, differently", "Continuar", "Prosseguir", "Seguir", C::Falha, "Prosseguir", 0, 0, 0,
         1, true},
        {"both, the catalogue kept", "Continuar", "Prosseguir", "Seguir", C::Mantem, "Prosseguir",
         0, 0, 0, 1, false},
        {"both, the file taken", "Continuar", "Prosseguir", "Seguir", C::Arquivo, "Seguir", 1, 0, 0,
         1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string id = exportacoes::novoId();
        exportacoes::grava(arquivo_, {id, {}, "port", "csv"}, {{47096, c.naExportacao}});
        teste::BancoDeTeste(arquivo_, false)
            .executa(std::string("update port set Texto = '") + c.noCatalogo +
                     "' where Offset = 47096");
        intercambio::Traducao t{47096, c.noArquivo, 7};
        t.exportacao = id;
        const intercambio::Importacao importacao =
            intercambio::importa(arquivo_, 0, {t}, false, c.conflitos);
        EXPECT_EQ(texto("port", 47096), c.fica);
        EXPECT_EQ(importacao.gravadas, c.gravadas);
        EXPECT_EQ(importacao.inalteradas, c.inalteradas);
        EXPECT_EQ(importacao.iguais, c.iguais);
        EXPECT_EQ(importacao.conflitos, c.conflitos_);
        EXPECT_TRUE(importacao.avisos.empty());
        EXPECT_EQ(std::any_of(importacao.problemas.begin(), importacao.problemas.end(),
                              intercambio::deixaDeFora),
                  c.deFora);
        if (c.conflitos_ > 0) {
            ASSERT_EQ(importacao.problemas.size(), 1u);
            const std::string fim = c.conflitos == C::Falha    ? "não foi importada"
                                    : c.conflitos == C::Mantem ? "ficou a do catálogo"
                                                               : "gravada a do arquivo";
            EXPECT_EQ(intercambio::descreve(importacao.problemas[0]),
                      "linha 7 (Offset 47096): a tradução mudou no catálogo e no arquivo desde a "
                      "exportação (na exportação \"Continuar\", no catálogo agora "
                      "\"Prosseguir\", no arquivo \"Seguir\"); " +
                          fim);
        }
    }
}

// A file imported twice changes nothing the second time and calls nothing a conflict; an entry
// erased on purpose, or not translated yet, at the export is its own text there.
TEST_F(IntercambioTest, ImportingTheSameFileTwiceIsNoConflict) {
    const std::string id = exportacoes::novoId();
    exportacoes::grava(arquivo_, {id, {}, "port", "po"},
                       {{47064, "NOVO JOGO"}, {47096, std::nullopt}, {47128, ""}});
    teste::BancoDeTeste(arquivo_, false)
        .executa(
            "update port set Texto = NULL where Offset = 47096;"
            "update port set Texto = '' where Offset = 47128");
    std::vector<intercambio::Traducao> traducoes = {
        {47064, "JOGO NOVO", 2}, {47096, "Seguir", 3}, {47128, "", 4}};
    for (auto& t : traducoes)
        t.exportacao = id;
    traducoes[2].apagada = true;
    const intercambio::Importacao primeira = intercambio::importa(arquivo_, 0, traducoes);
    EXPECT_EQ(primeira.gravadas, 2u);
    EXPECT_EQ(primeira.inalteradas, 1u);
    EXPECT_TRUE(primeira.problemas.empty());
    const intercambio::Importacao segunda = intercambio::importa(arquivo_, 0, traducoes);
    EXPECT_EQ(segunda.gravadas, 0u);
    EXPECT_EQ(segunda.iguais, 2u);
    EXPECT_EQ(segunda.inalteradas, 1u);
    EXPECT_TRUE(segunda.problemas.empty());
    EXPECT_EQ(texto("port", 47064), "JOGO NOVO");
    EXPECT_EQ(texto("port", 47096), "Seguir");
    EXPECT_EQ(texto("port", 47128), "");
}

// Without a record the file names, the texts it keeps are the base; without those, the file
// wins, and the warning says over how many entries, which --estrito refuses.
TEST_F(IntercambioTest, WithoutARecordAnImportFallsBackAndSaysSo) {
    exportacoes::grava(arquivo_, {"DEOUTRA", {}, "Esp", "po"}, {{47096, "Continuar"}});
    teste::BancoDeTeste(arquivo_, false)
        .executa("update port set Texto = 'Prosseguir' where Offset = 47096");
    struct Caso {
        const char* nome;
        std::string exportacao;
        std::optional<std::string> guardada;  // what the file keeps of the export
        std::string aviso;
        const char* fica;
    };
    const Caso casos[] = {
        {"an id this catalogue never made", "DESCONHECIDA", "Continuar",
         "o arquivo vem da exportação DESCONHECIDA, que este catálogo não registra; vale o que o "
         "arquivo guarda da exportação",
         "Prosseguir"},
        {"the record of another table", "DEOUTRA", "Continuar",
         "o arquivo vem da exportação DEOUTRA, da tabela Esp, não da port; vale o que o arquivo "
         "guarda da exportação",
         "Prosseguir"},
        {"nothing at all", "", std::nullopt,
         "o arquivo não traz o registro da sua exportação nem os textos exportados, então "
         "prevalece: 1 tradução(ões) do catálogo substituída(s) sem conferir se mudaram desde "
         "então",
         "Continuar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        intercambio::Traducao t{47096, "Continuar", 2};
        t.exportacao = c.exportacao;
        t.exportada = c.guardada;
        const intercambio::Importacao estrita = intercambio::importa(arquivo_, 0, {t}, true);
        EXPECT_EQ(estrita.avisos, std::vector<std::string>{c.aviso});
        EXPECT_EQ(texto("port", 47096), "Prosseguir")
            << "a strict import with a warning stores nothing";
        const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, {t});
        EXPECT_EQ(importacao.avisos, std::vector<std::string>{c.aviso});
        EXPECT_EQ(texto("port", 47096), c.fica);
        teste::BancoDeTeste(arquivo_, false)
            .executa("update port set Texto = 'Prosseguir' where Offset = 47096");
    }
}

}  // namespace
