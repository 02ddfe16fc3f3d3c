// What the patch formats share (ppf.cpp, bps.cpp, xdelta.cpp): the errors of a patch, its
// little-endian numbers and a reader that stays inside it; an image read for a patch, the
// comparison of two images run by run, the new files a patch or an application makes, and the
// application in place, as one pass over a file of its own.
//
// Needs: images that exist (they are opened as every command opens one, a journal left beside
// them put back first). Guarantees: nothing here touches the program's image, funcoes::arqiso:
// each Imagem and each pass in place has its own funcoes::ArquivoIso. A pass in place writes
// all or nothing, also when killed (diario.h), and takes the image's lock before anything is
// read, so that the checks see the image that is written. On failure: funcoes::Erro with the
// message; a new file left unfinished is removed by its arquivo::Provisorio.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disco/alinhado.h"
#include "disco/arquivo.h"
#include "disco/imagem.h"
#include "disco/somas.h"
#include "remendos/remendos.h"

namespace remendos {

inline constexpr std::int64_t kBloco = 1 << 20;  // bytes read or written at a time
static_assert(kBloco == somas::SomasEmParalelo::kTamanhoDoBloco);

// ---- Bytes of a patch file ---------------------------------------------------------------

// "O remendo ... está cortado ou corrompido (porque)" and "... não é para esta imagem".
[[noreturn]] void corrompido(const std::string& remendo, const std::string& porque);
[[noreturn]] void baseErrada(const std::string& remendo, const std::string& porque);

std::uint64_t lePequeno(std::string_view bytes, std::size_t n);  // little-endian
void escrevePequeno(std::string& saida, std::uint64_t v, std::size_t n);

// A reader of a patch held in memory that refuses to read past its end.
class Cursor {
public:
    Cursor(std::string_view bytes, const std::string& nome) : bytes_(bytes), nome_(nome) {}
    const std::string& nome() const { return nome_; }
    std::size_t posicao() const { return p_; }
    std::size_t resta() const { return bytes_.size() - p_; }
    // The next `n` bytes; `oque` says, for the error, what they were to be.
    std::string_view bytes(std::size_t n, std::string_view oque);

private:
    std::string_view bytes_;
    const std::string& nome_;
    std::size_t p_ = 0;
};

// ---- Images ------------------------------------------------------------------------------

// An image a patch reads: a file of its own, opened for reading, or the file of a pass in
// place, read through it. It can take its sums (CRC32, MD5, SHA-1) in the read that goes
// through it block by block, in order (leBloco, as compara reads), so that they cost no read of
// their own.
class Imagem {
public:
    explicit Imagem(const std::string& nome);
    explicit Imagem(const funcoes::ArquivoIso& aberto) : arquivo_(aberto) {}
    ~Imagem();
    Imagem(const Imagem&) = delete;
    Imagem& operator=(const Imagem&) = delete;

    // From now on, the blocks read in order from the start go to the image's sums as well.
    void calculaSomas() const;
    // Reads into the sums what the reads in order left out (all of it when there was none);
    // nothing without calculaSomas(). Safe on a thread of its own while nothing else reads
    // this image.
    void completaSomas() const;
    // The sums of the whole image, once; nothing without calculaSomas().
    std::optional<somas::Somas> somas() const;

    // `n` (at most kBloco) bytes at `posicao`, in a buffer that stays until the next call: the
    // blocks of a read of the whole image in order, each given to the sums when it goes on.
    const char* leBloco(std::int64_t posicao, std::int64_t n) const;
    // The last block read is done with.
    void fimDosBlocos() const;
    // Each block read tells `progresso` where the read has gone.
    void acompanha(Progresso progresso) const { progresso_ = std::move(progresso); }

