// Passes that see a failure: each write and each sync of the image and of its journal made to
// fail in turn, one at a time, in write all and in a patch applied in place. After each, the
// image is byte for byte as it was before the pass and the journal is gone; or, where putting
// the image back failed too, the journal stays, the message says so, and the next opening puts
// the image back.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "base/erro.h"
#include "base/mensagens.h"
#include "bloco_teste.h"
#include "catalogo_teste.h"
#include "disco/chamadas.h"
#include "disco/diario.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "edc_conferencia.h"
#include "erros.h"
#include "iso_teste.h"
#include "remendos/remendos.h"
#include "sessao_demo.h"
#include "temporario.h"
#include "trabalho/arquivos_do_disco.h"

namespace {

using chamadas::Alvo;
using chamadas::Chamada;
using teste::mensagemDe;

struct Modo {
    const char* nome;
    chamadas::Falha falha;  // its `n` is set by the walk
};

const Modo kModos[] = {
    {"escrita da imagem, disco cheio", {Alvo::Imagem, Chamada::Escrita, 0, ENOSPC}},
    {"escrita da imagem pela metade", {Alvo::Imagem, Chamada::Escrita, 0, ENOSPC, true}},
    {"sincronia da imagem", {Alvo::Imagem, Chamada::Sincronia, 0, EIO}},
    {"escrita do diário", {Alvo::Diario, Chamada::Escrita, 0, EIO}},
    {"escrita do diário pela metade", {Alvo::Diario, Chamada::Escrita, 0, ENOSPC, true}},
    {"sincronia do diário", {Alvo::Diario, Chamada::Sincronia, 0, EIO}},
    // Failures that stay: the rollback fails too, and the next opening finishes it.
    {"imagem que deixa de aceitar escritas", {Alvo::Imagem, Chamada::Escrita, 0, EIO, false, true}},
    {"imagem que deixa de sincronizar", {Alvo::Imagem, Chamada::Sincronia, 0, EIO, false, true}},
    {"diário que deixa de aceitar escritas", {Alvo::Diario, Chamada::Escrita, 0, EIO, false, true}},
    {"diário que deixa de sincronizar", {Alvo::Diario, Chamada::Sincronia, 0, EIO, false, true}},
};

bool terminaCom(const std::string& texto, const std::string& fim) {
    return texto.size() >= fim.size() &&
           texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// The user data of `setores` sectors, drawn from `semente`: bytes no text or sum happens to
// match.
std::string dadosSorteados(unsigned semente, std::size_t setores) {
    std::mt19937 gerador(semente);
    std::string dados(setores * 2048, '\0');
    for (char& c : dados)
        c = static_cast<char>(gerador());
    return dados;
}

// What a pass changes besides the image, for `cadaFalha`: put back before each run, checked
// after it (with the run's name, its message, and whether the failure came).
struct Arredores {
    std::function<void()> prepara;
    std::function<void(const std::string& caso, const std::string& dito, bool falhou)> confere;
    // Where the words about them begin in a failure's message, after the pass's own.
    std::string alemDaPassagem;
};

// Runs `passagem` over `imagem` (holding `antes`) with the n-th call of each mode failing, for
// n = 1, 2, ... until a run needs fewer calls than n; that one must end as `depois`.
void cadaFalha(const std::filesystem::path& imagem, const std::string& antes,
               const std::string& depois, const std::function<void()>& passagem,
               const Arredores& arredores = {}) {
    const std::filesystem::path diario = diario::caminhoDo(imagem.string());
    const std::string ficou =
        "; a imagem não pôde voltar agora ao que era: o diário " + diario.string() +
        " ficou, e a próxima abertura da imagem termina de desfazer a gravação";
    for (const Modo& modo : kModos) {
        long n = 1;
        for (;; ++n) {
            const std::string caso = std::string(modo.nome) + ", chamada " + std::to_string(n);
            teste::gravaArquivo(imagem, antes);
            if (arredores.prepara) arredores.prepara();
            chamadas::Falha falha = modo.falha;
            falha.n = n;
            chamadas::defineFalha(falha);
            const std::string tudo = mensagemDe(passagem);
            const bool falhou = chamadas::falhou();
            chamadas::semFalha();
            const std::string dito =
                arredores.alemDaPassagem.empty()
                    ? tudo
                    : tudo.substr(0, tudo.find(arredores.alemDaPassagem));
            if (!falhou) {
                EXPECT_EQ(dito, "sem erro") << caso;
                EXPECT_EQ(teste::leArquivo(imagem), depois) << caso;
                if (arredores.confere) arredores.confere(caso, tudo, false);
                break;
            }
            EXPECT_NE(dito.find(funcoes::mensagemDoSistema(modo.falha.erro)), std::string::npos)
                << caso << ": " << dito;
            if (std::filesystem::exists(diario)) {
                EXPECT_TRUE(terminaCom(dito, ficou)) << caso << ": " << dito;
                funcoes::ArquivoIso seguinte;
                seguinte.atribui(imagem.string());
                const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
                EXPECT_TRUE(aoAbrir == "sem erro" ||
                            aoAbrir.find("voltou a ser o que era") != std::string::npos)
                    << caso << ": " << aoAbrir;
                EXPECT_FALSE(std::filesystem::exists(diario)) << caso;
            } else {
                EXPECT_TRUE(terminaCom(dito, "; a imagem ficou como estava"))
                    << caso << ": " << dito;
            }
            EXPECT_EQ(teste::leArquivo(imagem), antes) << caso << ": " << dito;
            if (arredores.confere) arredores.confere(caso, tudo, true);
            if (::testing::Test::HasFailure()) return;  // one case's report is enough
        }
        EXPECT_GT(n, 1) << modo.nome << ": the pass made no such call";
    }
}

TEST(FalhasTest, EveryFailureOfWriteAllLeavesTheImageAsItWas) {
    teste::SessaoDemo sessao;
    sessao.abreIso();
    const std::string antes = sessao.bytesDaImagem();
    sessao.janela.respostas = {true};
    sessao.operacoes.traduzTudo();
    const std::string depois = sessao.bytesDaImagem();
    ASSERT_NE(depois, antes);
    cadaFalha(sessao.imagem(), antes, depois, [&] {
        sessao.janela.respostas = {true};
        sessao.operacoes.traduzTudo();
    });
    funcoes::arqiso.fecha();
}

// The demo with `quantos` more slots of port of 16 bytes, one every `passo` bytes of the data of
// sectors of zeros added after the demo's: more than go to the journal in one batch.
struct DemoComMuitos {
    DemoComMuitos(int quantos, int passo) {
        antes = sessao.bytesDaImagem();
        const auto primeiro = static_cast<std::int64_t>(antes.size()) / funcoes::kTamanhoSetor;
        const std::int64_t setores =
            (std::int64_t{quantos} * passo + 16) / funcoes::kTamanhoDados + 1;
        antes.append(static_cast<std::size_t>(setores * funcoes::kTamanhoSetor), '\0');
        std::string valores;
        for (int k = 0; k < quantos; ++k) {
            offsets.push_back(funcoes::posicaoDoDado(primeiro * funcoes::kTamanhoDados +
                                                     std::int64_t{passo} * k));
            valores += std::string(k ? ", " : "") + "(" + std::to_string(offsets.back()) +
                       ", '0', 16, 'T" + std::to_string(k) + "')";
        }
        sessao.executaSql("insert into port (Offset, Tipo, Tamanho, Texto) values " + valores);
        teste::gravaArquivo(sessao.imagem(), antes);
        sessao.catalogo.selecionatabela(0);
        sessao.abreIso();
    }
    std::string traduzTudo() {
        sessao.janela.respostas = {true};
        return mensagemDe([&] { sessao.operacoes.traduzTudo(); });
    }
    // Whether every new slot holds its text in the image's bytes `imagem`.
    bool temOsTextos(const std::string& imagem) const {
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const std::string texto = "T" + std::to_string(k);
            for (std::size_t i = 0; i < texto.size(); ++i)
                if (imagem[static_cast<std::size_t>(funcoes::posicaoDoDado(
                        funcoes::posicaoNosDados(offsets[k]) + static_cast<std::int64_t>(i)))] !=
                    texto[i])
                    return false;
        }
        return true;
    }

    teste::SessaoDemo sessao;
    std::string antes;  // the image before write all
    std::vector<std::int64_t> offsets;
};

// Write all over more slots than go to the journal in one batch: every slot gets its text, and
// a failure while a later batch is written puts back the batches written before it. Each slot
// overlaps the one before it, so that a batch also writes over bytes an earlier one wrote.
TEST(FalhasTest, AFailureInALaterBatchOfWriteAllPutsBackTheEarlierOnes) {
    DemoComMuitos demo(40000, 12);
    ASSERT_EQ(demo.traduzTudo(), "sem erro");
    EXPECT_TRUE(demo.temOsTextos(teste::leArquivo(demo.sessao.imagem())));

    // The image's writes of the pass are about one for each slot (overlapping, no two go in one
    // write): this one comes several batches on.
    teste::gravaArquivo(demo.sessao.imagem(), demo.antes);
    chamadas::defineFalha({Alvo::Imagem, Chamada::Escrita, 36000, ENOSPC});
    const std::string dito = demo.traduzTudo();
    const bool falhou = chamadas::falhou();
    chamadas::semFalha();
    EXPECT_TRUE(falhou);
    EXPECT_TRUE(terminaCom(dito, "; a imagem ficou como estava")) << dito;
    EXPECT_TRUE(teste::leArquivo(demo.sessao.imagem()) == demo.antes);
    EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(demo.sessao.imagem().string())));
    funcoes::arqiso.fecha();
}

