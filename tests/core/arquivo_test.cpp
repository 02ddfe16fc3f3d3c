// Files written whole or not at all, and only where a command may write.
#include "disco/arquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/erro.h"
#include "base/mensagens.h"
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

std::string recusa(std::string_view modelo, const std::filesystem::path& caminho) {
    return mensagens::formata(modelo, {caminho.string()});
}

// The files of `pasta` other than those a test made: what a refused or failed write left.
std::vector<std::string> restos(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.path().filename().string().find(".remendo-") != std::string::npos)
            nomes.push_back(e.path().filename().string());
    return nomes;
}

// The first 12 bytes of every raw sector.
const std::string kSincronismo =
    std::string("\0", 1) + std::string(10, '\xFF') + std::string("\0", 1);

TEST(ArquivoTest, ANewFileAppearsWholeWithTheUsualPermissions) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "novo.csv";
    const mode_t mascara = ::umask(022);
    arquivo::gravaInteiro(destino.string(),
                          [](const std::string& nome) { escreve(nome, "inteiro"); });
    ::umask(mascara);
    EXPECT_EQ(teste::leArquivo(destino), "inteiro");
    EXPECT_EQ(permissoes(destino), 0644u);
    EXPECT_EQ(mensagemDe([&] {
                  arquivo::gravaInteiro(destino.string(),
                                        [](const std::string& nome) { escreve(nome, "outro"); });
              }),
              recusa(mensagens::kNaoSobrescreve, destino));
    EXPECT_EQ(teste::leArquivo(destino), "inteiro");
}

