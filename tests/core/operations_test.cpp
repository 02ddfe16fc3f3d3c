// The patching operations over the demo workspace, through a test window.
#include "trabalho/operations.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "catalogo/codigos.h"
#include "disco/diario.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "erros.h"
#include "filho.h"
#include "sessao_demo.h"
#include "texto/codec.h"
#include "trabalho/demo.h"

namespace {

using teste::mensagemDe;
using teste::PerguntaFeita;

const PerguntaFeita kConfirmaGravacao{"Confirmação", "Confirma Gravação?"};
const PerguntaFeita kConfirmaConversao{"Confirmação", "Tem Certeza que Deseja Converter a ISO?"};

class OperacoesTest : public ::testing::Test {
protected:
    // The raw positions of the image that differ from `antes` outside every slot of port.
    std::vector<std::size_t> mudancasForaDosEspacos(const std::string& antes) {
        const std::string depois = sessao_.bytesDaImagem();
        std::vector<bool> emEspaco(antes.size(), false);
        catalogo::Consulta& tabela = sessao_.catalogo.ADOQuery1();
        for (tabela.primeiro(); !tabela.fim(); tabela.proximo())
            funcoes::paraCadaTrecho(sessao_.catalogo.offsetAtual(), sessao_.catalogo.tamanhoAtual(),
                                    [&](std::int64_t p, std::int64_t n) {
                                        for (std::int64_t k = p; k < p + n; ++k)
                                            emEspaco[static_cast<std::size_t>(k)] = true;
                                    });
        std::vector<std::size_t> fora;
        for (std::size_t k = 0; k < antes.size(); ++k)
            if (antes[k] != depois[k] && !emEspaco[k]) fora.push_back(k);
        return fora;
    }

    teste::SessaoDemo sessao_;
    teste::JanelaDeTeste& janela_ = sessao_.janela;
};

TEST_F(OperacoesTest, OpeningListsEverySlotAndShowsTheFirstRowsTranslation) {
    janela_.arquivos.push_back(std::nullopt);  // cancelled: nothing happens
    sessao_.operacoes.abreIso();
    EXPECT_TRUE(janela_.linhas.empty());
    EXPECT_FALSE(janela_.gravacaoHabilitada);

    sessao_.abreIso();
    ASSERT_EQ(janela_.linhas.size(), 10u);
    EXPECT_EQ(janela_.status, "Trabalhando com a ISO : " + sessao_.imagem().string() + "  (" +
                                  std::to_string(sessao_.bytesDaImagem().size()) + "  bytes)");
    EXPECT_EQ(janela_.selecionada, 0);
    EXPECT_EQ(janela_.edicao, "NOVO JOGO");
    EXPECT_TRUE(janela_.gravacaoHabilitada);
    EXPECT_EQ(janela_.linhas[7], u"PRESS START BUTTON" + std::u16string(6, u'\0'));
    EXPECT_FALSE(funcoes::arqiso.aberto()) << "the pass closes the image";
}

TEST_F(OperacoesTest, WriteOneAsksWhenToldToAndRefusesWhatDoesNotFit) {
    sessao_.abreIso();
    const std::string antes = sessao_.bytesDaImagem();
    janela_.selecionada = 7;
    sessao_.operacoes.escolheLinha();
    EXPECT_EQ(janela_.edicao, "APERTE START");

    sessao_.configuracoes.defineConfirmaUm(true);
    janela_.respostas = {false};
    sessao_.operacoes.traduzEste();
    EXPECT_EQ(janela_.perguntas, std::vector<PerguntaFeita>{kConfirmaGravacao});
    EXPECT_EQ(sessao_.bytesDaImagem(), antes);

    janela_.edicao = "UM TEXTO LONGO DEMAIS PARA O ESPACO";
    janela_.respostas = {true};
    EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzEste(); }),
              "A tradução tem 35 bytes, 11 a mais que os 24 bytes do espaço. Nada foi gravado.");
    EXPECT_EQ(sessao_.bytesDaImagem(), antes);

    janela_.edicao = "OI";
    janela_.respostas = {true};
    sessao_.operacoes.traduzEste();
    EXPECT_EQ(janela_.linhas[7], u"OI" + std::u16string(22, u' '));
    EXPECT_EQ(janela_.conclusoes, 1);
    EXPECT_TRUE(mudancasForaDosEspacos(antes).empty());

    // A slot of no size, or a negative one, takes the empty text and writes nothing, with the
    // notice; any other text is too long for it.
    int conclusoes = janela_.conclusoes;
    for (const char* tamanho : {"0", "-3"}) {
        sessao_.executaSql(std::string("update port set Tamanho = ") + tamanho +
                           " where Offset = 47064");
        sessao_.catalogo.selecionatabela(0);
        janela_.selecionada = 0;
        janela_.edicao = "";
        janela_.respostas = {true};
        const std::string antesDoVazio = sessao_.bytesDaImagem();
        EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzEste(); }), "sem erro") << tamanho;
        EXPECT_EQ(janela_.conclusoes, ++conclusoes) << tamanho;
        EXPECT_EQ(sessao_.bytesDaImagem(), antesDoVazio) << tamanho;
        janela_.edicao = "A";
        janela_.respostas = {true};
        EXPECT_NE(mensagemDe([&] { sessao_.operacoes.traduzEste(); }), "sem erro") << tamanho;
        EXPECT_EQ(sessao_.bytesDaImagem(), antesDoVazio) << tamanho;
    }

    janela_.selecionada = -1;
    EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzEste(); }),
              "Escolha na lista o texto a gravar: nenhuma linha está selecionada. Nada foi "
              "gravado.");
}