// Kills write all (a real SIGKILL, the write cut at a 512-byte unit) after its `n`th image write,
// in a child, and gives the image it leaves.
std::string cortadaNaEscrita(DemoComMuitos& demo, long n) {
    const std::filesystem::path imagem = demo.sessao.imagem();
    teste::gravaArquivo(imagem, demo.antes);
    const pid_t filho = ::fork();
    if (filho == 0) {
        chamadas::defineFalha({Alvo::Imagem, Chamada::Escrita, n, 0, true, false, true});
        demo.traduzTudo();
        ::_exit(3);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << n;
    return teste::leArquivo(imagem);
}

// The same killed (a real SIGKILL, the write cut in half) several batches on, where nearby slots
// go to the image together: the next opening puts the image back as it was.
TEST(FalhasTest, AKillInALaterBatchOfWriteAllIsPutBackAtTheNextOpening) {
    DemoComMuitos demo(40000, 20);
    const std::filesystem::path imagem = demo.sessao.imagem();
    for (const long n : {40L, 120L}) {  // an early batch, and one batches on
        const std::string cortada = cortadaNaEscrita(demo, n);
        EXPECT_TRUE(cortada != demo.antes) << n << ": batches were written before the kill";
        funcoes::ArquivoIso seguinte;
        seguinte.atribui(imagem.string());
        const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
        seguinte.fecha();
        EXPECT_NE(aoAbrir.find("voltou a ser o que era"), std::string::npos)
            << n << ": " << aoAbrir;
        EXPECT_TRUE(teste::leArquivo(imagem) == demo.antes) << n;
        EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string()))) << n;
    }
    teste::gravaArquivo(imagem, demo.antes);
    ASSERT_EQ(demo.traduzTudo(), "sem erro");
    EXPECT_TRUE(demo.temOsTextos(teste::leArquivo(imagem)));
    funcoes::arqiso.fecha();
}