    const std::string& nome() const { return arquivo_.nome(); }
    std::int64_t tamanho() const { return arquivo_.tamanho(); }
    std::string le(std::int64_t posicao, std::int64_t n) const {
        std::string bytes;
        le(posicao, n, bytes);
        return bytes;
    }
    // The same into `bytes`, whose room is kept from one call to the next.
    void le(std::int64_t posicao, std::int64_t n, std::string& bytes) const {
        bytes.resize(static_cast<std::size_t>(n));
        arquivo_.le(posicao, bytes.data(), n);
    }

private:
    std::unique_ptr<funcoes::ArquivoIso> proprio_;  // when it opened a file of its own
    const funcoes::ArquivoIso& arquivo_;
    mutable std::unique_ptr<somas::SomasEmParalelo> somas_;
    mutable std::int64_t somadas_ = 0;       // bytes the sums have from the start
    mutable std::int64_t pendentes_ = 0;     // of the last block, not yet given to them
    mutable funcoes::BufferAlinhado bloco_;  // for the blocks without sums
    mutable Progresso progresso_;
};

// Gathers runs of changed bytes, handed byte by byte in order of position, into pieces of at
// most kBloco bytes for trecho(posicao, novos, antigos).
template <typename Trecho>
class Trechos {
public:
    explicit Trechos(Trecho& trecho) : trecho_(trecho) {}
    ~Trechos() = default;
    // A changed byte at `posicao` (without an old one past the end of the original).
    void muda(std::int64_t posicao, char novo, const char* antigo) {
        if (inicio_ >= 0 && posicao != inicio_ + static_cast<std::int64_t>(novos_.size()))
            entrega();
        if (inicio_ < 0) inicio_ = posicao;
        novos_ += novo;
        if (antigo) antigos_ += *antigo;
        if (static_cast<std::int64_t>(novos_.size()) == kBloco) entrega();
    }
    void entrega() {
        if (inicio_ >= 0) trecho_(inicio_, novos_, antigos_);
        novos_.clear(), antigos_.clear(), inicio_ = -1;
    }

private:
    Trecho& trecho_;
    std::string novos_, antigos_;
    std::int64_t inicio_ = -1;
};

// Calls difere(j) for each j below `n` where a[j] and b[j] differ, in order. Equal stretches
// pass a page, then 64 bytes, at a time; only those that differ are looked into byte by byte.
template <typename Difere>
void paraCadaDiferenca(const char* a, const char* b, std::size_t n, Difere&& difere) {
    constexpr std::size_t kPagina = 4096, kPasso = 64;
    for (std::size_t pagina = 0; pagina < n; pagina += kPagina) {
        const std::size_t fimDaPagina = std::min(n, pagina + kPagina);
        if (std::memcmp(a + pagina, b + pagina, fimDaPagina - pagina) == 0) continue;
        for (std::size_t k = pagina; k < fimDaPagina; k += kPasso) {
            const std::size_t m = std::min(kPasso, fimDaPagina - k);
            if (std::memcmp(a + k, b + k, m) == 0) continue;
            for (std::size_t j = k; j < k + m; ++j)
                if (a[j] != b[j]) difere(j);
        }
    }
}

// Calls trecho(posicao, novos, antigos) for each run of bytes where `b` differs from `a`, in
// order, in pieces of at most kBloco bytes; the bytes of `b` past the end of `a` are one
// such run with no old bytes. Both images are read once, in order (their sums taken on the way,
// when they take them: Imagem::calculaSomas); returns their CRC32s when
// asked for (zeros otherwise). For images of one size, the second's comes from the first's
// and the bytes that differ, so only one is summed whole. (Reading them on other threads
// measured slower: the buffers then leave the comparing core's cache.)
enum class Crc { Com, Sem };
template <typename Trecho>
std::pair<std::uint32_t, std::uint32_t> compara(const Imagem& a, const Imagem& b, Trecho&& trecho,
                                                Crc crc = Crc::Sem) {
    const bool mesmoTamanho = a.tamanho() == b.tamanho();
    std::uint32_t crcA = 0, crcB = 0;
    somas::Crc32DaDiferenca diferenca;
    Trechos trechos(trecho);
    for (std::int64_t p = 0; p < std::max(a.tamanho(), b.tamanho()); p += kBloco) {
        const auto nA =
            static_cast<std::size_t>(std::clamp<std::int64_t>(a.tamanho() - p, 0, kBloco));
        const auto nB =
            static_cast<std::size_t>(std::clamp<std::int64_t>(b.tamanho() - p, 0, kBloco));
        const char* deA = a.leBloco(p, static_cast<std::int64_t>(nA));
        const char* deB = b.leBloco(p, static_cast<std::int64_t>(nB));
        if (crc == Crc::Com) {
            crcA = somas::crc32(crcA, deA, nA);
            if (!mesmoTamanho) crcB = somas::crc32(crcB, deB, nB);
        }
        const std::size_t comum = std::min(nA, nB);
        paraCadaDiferenca(deA, deB, comum, [&](std::size_t j) {
            const std::int64_t posicao = p + static_cast<std::int64_t>(j);
            trechos.muda(posicao, deB[j], &deA[j]);
            if (crc == Crc::Com && mesmoTamanho)
                diferenca.difere(posicao, static_cast<unsigned char>(deA[j] ^ deB[j]));
        });
        for (std::size_t k = comum; k < nB; ++k)  // past the end of `a`
            trechos.muda(p + static_cast<std::int64_t>(k), deB[k], nullptr);
    }
    a.fimDosBlocos();
    b.fimDosBlocos();
    trechos.entrega();
    if (crc == Crc::Com && mesmoTamanho) crcB = diferenca.daSegunda(crcA, a.tamanho());
    return {crcA, crcB};
}

// Bytes to write over an image at a position, in the order they are written (a later one over
// an earlier one where they overlap).
struct Trecho {
    std::int64_t posicao;
    std::string_view bytes;
};

// `imagem` read once, in order, block by block, each block handed to `bloco(bytes, n)` as it is
// with `trechos` written over it: a copy with the changes, the sums of what the image becomes.
// The blocks as they are go to the image's own sums, when it takes them.
void comTrechos(const Imagem& imagem, const std::vector<Trecho>& trechos,
                const std::function<void(const char*, std::size_t)>& bloco);

// The sums of an image before and after an application, when asked for.
struct SomasDaAplicacao {
    std::optional<somas::Somas> antes;
    std::optional<somas::Somas> depois;
};

// `resumo` with the sums of an application: of the image before and of the result.
inline Resumo comSomas(Resumo resumo, const SomasDaAplicacao& somas) {
    resumo.somasDaOriginal = somas.antes;
    resumo.somasDaModificada = somas.depois;
    return resumo;
}

// The sums of `imagem` as it is and as it is with `trechos` written over it, in one read of it.
SomasDaAplicacao somasComTrechos(const Imagem& imagem, const std::vector<Trecho>& trechos);

// ---- Files made -------------------------------------------------------------------------

// A new file made bit by bit (a patch, or an image a patch makes): written in blocks, with the
// CRC32 of what was written, and read back where a patch copies from what it already made.
// Its writes go through chamadas (Alvo::Novo); a failure names `nome`, the file the user
// knows (the destination, or the image that a result in place is for), with the system's
// reason.
class ArquivoNovo {
public:
    ArquivoNovo(const std::string& caminho, std::string nome);
    ~ArquivoNovo();
    ArquivoNovo(const ArquivoNovo&) = delete;
    ArquivoNovo& operator=(const ArquivoNovo&) = delete;