TEST_F(OperacoesTest, WriteAllWritesEverySlotAndNothingElseThenRestoreUndoesIt) {
    sessao_.abreIso();
    const std::string original = sessao_.bytesDaImagem();
    janela_.respostas = {true};
    sessao_.operacoes.traduzTudo();
    EXPECT_EQ(janela_.perguntas, std::vector<PerguntaFeita>{kConfirmaGravacao});
    EXPECT_EQ(janela_.linhas[7], u"APERTE START" + std::u16string(12, u' '));
    EXPECT_NE(sessao_.bytesDaImagem(), original);
    EXPECT_TRUE(mudancasForaDosEspacos(original).empty());
    EXPECT_EQ(janela_.ocupado, 0);

    janela_.respostas = {false};
    const std::string traduzida = sessao_.bytesDaImagem();
    sessao_.operacoes.voltaOriginal();
    EXPECT_EQ(sessao_.bytesDaImagem(), traduzida);

    janela_.respostas = {true};
    sessao_.operacoes.voltaOriginal();
    EXPECT_EQ(sessao_.bytesDaImagem(), original);
    EXPECT_EQ(janela_.perguntas.back(), kConfirmaConversao);
    EXPECT_EQ(sessao_.catalogo.ADOQuery1().sql(), catalogo::kSqlPort);
    EXPECT_EQ(janela_.linhas[7], u"PRESS START BUTTON" + std::u16string(6, u'\0'));
    EXPECT_EQ(janela_.ocupado, 0);
}

// A slot not translated yet (Texto NULL) keeps the game's text through write all, and is
// counted; an empty translation was erased on purpose and is written as padding.
TEST_F(OperacoesTest, WriteAllKeepsTheGamesTextWhereThereIsNoTranslationYet) {
    sessao_.executaSql("update port set Texto = null where Offset = 47064");
    sessao_.executaSql("update port set Texto = '' where Offset = 47096");
    sessao_.catalogo.selecionatabela(0);
    sessao_.abreIso();
    const std::string original = sessao_.bytesDaImagem();
    janela_.respostas = {true};
    const operacoes::Gravadas gravadas = sessao_.operacoes.gravaTodas();
    EXPECT_EQ(gravadas.gravados, 9u);
    EXPECT_EQ(gravadas.semTraducao, 1u);
    const std::string agora = sessao_.bytesDaImagem();
    EXPECT_EQ(agora.substr(47064, 24), original.substr(47064, 24));  // the game's own bytes
    EXPECT_EQ(agora.substr(47096, 20), std::string(20, ' '));        // erased: padding
}