// Slots that overlap, each its own write: a kill at any write leaves slots whose bytes a later
// write went over in part, in the same batch or in one after it. The next opening still knows
// the journal as this image's and puts the image back byte for byte.
TEST(FalhasTest, AKillAmongOverlappingSlotsIsPutBackAtTheNextOpening) {
    struct Caso {
        int passo;  // 16-byte slots this far apart: 12 overlaps one, 6 two before it
        long escrita;
    };
    // More slots than one batch takes (8192 writes), so that a batch writes over the last one;
    // the demo's own slots are its first few writes.
    constexpr int kSlots = 9000;
    const Caso casos[] = {
        {12, 8}, {12, 9}, {12, 700}, {12, 8194}, {12, 8600},
        {6, 8},  {6, 10}, {6, 5000}, {6, 8195},
    };
    std::optional<DemoComMuitos> demo;
    int passoDaDemo = 0;
    for (const Caso& caso : casos) {
        if (caso.passo != passoDaDemo) {
            if (demo) funcoes::arqiso.fecha();
            demo.emplace(kSlots, caso.passo);
            passoDaDemo = caso.passo;
        }
        const std::filesystem::path imagem = demo->sessao.imagem();
        const std::string cortada = cortadaNaEscrita(*demo, caso.escrita);
        const std::string onde =
            std::to_string(caso.passo) + " apart, write " + std::to_string(caso.escrita);
        EXPECT_TRUE(cortada != demo->antes) << onde << ": nothing was written before the kill";
        funcoes::ArquivoIso seguinte;
        seguinte.atribui(imagem.string());
        const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
        seguinte.fecha();
        EXPECT_NE(aoAbrir.find("voltou a ser o que era"), std::string::npos)
            << onde << ": " << aoAbrir;
        EXPECT_TRUE(teste::leArquivo(imagem) == demo->antes) << onde;
        EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string()))) << onde;
    }
    funcoes::arqiso.fecha();
}

// The same journal, after something else changed a byte the pass wrote: in the first slot's
// own part, where the second slot went over it, or in the second slot's own part. The next
// opening refuses it, writes nothing and leaves the journal.
TEST(FalhasTest, AJournalOfOverlappingSlotsIsRefusedWhenTheImageChangedAfterTheKill) {
    DemoComMuitos demo(40, 12);
    const std::filesystem::path imagem = demo.sessao.imagem();
    const auto noSlot = [&](std::size_t slot, std::int64_t k) {
        return static_cast<std::size_t>(
            funcoes::posicaoDoDado(funcoes::posicaoNosDados(demo.offsets[slot]) + k));
    };
    for (const std::size_t mudado : {noSlot(0, 1), noSlot(0, 13), noSlot(1, 13)}) {
        // The demo's own slots come first: the eighth write is cut with the first two new slots
        // written and the third not.
        std::string cortada = cortadaNaEscrita(demo, 8);
        ASSERT_TRUE(cortada[noSlot(0, 0)] == 'T' && cortada[noSlot(1, 0)] == 'T' &&
                    cortada[noSlot(2, 0)] != 'T')
            << mudado;
        cortada[mudado] = static_cast<char>(cortada[mudado] ^ 0x55);
        teste::gravaArquivo(imagem, cortada);
        funcoes::ArquivoIso seguinte;
        seguinte.atribui(imagem.string());
        const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
        seguinte.fecha();
        EXPECT_NE(aoAbrir.find(std::string(mensagens::kOutroConteudo)), std::string::npos)
            << mudado << ": " << aoAbrir;
        EXPECT_TRUE(teste::leArquivo(imagem) == cortada) << mudado;
        EXPECT_TRUE(std::filesystem::exists(diario::caminhoDo(imagem.string()))) << mudado;
        std::filesystem::remove(diario::caminhoDo(imagem.string()));
    }
    funcoes::arqiso.fecha();
}

// A block's texts and their pointers move together: a pass that fails midway leaves the game
// reading every text through its old pointer, or every one through its new one.
TEST(FalhasTest, EveryFailureOfABlockWriteLeavesTheImageAsItWas) {
    teste::PastaTemporaria pasta;
    const teste::DiscoComBloco disco(pasta.caminho());
    teste::SessaoDoDisco sessao(disco);
    const std::string antes = teste::leArquivo(disco.imagem);
    sessao.gravaTodas();
    const std::string depois = teste::leArquivo(disco.imagem);
    ASSERT_NE(depois, antes);
    cadaFalha(disco.imagem, antes, depois, [&] { sessao.gravaTodas(); });
}

