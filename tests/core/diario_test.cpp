// Passes over an image that are all or nothing: the rollback journal and the image's lock.
#include "disco/diario.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "disco/imagem.h"
#include "disco/setores.h"
#include "erros.h"
#include "sessao_demo.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

// Runs passes over a small made-up image, ends many of them with SIGKILL in a forked child, and
// checks what the next opening makes of the journal left behind. The constructor builds the image
// and its database rows and keeps the image's bytes in antes_, the state that undone passes are
// compared with. A typical test forks, lets the child write through the process-wide
// funcoes::arqiso, reaps it, then calls abre() and compares its message, the image and the
// presence of the journal. Other tests write journals by hand, byte by byte, or drive
// diario::Escritor and diario::le directly, with no image at all.
class DiarioTest : public ::testing::Test {
protected:
    DiarioTest() {
        // A long pass: 4,000 slots of 20 bytes, a hundred to a sector.
        std::string bruto(45 * funcoes::kTamanhoSetor, '\0');
        // A repeating alphabet rather than zeros, so a byte restored to the wrong place or left
        // overwritten shows in the comparison. Byte 100, for instance, holds 'a' + 22, a 'w'.
        for (std::size_t k = 0; k < bruto.size(); ++k)
            bruto[k] = static_cast<char>('a' + k % 26);
        teste::gravaArquivo(imagem_, bruto);
        sessao_.executaSql("delete from port; delete from Orig;");
        // One transaction around all 8,000 inserts, so they are committed once instead of one by
        // one.
        std::string sql = "begin;";
        for (int k = 0; k < kEspacos; ++k) {
            const std::string offset = std::to_string(posicao(k));
            sql += "insert into port values (" + offset + ", '0', 20, 'TRADUCAO " +
                   std::to_string(k) + "');";
            sql += "insert into Orig values (" + offset + ", '0', 20, '');";
        }
        sessao_.executaSql(sql + "commit;");
        sessao_.catalogo.selecionatabela(0);
        sessao_.janela.arquivos.push_back(imagem_.string());
        sessao_.operacoes.abreIso();
        // Read after abreIso(), so the reference is the image as the opened session leaves it.
        antes_ = teste::leArquivo(imagem_);
    }
    // funcoes::arqiso is global and outlives the fixture. The destructor body runs before the
    // members are destroyed, so the image is closed while sessao_ still exists.
    ~DiarioTest() override { funcoes::arqiso.fecha(); }

    static constexpr int kEspacos = 4000;
    // Slots start in sector 1, a hundred to a sector and 20 bytes apart. Slot 150 gives 150 / 100
    // + 1 = 2, so it lies in sector 2, 50 * 20 = 1000 bytes past kInicioDados. The last slot,
    // 3999, lies in sector 40, inside the 45 the image has.
    static std::int32_t posicao(int k) {
        return static_cast<std::int32_t>((k / 100 + 1) * funcoes::kTamanhoSetor +
                                         funcoes::kInicioDados + k % 100 * 20);
    }

    // Opens the image as the next command would, and says what that opening said.
    std::string abre() {
        funcoes::arqiso.atribui(imagem_.string());
        // Recovery happens inside this opening and its outcome arrives as an error message, even
        // when the image was restored. "sem erro" means the opening had nothing to report.
        const std::string dito = mensagemDe([] { funcoes::arqiso.abre(); });
        // Closed again so that each call is a fresh opening that looks for the journal anew.
        funcoes::arqiso.fecha();
        return dito;
    }
    // The count is part of the expected text, so the tests also pin down how many separate pieces
    // the journal put back.
    std::string recuperada(std::size_t trechos) {
        return "A imagem " + imagem_.string() +
               " voltou a ser o que era antes de uma gravação interrompida (" +
               std::to_string(trechos) + " trecho(s) restaurado(s) pelo diário). Nada mais foi " +
               "feito: repita a operação.";
    }
    std::filesystem::path diario() const { return diario::caminhoDo(imagem_.string()); }

