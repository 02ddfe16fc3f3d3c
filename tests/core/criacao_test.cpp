// Making new catalogues.
#include "catalogo/criacao.h"

#include <gtest/gtest.h>

#include "catalogo_teste.h"
#include "erros.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

class CriacaoTest : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta_;
    // Built from `pasta_`, so it must stay declared after it: members are initialised in
    // declaration order.
    std::string arquivo_ = (pasta_ / "novo.dat").string();
};

TEST_F(CriacaoTest, ACatalogueHoldsItsEntriesAndSettingsOnceConcluded) {
    {
        // The inner scope destroys the writer before the test opens the finished file for reading.
        catalogo::CatalogoNovo novo(arquivo_);
        novo.entrada("port", 100, "1", 8, "A\xE7\xE3o");
        novo.entrada("Orig", 100, "1", 8, "8260");
        novo.entrada("port", 200, "0", 4, "");
        catalogo::ConfiguracoesEmMemoria configuracoes;
        configuracoes.defineIdioma(-1);  // stored as Portuguese
        configuracoes.defineConfirmaUm(true);
        novo.config(configuracoes);
        novo.conclui();
    }
    teste::BancoDeTeste banco(arquivo_, false);
    // The CP1252 bytes \xE7\xE3 come back as UTF-8 "çã". The entry at 200 shows that an empty text
    // is stored as empty, not null: a null would make its `||` null, and group_concat would skip
    // that row.
    EXPECT_EQ(banco.valor("select group_concat(Offset || ':' || Texto, ' ') from port"),
              "100:Ação 200:");
    EXPECT_EQ(banco.valor("select Texto from Orig"), "8260");
    // One digit per column, in the order selected: Banco2, Banco3, Preenc1 and Geral1 are 1, the
    // others 0. A null in any column would make the whole string null.
    EXPECT_EQ(
        banco.valor("select Banco1||Banco2||Banco3||Banco4||Preenc1||Preenc2||Geral1 from config"),
        "0110101");
}

TEST_F(CriacaoTest, NothingIsLeftOfACatalogueThatWasNotConcluded) {
    {
        catalogo::CatalogoNovo novo(arquivo_);
        novo.entrada("port", 100, "1", 8, "a");
    }
    // Leaving the scope without `conclui` must be enough to leave no file at the final path.
    EXPECT_FALSE(std::filesystem::exists(arquivo_));

    {
        catalogo::CatalogoNovo novo(arquivo_);
        EXPECT_EQ(mensagemDe([&] { novo.entrada("falta", 1, "0", 1, "x"); }),
                  "Não foi possível criar o catálogo " + arquivo_ +
                      ": erro do banco de dados (no such table: falta)");
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo_));

    const std::string semPasta = (pasta_ / "nao" / "ha.dat").string();
    // Here the constructor itself must throw, since the folder "nao" does not exist.
    EXPECT_EQ(mensagemDe([&] { catalogo::CatalogoNovo novo(semPasta); }),
              "Não foi possível gravar o arquivo " + semPasta +
                  " (Arquivo não encontrado); nada foi mudado");
    // Looks at the whole folder, because a leftover could have a name other than `arquivo_`.
    EXPECT_TRUE(std::filesystem::is_empty(pasta_.caminho())) << "no temporary file is left";
}

TEST_F(CriacaoTest, AnExistingFileIsNeverTouched) {
    teste::gravaArquivo(arquivo_, "meu");
    // The refusal comes from the constructor, before any entry is given.
    EXPECT_EQ(mensagemDe([&] { catalogo::CatalogoNovo novo(arquivo_); }),
              "O arquivo " + arquivo_ + " já existe; use --sobrescrever para gravar por cima dele");
    EXPECT_EQ(teste::leArquivo(arquivo_), "meu");
}

}  // namespace