// A block write killed at each write and each sync of the image and of its journal in turn
// (a real SIGKILL of a child process, half a write done where the write is cut): the next
// opening leaves the image as it was before the write, or as the write left it.
TEST(FalhasTest, AKillInTheMiddleOfABlockWriteLeavesTheImageBeforeOrAfter) {
    teste::PastaTemporaria pasta;
    const teste::DiscoComBloco disco(pasta.caminho());
    const std::string antes = teste::leArquivo(disco.imagem);
    {
        teste::SessaoDoDisco sessao(disco);
        sessao.gravaTodas();
    }
    const std::string depois = teste::leArquivo(disco.imagem);
    ASSERT_NE(depois, antes);
    const chamadas::Falha modos[] = {
        {Alvo::Imagem, Chamada::Escrita, 0, 0, true, false, true},
        {Alvo::Imagem, Chamada::Sincronia, 0, 0, false, false, true},
        {Alvo::Diario, Chamada::Escrita, 0, 0, true, false, true},
        {Alvo::Diario, Chamada::Sincronia, 0, 0, false, false, true},
    };
    for (const chamadas::Falha& modo : modos) {
        long n = 1;
        for (;; ++n) {
            const std::string caso =
                std::string(modo.alvo == Alvo::Imagem ? "imagem" : "diário") +
                (modo.chamada == Chamada::Escrita ? ", escrita " : ", sincronia ") +
                std::to_string(n);
            teste::gravaArquivo(disco.imagem, antes);
            const pid_t filho = ::fork();
            if (filho == 0) {
                chamadas::Falha falha = modo;
                falha.n = n;
                chamadas::defineFalha(falha);
                teste::SessaoDoDisco sessao(disco);
                sessao.gravaTodas();
                ::_exit(chamadas::falhou() ? 3 : 0);
            }
            int estado = 0;
            ::waitpid(filho, &estado, 0);
            if (WIFEXITED(estado)) {  // the write needs fewer such calls: it ended
                EXPECT_EQ(WEXITSTATUS(estado), 0) << caso;
                EXPECT_TRUE(teste::leArquivo(disco.imagem) == depois) << caso;
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << caso;
            funcoes::ArquivoIso seguinte;
            seguinte.atribui(disco.imagem.string());
            const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
            seguinte.fecha();
            const std::string agora = teste::leArquivo(disco.imagem);
            EXPECT_TRUE(agora == antes || agora == depois) << caso << ": " << aoAbrir;
            EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(disco.imagem.string()))) << caso;
        }
        EXPECT_GT(n, 1) << "the write made no such call";
    }
}

TEST(FalhasTest, EveryFailureOfAPatchAppliedInPlaceLeavesTheImageAsItWas) {
    teste::PastaTemporaria pasta;
    const std::string dados = dadosSorteados(3, 24);
    const std::string antes = teste::imagemBruta(dados);
    std::string depois = antes;
    // Runs in several sectors, one across a 512-byte boundary and one across a 4 KiB page.
    for (const auto& [p, bytes] : {std::pair<std::size_t, std::string>{3000, "PRIMEIRO"},
                                   {2 * 4096 - 3, "PAGINA"},
                                   {5 * 512 - 2, "BLOCO"},
                                   {20 * 2352 + 100, std::string(700, 'L')}})
        depois.replace(p, bytes.size(), bytes);
    const auto imagem = pasta / "a.bin";
    teste::gravaArquivo(imagem, antes);
    teste::gravaArquivo(pasta / "b.bin", depois);
    const std::string remendo = (pasta / "r.ppf").string();
    remendos::cria(imagem.string(), (pasta / "b.bin").string(), remendo,
                   {remendos::Formato::Ppf, "Teste", true});
    cadaFalha(imagem, antes, depois,
              [&] { remendos::aplica(imagem.string(), remendo, std::nullopt); });
}

// A patch whose records overlap, applied in place and killed (a real SIGKILL) at each write and
// at the image's sync: the next opening puts the image back byte for byte.
TEST(FalhasTest, AKillAmongOverlappingRecordsOfAPatchAppliedInPlaceIsPutBack) {
    teste::PastaTemporaria pasta;
    const std::string dados = dadosSorteados(5, 24);
    const std::string antes = teste::imagemBruta(dados);
    std::string primeiro = antes;
    primeiro.replace(3000, 8, "PRIMEIRO");
    const auto imagem = pasta / "a.bin";
    teste::gravaArquivo(imagem, antes);
    teste::gravaArquivo(pasta / "b.bin", primeiro);
    const std::string remendo = (pasta / "r.ppf").string();
    remendos::cria(imagem.string(), (pasta / "b.bin").string(), remendo,
                   {remendos::Formato::Ppf, "Teste", false});
    // A second record right after the first, over its last half: position (8), length (1), bytes.
    std::string registro;
    for (int k = 0; k < 8; ++k)
        registro += static_cast<char>((std::int64_t{3004} >> (8 * k)) & 0xFF);
    registro += '\x08';
    registro += "SEGUNDO!";
    std::string ppf = teste::leArquivo(remendo);
    ppf.insert(ppf.find("PRIMEIRO") + 8, registro);
    teste::gravaArquivo(remendo, ppf);
    std::string depois = primeiro;
    depois.replace(3004, 8, "SEGUNDO!");

    teste::gravaArquivo(imagem, antes);
    EXPECT_EQ(mensagemDe([&] { remendos::aplica(imagem.string(), remendo, std::nullopt); }),
              "sem erro");
    EXPECT_TRUE(teste::leArquivo(imagem) == depois);

    const struct {
        const char* nome;
        Chamada chamada;
        long n;
    } casos[] = {{"first write", Chamada::Escrita, 1},
                 {"second write", Chamada::Escrita, 2},
                 {"the image's sync", Chamada::Sincronia, 1}};
    for (const auto& caso : casos) {
        teste::gravaArquivo(imagem, antes);
        const pid_t filho = ::fork();
        if (filho == 0) {
            chamadas::defineFalha({Alvo::Imagem, caso.chamada, caso.n, 0, false, false, true});
            mensagemDe([&] { remendos::aplica(imagem.string(), remendo, std::nullopt); });
            ::_exit(3);
        }
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << caso.nome;
        funcoes::ArquivoIso seguinte;
        seguinte.atribui(imagem.string());
        const std::string aoAbrir = mensagemDe([&] { seguinte.abre(); });
        seguinte.fecha();
        EXPECT_TRUE(aoAbrir == "sem erro" ||
                    aoAbrir.find("voltou a ser o que era") != std::string::npos)
            << caso.nome << ": " << aoAbrir;
        EXPECT_TRUE(teste::leArquivo(imagem) == antes) << caso.nome;
    }
}