    teste::SessaoDemo sessao_;
    // Its initializer reads sessao_.pasta, so sessao_ must stay declared before it.
    std::filesystem::path imagem_ = sessao_.pasta / "longa.bin";
    std::string antes_;
};

TEST_F(DiarioTest, APassKilledMidwayIsUndoneAtTheNextOpening) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        funcoes::arqiso.atribui(imagem_.string());
        funcoes::arqiso.iniciaPassagem();
        // The old bytes go to the journal and are synced before the image is touched. In the
        // opposite order, a kill between the two would leave new bytes with no record of the old
        // ones.
        funcoes::guardaIso(posicao(0), 40);
        funcoes::arqiso.sincronizaDiario();
        // The 80 digits are hexadecimal, two to a byte, and cover the 40 bytes kept above.
        funcoes::gravaiso(posicao(0), std::string(80, 'F'));
        funcoes::gravaiso(posicao(150), "4142");  // one not kept ahead: kept before it is written
        ::kill(::getpid(), SIGKILL);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    // SIGKILL runs no destructor, so the child can neither finish nor undo its pass. A child that
    // exited on its own would not test recovery.
    ASSERT_TRUE(WIFSIGNALED(estado));
    // Shows that the writes did reach the file; otherwise the comparison after recovery would pass
    // without anything having been restored.
    ASSERT_NE(teste::leArquivo(imagem_), antes_);
    ASSERT_TRUE(std::filesystem::exists(diario()));

    // Two pieces: the run kept ahead in sector 1, and the two bytes of slot 150, in sector 2, kept
    // by the write itself.
    EXPECT_EQ(abre(), recuperada(2));
    EXPECT_EQ(teste::leArquivo(imagem_), antes_);
    EXPECT_FALSE(std::filesystem::exists(diario()));
    // Recovery happens once: with the journal gone, a second opening finds nothing to undo.
    EXPECT_EQ(abre(), "sem erro");
}

TEST_F(DiarioTest, APassThatGrewTheImageIsCutBackAtTheNextOpening) {
    const auto tamanho = static_cast<std::int64_t>(antes_.size());
    // Killed after the growth alone, after the appended sectors, and after a write in place.
    for (int ate = 0; ate < 3; ++ate) {
        // Each round starts from the original bytes and size, whatever the round before left.
        teste::gravaArquivo(imagem_, antes_);
        const pid_t filho = ::fork();
        if (filho == 0) {
            funcoes::arqiso.atribui(imagem_.string());
            funcoes::arqiso.iniciaPassagem();
            // The growth must be in the journal too, since the old size is what the image is cut
            // back to.
            funcoes::arqiso.cresce(tamanho + 4 * funcoes::kTamanhoSetor);
            const std::string novos(4 * funcoes::kTamanhoSetor, 'N');
            if (ate >= 1)
                funcoes::arqiso.escreve(tamanho, novos.data(),
                                        static_cast<std::int64_t>(novos.size()));
            if (ate >= 2) funcoes::gravaiso(posicao(7), std::string(40, 'F'));
            ::kill(::getpid(), SIGKILL);
        }
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        ASSERT_TRUE(WIFSIGNALED(estado));
        // The size is the same in the three rounds: the appended sectors fill room that cresce()
        // had already made.
        ASSERT_EQ(std::filesystem::file_size(imagem_),
                  static_cast<std::uintmax_t>(tamanho + 4 * funcoes::kTamanhoSetor));
        // The growth counts as one piece. Writing the appended sectors adds none, as they held
        // nothing to keep, while the write over slot 7 adds the second.
        EXPECT_EQ(abre(), recuperada(ate >= 2 ? 2 : 1)) << ate;
        EXPECT_EQ(teste::leArquivo(imagem_), antes_) << ate;
        EXPECT_FALSE(std::filesystem::exists(diario())) << ate;
    }
}