TEST(ArquivoTest, AReplacedFileKeepsItsPermissionsOrStaysAsItWas) {
    teste::PastaTemporaria pasta;
    const auto destino = pasta / "velho.po";
    teste::gravaArquivo(destino, "velho");
    std::filesystem::permissions(
        destino, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const arquivo::Destino sobrescrito(destino.string(), true, "");
    arquivo::gravaInteiro(sobrescrito, [](const std::string& nome) { escreve(nome, "novo"); });
    EXPECT_EQ(teste::leArquivo(destino), "novo");
    EXPECT_EQ(permissoes(destino), 0600u);

    // A writer that fails: the old file stays, and nothing else is left in the folder.
    EXPECT_EQ(mensagemDe([&] {
                  arquivo::gravaInteiro(sobrescrito, [](const std::string& nome) {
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

// Every kind of thing a name may already lead to, with and without --sobrescrever: what the
// rule says, before anything is written; what it refuses is left byte for byte as it was.
TEST(ArquivoTest, TheRuleRefusesWhatACommandMustNeverWriteOver) {
    teste::PastaTemporaria pasta;
    const auto catalogo = pasta / "traduz.dat";
    const auto lido = pasta / "lido.ppf";
    const auto imagem = pasta / "outra.bin";
    teste::gravaArquivo(catalogo, "SQLite format 3");
    teste::gravaArquivo(lido, "PPF30");
    teste::gravaArquivo(imagem, kSincronismo + std::string(2340, '\0'));
    teste::gravaArquivo(pasta / "velho.txt", "velho");
    teste::gravaArquivo(pasta / "quase.bin", kSincronismo.substr(0, 11));  // shorter than a sync
    std::filesystem::create_directory(pasta / "pasta");
    std::filesystem::create_directory(pasta / "sub");
    std::filesystem::create_symlink("traduz.dat", pasta / "elo.dat");
    std::filesystem::create_hard_link(catalogo, pasta / "duro.dat");
    std::filesystem::create_hard_link(lido, pasta / "duro.ppf");
    std::filesystem::create_symlink("velho.txt", pasta / "elo.txt");
    std::filesystem::create_symlink("nada", pasta / "solto");
    ASSERT_EQ(::mkfifo((pasta / "fila").c_str(), 0600), 0);

    struct Caso {
        std::string nome;
        bool sobrescreve;
        std::string_view recusa;  // empty: written
    };
    const Caso casos[] = {
        {"novo.txt", false, {}},
        {"velho.txt", false, mensagens::kNaoSobrescreve},
        {"velho.txt", true, {}},
        {"quase.bin", true, {}},
        {"elo.txt", false, mensagens::kNaoSobrescreve},
        {"elo.txt", true, {}},
        {"traduz.dat", true, mensagens::kEhOCatalogo},
        {"traduz.dat", false, mensagens::kEhOCatalogo},
        {"elo.dat", true, mensagens::kEhOCatalogo},
        {"duro.dat", true, mensagens::kEhOCatalogo},
        {"sub/../traduz.dat", true, mensagens::kEhOCatalogo},
        {"lido.ppf", true, mensagens::kEhUmaEntrada},
        {"duro.ppf", true, mensagens::kEhUmaEntrada},
        {"outra.bin", true, mensagens::kEhUmaImagem},
        {"outra.bin", false, mensagens::kEhUmaImagem},
        {"pasta", true, mensagens::kNaoEArquivoComum},
        {"fila", true, mensagens::kNaoEArquivoComum},
        {"solto", true, mensagens::kNaoEArquivoComum},
    };
    for (const Caso& c : casos) {
        const auto destino = pasta / c.nome;
        const std::string antes =
            std::filesystem::is_regular_file(destino) ? teste::leArquivo(destino) : "";
        const std::string dito = mensagemDe([&] {
            const arquivo::Destino d(destino.string(), c.sobrescreve, catalogo.string(),
                                     {arquivo::entrada(lido.string())});
            arquivo::gravaInteiro(d, [](const std::string& nome) { escreve(nome, "escrito"); });
        });
        if (c.recusa.empty()) {
            EXPECT_EQ(dito, "sem erro") << c.nome;
            EXPECT_EQ(teste::leArquivo(destino), "escrito") << c.nome;
        } else {
            EXPECT_EQ(dito, recusa(c.recusa, destino)) << c.nome << " " << c.sobrescreve;
            if (std::filesystem::is_regular_file(destino)) {
                EXPECT_EQ(teste::leArquivo(destino), antes) << c.nome;
            }
        }
        EXPECT_EQ(restos(pasta.caminho()), std::vector<std::string>()) << c.nome;
    }
    EXPECT_EQ(teste::leArquivo(catalogo), "SQLite format 3");
    EXPECT_EQ(teste::leArquivo(lido), "PPF30");
    // Replacing a link replaces the link, not the file it led to.
    EXPECT_EQ(teste::leArquivo(pasta / "velho.txt"), "escrito");  // written itself, above
    EXPECT_FALSE(std::filesystem::is_symlink(pasta / "elo.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(pasta / "pasta"));
}

// An input keeps the refusal its command gives; `lendo` adds the inputs of the work below the
// command, and checks again.
TEST(ArquivoTest, InputsAreRefusedInTheirOwnWords) {
    teste::PastaTemporaria pasta;
    const auto imagem = pasta / "jogo.bin";
    teste::gravaArquivo(imagem, "não começa como uma imagem");
    const std::string propria = "a saída é a imagem (%s)";
    const arquivo::Destino livre(imagem.string(), true, "");
    EXPECT_EQ(mensagemDe([&] {
                  livre.lendo({{imagem.string(), propria}});
              }),
              "a saída é a imagem (" + imagem.string() + ")");
    EXPECT_EQ(mensagemDe([&] {
                  arquivo::Destino(imagem.string(), true, "", {arquivo::entrada(imagem.string())});
              }),
              recusa(mensagens::kEhUmaEntrada, imagem));
    EXPECT_EQ(mensagemDe([&] { livre.lendo({arquivo::entrada((pasta / "outro").string())}); }),
              "sem erro");
    EXPECT_EQ(teste::leArquivo(imagem), "não começa como uma imagem");
}

// What appears at the destination while the file is written is checked at the rename: replaced
// only when allowed, and never when it is something the rule refuses.
TEST(ArquivoTest, WhatAppearsMeanwhileIsCheckedAgainAtTheRename) {
    teste::PastaTemporaria pasta;
    const auto catalogo = pasta / "traduz.dat";
    teste::gravaArquivo(catalogo, "catálogo");
    const auto destino = pasta / "saida.txt";
    struct Caso {
        const char* oque;
        bool sobrescreve;
        std::function<void()> aparece;
        std::string_view recusa;  // empty: replaced
        std::string fica;         // what the destination holds after
    };
    const Caso casos[] = {
        {"a plain file, new only", false, [&] { teste::gravaArquivo(destino, "apareceu"); },
         mensagens::kNaoSobrescreve, "apareceu"},
        {"a plain file, replaced",
         true,
         [&] { teste::gravaArquivo(destino, "apareceu"); },
         {},
         "escrito"},
        {"the catalogue", true, [&] { std::filesystem::create_hard_link(catalogo, destino); },
         mensagens::kEhOCatalogo, "catálogo"},
        {"an image", true, [&] { teste::gravaArquivo(destino, kSincronismo); },
         mensagens::kEhUmaImagem, kSincronismo},
    };
    for (const Caso& c : casos) {
        std::filesystem::remove(destino);
        const std::string dito = mensagemDe([&] {
            arquivo::gravaInteiro(
                arquivo::Destino(destino.string(), c.sobrescreve, catalogo.string()),
                [&](const std::string& nome) {
                    escreve(nome, "escrito");
                    c.aparece();
                });
        });
        EXPECT_EQ(dito, c.recusa.empty() ? "sem erro" : recusa(c.recusa, destino)) << c.oque;
        EXPECT_EQ(teste::leArquivo(destino), c.fica) << c.oque;
        EXPECT_EQ(restos(pasta.caminho()), std::vector<std::string>()) << c.oque;
    }
    EXPECT_EQ(teste::leArquivo(catalogo), "catálogo");
}

TEST(ArquivoTest, ATemporaryFileGoesUnlessLetGo) {
    teste::PastaTemporaria pasta;
    const auto vizinho = pasta / "jogo.bin";
    std::string ficou;
    {
        const arquivo::Temporario t(vizinho.string());
        EXPECT_EQ(std::filesystem::path(t.caminho()).parent_path(), pasta.caminho());
        EXPECT_TRUE(std::filesystem::is_regular_file(t.caminho()));
        EXPECT_EQ(std::filesystem::file_size(t.caminho()), 0u);
        arquivo::Temporario solto(vizinho.string());
        EXPECT_NE(solto.caminho(), t.caminho());
        solto.solta();
        ficou = solto.caminho();
    }
    EXPECT_EQ(restos(pasta.caminho()),
              std::vector<std::string>{std::filesystem::path(ficou).filename().string()});
    EXPECT_FALSE(std::filesystem::exists(vizinho));
}

}  // namespace

// A temporary file that a killed command left (no lock holds it) goes when a new one is made in
// its folder, with a warning; one in use, by this process or another, stays, and so does every
// file that only looks like one.
TEST(ArquivoTest, ATemporaryFileLeftByAKilledCommandGoesWhenTheNextIsMade) {
    teste::PastaTemporaria pasta;
    struct Caso {
        const char* nome;
        bool sai;
    };
    const Caso casos[] = {
        {".jogo.bin.remendo-alvo.remendo-AbC123", true},  // beside an image, in place
        {".saida.ppf.remendo-Z9y8X7", true},              // of a new file
        {".preso.bin.remendo-Trava1", false},             // locked below
        {"jogo.bin.remendo-diario", false},               // a journal
        {".jogo.bin.remendo-AbC12", false},               // one letter short
        {".remendo-AbC123", false},                       // no name before it
        {".jogo.bin.remendo-AbC12?", false},
        {".notas.txt", false},
    };
    for (const Caso& c : casos)
        escreve((pasta / c.nome).string(), "restos de um comando");
    std::filesystem::create_directory(pasta / ".pasta.remendo-AbC123");
    std::filesystem::create_symlink(pasta / ".notas.txt", pasta / ".elo.remendo-AbC123");
    // A lock held through another open file, as another command's would be.
    const int preso = ::open((pasta / ".preso.bin.remendo-Trava1").c_str(), O_RDONLY);
    ASSERT_GE(preso, 0);
    ASSERT_EQ(::flock(preso, LOCK_EX), 0);

    // Told to the program's receiver, once each, and never printed from here.
    std::vector<std::string> avisos;
    arquivo::avisaRemocoes([&](const std::string& aviso) { avisos.push_back(aviso); });
    testing::internal::CaptureStderr();
    const arquivo::Temporario emUso((pasta / "outro.bin").string());  // the first sweeps
    std::string segundo;
    {
        const arquivo::Temporario t((pasta / "jogo.bin").string());
        segundo = t.caminho();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    arquivo::avisaRemocoes({});
    ::close(preso);

    std::vector<std::string> esperados;
    for (const Caso& c : casos) {
        EXPECT_EQ(std::filesystem::exists(pasta / c.nome), !c.sai) << c.nome;
        if (c.sai)
            esperados.push_back("removido o arquivo provisório " + (pasta / c.nome).string() +
                                ", deixado por um comando interrompido");
    }
    std::sort(avisos.begin(), avisos.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(avisos, esperados);
    EXPECT_TRUE(std::filesystem::is_directory(pasta / ".pasta.remendo-AbC123"));
    EXPECT_TRUE(std::filesystem::is_symlink(pasta / ".elo.remendo-AbC123"));
    EXPECT_TRUE(std::filesystem::exists(emUso.caminho()));  // not taken by the second one
    EXPECT_FALSE(std::filesystem::exists(segundo));
}