TEST(FalhasTest, EveryFailureOfAPassThatGrowsTheImageCutsItBack) {
    teste::PastaTemporaria pasta;
    const std::string dados = dadosSorteados(5, 8);
    const std::string antes = teste::imagemBruta(dados);
    // Three sectors appended, then a run in place that says where they are.
    const std::string novos = teste::imagemBruta(std::string(3 * 2048, 'N'));
    std::string depois = antes + novos;
    depois.replace(2 * 2352 + 40, 6, "NOVOS!");
    const auto imagem = pasta / "a.bin";
    cadaFalha(imagem, antes, depois, [&] {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        funcoes::Passagem passagem(iso);
        iso.cresce(static_cast<std::int64_t>(depois.size()));
        iso.escreve(static_cast<std::int64_t>(antes.size()), novos.data(),
                    static_cast<std::int64_t>(novos.size()));
        iso.escreve(2 * 2352 + 40, "NOVOS!", 6);
        passagem.conclui();
    });
}

// The move, the old sectors zeroed and a reference to the old place corrected: one pass.
TEST(FalhasTest, EveryFailureOfAFileMovedToTheEndLeavesTheImageAsItWas) {
    teste::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "raiz");
    teste::gravaArquivo(pasta / "raiz" / "DADOS.BIN", std::string(3000, 'd'));
    teste::gravaArquivo(pasta / "raiz" / "INDICE.BIN", std::string(100, 'i'));
    const auto imagem = pasta / "a.bin";
    teste::criaImagemComVolume(pasta / "raiz", imagem);
    {  // the index holds the data's first sector and size
        const auto lista = disco::arquivos(imagem.string());
        ASSERT_TRUE(lista);
        std::optional<disco::Arquivo> dados, indice;
        for (const disco::Arquivo& a : *lista)
            (a.caminho == "/DADOS.BIN" ? dados : indice) = a;
        ASSERT_TRUE(dados && indice);
        std::string bruto = teste::leArquivo(imagem);
        const auto p = static_cast<std::size_t>(disco::posicaoBruta(*indice, 0));
        for (const std::uint32_t v : {static_cast<std::uint32_t>(dados->lba), 3000u})
            for (std::size_t k = 0; k < 4; ++k)
                bruto[p + (v == 3000u ? 4 : 0) + k] = static_cast<char>(v >> (8 * k));
        edc::recalcula(reinterpret_cast<unsigned char*>(bruto.data()) + p / 2352 * 2352);
        teste::gravaArquivo(imagem, bruto);
    }
    const std::string antes = teste::leArquivo(imagem);
    const std::string novo(4 * 2048 + 7, 'n');
    const auto substitui = [&] {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        const auto plano = arquivos_do_disco::planeja(iso, "dados.bin", novo, "");
        ASSERT_EQ(plano.referencias.size(), 1u);
        arquivos_do_disco::substitui(iso, plano, novo, "", {true}, {0});
    };
    substitui();
    const std::string depois = teste::leArquivo(imagem);
    ASSERT_EQ(depois.size(), antes.size() + 5 * 2352);
    // Sectors of the old image it changes: the volume descriptor's, the record's, the index's,
    // and the old two.
    std::size_t mudados = 0;
    for (std::size_t k = 0; k < antes.size(); k += 2352)
        mudados += antes.compare(k, 2352, depois, k, 2352) != 0 ? 1 : 0;
    ASSERT_EQ(mudados, 5u);
    cadaFalha(imagem, antes, depois, substitui);
}

// A volume of one file, DADOS.BIN (3,000 bytes), with a slot of the catalogue c.dat in it in
// every table.
struct DiscoDeUmArquivo {
    teste::PastaTemporaria pasta;
    std::filesystem::path imagem = pasta / "a.bin";
    std::string catalogo = (pasta / "c.dat").string();
    std::string offset;  // the slot's

    DiscoDeUmArquivo() {
        std::filesystem::create_directories(pasta / "raiz");
        teste::gravaArquivo(pasta / "raiz" / "DADOS.BIN", std::string(3000, 'd'));
        teste::criaImagemComVolume(pasta / "raiz", imagem);
        const auto lista = disco::arquivos(imagem.string());
        if (!lista || lista->empty()) throw std::runtime_error("no file in the volume");
        offset = std::to_string(disco::posicaoBruta(lista->front(), 100));
        teste::BancoDeTeste banco(catalogo);
        for (const char* t : {"port", "Esp", "Orig"})
            banco.entrada(t, std::stol(offset), "0", 8, "X");
    }
    std::string valor(const std::string& sql) const {
        return teste::BancoDeTeste(catalogo, false).valor(sql);
    }
};