TEST_F(DiarioTest, AGrownImageStaysGrownWhenItsPassEndsAndShrinksWhenItIsAbandoned) {
    const auto tamanho = static_cast<std::int64_t>(antes_.size());
    const std::string novos(2 * funcoes::kTamanhoSetor, 'N');
    // The same pass runs twice, and only the call to conclui() differs. Without it, leaving the
    // scope undoes the pass.
    for (const bool conclui : {true, false}) {
        teste::gravaArquivo(imagem_, antes_);
        funcoes::ArquivoIso iso;
        iso.atribui(imagem_.string());
        {
            funcoes::Passagem passagem(iso);
            iso.cresce(tamanho + 2 * funcoes::kTamanhoSetor);
            // The new size is visible at once, before anything is written in the added sectors.
            EXPECT_EQ(iso.tamanho(), tamanho + 2 * funcoes::kTamanhoSetor);
            iso.escreve(tamanho, novos.data(), static_cast<std::int64_t>(novos.size()));
            // A write in place beside the growth, so abandoning the pass has to restore old bytes
            // as well as the old length.
            iso.escreve(100, "X", 1);
            if (conclui) passagem.conclui();
        }
        const std::string agora = teste::leArquivo(imagem_);
        if (conclui) {
            std::string esperado = antes_ + novos;
            esperado[100] = 'X';
            EXPECT_EQ(agora, esperado);
        } else {
            EXPECT_EQ(agora, antes_);
        }
        // Either way of ending the pass removes the journal, so the next opening has nothing to
        // recover.
        EXPECT_FALSE(std::filesystem::exists(diario()));
    }
    // Outside a pass, and in a simulated one, the image never grows.
    funcoes::ArquivoIso iso;
    iso.atribui(imagem_.string());
    iso.abre();
    EXPECT_EQ(mensagemDe([&] { iso.cresce(1 << 20); }),
              "A imagem só cresce dentro de uma passagem que grava nela");
    // A simulated pass does not write to the image, so being inside a Passagem is not enough to
    // let it grow.
    iso.simulaGravacoes();
    funcoes::Passagem simulada(iso);
    EXPECT_EQ(mensagemDe([&] { iso.cresce(1 << 20); }),
              "A imagem só cresce dentro de uma passagem que grava nela");
}

TEST_F(DiarioTest, AJournalOfAGrowingPassBelongsOnlyToSizesFromTheOldToTheNew) {
    const auto tamanho = static_cast<std::int64_t>(antes_.size());
    const pid_t filho = ::fork();
    if (filho == 0) {
        funcoes::arqiso.atribui(imagem_.string());
        funcoes::arqiso.iniciaPassagem();
        funcoes::arqiso.cresce(tamanho + 2 * funcoes::kTamanhoSetor);
        ::kill(::getpid(), SIGKILL);
    }
    ::waitpid(filho, nullptr, 0);
    // Past the size it grew to, or below the one it had, the image is another one.
    for (const std::int64_t outro : {tamanho + 3 * funcoes::kTamanhoSetor, tamanho - 1}) {
        // The first size is one sector past the size grown to, the second one byte short of the
        // original. Both fall just outside the range the journal accepts.
        std::filesystem::resize_file(imagem_, static_cast<std::uintmax_t>(outro));
        EXPECT_NE(abre().find("tamanho"), std::string::npos) << outro;
        // A refusal leaves the journal in place, which is why the same one can serve for the
        // second size and for the recovery below.
        EXPECT_TRUE(std::filesystem::exists(diario())) << outro;
    }
    // Anywhere between, as a kill during the growth leaves it, it is cut back.
    std::filesystem::resize_file(imagem_, static_cast<std::uintmax_t>(tamanho + 100));
    EXPECT_EQ(abre(), recuperada(1));
    // Only the size is compared. The earlier cut to tamanho - 1 dropped the image's last byte and
    // the resize upwards put a zero there, which a journal of growth alone cannot bring back.
    EXPECT_EQ(std::filesystem::file_size(imagem_), static_cast<std::uintmax_t>(tamanho));
    EXPECT_FALSE(std::filesystem::exists(diario()));
}

