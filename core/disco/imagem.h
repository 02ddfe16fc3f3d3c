// The image file: positioned reads and writes of raw bytes, the passes that write it all or
// nothing (diario.h), and the routines that read and write a slot's run of data bytes.
//
// Needs: an existing image file; it is never created, and only a pass that grew it (cresce)
// ever shortens it, back to the size it had, or `encolhe` when asked. On failure: funcoes::Erro
// with the exact message; nothing here catches.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "disco/diario.h"
#include "disco/faixas.h"
#include "disco/setores.h"

namespace funcoes {

// The one image file of the program. It keeps the chosen name from one pass to the next;
// every pass opens it at its start and closes it at its end.
class ArquivoIso {
public:
    ArquivoIso();
    ArquivoIso(const ArquivoIso&) = delete;
    ArquivoIso& operator=(const ArquivoIso&) = delete;
    ~ArquivoIso();

    // Chooses the file used by the next opening; an open file stays open until then.
    void atribui(const std::string& nome);
    const std::string& nome() const { return nome_; }

    // Opens the named file for reading and writing, never creating or truncating it, without
    // locking other programs out. An open file is closed first.
    void abre();
    // The same for work that only reads: a file that cannot be written is opened read-only
    // (writes to it then fail). A journal left beside it is put back when the file can be
    // written, and refused otherwise.
    void abreParaLer();
    bool aberto() const { return fd_ >= 0; }
    // The size at the opening; the program's own writes never change it, and only `cresce`
    // and `encolhe` do.
    std::int64_t tamanho() const;
    void fecha();

    // Reads exactly `n` bytes at raw position `posicao`; fails past the end. Safe to call from
    // several threads at once.
    void le(std::int64_t posicao, char* destino, std::int64_t n) const;
    // The same for a walk over many small runs in order, from one thread: small reads that
    // follow close after the last come from a window of the file read ahead, one system call
    // per window rather than one per run. The window holds what this process last read or wrote,
    // and goes whenever the file is opened or closed (so also when a pass takes the lock): what
    // another program writes meanwhile is seen at the next opening.
    void leEmOrdem(std::int64_t posicao, char* destino, std::int64_t n);
    // Writes `n` bytes at raw position `posicao`, straight to the file (no user-space buffer).
    // On a failure outside a pass, what the system already took stays written; in a pass, the
    // pass rolls back (below).
    void escreve(std::int64_t posicao, const char* origem, std::int64_t n);

    // From this call on, the sectors that writes touch are kept, for recomputing their error
    // correction afterwards (and a pass keeps them whole in its journal); by default nothing
    // is kept.
    void registraSetoresGravados() {
        registrando_ = true;
        setoresGravados_.clear();
    }
    const std::set<std::int64_t>& setoresGravados() const { return setoresGravados_; }

    // From this call on, writes leave the file as it is: each sector they touch is kept as it
    // would be, and reads see those sectors so; passes make no journal and take no lock. For
    // the patch of exactly what a pass would write: only the sectors it touches are read.
    void simulaGravacoes();
    void paraDeSimular();  // writes reach the file again; the kept sectors are dropped
    // The sectors changed so far (by number), each whole, as the writes left it.
    const std::map<std::int64_t, std::string>& setoresSimulados() const { return simulados_; }