// A replacement recorded in a catalogue: the record and the slots' new Offsets are committed
// before the pass, so that at every failure the catalogue agrees with the image. A pass that
// fails takes them out again; when the catalogue refuses that too (a trigger here, as a
// catalogue on a failing disk would), the record stays pending, and settling it finds the image
// as it was and puts the catalogue back.
TEST(FalhasTest, EveryFailureOfARecordedReplacementLeavesTheCatalogueAgreeingWithTheImage) {
    const DiscoDeUmArquivo volume;
    const auto& imagem = volume.imagem;
    const std::string& catalogo = volume.catalogo;
    const std::string& offset = volume.offset;
    const std::string original = teste::leArquivo(imagem);
    const std::string semRegistro = teste::leArquivo(catalogo);
    const std::string novo(4 * 2048 + 7, 'n');
    const auto substitui = [&] {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        const auto plano = arquivos_do_disco::planeja(iso, "dados.bin", novo, catalogo);
        EXPECT_EQ(arquivos_do_disco::substitui(iso, plano, novo, catalogo).aviso, "");
    };
    const auto valor = [&](const std::string& sql) { return volume.valor(sql); };
    substitui();
    const std::string depois = teste::leArquivo(imagem);
    const std::string movido = valor("select group_concat(Offset) from Esp");
    ASSERT_NE(movido, offset);

    for (const bool recusa : {false, true}) {
        Arredores arredores;
        arredores.alemDaPassagem = "; o catálogo " + catalogo;
        arredores.prepara = [&] {
            teste::gravaArquivo(catalogo, semRegistro);
            if (recusa)
                teste::BancoDeTeste(catalogo, false)
                    .executa("create trigger recusa before update on Esp when new.Offset < "
                             "old.Offset begin select raise(abort, 'recusado'); end;");
        };
        arredores.confere = [&](const std::string& caso, const std::string& dito, bool falhou) {
            if (!falhou) {
                EXPECT_EQ(valor("select group_concat(Offset) from Esp"), movido) << caso;
                EXPECT_EQ(valor("select group_concat(Pendente) from substituicoes"), "0") << caso;
                return;
            }
            EXPECT_EQ(dito.find(arredores.alemDaPassagem) != std::string::npos, recusa)
                << caso << ": " << dito;
            if (recusa) {
                EXPECT_NE(dito.find("recusado"), std::string::npos) << caso << ": " << dito;
                EXPECT_EQ(valor("select group_concat(Pendente) from substituicoes"), "1") << caso;
                EXPECT_EQ(valor("select group_concat(Offset) from Esp"), movido) << caso;
                teste::BancoDeTeste(catalogo, false).executa("drop trigger recusa");
                funcoes::ArquivoIso iso;
                iso.atribui(imagem.string());
                iso.abre();
                const auto pendente = arquivos_do_disco::pendencia(iso, catalogo);
                ASSERT_TRUE(pendente) << caso;
                EXPECT_FALSE(pendente->chegou) << caso;
                arquivos_do_disco::resolve(iso, *pendente, catalogo);
            }
            EXPECT_EQ(valor("select group_concat(Offset) from Esp"), offset) << caso;
            EXPECT_EQ(valor("select count(*) from substituicoes"), "0") << caso;
        };
        cadaFalha(imagem, original, depois, substitui, arredores);
    }
}

// An undoing of a replacement that sees a failure: in its pass, the image stays as the
// replacement left it; after the pass (the cut, the catalogue), the image holds its old sectors
// and the message says to run it again. Either way, the next run ends with the image as it was
// before the replacement and the slot back at its Offset.
TEST(FalhasTest, AnUndoingThatFailsIsFinishedByTheNextRun) {
    const DiscoDeUmArquivo volume;
    const auto& imagem = volume.imagem;
    const std::string& catalogo = volume.catalogo;
    const std::string& offset = volume.offset;
    const std::string original = teste::leArquivo(imagem);
    const std::string novo(4 * 2048 + 7, 'n');
    {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        const auto plano = arquivos_do_disco::planeja(iso, "dados.bin", novo, catalogo);
        arquivos_do_disco::substitui(iso, plano, novo, catalogo);
    }
    const std::string substituida = teste::leArquivo(imagem);
    const std::string comRegistro = teste::leArquivo(catalogo);
    ASSERT_GT(substituida.size(), original.size());
    const auto desfaz = [&] {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        arquivos_do_disco::desfaz(
            iso, arquivos_do_disco::planejaDesfazer(iso, "/DADOS.BIN", catalogo), catalogo);
    };
    const auto offsetNoCatalogo = [&] { return volume.valor("select Offset from Esp"); };
    const std::filesystem::path diario = diario::caminhoDo(imagem.string());
    bool depoisDaPassagem = false;  // some failure came after the pass, in the cut
    for (const Modo& modo : kModos) {
        for (long n = 1;; ++n) {
            const std::string caso = std::string(modo.nome) + ", chamada " + std::to_string(n);
            teste::gravaArquivo(imagem, substituida);
            teste::gravaArquivo(catalogo, comRegistro);
            chamadas::Falha falha = modo.falha;
            falha.n = n;
            chamadas::defineFalha(falha);
            const std::string dito = mensagemDe(desfaz);
            const bool falhou = chamadas::falhou();
            chamadas::semFalha();
            if (!falhou) {
                EXPECT_EQ(dito, "sem erro") << caso;
                EXPECT_EQ(teste::leArquivo(imagem), original) << caso;
                EXPECT_EQ(offsetNoCatalogo(), offset) << caso;
                break;
            }
            EXPECT_NE(dito.find(funcoes::mensagemDoSistema(modo.falha.erro)), std::string::npos)
                << caso << ": " << dito;
            if (std::filesystem::exists(diario)) {
                funcoes::ArquivoIso seguinte;
                seguinte.atribui(imagem.string());
                mensagemDe([&] { seguinte.abre(); });
            }
            if (teste::leArquivo(imagem) != substituida) {
                depoisDaPassagem = true;
                EXPECT_NE(dito.find("execute arquivo desfazer de novo para concluir"),
                          std::string::npos)
                    << caso << ": " << dito;
            }
            EXPECT_EQ(mensagemDe(desfaz), "sem erro") << caso << ", after: " << dito;
            EXPECT_EQ(teste::leArquivo(imagem), original) << caso << ": " << dito;
            EXPECT_EQ(offsetNoCatalogo(), offset) << caso;
            if (::testing::Test::HasFailure()) return;  // one case's report is enough
        }
    }
    EXPECT_TRUE(depoisDaPassagem);
}