TEST_F(DiarioTest, EveryKillOfWriteAllLeavesTheImageAsBeforeOrAsAfter) {
    // The whole pass once, for its result and its length.
    const auto inicio = std::chrono::steady_clock::now();
    sessao_.janela.respostas = {true};
    sessao_.operacoes.traduzTudo();
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    // The complete result, against which the killed passes are compared: each must end as this or
    // as antes_, with nothing between.
    const std::string depois = teste::leArquivo(imagem_);
    ASSERT_NE(depois, antes_);

    // A fixed seed gives the same sequence of draws on each run, but the delays still scale with
    // the duration just measured.
    std::mt19937 gerador(11);
    // The range goes to one and a half times the measured duration, so kills can land before the
    // first write, during the pass, or after its end.
    std::uniform_int_distribution<long> momento(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duracao).count() * 3 / 2);
    int desfeitas = 0;
    for (int vez = 0; vez < 12; ++vez) {
        teste::gravaArquivo(imagem_, antes_);
        // If the child finishes before the kill, it stays a zombie until waitpid, so its pid
        // cannot pass to another process and the signal does no harm.
        const pid_t filho = ::fork();
        if (filho == 0) {
            sessao_.janela.respostas = {true};
            sessao_.operacoes.traduzTudo();
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(momento(gerador)));
        ::kill(filho, SIGKILL);
        ::waitpid(filho, nullptr, 0);
        // Taken before abre(), which may remove the journal, and used only in the failure message.
        const bool interrompida = std::filesystem::exists(diario());
        const std::string dito = abre();
        const std::string imagem = teste::leArquivo(imagem_);
        EXPECT_TRUE(imagem == antes_ || imagem == depois) << "vez " << vez << ": " << dito;
        // A message is acceptable only if the pass was undone. The reverse does not hold: a kill
        // before anything was overwritten can leave the original image and no message.
        if (dito != "sem erro") {
            EXPECT_EQ(imagem, antes_) << dito;
            ++desfeitas;
        }
        EXPECT_FALSE(std::filesystem::exists(diario())) << interrompida;
    }
    // Recorded, not asserted: how many rounds are undone depends on timing and could be none.
    RecordProperty("desfeitas", desfeitas);
}

TEST_F(DiarioTest, ASecondWriterIsRefusedAtOnceAndReadersGoOn) {
    funcoes::arqiso.atribui(imagem_.string());
    funcoes::arqiso.iniciaPassagem();
    // A second object in the same process. It is refused all the same, so the lock belongs to the
    // writer holding the pass and not to the process as a whole.
    funcoes::ArquivoIso outro;
    outro.atribui(imagem_.string());
    EXPECT_EQ(mensagemDe([&] { outro.iniciaPassagem(); }),
              "A imagem está sendo gravada por outro processo");
    std::string lido(8, '\0');
    EXPECT_EQ(mensagemDe([&] {
                  outro.abre();  // the running pass's journal is left alone
                  outro.le(funcoes::kInicioDados, lido.data(), 8);
              }),
              "sem erro");
    // The journal exists from the start of the pass, before any write, and must survive the
    // reader's opening: taking it for a leftover would strip the running pass of its undo.
    EXPECT_TRUE(std::filesystem::exists(diario()));
    funcoes::arqiso.concluiPassagem();
    EXPECT_FALSE(std::filesystem::exists(diario()));
    EXPECT_EQ(mensagemDe([&] {
                  // Once the first pass has ended, the object refused above can start its own, so
                  // the refusal left nothing behind in it.
                  outro.iniciaPassagem();
                  outro.concluiPassagem();
              }),
              "sem erro");
}

// `valor` as `bytes` little-endian bytes.
std::string le(std::uint64_t valor, int bytes) {
    // The lowest byte comes first: le(0x0102, 4) gives 02 01 00 00. The shift binds tighter than
    // the &, so each step picks one byte.
    std::string saida;
    for (int k = 0; k < bytes; ++k)
        saida += static_cast<char>(valor >> (8 * k) & 0xFF);
    return saida;
}