// With the catalogue's control codes, a pass that writes a translation without the codes of the
// game's text there (Orig) writes it, and then warns, naming the row and the code; codes moved
// are no loss. Without the table nothing is warned about.
TEST(CodigosNaPassagemTest, APassWarnsOfATranslationWrittenWithoutItsOriginalsCodes) {
    const std::string falta =
        "Gravado, mas 1 tradução(ões) não têm os códigos de controle do original; o jogo pode "
        "não mostrá-las direito:\nLinha 0 (Offset 47064): os códigos da tradução não são os do "
        "original: falta {nome}";
    const struct {
        bool comCodigos;
        const char* traducao;
        std::string aviso;  // empty: none
    } casos[] = {
        {true, "OI{espera}", falta},
        {true, "{nome} OI {espera}", ""},
        {false, "OI", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.traducao);
        teste::SessaoDemo sessao;
        sessao.executaSql(
            "update Orig set Texto = '826E8268FF01FF02' || hex(zeroblob(16)) "
            "where Offset = 47064");
        sessao.executaSql(std::string("update port set Texto = '") + c.traducao +
                          "' where Offset = 47064");
        if (c.comCodigos) {
            codigos::define(sessao.arquivoCatalogo().string(), "espera", "FF01");
            codigos::define(sessao.arquivoCatalogo().string(), "nome", "FF02");
        }
        sessao.catalogo.carregaConfiguracoes(sessao.configuracoes);
        sessao.catalogo.selecionatabela(0);
        sessao.abreIso();
        const std::vector<teste::PerguntaFeita> esperados =
            c.aviso.empty() ? std::vector<teste::PerguntaFeita>{}
                            : std::vector<teste::PerguntaFeita>{{"Códigos de Controle", c.aviso}};
        sessao.janela.respostas = {true};
        sessao.operacoes.traduzTudo();
        EXPECT_EQ(sessao.janela.avisos, esperados) << "write all";
        std::string hex;
        funcoes::codifica(c.traducao, 1, hex, sessao.catalogo.tabelas());
        EXPECT_EQ(funcoes::hexDosBytes(sessao.bytesDaImagem().substr(47064, hex.size() / 2)), hex)
            << "written all the same";

        sessao.janela.avisos.clear();
        sessao.janela.selecionada = 0;
        sessao.operacoes.escolheLinha();
        sessao.operacoes.traduzEste();
        EXPECT_EQ(sessao.janela.avisos, esperados) << "write one";
    }
}

TEST_F(OperacoesTest, APassWithABadEntryWritesNothingAndNamesEveryProblem) {
    sessao_.abreIso();
    sessao_.executaSql(
        "update port set Tamanho = 4 where Offset = 47096;"
        "update port set Offset = 'x' where Offset = 47128;"
        "update Orig set Texto = '41G1' where Offset = 51896;"
        "update port set Texto = cast(x'41E3' as text) where Offset = 51832;");
    sessao_.catalogo.selecionatabela(0);
    const std::string antes = sessao_.bytesDaImagem();

    janela_.respostas = {true};
    EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzTudo(); }),
              "Nada foi gravado: 3 entrada(s) com problema.\n"
              "Linha 1 (Offset 47096): a tradução tem 18 bytes, 14 a mais que os 4 bytes do "
              "espaço\n"
              "Linha 5 (Offset 51832): a tradução guardada não é UTF-8 válido (iria para a imagem "
              "com '?')\n"
              "Linha 9: Offset inválido ('x')");  // a text sorts after every number
    EXPECT_EQ(sessao_.bytesDaImagem(), antes);
    EXPECT_EQ(janela_.ocupado, 0);

    janela_.respostas = {true};
    const std::string falha = mensagemDe([&] { sessao_.operacoes.voltaOriginal(); });
    EXPECT_NE(falha.find("Linha 7 (Offset 51896): o texto original tem o par 'G1', que não é "
                         "hexadecimal"),
              std::string::npos)
        << falha;
    EXPECT_EQ(sessao_.bytesDaImagem(), antes);
    EXPECT_EQ(sessao_.catalogo.ADOQuery1().sql(), catalogo::kSqlPort)
        << "the language's table is shown again";
    EXPECT_EQ(janela_.ocupado, 0);
}