// An image of all three kinds of sector (in each 30, Mode 1 at 10 to 12 and Form 2 with an EDC
// at 3, 4 and 17), whose sectors `vencido` says have their EDC and ECC out of date (a data byte
// changed after they were computed), and the same image with them recomputed.
struct ImagemVencida {
    std::string antes, depois;
    std::size_t vencidos = 0;
    explicit ImagemVencida(
        std::size_t setores = 30,
        const std::function<bool(std::size_t)>& vencido = [](std::size_t) { return true; }) {
        const std::string dados = dadosSorteados(7, setores);
        const auto forma2 = [](std::size_t k) { return k % 30 == 3 || k % 30 == 4 || k % 30 == 17; };
        std::set<std::int64_t> daForma2;
        for (std::size_t k = 0; k < setores; ++k)
            if (forma2(k)) daForma2.insert(static_cast<std::int64_t>(k));
        antes = teste::imagemBruta(dados, daForma2);
        for (std::size_t k = 0; k < setores; ++k) {
            auto* s = reinterpret_cast<unsigned char*>(antes.data() + k * 2352);
            if (k % 30 >= 10 && k % 30 < 13) s[15] = 1;  // Mode 1
            if (forma2(k)) s[2348] = 1;                  // with an EDC
            edc::recalcula(s);
            if (vencido(k)) {
                s[100] ^= 0x5A;
                ++vencidos;
            }
        }
        depois = antes;
        for (std::size_t k = 0; k < setores; ++k)
            edc::recalcula(reinterpret_cast<unsigned char*>(depois.data() + k * 2352));
    }
};

void corrige(const std::filesystem::path& imagem) {
    funcoes::ArquivoIso iso;
    iso.atribui(imagem.string());
    iso.abre();
    edc::corrigeFaixa(iso, 0, 1'000'000);
}

TEST(FalhasTest, EveryFailureOfACorrectionLeavesTheImageAsItWas) {
    teste::PastaTemporaria pasta;
    const ImagemVencida vencida;
    const auto imagem = pasta / "a.bin";
    cadaFalha(imagem, vencida.antes, vencida.depois, [&] { corrige(imagem); });
    const std::string fixturas = REMENDO_FIXTURES "/edc/";
    cadaFalha(imagem, teste::leArquivo(fixturas + "patched-stale.bin"),
              teste::leArquivo(fixturas + "patched-fixed.bin"), [&] { corrige(imagem); });
}

// A pass that writes nothing (a correction of an image whose every sector is valid) has
// nothing to make durable: it syncs neither the image nor a journal at its end.
TEST(FalhasTest, APassThatWritesNothingSyncsNothingAtItsEnd) {
    teste::PastaTemporaria pasta;
    const ImagemVencida vencida;
    const auto imagem = pasta / "a.bin";
    for (const Alvo alvo : {Alvo::Imagem, Alvo::Diario}) {
        teste::gravaArquivo(imagem, vencida.depois);
        // Not even the journal's creation is synced: that comes with its first batch.
        chamadas::defineFalha({alvo, Chamada::Sincronia, 1, EIO});
        EXPECT_EQ(mensagemDe([&] { corrige(imagem); }), "sem erro");
        EXPECT_FALSE(chamadas::falhou());
        chamadas::semFalha();
        EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string())));
        EXPECT_TRUE(teste::leArquivo(imagem) == vencida.depois);
    }
}