// The identity of the image, as the journal's header holds it.
std::string identidadeDe(const std::filesystem::path& imagem, std::int64_t aMaisNoTamanho = 0,
                         std::uint64_t aMaisNoInode = 0) {
    struct stat info {};
    ::stat(imagem.c_str(), &info);
    // Size, device, inode and a last field of zero, 8 bytes each. With the 16-character signature
    // that makes a header of 48 bytes. The two extra parameters falsify the size or the inode
    // alone, so a test can tell which check refused.
    return le(static_cast<std::uint64_t>(info.st_size + aMaisNoTamanho), 8) +
           le(static_cast<std::uint64_t>(info.st_dev), 8) +
           le(static_cast<std::uint64_t>(info.st_ino) + aMaisNoInode, 8) + le(0, 8);
}

// A whole batch of a journal of version 2: kept runs, then written pieces.
std::string lote(const std::vector<std::pair<std::int64_t, std::string>>& trechos,
                 const std::vector<std::pair<std::int64_t, std::string>>& escritos) {
    // Each count precedes its entries. A kept run carries its old bytes in full, while a written
    // piece carries only position, length and checksum, enough to recognise the new content. A
    // batch with the one run {100, "ab"} takes 4 + 4 + 8 + 8 + 2 + 4 + 4 = 34 bytes.
    std::string bytes = "LOTE" + le(trechos.size(), 4);
    for (const auto& [posicao, kept] : trechos)
        bytes += le(static_cast<std::uint64_t>(posicao), 8) + le(kept.size(), 8) + kept;
    bytes += le(escritos.size(), 4);
    for (const auto& [posicao, novos] : escritos)
        bytes += le(static_cast<std::uint64_t>(posicao), 8) + le(novos.size(), 4) +
                 le(diario::crc(novos), 4);
    // The sum covers everything before it, the "LOTE" mark included, so a change anywhere in the
    // batch shows.
    return bytes + le(diario::crc(bytes), 4);
}

TEST_F(DiarioTest, AJournalThatIsNotTheImagesIsRefusedAndKept) {
    const std::string cabecalho = "REMENDO-DIARIO-2" + identidadeDe(imagem_);
    // Well formed except for its sum, so nothing but the checksum can give it away.
    const std::string loteComSomaErrada =
        "LOTE" + le(1, 4) + le(100, 8) + le(2, 8) + "ab" + le(0, 4) + le(0xDEADBEEF, 4);
    const std::string danificado =
        "O diário " + diario().string() +
        " não pertence a esta imagem ou está danificado; nada foi feito. "
        "Confira a imagem e apague o diário para continuar.";
    const auto deOutra = [&](const std::string& motivo) {
        return "O diário " + diario().string() + " não é desta imagem: " + motivo +
               ". Nada foi feito; confira a imagem e apague o diário para continuar.";
    };
    // The bad batch is refused here because more bytes follow it, so it cannot be a tail cut off
    // by a kill. The two ranges miss by as little as possible: the run starts exactly at the
    // image's end, and the piece of two bytes starts on its last byte.
    const struct {
        const char* caso;
        std::string conteudo;
        std::string dito;
    } diarios[] = {
        {"outro tamanho", "REMENDO-DIARIO-2" + identidadeDe(imagem_, 1) + lote({{100, "ab"}}, {}),
         deOutra("ela tem outro tamanho")},
        {"outro arquivo",
         "REMENDO-DIARIO-2" + identidadeDe(imagem_, 0, 1) + lote({{100, "ab"}}, {}),
         deOutra("ela foi trocada por outro arquivo")},
        {"sem assinatura", std::string(60, 'x'), danificado},
        {"lote danificado antes de outro", cabecalho + loteComSomaErrada + loteComSomaErrada,
         danificado},
        {"trecho fora da imagem",
         cabecalho + lote({{static_cast<std::int64_t>(antes_.size()), "ab"}}, {}), danificado},
        {"peça fora da imagem",
         cabecalho + lote({{100, "ab"}}, {{static_cast<std::int64_t>(antes_.size()) - 1, "ab"}}),
         danificado},
    };
    for (const auto& [caso, conteudo, dito] : diarios) {
        teste::gravaArquivo(diario(), conteudo);
        EXPECT_EQ(abre(), dito) << caso;
        EXPECT_TRUE(std::filesystem::exists(diario())) << caso;
        EXPECT_EQ(teste::leArquivo(imagem_), antes_) << caso;
    }
    // Journals that show nothing of the image was overwritten: a finished one whose removal
    // did not reach the disk, and one whose only batch is torn. Removed, nothing said.
    for (const std::string& inofensivo :
         {std::string(48, '\0'), cabecalho, cabecalho + loteComSomaErrada,
          cabecalho + loteComSomaErrada.substr(0, 20)}) {
        teste::gravaArquivo(diario(), inofensivo);
        EXPECT_EQ(abre(), "sem erro");
        EXPECT_FALSE(std::filesystem::exists(diario()));
    }
}