    // A pass that writes the image, all or nothing even when the process dies or a write
    // fails (diario.h). `iniciaPassagem` opens the file if it is closed, takes its lock (a
    // second writer is refused at once; readers never wait) and starts the journal. While a
    // pass runs, `abre` and `fecha` leave the file as it is, and every run is kept in the
    // journal, with what will be written over it, synced, before it is written; `guarda` keeps
    // many runs ahead with one sync (given the bytes that will be written there, it says them
    // too; a write it did not hear of says itself, with a sync of its own). A pass started
    // inside a running one joins it. `concluiPassagem` syncs the image, then removes the
    // journal. The file is closed at the end if the pass opened it or a `fecha` came during it.
    //
    // A failure that the pass sees while it keeps, writes, syncs or ends (an I/O error, a full
    // disk) ends it at once, however deep: what it wrote is put back from the journal and the
    // image synced before the journal goes, and the error raised says so after its own message
    // ("; a ISO ficou como estava"). When that rollback fails too, the journal stays for the
    // next opening to finish, and the message says that instead. `abandonaPassagem`, after any
    // other failure, does the same rollback without raising.
    void iniciaPassagem();
    // Writes runs whose new bytes differ from what the file holds only in known places, as a
    // recomputation that changes a few bytes of every sector does: each run's `novos` goes over
    // [posicao, posicao + novos.size()) in one call, and in a running pass only its `mudancas`
    // (pieces of the run, each with the bytes the file holds there now) are kept in the journal
    // and said ahead, all with one sync before the first write. Outside its `mudancas` a run's
    // `novos` must hold what the file holds (bytes written as they were need no keeping).
    struct Reescrita {
        std::int64_t posicao;
        std::string_view novos;
        std::vector<diario::Trecho> mudancas;
    };
    void reescreve(const std::vector<Reescrita>& reescritas);
    void guarda(std::int64_t posicao, std::int64_t n);
    void guarda(std::int64_t posicao, std::string_view novos);
    void sincronizaDiario();
    void concluiPassagem();
    void abandonaPassagem() noexcept;
    // In a running pass (not a simulated one: kCrescerSoNaPassagem otherwise), makes the image
    // `novoTamanho` bytes long, the new bytes zero; nothing for a size it has already. The
    // journal says first, synced, the size the image had, so that the pass stays all or
    // nothing: a rollback (a failure, or the next opening after a kill) cuts the image back to
    // it after putting back the rest. Writes past that size need nothing kept, and are made
    // without a sync of the journal: the pass's end syncs them with the rest.
    void cresce(std::int64_t novoTamanho);
    // Outside a pass, makes the image `novoTamanho` bytes long when it is longer, and syncs it,
    // under the lock a pass takes (refused at once while another pass runs). For the sectors at
    // the end that nothing points at any more, once the pass that made it so has ended: no
    // journal keeps what a cut takes away.
    void encolhe(std::int64_t novoTamanho);
    // Ends the running pass after `falha`, seen by its caller, as a failure of the pass's own
    // ends it (above), and raises the error with what became of the image. Outside a pass (or
    // after the pass already ended), raises `falha` as it is.
    [[noreturn]] void falhaNaPassagem(std::exception_ptr falha);

private:
    enum class Desfecho { NadaGravado, Desfeita, DiarioFicou };
    // Ends the pass, whatever its depth, with the image as it was before it.
    Desfecho desfaz() noexcept;
    // Runs `trabalho`; a failure while a pass runs ends it (falhaNaPassagem).
    template <typename Trabalho>
    void naPassagem(Trabalho&& trabalho);
    // Writes back the runs' kept bytes where the image differs from them, and syncs it; how
    // many runs differed.
    std::size_t poeDeVolta(const std::vector<diario::Trecho>& trechos);
    void escreveDireto(std::int64_t posicao, const char* origem, std::int64_t n);
    // Shortens the file to `tamanho` bytes and syncs it.
    void cortaPara(std::int64_t tamanho);
    // Where the kept runs end: the size before the pass grew the image, or its size.
    std::int64_t limiteGuardado() const { return tamanhoAntes_ >= 0 ? tamanhoAntes_ : tamanho_; }
    void escreveNaPassagem(std::int64_t posicao, const char* origem, std::int64_t n);
    void escreveSemPassagem(std::int64_t posicao, const char* origem, std::int64_t n);
    // Keeps what is not kept yet of [posicao, posicao + n), whose bytes `atuais` gives when the
    // caller has them (read from the file otherwise).
    void guardaSemAnuncio(std::int64_t posicao, std::int64_t n, const char* atuais = nullptr);
    // Whether a write of [posicao, posicao + n) that the pass is about to say goes over bytes an
    // earlier write of the pass said, or into a unit where one did; noted for the writes after.
    bool sobrepoe(std::int64_t posicao, std::int64_t n);
    // Whether [posicao, posicao + n) touches a unit where a write went over another's bytes.
    bool tocaSobrepostas(std::int64_t posicao, std::int64_t n) const;
    // Says the whole units (diario::kBlocoInteiro) that [posicao, posicao + n) touches, as the
    // write leaves them: `unidade(inicio, n, destino)` gives what the write leaves there.
    template <typename Unidade>
    void anunciaUnidades(std::int64_t posicao, std::int64_t n, Unidade&& unidade);
    // The same for a write about to be made, whose units hold what the file holds now besides.
    void anunciaUnidadesSobreOArquivo(std::int64_t posicao, std::string_view novos);
    // The same for the changes `sobrepostas` (rewrite, start, length) of `reescritas`, which
    // are written in order after them.
    void anunciaUnidadesDe(
        const std::vector<Reescrita>& reescritas,
        const std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t>>& sobrepostas);
    diario::Identidade identidade() const { return {tamanho_, dispositivo_, inode_}; }
    void exigeAberto() const;
    // Opens with `modo`, or with `semPermissao` when the file may not be opened so.
    void abreCom(int modo, std::optional<int> semPermissao = std::nullopt);
    // A journal left by a pass that did not end: the image is put back as it was before it.
    void recuperaPassagemInterrompida();
    void terminaPassagem();
    void fechaDescritor();
    void leDireto(std::int64_t posicao, char* destino, std::int64_t n) const;
    // What simulated writes changed, over the file's bytes just read.
    void sobrepoeSimulados(std::int64_t posicao, char* destino, std::int64_t n) const;
    bool naJanela(std::int64_t posicao, std::int64_t n) const {
        return posicao >= janelaInicio_ &&
               posicao + n <= janelaInicio_ + static_cast<std::int64_t>(janela_.size());
    }
    void atualizaJanela(std::int64_t posicao, const char* origem, std::int64_t n);
    void simulaEscrita(std::int64_t posicao, const char* origem, std::int64_t n);