    void acrescenta(std::string_view bytes);
    // From now on, every byte written goes to `somas` as well, in order: what is made is
    // summed as it is written. A file so summed is only added to (reescreve is not for it).
    void soma(somas::SomasEmParalelo& somas) { somas_ = &somas; }
    // `n` bytes from position `de` of what is made so far, as the format reads them: one by one,
    // so that a copy that overlaps its own end repeats the bytes between `de` and the end.
    void copiaDeSi(std::int64_t de, std::int64_t n);
    void esvazia();
    // Writes `bytes` over what is made, at `posicao`.
    void reescreve(std::int64_t posicao, const std::string& bytes);
    std::uint32_t crc() const { return crc_; }
    // Bytes made so far.
    std::int64_t feito() const { return escritos_ + static_cast<std::int64_t>(buffer_.size()); }

private:
    // `n` bytes of what is made, from `de`: from the file, then from what waits to be written.
    void leFeito(std::int64_t de, std::int64_t n, std::string& bytes) const;
    void grava(const char* bytes, std::size_t n, std::int64_t posicao);

    int fd_;
    std::string nome_;
    std::string buffer_;
    std::int64_t escritos_ = 0;
    std::uint32_t crc_ = 0;
    somas::SomasEmParalelo* somas_ = nullptr;
};

// ---- Applying in place -----------------------------------------------------------------

// A pass over an image in place, on a funcoes::ArquivoIso of its own: its lock held from the
// start (a pass of another file object, in this process or another, refuses it), so that the
// checks made before writing, through `imagem()`, see the image that is written.
class NoLugar {
public:
    explicit NoLugar(const std::string& imagem);
    NoLugar(const NoLugar&) = delete;
    NoLugar& operator=(const NoLugar&) = delete;