// A pass killed after writing, then its image replaced or changed before the next opening: the
// journal is put back only into the image its pass wrote, and kept, unread or refused, otherwise.
TEST_F(DiarioTest, AJournalIsPutBackOnlyIntoTheImageItsPassWrote) {
    // Leaves the image half written and its journal on disk, and returns the image's bytes. It
    // restores antes_ first, so the same steps give the same bytes on each call.
    const auto mataNoMeio = [&] {
        teste::gravaArquivo(imagem_, antes_);
        const pid_t filho = ::fork();
        if (filho == 0) {
            funcoes::arqiso.atribui(imagem_.string());
            funcoes::arqiso.iniciaPassagem();
            funcoes::guardaIso(posicao(0), std::string(40, 'F'));
            funcoes::arqiso.sincronizaDiario();
            funcoes::gravaiso(posicao(0), std::string(40, 'F'));
            funcoes::gravaiso(posicao(300), "4142");
            ::kill(::getpid(), SIGKILL);
        }
        ::waitpid(filho, nullptr, 0);
        return teste::leArquivo(imagem_);
    };
    // Holds for the later kills too, so the case that swaps in a copy can use these bytes instead
    // of reading the image again.
    const std::string escrita = mataNoMeio();
    ASSERT_NE(escrita, antes_);
    const std::string deOutroArquivo = "O diário " + diario().string() +
                                       " não é desta imagem: ela foi trocada por outro arquivo. "
                                       "Nada foi feito; confira a imagem e "
                                       "apague o diário para continuar.";
    const std::string deOutroConteudo =
        "O diário " + diario().string() +
        " não é desta imagem: os trechos que a gravação interrompida mudou têm agora outro "
        "conteúdo. Nada foi feito; confira a imagem e apague o diário para continuar.";
    std::string outraVersao = antes_;
    // Five bytes for five, within slot 0, which the pass wrote. The size and the file stay the
    // same, and the bytes match neither the old content nor the new, so only the content check can
    // refuse.
    outraVersao.replace(static_cast<std::size_t>(posicao(0)), 5, "OUTRA");

    const struct {
        const char* caso;
        // What happens to the image between the kill and the next opening.
        std::function<void()> depoisDaMorte;
        std::string dito;
        std::string imagem;  // as the opening leaves it
        bool diarioFica;
    } casos[] = {
        {"a mesma imagem", [] {}, recuperada(2), antes_, false},
        {"trocada por uma cópia (mv)",
         [&] {
             // Both files exist until the rename, so the copy has an inode of its own. It is
             // refused although its bytes are exactly those the pass wrote.
             teste::gravaArquivo(sessao_.pasta / "copia.bin", escrita);
             std::filesystem::rename(sessao_.pasta / "copia.bin", imagem_);
         },
         deOutroArquivo, escrita, true},
        {"uma cópia de antes gravada por cima", [&] { teste::gravaArquivo(imagem_, antes_); },
         "sem erro", antes_, false},
        {"outra versão gravada por cima", [&] { teste::gravaArquivo(imagem_, outraVersao); },
         deOutroConteudo, outraVersao, true},
    };
    for (const auto& c : casos) {
        mataNoMeio();
        ASSERT_TRUE(std::filesystem::exists(diario())) << c.caso;
        c.depoisDaMorte();
        EXPECT_EQ(abre(), c.dito) << c.caso;
        EXPECT_EQ(teste::leArquivo(imagem_), c.imagem) << c.caso;
        EXPECT_EQ(std::filesystem::exists(diario()), c.diarioFica) << c.caso;
        // The refused cases leave their journal behind; it must not reach the next case.
        std::filesystem::remove(diario());
    }
}

