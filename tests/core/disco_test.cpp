// The disc's files, from a raw image with an ISO 9660 volume.
#include "disco/iso9660.h"

#include <gtest/gtest.h>

#include <set>

#include "erros.h"
#include "iso_teste.h"
#include "temporario.h"
#include "trabalho/demo.h"

namespace {

TEST(DiscoTest, EveryFileIsFoundWithItsRawPositions) {
    teste::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "volume/DADOS");
    const std::string texto = "PRIMEIRO" + std::string(3000, 'T') + "ULTIMO";
    teste::gravaArquivo(pasta / "volume/DADOS/TEXTO.BIN", texto);
    teste::gravaArquivo(pasta / "volume/LEIA.TXT", "ola");
    teste::criaImagemComVolume(pasta / "volume", pasta / "jogo.bin");

    const auto arquivos = disco::arquivos((pasta / "jogo.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 2u);
    const std::string bruto = teste::leArquivo(pasta / "jogo.bin");
    for (const disco::Arquivo& a : *arquivos) {
        EXPECT_FALSE(a.form2);
        EXPECT_EQ(a.inicio, a.lba * 2352 + 24);
    }
    const auto achado = std::find_if(arquivos->begin(), arquivos->end(),
                                     [](const auto& a) { return a.caminho == "/DADOS/TEXTO.BIN"; });
    ASSERT_NE(achado, arquivos->end());
    EXPECT_EQ(achado->tamanho, static_cast<std::int64_t>(texto.size()));
    // Its first bytes, its last ones (in the next sector's data area) and the step over the gap.
    EXPECT_EQ(bruto.substr(static_cast<std::size_t>(achado->inicio), 8), "PRIMEIRO");
    EXPECT_EQ(bruto.substr(static_cast<std::size_t>(achado->fim) - 5, 6), "ULTIMO");
    EXPECT_EQ(disco::posicaoBruta(*achado, 2048), (achado->lba + 1) * 2352 + 24);
}

// An image made by an outside disc builder.
TEST(DiscoTest, TheFilesOfARealDiscImage) {
    const auto arquivos =
        disco::arquivos((std::filesystem::path(REMENDO_FIXTURES) / "edc/valid.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 1u);
    const disco::Arquivo& texto = arquivos->front();
    EXPECT_EQ(texto.caminho, "/TEXT.TXT");
    EXPECT_EQ(texto.lba, 23);
    EXPECT_EQ(texto.tamanho, 4106);
    EXPECT_EQ(texto.inicio, 54120);  // "HELLO WORLD"
    EXPECT_EQ(texto.fim, 25 * 2352 + 24 + 4106 - 2 * 2048 - 1);
    const disco::Mapa mapa(*arquivos);
    EXPECT_EQ(mapa.de(54133).deslocamento, 13);
    EXPECT_EQ(mapa.de(24 * 2352 + 24).deslocamento, 2048);  // past the gap
    EXPECT_EQ(mapa.de(24 * 2352 + 10).arquivo, nullptr);    // a sector header
    EXPECT_EQ(mapa.de(16 * 2352 + 24).arquivo, nullptr);    // the volume descriptor
}

TEST(DiscoTest, AnImageWithoutAVolumeHasNoFiles) {
    teste::PastaTemporaria pasta;
    teste::gravaArquivo(pasta / "nu.bin", teste::imagemBruta(std::string(30 * 2048, '\0')));
    EXPECT_FALSE(disco::arquivos((pasta / "nu.bin").string()));
}

// The demo is a disc: its files hold its texts, as an outside reader of volumes sees them.
TEST(DiscoTest, TheDemoIsADiscWithItsTextsInFiles) {
    teste::PastaTemporaria pasta;
    demo::cria(pasta.caminho());
    const auto arquivos = disco::arquivos((pasta / "demo.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 2u);
    EXPECT_EQ((*arquivos)[0].caminho, "/MENU.BIN");
    EXPECT_EQ((*arquivos)[0].inicio, 47064);  // the first slot is the file's first byte
    EXPECT_EQ((*arquivos)[1].caminho, "/MENSAGEM.BIN");
    EXPECT_FALSE((*arquivos)[1].form2);
    const disco::Mapa mapa(*arquivos);
    EXPECT_EQ(mapa.doEspaco(23 * 2352 + 24 + 2036).deslocamento, 2036);
}

// A volume of folders and files: /A/B/FUNDO.TXT, /A/MEIO.TXT, /C/OUTRO.TXT and /LEIA.TXT.
std::string imagemComPastas(const teste::PastaTemporaria& pasta) {
    std::filesystem::create_directories(pasta / "volume/A/B");
    std::filesystem::create_directories(pasta / "volume/C");
    teste::gravaArquivo(pasta / "volume/A/B/FUNDO.TXT", "fundo");
    teste::gravaArquivo(pasta / "volume/A/MEIO.TXT", "meio");
    teste::gravaArquivo(pasta / "volume/C/OUTRO.TXT", "outro");
    teste::gravaArquivo(pasta / "volume/LEIA.TXT", "leia");
    teste::criaImagemComVolume(pasta / "volume", pasta / "jogo.bin");
    return teste::leArquivo(pasta / "jogo.bin");
}

std::string arvoreInvalida(const std::string& porque) {
    return "a árvore de diretórios do disco é inválida (" + porque + ")";
}

// The error of `disco::arquivos` on `imagem`, without the image's name that it starts with.
std::string erroDosArquivos(const std::string& imagem) {
    const std::string erro = teste::mensagemDe([&] { disco::arquivos(imagem); });
    const std::string inicio = "Na imagem " + imagem + ", ";
    return erro.rfind(inicio, 0) == 0 ? erro.substr(inicio.size()) : erro;
}

// A record made to point at a folder that is already on the walk's way: at one that holds it,
// at the root, at one listed elsewhere. Each walk ends, and says where the tree went wrong;
// the map is then none, as for an image without a volume, and its warning comes once.
TEST(DiscoTest, ATreeWithALoopEndsAndSaysWhere) {
    struct Caso {
        const char* registro;  // the record changed
        const char* alvo;      // the folder whose extent it is given
        const char* porque;
    } const casos[] = {
        {"/A/B", "/A", "um laço em /A/B/, que volta a /A/"},
        {"/A", "/", "um laço em /A/, que volta a /"},
        {"/A/B", "/", "um laço em /A/B/, que volta a /"},
        // A file's record made a folder over the root's records.
        {"/LEIA.TXT", "/", "um laço em /LEIA.TXT/, que volta a /"},
        // Not a loop, but two folders of one extent: a walk would read the same one twice.
        {"/C", "/A/B", "a pasta /A/B/ repete /C/"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.registro + std::string(" -> ") + caso.alvo);
        teste::PastaTemporaria pasta;
        std::string bruto = imagemComPastas(pasta);
        teste::Registro r = teste::registroDe(bruto, caso.registro);
        const teste::Registro alvo = teste::registroDe(bruto, caso.alvo);
        r.lba = alvo.lba;
        r.tamanho = alvo.tamanho;
        r.pasta = true;
        teste::mudaRegistro(bruto, r);
        const std::string imagem = (pasta / "jogo.bin").string();
        teste::gravaArquivo(imagem, bruto);

        EXPECT_EQ(erroDosArquivos(imagem),
                  arvoreInvalida(caso.porque));
        std::vector<std::string> avisos;
        EXPECT_FALSE(disco::mapaDe(imagem, [&](const std::string& a) { avisos.push_back(a); }));
        EXPECT_EQ(avisos, std::vector<std::string>{arvoreInvalida(caso.porque) +
                                                   "; o comando segue sem os nomes dos "
                                                   "arquivos do disco"});
        EXPECT_FALSE(disco::mapaDe(imagem));  // and without a warning to give, nothing
    }
}

// The same volume untouched: every file of every folder, and no warning.
TEST(DiscoTest, FoldersAreWalkedWhole) {
    teste::PastaTemporaria pasta;
    imagemComPastas(pasta);
    bool avisado = false;
    const auto mapa =
        disco::mapaDe((pasta / "jogo.bin").string(), [&](const std::string&) { avisado = true; });
    ASSERT_TRUE(mapa);
    EXPECT_FALSE(avisado);
    std::set<std::string> caminhos;
    for (const disco::Arquivo& a : mapa->arquivos())
        caminhos.insert(a.caminho);
    EXPECT_EQ(caminhos, (std::set<std::string>{"/A/B/FUNDO.TXT", "/A/MEIO.TXT", "/C/OUTRO.TXT",
                                               "/LEIA.TXT"}));
}

// Folders whose records take several sectors, each framed in the raw image with its header and
// error correction between the records: every file is found, at its own place, and nothing else.
TEST(DiscoTest, AFolderOfSeveralSectorsIsReadWhole) {
    teste::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "volume/MUITOS");
    std::set<std::string> esperados;
    for (int n = 0; n < 300; ++n) {
        const std::string nome = "F" + std::to_string(n) + ".TXT";
        teste::gravaArquivo(pasta / "volume" / nome, "raiz " + std::to_string(n) + ".");
        teste::gravaArquivo(pasta / "volume/MUITOS" / nome, "pasta " + std::to_string(n) + ".");
        esperados.insert("/" + nome);
        esperados.insert("/MUITOS/" + nome);
    }
    teste::criaImagemComVolume(pasta / "volume", pasta / "jogo.bin");
    const std::string bruto = teste::leArquivo(pasta / "jogo.bin");
    ASSERT_GT(teste::registroDe(bruto, "/").tamanho, 2048u);
    const auto arquivos = disco::arquivos((pasta / "jogo.bin").string());
    ASSERT_TRUE(arquivos);
    std::set<std::string> caminhos;
    for (const disco::Arquivo& a : *arquivos) {
        caminhos.insert(a.caminho);
        const std::size_t nome = a.caminho.rfind('/') + 2;
        const std::string conteudo =
            (a.caminho.rfind("/MUITOS/", 0) == 0 ? "pasta " : "raiz ") +
            a.caminho.substr(nome, a.caminho.find('.') - nome + 1);
        EXPECT_EQ(bruto.substr(static_cast<std::size_t>(a.inicio), conteudo.size()), conteudo)
            << a.caminho;
    }
    EXPECT_EQ(caminhos, esperados);
}

// Folders far deeper than ISO 9660's 8 levels are still read, up to 64; a tree deeper than that
// is refused rather than followed.
TEST(DiscoTest, ADeepTreeIsReadAndOneTooDeepIsRefused) {
    for (const int niveis : {8, 40, 64, 65, 90}) {
        SCOPED_TRACE(niveis);
        teste::PastaTemporaria pasta;
        std::filesystem::path fundo = pasta / "volume";
        std::string caminho = "/";
        for (int n = 0; n < niveis; ++n)
            fundo /= "D", caminho += "D/";
        std::filesystem::create_directories(fundo);
        teste::gravaArquivo(fundo / "F.TXT", "fundo");
        teste::criaImagemComVolume(pasta / "volume", pasta / "jogo.bin", "-D");
        const std::string imagem = (pasta / "jogo.bin").string();
        if (niveis <= 64) {
            const auto arquivos = disco::arquivos(imagem);
            ASSERT_TRUE(arquivos);
            ASSERT_EQ(arquivos->size(), 1u);
            EXPECT_EQ(arquivos->front().caminho, caminho + "F.TXT");
        } else {
            const std::string pasta65 = caminho.substr(0, 65 * 2 + 1);
            EXPECT_EQ(erroDosArquivos(imagem),
                      arvoreInvalida("mais de 64 níveis de pastas, em " + pasta65));
        }
    }
}

// A folder whose records are more entries than a disc's files: its record made to point at a
// run of sectors full of entries of empty files appended to the image.
TEST(DiscoTest, AFolderOfMoreEntriesThanADiscHoldsIsRefused) {
    teste::PastaTemporaria pasta;
    std::string bruto = imagemComPastas(pasta);
    std::string registros;
    std::string entrada(34, '\0');
    entrada[0] = 34;  // its length
    entrada[32] = 1;  // the name's
    entrada[33] = 'X';
    for (int k = 0; k < 3500; ++k) {
        std::string setor;
        while (setor.size() + entrada.size() <= 2048)
            setor += entrada;
        setor.resize(2048, '\0');
        registros += setor;
    }
    const auto lba = static_cast<std::uint32_t>(bruto.size() / 2352);
    std::string extra = teste::imagemBruta(registros);
    bruto += extra;
    teste::Registro c = teste::registroDe(bruto, "/C");
    c.lba = lba;
    c.tamanho = static_cast<std::uint32_t>(registros.size());
    teste::mudaRegistro(bruto, c);
    const std::string imagem = (pasta / "jogo.bin").string();
    teste::gravaArquivo(imagem, bruto);
    EXPECT_EQ(erroDosArquivos(imagem),
              arvoreInvalida("mais de 200000 entradas"));
}

// A folder whose record says its entries lie past the end of the image cannot be read: it is
// left out, and the others are listed.
TEST(DiscoTest, AFolderPastTheEndOfTheImageIsLeftOut) {
    for (const std::uint32_t tamanho : {2048u, 0xFFFFF800u}) {
        SCOPED_TRACE(tamanho);
        teste::PastaTemporaria pasta;
        std::string bruto = imagemComPastas(pasta);
        teste::Registro c = teste::registroDe(bruto, "/C");
        c.lba = tamanho == 2048u ? static_cast<std::uint32_t>(bruto.size() / 2352) : c.lba;
        c.tamanho = tamanho;
        teste::mudaRegistro(bruto, c);
        const std::string imagem = (pasta / "jogo.bin").string();
        teste::gravaArquivo(imagem, bruto);
        const auto arquivos = disco::arquivos(imagem);
        ASSERT_TRUE(arquivos);
        EXPECT_EQ(arquivos->size(), 3u);
    }
}

}  // namespace
