// Files written whole or not at all.
#include "disco/arquivo.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "base/erro.h"
#include "erros.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

mode_t permissoes(const std::filesystem::path& caminho) {
    struct stat info {};
    ::stat(caminho.c_str(), &info);
    return info.st_mode & 07777;
}

void escreve(const std::string& nome, const std::string& texto) {
    std::ofstream(nome, std::ios::binary) << texto;
}

TEST(ArquivoTest, ANewFileAppearsWholeWithTheUsualPermissions) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "novo.csv";
    const mode_t mascara = ::umask(022);
    arquivo::gravaInteiro(destino.string(), arquivo::Substituicao::Proibida,
                          [](const std::string& nome) { escreve(nome, "inteiro"); });
    ::umask(mascara);
    EXPECT_EQ(teste::leArquivo(destino), "inteiro");
    EXPECT_EQ(permissoes(destino), 0644u);
    EXPECT_EQ(mensagemDe([&] {
                  arquivo::gravaInteiro(destino.string(), arquivo::Substituicao::Proibida,
                                        [](const std::string& nome) { escreve(nome, "outro"); });
              }),
              "O arquivo " + destino.string() + " já existe; nada foi criado");
    EXPECT_EQ(teste::leArquivo(destino), "inteiro");
}

TEST(ArquivoTest, AReplacedFileKeepsItsPermissionsOrStaysAsItWas) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "velho.po";
    teste::gravaArquivo(destino, "velho");
    std::filesystem::permissions(
        destino, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    arquivo::gravaInteiro(destino.string(), arquivo::Substituicao::Permitida,
                          [](const std::string& nome) { escreve(nome, "novo"); });
    EXPECT_EQ(teste::leArquivo(destino), "novo");
    EXPECT_EQ(permissoes(destino), 0600u);

    // A writer that fails: the old file stays, and nothing else is left in the folder.
    EXPECT_EQ(mensagemDe([&] {
                  arquivo::gravaInteiro(destino.string(), arquivo::Substituicao::Permitida,
                                        [](const std::string& nome) {
                                            escreve(nome, "pela metade");
                                            throw funcoes::Erro("falhou");
                                        });
              }),
              "falhou");
    EXPECT_EQ(teste::leArquivo(destino), "novo");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