// Only a plain file is read as a journal: a pipe, a link (even to a plain file) or a folder
// under its name is refused at once, unread, and left there.
TEST_F(DiarioTest, AJournalThatIsNotAPlainFileIsRefusedUnread) {
    const std::string naoEArquivo =
        "O diário " + diario().string() +
        " não é um arquivo comum (é um link, uma pasta ou um dispositivo); nada foi lido nem "
        "feito. Confira o que ele é e apague-o para continuar.";
    const struct {
        const char* caso;
        std::function<void()> cria;
    } casos[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(diario().c_str(), 0644), 0); }},
        {"link para um dispositivo",
         [&] { std::filesystem::create_symlink("/dev/zero", diario()); }},
        {"link para um arquivo",
         [&] {
             // As a plain file, these 48 zeros would be removed without a word. The refusal
             // therefore has to come from the link, not from what it points to.
             teste::gravaArquivo(sessao_.pasta / "alvo", std::string(48, '\0'));
             std::filesystem::create_symlink(sessao_.pasta / "alvo", diario());
         }},
        {"link para nada",
         [&] { std::filesystem::create_symlink(sessao_.pasta / "nada", diario()); }},
        {"pasta", [&] { std::filesystem::create_directory(diario()); }},
    };
    for (const auto& c : casos) {
        c.cria();
        EXPECT_EQ(abre(), naoEArquivo) << c.caso;
        // exists() follows links and answers false for the one that points to nothing, so the link
        // itself is asked about first.
        EXPECT_TRUE(std::filesystem::is_symlink(diario()) || std::filesystem::exists(diario()))
            << c.caso;
        EXPECT_EQ(teste::leArquivo(imagem_), antes_) << c.caso;
        // Removes the link and not its target, or the empty folder, which clears the name for the
        // next case.
        std::filesystem::remove(diario());
    }
}

// A journal of version 1, left by an older build after a kill, is put back on its size alone.
TEST_F(DiarioTest, AJournalOfTheFirstVersionIsStillPutBack) {
    std::string mudada = antes_;
    mudada.replace(static_cast<std::size_t>(posicao(0)), 2, "ZZ");
    teste::gravaArquivo(imagem_, mudada);
    // This version's batch has no list of written pieces: the sum follows the kept runs directly.
    std::string lote1 = "LOTE" + le(1, 4) + le(static_cast<std::uint64_t>(posicao(0)), 8) +
                        le(2, 8) + antes_.substr(static_cast<std::size_t>(posicao(0)), 2);
    lote1 += le(diario::crc(lote1), 4);
    // The header holds the size and a zero field but no device or inode, so there is no file
    // identity to compare.
    const std::string cabecalho1 = "REMENDO-DIARIO-1" + le(antes_.size(), 8) + le(0, 8);
    teste::gravaArquivo(diario(), cabecalho1 + lote1);
    EXPECT_EQ(abre(), recuperada(1));
    EXPECT_EQ(teste::leArquivo(imagem_), antes_);
    EXPECT_FALSE(std::filesystem::exists(diario()));

    // One byte more in the recorded size is enough for a refusal, and the journal stays.
    teste::gravaArquivo(diario(), "REMENDO-DIARIO-1" + le(antes_.size() + 1, 8) + le(0, 8) + lote1);
    EXPECT_EQ(abre(),
              "O diário " + diario().string() +
                  " não é desta imagem: ela tem outro tamanho. Nada foi feito; confira a imagem e "
                  "apague o diário para continuar.");
    EXPECT_TRUE(std::filesystem::exists(diario()));
}

