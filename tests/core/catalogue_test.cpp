/*
 * Tests the catalogue class against a real database file in a temporary folder: opening its text
 * table and settings record, moving between entries, storing edits, loading and saving settings.
 * The fixture fills the file through a helper connection, the test drives the catalogue, and
 * stored results are read back with SQL, so an assertion sees what reached the file and not what
 * the object remembers. Texts go through ADOQuery1 and settings through ADOQuery2, and these names
 * open the expected error messages. The texts or settings must be opened before they are used,
 * because a closed query answers with an error.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "base/erro.h"
#include "catalogo/catalogue.h"
#include "catalogo_teste.h"
#include "erros.h"
#include "temporario.h"
#include "usuario.h"

namespace {

using teste::mensagemDe;

using catalogo::Catalogo;
using catalogo::ConfiguracoesEmMemoria;

// The selected row and the edit field, as a test sees them.
struct EdicaoDeTeste : catalogo::Edicao {
    // Row -1 stands for no selection, so a test that needs a row must set it before saving.
    int linha = -1;
    // Texts are appended rather than replaced, so a test can check both what was shown and how
    // many times.
    std::vector<std::string> mostrados;
    int linhaSelecionada() const override { return linha; }
    void mostraTraducao(const std::string& texto) override { mostrados.push_back(texto); }
};

// Fixture with two parallel tables of eight entries. Row k has offset 1000 + 10 * k in both, with
// text "pt" or "es" plus k, so row 3 is offset 1030 and reads "pt3" or "es3". No settings record
// is created here; a test that needs one adds it through banco_.config.
class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() {
        for (int k = 0; k < 8; ++k) {
            banco_.entrada("port", 1000 + 10 * k, "1", 20, "pt" + std::to_string(k));
            banco_.entrada("Esp", 1000 + 10 * k, "1", 20, "es" + std::to_string(k));
        }
    }

    // The main window's start: both queries opened, then the first activation's load.
    void abreECarrega() {
        catalogo_.abreTextos();
        catalogo_.abreConfig();
        bool primeira = true;
        // The flag goes in as true and the load clears it, which is how the caller knows that the
        // first activation is done.
        catalogo_.carregaconfig(config_, primeira);
        EXPECT_FALSE(primeira);
    }

    // Reads through the helper connection, not through the catalogue. A null column comes back as
    // the word NULL, which keeps it apart from an empty text.
    std::string textoNoArquivo(const std::string& tabela, int offset) {
        return banco_.valor("select Texto from " + tabela +
                            " where Offset = " + std::to_string(offset));
    }

    // Declaration order matters: the path is built from the folder, and the database and catalogue
    // from the path. Destruction runs in reverse, so both are gone before the folder object is.
    teste::PastaTemporaria pasta_;
    std::string arquivo_ = (pasta_ / "traduz.dat").string();
    teste::BancoDeTeste banco_{arquivo_};
    Catalogo catalogo_{arquivo_};
    ConfiguracoesEmMemoria config_;
    EdicaoDeTeste edicao_;
};

TEST_F(CatalogueTest, PosicionaCountsRowsFromTheFirstEntry) {
    banco_.config(0, 0, 1, 0, 1, 0, 1);
    abreECarrega();
    // Row 7 is the last entry and is not yet the end. Rows 8 and 500 stay on that entry, offset
    // 1070, but raise the end flag, while -1 lands on the first entry without raising it.
    const std::tuple<int, int, bool> casos[] = {{0, 1000, false},  {3, 1030, false},
                                                {7, 1070, false},  {8, 1070, true},
                                                {500, 1070, true}, {-1, 1000, false}};
    for (auto [linha, offset, fim] : casos) {
        catalogo_.posiciona(linha);
        EXPECT_EQ(catalogo_.offsetAtual(), offset) << linha;
        EXPECT_EQ(catalogo_.ADOQuery1().fim(), fim) << linha;
    }
}

TEST_F(CatalogueTest, AnEmptyTableHasNoCurrentEntry) {
    banco_.executa("delete from port");
    catalogo_.abreTextos();
    catalogo_.posiciona(2);
    EXPECT_TRUE(catalogo_.ADOQuery1().fim());
    EXPECT_EQ(catalogo_.ADOQuery1().posicao(), -1);
    int passos = 0;
    // With no entries the end flag must still be set after moving to the first one, otherwise the
    // loop body would run once on nothing.
    for (catalogo_.ADOQuery1().primeiro(); !catalogo_.ADOQuery1().fim();
         catalogo_.ADOQuery1().proximo())
        ++passos;
    EXPECT_EQ(passos, 0);
    catalogo_.guardaEdicao("texto", true, 0);  // a selected row without an entry stores nothing
    EXPECT_EQ(banco_.valor("select count(*) from port"), "0");
}

TEST_F(CatalogueTest, AnEmptyOrMissingTextReadsAsEmpty) {
    banco_.executa("delete from port");
    banco_.entrada("port", 100, "1", 4, "");
    banco_.entrada("port", 200, "1", 4, "NULL");
    catalogo_.abreTextos();
    for (int linha : {0, 1}) {
        catalogo_.posiciona(linha);
        EXPECT_EQ(catalogo_.textoAtual(), "");
    }
}

TEST_F(CatalogueTest, SelecionatabelaChoosesTheTableByLanguage) {
    catalogo_.abreTextos();
    // Leaving the first row beforehand shows that choosing a table starts again at its first
    // entry: the text read next is "es0", not "es4".
    catalogo_.posiciona(4);
    catalogo_.selecionatabela(1);
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from Esp order by [offset]");
    EXPECT_EQ(catalogo_.textoAtual(), "es0");

    // Language 2 has no table, so the query is left without a statement and closed. Positioning
    // then fails too, until a valid language opens a table again.
    EXPECT_EQ(mensagemDe([&] { catalogo_.selecionatabela(2); }),
              "ADOQuery1: Faltando propriedade SQL");
    EXPECT_FALSE(catalogo_.ADOQuery1().ativa());
    EXPECT_EQ(mensagemDe([&] { catalogo_.posiciona(0); }),
              "ADOQuery1: Não é possível realizar esta operação em um arquivo fechado");

    catalogo_.selecionatabela(0);
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from Port order by [offset]");
    EXPECT_EQ(catalogo_.textoAtual(), "pt0");
}

TEST_F(CatalogueTest, TheAutosaveStoresOnlyIntoTheSelectedRowsEntry) {
    catalogo_.abreTextos();
    catalogo_.posiciona(3);
    // Three stores in a row, as when typing; each replaces the one before, so "abc" remains.
    for (const std::string texto : {"a", "ab", "abc"})
        catalogo_.guardaEdicao(texto, true, 3);
    EXPECT_EQ(textoNoArquivo("port", 1030), "abc");

    catalogo_.guardaEdicao("desligado", false, 3);
    catalogo_.guardaEdicao("sem linha", true, -1);
    EXPECT_EQ(textoNoArquivo("port", 1030), "abc");

    // A pass walks the table: the current entry is no longer the row's.
    for (catalogo_.ADOQuery1().primeiro(); !catalogo_.ADOQuery1().fim();
         catalogo_.ADOQuery1().proximo()) {
    }
    // After the full pass the current entry is the last one, row 7, while the list still selects
    // row 3. Storing would overwrite the wrong text, so neither entry may change.
    catalogo_.guardaEdicao("depois da passagem", true, 3);
    EXPECT_EQ(textoNoArquivo("port", 1030), "abc");
    EXPECT_EQ(textoNoArquivo("port", 1070), "pt7");

    catalogo_.posiciona(5);
    catalogo_.guardaEdicao("outra linha", true, 3);  // the list shows row 3, the entry is row 5's
    EXPECT_EQ(textoNoArquivo("port", 1030), "abc");
    EXPECT_EQ(textoNoArquivo("port", 1050), "pt5");
}

// Showing an untranslated entry puts an empty text into the edit field, whose change handler
// stores it: that keeps the entry untranslated (NULL), and only real typing translates it.
TEST_F(CatalogueTest, TheAutosaveKeepsAnUntranslatedEntryUntranslated) {
    banco_.executa("update port set Texto = null where Offset = 1030");
    catalogo_.abreTextos();
    catalogo_.posiciona(3);
    catalogo_.guardaEdicao("", true, 3);
    EXPECT_EQ(textoNoArquivo("port", 1030), "NULL");
    catalogo_.guardaEdicao("a", true, 3);
    catalogo_.guardaEdicao("", true, 3);  // erased by the user: an empty translation
    EXPECT_EQ(textoNoArquivo("port", 1030), "");
}

TEST_F(CatalogueTest, TheAutosaveOnAClosedTableReportsIt) {
    catalogo_.abreTextos();
    catalogo_.posiciona(1);
    // A refused language is used here to leave the text query closed.
    EXPECT_THROW(catalogo_.selecionatabela(-1), funcoes::Erro);
    EXPECT_EQ(mensagemDe([&] { catalogo_.guardaEdicao("x", true, 1); }),
              "ADOQuery1: Não é possível realizar esta operação em um arquivo fechado");
    catalogo_.guardaEdicao("x", false, 1);  // with store-edits off nothing is tried
}

TEST_F(CatalogueTest, AccentsAndMarkupSurviveTheRoundTrip) {
    // The catalogue hands out single-byte Windows-1252 text; byte 80 is the euro sign there, which
    // Latin-1 lacks. The file must hold the same characters as the readable literal below.
    const std::string texto = "Ol\xE1, a\xE7\xE3o! #@* \xC7\xC1\xD3\xC9 \xAB\x80\xBB";
    catalogo_.abreTextos();
    catalogo_.posiciona(2);
    catalogo_.guardaEdicao(texto, true, 2);
    EXPECT_EQ(textoNoArquivo("port", 1020), "Olá, ação! #@* ÇÁÓÉ «€»");
    // A second catalogue has to read the text from the file, so the conversion back is tested as
    // well.
    Catalogo outro(arquivo_);
    outro.abreTextos();
    outro.posiciona(2);
    EXPECT_EQ(outro.textoAtual(), texto);
}

TEST_F(CatalogueTest, AMissingCatalogueIsReportedAndNotCreated) {
    // The parent folder does not exist either, and the message must name both the file and that
    // folder.
    const std::string falta = (pasta_ / "falta" / "traduz.dat").string();
    Catalogo catalogo(falta);
    EXPECT_EQ(mensagemDe([&] { catalogo.abreTextos(); }),
              "ADOQuery1: o catálogo " + falta + " não foi encontrado na pasta " +
                  (pasta_ / "falta").string() + "; para criar um, use: remendo-cli novo " + falta);
    EXPECT_EQ(mensagemDe([&] { catalogo.abreConfig(); }),
              "ADOQuery2: o catálogo " + falta + " não foi encontrado na pasta " +
                  (pasta_ / "falta").string() + "; para criar um, use: remendo-cli novo " + falta);
    bool primeira = true;
    EXPECT_EQ(mensagemDe([&] { catalogo.carregaconfig(config_, primeira); }),
              "ADOQuery2: Não é possível realizar esta operação em um arquivo fechado");
    // The load failed, so the flag stays set and the first activation still counts as pending.
    EXPECT_TRUE(primeira);
    EXPECT_FALSE(std::filesystem::exists(falta));
}

// A stored language is 0 or 1; any other number chooses none, also one outside the field's
// range, and a text that is no number is the field's conversion error.
TEST_F(CatalogueTest, AStoredLanguageOutsideZeroAndOneChoosesNone) {
    // 7 fits the field but names no language; 70000 and -5 lie outside its range of 0 to 65535.
    // All three read as -1 without an error.
    const std::pair<const char*, int> casos[] = {{"1", 1}, {"7", -1}, {"70000", -1}, {"-5", -1}};
    for (const auto& [guardado, idioma] : casos) {
        banco_.executa("delete from config");
        banco_.config(0, 0, 1, 0, 1, 0, 1);
        banco_.executa(std::string("update config set Banco4 = ") + guardado);
        Catalogo catalogo(arquivo_);
        catalogo.abreTextos();
        catalogo.abreConfig();
        catalogo::ConfiguracoesEmMemoria config;
        catalogo.carregaConfiguracoes(config);
        EXPECT_EQ(config.idioma(), idioma) << guardado;
    }
    banco_.executa("update config set Banco4 = 'x'");
    Catalogo catalogo(arquivo_);
    // Only the settings are opened, since carregaConfiguracoes is expected to fail on the language
    // field of ADOQuery2.
    catalogo.abreConfig();
    catalogo::ConfiguracoesEmMemoria config;
    EXPECT_NE(mensagemDe([&] { catalogo.carregaConfiguracoes(config); }).find("ADOQuery2: "),
              std::string::npos);
}

// The two stored padding fields, followed by the spaces and zeros options expected after loading
// them.
struct CasoDeCarga {
    int preenc1, preenc2;
    bool espacos, zeros;
};

TEST_F(CatalogueTest, LoadingTheSettingsAppliesThePaddingGroupRule) {
    // The options exclude each other: when both fields hold 1, zeros wins. A stored -1 does not
    // count as chosen, so the last case selects neither.
    const CasoDeCarga casos[] = {{1, 0, true, false},
                                 {0, 1, false, true},
                                 {1, 1, false, true},
                                 {0, 0, false, false},
                                 {-1, -1, false, false}};
    for (const auto& caso : casos) {
        banco_.executa("delete from config");
        // The arguments fill Banco1 to Banco4, Preenc1, Preenc2 and Geral1 in that order. The
        // mixed values 1, 1, 0 show that store-edits, confirm-one and confirm-all each come from
        // their own field.
        banco_.config(1, 1, 0, 0, caso.preenc1, caso.preenc2, 1);
        ConfiguracoesEmMemoria config;
        Catalogo catalogo(arquivo_);
        catalogo.abreConfig();
        bool primeira = true;
        catalogo.carregaconfig(config, primeira);
        EXPECT_EQ(config.preencheEspacos(), caso.espacos) << caso.preenc1 << "/" << caso.preenc2;
        EXPECT_EQ(config.preencheZeros(), caso.zeros) << caso.preenc1 << "/" << caso.preenc2;
        EXPECT_TRUE(config.guardaEdicoes());
        EXPECT_TRUE(config.confirmaUm());
        EXPECT_FALSE(config.confirmaTodos());
        EXPECT_TRUE(config.salvaConfiguracoes());
    }
}

TEST_F(CatalogueTest, LoadingSpanishOpensItsTable) {
    banco_.config(0, 0, 1, 1, 0, 1, 1);
    abreECarrega();
    EXPECT_EQ(config_.idioma(), 1);
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from Esp order by [offset]");
    EXPECT_EQ(catalogo_.textoAtual(), "es0");
    EXPECT_FALSE(config_.preencheEspacos());
}

TEST_F(CatalogueTest, AStoredLanguageOtherThanZeroOrOneChoosesNone) {
    banco_.config(0, 0, 1, 7, 1, 0, 1);
    catalogo_.abreTextos();
    catalogo_.abreConfig();
    bool primeira = true;
    // The settings are loaded and the flag cleared before the table is chosen, so the error leaves
    // language -1 in place and the flag already false.
    EXPECT_EQ(mensagemDe([&] { catalogo_.carregaconfig(config_, primeira); }),
              "ADOQuery1: Faltando propriedade SQL");
    EXPECT_EQ(config_.idioma(), -1);
    EXPECT_FALSE(primeira);
}

TEST_F(CatalogueTest, LoadingWithoutASettingsRecordFails) {
    catalogo_.abreTextos();
    catalogo_.abreConfig();
    bool primeira = true;
    // The fields of no record read as fields without a value: the yes/no ones as no, and the
    // language fails as an integer.
    EXPECT_EQ(mensagemDe([&] { catalogo_.carregaconfig(config_, primeira); }),
              "ADOQuery2: o campo 'Banco4' está vazio e não pode ser lido como número inteiro");
    EXPECT_FALSE(config_.guardaEdicoes());
    EXPECT_FALSE(config_.confirmaTodos());
    EXPECT_FALSE(config_.salvaConfiguracoes());
    // Here the failure comes while the fields are being read, before the flag is cleared, and the
    // text query keeps the statement from abreTextos.
    EXPECT_TRUE(primeira);
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from [port] order by [offset]");
}

TEST_F(CatalogueTest, SavingWithALanguageChangeSwitchesTableAndRow) {
    banco_.config(0, 0, 1, 0, 1, 0, 1);
    abreECarrega();
    config_.defineIdioma(1);
    config_.defineGuardaEdicoes(true);
    config_.definePreencheZeros(true);
    edicao_.linha = 5;
    catalogo_.salvaconfig(config_, edicao_);
    // The digits follow the field order: store-edits became 1, the language 1, and choosing zeros
    // turned the padding pair from 1, 0 into 0, 1.
    EXPECT_EQ(
        banco_.valor("select Banco1||Banco2||Banco3||Banco4||Preenc1||Preenc2||Geral1 from config"),
        "1011011");
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from esp order by [offset]");
    // The save reopens the table and goes back to the selected row: row 5 is offset 1050, whose
    // Spanish text is then shown.
    EXPECT_EQ(catalogo_.offsetAtual(), 1050);
    EXPECT_EQ(edicao_.mostrados, std::vector<std::string>{"es5"});

    // A switch to a table without entries shows the empty text, without an error.
    banco_.executa("delete from port");
    config_.defineIdioma(0);
    catalogo_.salvaconfig(config_, edicao_);
    EXPECT_EQ(edicao_.mostrados, (std::vector<std::string>{"es5", ""}));
}

TEST_F(CatalogueTest, SavingWithTheSameLanguageLeavesTheTableOpen) {
    banco_.config(0, 0, 1, 0, 1, 0, 1);
    abreECarrega();
    catalogo_.posiciona(2);
    // Taken before the save and compared after it, to show that an unchanged language does not
    // reopen the text query.
    const auto geracao = catalogo_.ADOQuery1().geracao();
    config_.defineConfirmaUm(true);
    edicao_.linha = 2;
    catalogo_.salvaconfig(config_, edicao_);
    EXPECT_EQ(banco_.valor("select Banco2 from config"), "1");
    EXPECT_EQ(catalogo_.ADOQuery1().geracao(), geracao);
    EXPECT_TRUE(edicao_.mostrados.empty());
}

TEST_F(CatalogueTest, SavingWithSaveSettingsOffStoresNothing) {
    banco_.config(0, 0, 1, 0, 1, 0, 1);
    abreECarrega();
    config_.defineSalvaConfiguracoes(false);
    config_.defineIdioma(1);
    config_.defineGuardaEdicoes(true);
    catalogo_.salvaconfig(config_, edicao_);
    // Even the switched-off option is not written: Geral1 stays 1. The language change is not
    // applied to the open table either.
    EXPECT_EQ(banco_.valor("select Banco1||Banco4||Geral1 from config"), "001");
    EXPECT_EQ(catalogo_.ADOQuery1().sql(), "select * from Port order by [offset]");
}

TEST_F(CatalogueTest, SavingWithNoLanguageChosenIsRefusedAndCommitsNothing) {
    banco_.config(0, 0, 1, 0, 1, 0, 1);
    abreECarrega();
    config_.defineGuardaEdicoes(true);
    config_.defineIdioma(-1);
    EXPECT_EQ(mensagemDe([&] { catalogo_.salvaconfig(config_, edicao_); }),
              "-1 Não é um valor válido para o campo 'Banco4'. A faixa permitida é de 0 até 65535");
    // Banco1 was due to change as well, but the refused language drops the whole record, and the
    // query must leave edit mode so that a second save can start afresh.
    EXPECT_EQ(banco_.valor("select Banco1||Banco4 from config"), "00");
    EXPECT_FALSE(catalogo_.ADOQuery2().editando());

    config_.defineIdioma(0);  // the user chooses a language and confirms again
    catalogo_.salvaconfig(config_, edicao_);
    EXPECT_EQ(banco_.valor("select Banco1||Banco4 from config"), "10");
}

TEST_F(CatalogueTest, SavingWithoutARecordStartsOne) {
    catalogo_.abreTextos();
    catalogo_.abreConfig();
    config_.defineIdioma(0);
    catalogo_.salvaconfig(config_, edicao_);
    // One record, holding the chosen language 0 and the in-memory defaults for confirm-all and
    // save-settings, both 1.
    EXPECT_EQ(banco_.valor("select count(*) || ':' || Banco3 || Banco4 || Geral1 from config"),
              "1:101");
}

TEST_F(CatalogueTest, AReadOnlyCatalogueRefusesACommitUntilItIsWritableAgain) {
    std::filesystem::permissions(pasta_.caminho(), std::filesystem::perms::all);
    // File modes do not stop the superuser from writing, so folder and file are handed to an
    // ordinary user and the body runs as that user.
    teste::entregaAoUsuarioComum(pasta_.caminho());
    teste::entregaAoUsuarioComum(arquivo_);
    const std::string resultado = teste::comoUsuarioComum([&] {
        ::chmod(arquivo_.c_str(), 0444);
        Catalogo catalogo(arquivo_);
        catalogo.abreTextos();
        catalogo.posiciona(1);
        std::string visto = mensagemDe([&] { catalogo.guardaEdicao("recusado", true, 1); });
        ::chmod(arquivo_.c_str(), 0644);
        // The same catalogue object, opened while the file was read-only, must succeed after the
        // mode changes; "sem erro" is what mensagemDe gives when nothing is thrown.
        visto += " | " + mensagemDe([&] { catalogo.guardaEdicao("aceito", true, 1); });
        return visto;
    });
    EXPECT_EQ(
        resultado,
        "ADOQuery1: o catálogo " + arquivo_ +
            " não pode ser alterado (somente leitura); a alteração não foi gravada | sem erro");
    EXPECT_EQ(textoNoArquivo("port", 1010), "aceito");
}

TEST_F(CatalogueTest, AStoredTextSurvivesTheProcessBeingKilled) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        Catalogo catalogo(arquivo_);
        catalogo.abreTextos();
        catalogo.posiciona(6);
        // SIGKILL follows at once, so no destructor or exit handler runs in the child. The text
        // survives only if guardaEdicao has committed it before returning.
        catalogo.guardaEdicao("dur\xE1vel", true, 6);
        ::kill(::getpid(), SIGKILL);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    // Confirms that the child died by a signal; otherwise the text could have been written during
    // an orderly exit.
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(textoNoArquivo("port", 1060), "durável");
}

}  // namespace