TEST_F(OperacoesTest, TheLanguagesTableIsBackAndAClosedOrEmptyTableIsToldApart) {
    sessao_.abreIso();
    // Orig that cannot be opened: the restore fails, and the language's table is shown again.
    sessao_.executaSql("alter table Orig rename to Perdida");
    janela_.respostas = {true};
    EXPECT_EQ(
        mensagemDe([&] { sessao_.operacoes.voltaOriginal(); }),
        "ADOQuery1: a tabela Orig não existe no catálogo " + sessao_.arquivoCatalogo().string());
    EXPECT_EQ(sessao_.catalogo.ADOQuery1().sql(), catalogo::kSqlPort);
    janela_.selecionada = 4;
    sessao_.operacoes.escolheLinha();  // row clicks work again
    EXPECT_EQ(janela_.edicao, "Salvar jogo?");

    // A closed table is not an empty one.
    EXPECT_NE(mensagemDe([&] { sessao_.catalogo.selecionatabela(2); }), "sem erro");
    EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzEste(); }),
              "ADOQuery1: Não é possível realizar esta operação em um arquivo fechado");

    // A table without entries writes nothing and ends without an error, image or not.
    sessao_.executaSql("delete from port");
    sessao_.catalogo.selecionatabela(0);
    std::filesystem::remove(sessao_.imagem());
    janela_.respostas = {true};
    EXPECT_EQ(mensagemDe([&] { sessao_.operacoes.traduzTudo(); }), "sem erro");
    EXPECT_TRUE(janela_.linhas.empty());
}

// A pass that fills the disk, on a small file system of its own (a tmpfs in a mount namespace
// of a child process, where the machine allows one): the message is the system's, and what
// the system took before the disk filled is put back, without taking more room.
TEST(DiscoCheioTest, APassThatFillsTheDiskSaysSo) {
    teste::PastaTemporaria area;  // removed here, after the child that works in it
    const std::string pasta = (area / "disco").string();
    std::filesystem::create_directories(pasta);
    const auto resposta = teste::numDiscoPequeno(pasta, "64k", [&]() -> std::string {
        demo::cria(area.caminho());  // the catalogue outside the small disk
        // The image inside it, sparse: writing into its slots takes new pages.
        const std::string imagem = pasta + "/vazia.bin";
        {
            const int fd = ::open(imagem.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::ftruncate(fd, 30 * funcoes::kTamanhoSetor) != 0) return "imagem";
            ::close(fd);
        }
        // Everything else filled, but for two pages: one for the journal, one for the first of
        // the three pages that the slots lie in.
        const std::string enchimento = pasta + "/enche";
        const int fd = ::open(enchimento.c_str(), O_RDWR | O_CREAT, 0644);
        const std::string bloco(4096, 'x');
        while (::write(fd, bloco.data(), bloco.size()) > 0) {
        }
        [[maybe_unused]] auto r = ::ftruncate(fd, ::lseek(fd, 0, SEEK_CUR) - 2 * 4096);
        ::close(fd);

        catalogo::Catalogo catalogo((area / "traduz.dat").string());
        catalogo.abreTextos();
        catalogo::ConfiguracoesEmMemoria configuracoes;
        configuracoes.defineIdioma(0);
        catalogo.selecionatabela(0);
        teste::JanelaDeTeste janela;
        janela.respostas = {true};
        funcoes::arqiso.atribui(imagem);
        operacoes::Operacoes operacoes(catalogo, configuracoes, janela);
        const std::string dito = mensagemDe([&] { operacoes.traduzTudo(); });
        std::string bytes(funcoes::kTamanhoSetor * 30, '\0');
        const int lido = ::open(imagem.c_str(), O_RDONLY);
        [[maybe_unused]] auto n = ::read(lido, bytes.data(), bytes.size());
        ::close(lido);
        const bool tomou = bytes.find_first_not_of('\0') != std::string::npos;
        return dito + (std::filesystem::exists(diario::caminhoDo(imagem)) ? " | diário" : "") +
               (tomou ? " | gravado em parte" : "");
    });
    if (!resposta) GTEST_SKIP() << "this machine mounts no file system for a test";
    // The message is the system's and says that the image is as it was; the journal is gone
    // once the pass has ended; what the system took before the disk filled is put back.
    EXPECT_EQ(*resposta, "Disco cheio; a imagem ficou como estava");
}

}  // namespace