    std::string nome_;
    int fd_ = -1;
    std::int64_t tamanho_ = 0;
    std::int64_t tamanhoAntes_ = -1;  // the size before the running pass grew the image
    std::uint64_t dispositivo_ = 0, inode_ = 0;
    std::string janela_;  // the file's bytes from janelaInicio_ on, for leEmOrdem
    std::int64_t janelaInicio_ = 0;
    std::int64_t fimDaAnterior_ = 0;  // of the last read in order
    int seguidas_ = 0;                // reads in a row, each close after the one before
    bool registrando_ = false;
    std::set<std::int64_t> setoresGravados_;

    bool simulando_ = false;
    std::map<std::int64_t, std::string> simulados_;

    int passagens_ = 0;  // nesting depth of the running pass
    bool fechaAoFim_ = false;
    std::unique_ptr<diario::Escritor> diario_;
    Faixas guardados_;   // the runs kept in the journal
    Faixas anunciadas_;  // the runs the pass said it writes
    // The units where a write of the pass went over another's bytes: every write there says its
    // units whole, as the last write of a unit is what the image must match there.
    std::set<std::int64_t> unidadesSobrepostas_;
    // The writes said ahead and not made yet: position, length, CRC-32 of the bytes; and
    // whether each goes over another write's bytes.
    std::multimap<std::tuple<std::int64_t, std::int64_t, std::uint32_t>, bool> anunciados_;
};

extern ArquivoIso arqiso;

// A pass over an image for the length of a scope: abandoned unless concluded.
class Passagem {
public:
    explicit Passagem(ArquivoIso& imagem) : imagem_(imagem) { imagem_.iniciaPassagem(); }
    ~Passagem() {
        if (!concluida_) imagem_.abandonaPassagem();
    }
    Passagem(const Passagem&) = delete;
    Passagem& operator=(const Passagem&) = delete;

    void conclui() {
        concluida_ = true;
        imagem_.concluiPassagem();
    }

private:
    ArquivoIso& imagem_;
    bool concluida_ = false;
};

// Keeps in the running pass's journal the pieces of `arqiso` that a run of `quantidade` data
// bytes from raw position `inicio` will overwrite (as gravaiso maps them).
void guardaIso(std::int32_t inicio, std::int64_t quantidade);
// The same for the run that gravaiso(inicio, hex) writes, with what it writes.
void guardaIso(std::int32_t inicio, const std::string& hex);

// Reads `quantidade` data bytes from `arqiso` starting at raw position `inicio` into `bytes`.
// A quantity of 0 or less gives an empty string without touching the image. A read that
// fails leaves `bytes` empty.
void leiso(std::int32_t inicio, std::int32_t quantidade, std::string& bytes);
// The same from another image, for work that is not the window's.
void leiso(ArquivoIso& imagem, std::int32_t inicio, std::int32_t quantidade, std::string& bytes);

// Writes the bytes of the hex byte string `hex` (an odd last digit is ignored) into `arqiso`
// starting at raw position `inicio`. Refuses, before any byte is written, a run that would
// reach past the end of the image or a start outside a data area (below 24 and at the first
// byte after a data area excepted, which the mapping moves into one). A pair that is not two
// hexadecimal digits stops the run: the bytes before it are written, none after (in a pass,
// the pass's end then decides: abandoned, it puts them back).
void gravaiso(std::int32_t inicio, const std::string& hex);
// A run of data bytes to write from raw position `inicio` on, as gravaiso maps it.
struct GravacaoDeDados {
    std::int32_t inicio;
    std::string_view bytes;
};
// Writes the runs of `lote` into `arqiso` in order, as gravaiso writes each, in one batch
// of the running pass: what they overwrite and what they write reach the journal, synced,
// before any of them is made. Runs that lie close together in a sector's data area go to the
// image in one system call, the few bytes between them written as the image holds them.
// Refuses, before any byte is written, a run that gravaiso refuses.
void gravaLoteIso(const std::vector<GravacaoDeDados>& lote);

}  // namespace funcoes