    // The image, read through the pass's own file.
    const Imagem& imagem() const { return imagem_; }
    // Its reads block by block tell `progresso` where they have gone (Imagem::acompanha).
    void acompanha(Progresso progresso) { imagem_.acompanha(std::move(progresso)); }

    // Writes the runs that `trechos` hands to its callback: all kept in the journal with one
    // sync, then written, then the pass ends.
    template <typename Trechos>
    void grava(Trechos&& trechos) {
        trechos([&](std::int64_t p, const std::string& bytes) { arquivo_.guarda(p, bytes); });
        arquivo_.sincronizaDiario();
        trechos([&](std::int64_t p, const std::string& bytes) {
            arquivo_.escreve(p, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        });
        passagem_.conclui();
    }

private:
    funcoes::ArquivoIso arquivo_;
    funcoes::Passagem passagem_;
    Imagem imagem_;
};

// The largest result a patch may make: 4 GiB, more than any CD or DVD image of a game. A patch
// that declares more is refused before anything is written (a few bytes of BPS can declare any
// size).
inline constexpr std::int64_t kMaiorAlvo = std::int64_t{4} << 30;

// The formats that make the whole result of a patch (BPS, xdelta): what
// fazAlvo(base, caminho, nome) makes from `base` into the new file `caminho` (its failures
// naming `nome`, the file the user knows) becomes the file `saida`
// (where its rule allows) or, without one, is written over the image in place: the image
// stays untouched until the whole result is made and checked, then only the bytes that differ
// are written, in one pass. A result of `tamanhoDoAlvo` bytes (in place, the image's size) that
// the free space of the destination's file system cannot hold is refused before it is begun.
// With `somas`, the sums of the image before and of the result, taken in the reads and writes
// the application makes anyway: into a new file, fazAlvo hands every byte of the result, in
// order, to the `somasDoAlvo` it is given (none in place, where the result is read again to be
// compared). `progresso` hears of the result as it is made (what fazAlvo tells its own
// `progresso`), then, in place, of the reads that compare it, as the two halves of one count.
using FazAlvo =
    std::function<void(const Imagem& base, const std::string& caminho, const std::string& nome,
                       const Progresso& progresso, somas::SomasEmParalelo* somasDoAlvo)>;
SomasDaAplicacao aplicaComAlvo(const std::string& imagem,
                               const std::optional<arquivo::Destino>& saida, const FazAlvo& fazAlvo,
                               std::optional<std::int64_t> tamanhoDoAlvo, bool somas,
                               const Progresso& progresso);

}  // namespace remendos