// A batch larger than the part that goes to the file at a time: whole, it reads back as it was
// made; cut short anywhere before its sync, it reads as torn, and the batches before it stand.
TEST(Diario, ABatchWrittenInPartsReadsBackWholeOrAsTorn) {
    teste::PastaTemporaria pasta;
    const std::string imagem = (pasta / "grande.bin").string();
    constexpr std::int64_t kTamanho = 8 << 20;
    // The image file is never created: writer and reader are both handed this identity, so
    // invented values serve as long as they agree.
    const diario::Identidade identidade{kTamanho, 1, 2};
    const auto trecho = [](int k) {
        // Runs of 1000 bytes start 2000 apart, so no two touch and the number read can equal the
        // number kept. The last, 2999, ends at 5,999,000, within the 8 MiB of kTamanho.
        return diario::Trecho{k * 2000LL, std::string(1000, static_cast<char>('a' + k % 26))};
    };
    // The writer is destroyed on return, so with sincroniza false the file stays as an unfinished
    // batch leaves it.
    const auto escreve = [&](int primeiro, int quantos, bool sincroniza) {
        diario::Escritor escritor(imagem, identidade);
        for (int k = primeiro; k < primeiro + quantos; ++k)
            escritor.acrescenta(trecho(k).posicao, trecho(k).bytes);
        if (sincroniza) escritor.sincroniza();
    };
    // Checks the state and hands back the runs read, so callers can check that a torn batch yields
    // none.
    const auto lidos = [&](diario::Estado esperado) {
        diario::Conteudo conteudo;
        EXPECT_EQ(diario::le(imagem, identidade, conteudo), esperado);
        return conteudo.trechos;
    };
    const std::string caminho = diario::caminhoDo(imagem);

    escreve(0, 3000, true);  // about 3 MB: several parts
    const std::vector<diario::Trecho> todos = lidos(diario::Estado::Pendente);
    ASSERT_EQ(todos.size(), 3000u);
    // The first, one from the middle and the last. Their letters are 'a', 'h' and 'j', so a run
    // read from the wrong place would show.
    for (int k : {0, 1047, 2999}) {
        EXPECT_EQ(todos[k].posicao, trecho(k).posicao) << k;
        EXPECT_EQ(todos[k].bytes, trecho(k).bytes) << k;
    }
    const std::string inteiro = teste::leArquivo(caminho);
    // The cuts fall inside the header, inside the kept runs, just before the 4-byte sum and inside
    // that sum. Without its whole sum a batch does not count, even with all its runs present.
    for (std::size_t corte :
         {std::size_t{36}, std::size_t{1} << 20, inteiro.size() - 4, inteiro.size() - 1}) {
        teste::gravaArquivo(caminho, inteiro.substr(0, corte));
        EXPECT_TRUE(lidos(diario::Estado::Concluido).empty()) << corte;
    }
    std::filesystem::remove(caminho);

    escreve(0, 3000, false);  // made and never synced, as in a pass killed while keeping
    EXPECT_TRUE(lidos(diario::Estado::Concluido).empty());
    std::filesystem::remove(caminho);

    {  // a synced batch, then one cut short
        // Its own scope ends the writer before the journal is read.
        diario::Escritor escritor(imagem, identidade);
        for (int k = 0; k < 10; ++k)
            escritor.acrescenta(trecho(k).posicao, trecho(k).bytes);
        escritor.sincroniza();
        for (int k = 10; k < 2000; ++k)
            escritor.acrescenta(trecho(k).posicao, trecho(k).bytes);
    }
    // Of the 2000 runs handed over, only the 10 synced ones come back. The torn batch behind them
    // is ignored and does not make the journal damaged.
    EXPECT_EQ(lidos(diario::Estado::Pendente).size(), 10u);
}

}  // namespace