// A correction keeps in its journal exactly the bytes it changes, as they were, and writes a
// run of changed sectors in one call.
TEST(FalhasTest, ACorrectionKeepsOnlyTheBytesItChangesAndWritesARunAtOnce) {
    teste::PastaTemporaria pasta;
    const ImagemVencida vencida;
    const auto imagem = pasta / "a.bin";

    teste::gravaArquivo(imagem, vencida.antes);
    chamadas::defineFalha({Alvo::Imagem, Chamada::Escrita, 2, EIO});
    EXPECT_EQ(mensagemDe([&] { corrige(imagem); }), "sem erro");
    EXPECT_FALSE(chamadas::falhou());
    chamadas::semFalha();
    EXPECT_TRUE(teste::leArquivo(imagem) == vencida.depois);

    // The image stops syncing, so the rollback cannot end either: the journal stays, as after a
    // kill.
    teste::gravaArquivo(imagem, vencida.antes);
    chamadas::defineFalha({Alvo::Imagem, Chamada::Sincronia, 1, EIO, false, true});
    mensagemDe([&] { corrige(imagem); });
    chamadas::semFalha();
    struct stat info {};
    ASSERT_EQ(::stat(imagem.c_str(), &info), 0);
    diario::Conteudo conteudo;
    ASSERT_EQ(
        diario::le(imagem.string(),
                   {static_cast<std::int64_t>(info.st_size), info.st_dev, info.st_ino}, conteudo),
        diario::Estado::Pendente);
    // Every changed byte kept as it was, and nothing kept before a sector's first EDC byte.
    std::vector<std::pair<std::int64_t, std::int64_t>> guardados;
    for (const diario::Trecho& t : conteudo.trechos) {
        const auto fim = t.posicao + static_cast<std::int64_t>(t.bytes.size());
        EXPECT_TRUE(t.bytes ==
                    vencida.antes.substr(static_cast<std::size_t>(t.posicao), t.bytes.size()))
            << t.posicao;
        EXPECT_GE(t.posicao % 2352, 2064) << t.posicao;
        EXPECT_EQ(t.posicao / 2352, (fim - 1) / 2352) << t.posicao;
        guardados.emplace_back(t.posicao, fim);
    }
    EXPECT_TRUE(diario::cobertos(diario::diferencas(0, vencida.antes, vencida.depois), guardados));
    funcoes::ArquivoIso seguinte;
    seguinte.atribui(imagem.string());
    mensagemDe([&] { seguinte.abre(); });
    EXPECT_TRUE(teste::leArquivo(imagem) == vencida.antes);
}

// A correction of an image of many pieces, over every core and in several batches: stretches
// where every sector is stale, others where one in seven is. It rewrites exactly the stale
// sectors, in order, with the progress going forward to the end; a list of sectors rewrites
// only those listed; and a failure in a later batch, while other threads still read, puts back
// the batches already written.
TEST(FalhasTest, ACorrectionOfManyPiecesOverEveryCoreEndsAsThePlainOne) {
    teste::PastaTemporaria pasta;
    constexpr std::size_t kSetores = 10'000;
    const ImagemVencida vencida(kSetores,
                                [](std::size_t k) { return k % 7 == 0 || k / 1500 % 2 == 1; });
    const auto imagem = pasta / "a.bin";
    teste::gravaArquivo(imagem, vencida.antes);
    std::vector<std::int64_t> vistos;
    {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        EXPECT_EQ(edc::corrigeFaixa(iso, 0, 1'000'000,
                                    [&](std::int64_t feitos, std::int64_t total) {
                                        EXPECT_EQ(total, static_cast<std::int64_t>(kSetores));
                                        vistos.push_back(feitos);
                                    }),
                  vencida.vencidos);
    }
    EXPECT_TRUE(teste::leArquivo(imagem) == vencida.depois);
    EXPECT_TRUE(teste::setoresComCorrecaoErrada(teste::leArquivo(imagem)).empty());
    EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string())));
    ASSERT_FALSE(vistos.empty());
    EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));
    EXPECT_EQ(vistos.back(), static_cast<std::int64_t>(kSetores));

    // Every third sector, listed out of order and some twice.
    std::vector<std::int64_t> lista;
    std::string esperada = vencida.antes;
    std::size_t listadosVencidos = 0;
    for (std::size_t k = kSetores; k-- > 0;)
        if (k % 3 == 0) {
            lista.push_back(static_cast<std::int64_t>(k));
            if (k % 5 == 0) lista.push_back(static_cast<std::int64_t>(k));
            const std::size_t de = k * 2352;
            listadosVencidos += esperada.compare(de, 2352, vencida.depois, de, 2352) != 0;
            esperada.replace(de, 2352, vencida.depois, de, 2352);
        }
    teste::gravaArquivo(imagem, vencida.antes);
    {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        EXPECT_EQ(edc::corrigeSetores(iso, lista), listadosVencidos);
    }
    EXPECT_TRUE(teste::leArquivo(imagem) == esperada);

    const chamadas::Falha falhas[] = {
        {Alvo::Diario, Chamada::Sincronia, 2, EIO},  // the second batch's
        {Alvo::Imagem, Chamada::Escrita, 800, ENOSPC},  // in the second batch
        {Alvo::Imagem, Chamada::Escrita, 800, ENOSPC, true},
    };
    for (const chamadas::Falha& falha : falhas) {
        teste::gravaArquivo(imagem, vencida.antes);
        chamadas::defineFalha(falha);
        const std::string dito = mensagemDe([&] { corrige(imagem); });
        EXPECT_TRUE(chamadas::falhou()) << falha.n;
        chamadas::semFalha();
        EXPECT_NE(dito.find(funcoes::mensagemDoSistema(falha.erro)), std::string::npos) << dito;
        EXPECT_TRUE(terminaCom(dito, std::string(mensagens::kIsoComoEstava))) << dito;
        EXPECT_TRUE(teste::leArquivo(imagem) == vencida.antes) << falha.n;
        EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string())));
    }

    // Whoever hears the progress may end the work by raising, after every batch was written.
    teste::gravaArquivo(imagem, vencida.antes);
    // How often the progress is heard depends on how the threads share the pieces; its last
    // word, every sector done, always comes.
    const std::string dito = mensagemDe([&] {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abre();
        edc::corrigeFaixa(iso, 0, 1'000'000, [&](std::int64_t feitos, std::int64_t total) {
            if (feitos == total) throw funcoes::Erro("parou");
        });
    });
    EXPECT_EQ(dito, "parou" + std::string(mensagens::kIsoComoEstava));
    EXPECT_TRUE(teste::leArquivo(imagem) == vencida.antes);
    EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(imagem.string())));
}

}  // namespace
