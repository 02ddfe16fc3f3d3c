// Raw disc-image access and the game text codec.
//
// The image is a file of raw 2352-byte CD sectors. Only the 2048 data bytes of each sector
// (in-sector bytes 24..2071) are ever addressed; a run of bytes that reaches the end of one
// data area goes on at the first data byte of the next sector, stepping over the 304 bytes of
// error correction, sync and header in between.
//
// Byte strings are std::string, one char per byte, never interpreted. Hex byte strings are two
// hexadecimal digits per byte, high digit first. Display text is 16-bit, with the kana moved to
// U+0104..U+01AC where the display font draws them. Translation text is Windows-1252.
//
// Every failure is raised as Erro, whose what() is the exact user-visible message in UTF-8.
// Nothing here catches: an error ends the running command where it arises.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diario {
class Escritor;
}

namespace funcoes {

struct Erro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sector geometry of a raw image.
inline constexpr std::int64_t kTamanhoSetor = 2352;  // bytes per raw sector
inline constexpr std::int64_t kInicioDados = 24;     // first data byte within a sector
inline constexpr std::int64_t kTamanhoDados = 2048;  // data bytes per sector
inline constexpr std::int64_t kFimDados = kInicioDados + kTamanhoDados;  // 2072: first byte after
inline constexpr std::int64_t kLacuna = kTamanhoSetor - kTamanhoDados;  // 304: the gap stepped over

// True for a raw position that lies in some sector's data area.
[[nodiscard]] constexpr bool posicaoDeDados(std::int64_t p) {
    return p >= 0 && p % kTamanhoSetor >= kInicioDados && p % kTamanhoSetor < kFimDados;
}

// The place of a slot's start in the sequence of all data bytes, after the mapping: slots
// overlap when these ranges do.
[[nodiscard]] constexpr std::int64_t posicaoNosDados(std::int64_t p) {
    if (p < kInicioDados) p = kInicioDados;
    if (p % kTamanhoSetor == kFimDados) p += kLacuna;
    return p / kTamanhoSetor * kTamanhoDados + (p % kTamanhoSetor - kInicioDados);
}

// The other way: the raw position of data byte `d` of the sequence of all data bytes.
[[nodiscard]] constexpr std::int64_t posicaoDoDado(std::int64_t d) {
    return d / kTamanhoDados * kTamanhoSetor + kInicioDados + d % kTamanhoDados;
}

// Calls parte(posicao, tamanho) for each contiguous piece of the file that a run of
// `quantidade` bytes starting at raw position `inicio` touches, in order. This is the exact
// position mapping of a run: a position below 24 becomes 24, and a position at in-sector byte
// 2072 becomes in-sector byte 24 of the next sector. A start that is not a data-area position
// is taken unchanged, so its first piece runs on up to the next data area's end.
template <typename Funcao>
void paraCadaTrecho(std::int64_t inicio, std::int64_t quantidade, Funcao&& parte) {
    std::int64_t p = inicio < kInicioDados ? kInicioDados : inicio;
    while (quantidade > 0) {
        std::int64_t r = p % kTamanhoSetor;
        if (r == kFimDados) {
            p += kLacuna;
            r = kInicioDados;
        }
        const std::int64_t ateFim = r < kFimDados ? kFimDados - r : kTamanhoSetor - r + kFimDados;
        const std::int64_t n = quantidade < ateFim ? quantidade : ateFim;
        parte(p, n);
        p += n;
        quantidade -= n;
    }
}

// The raw position just past the last byte that such a run touches (0 for an empty run).
inline std::int64_t fimDoTrecho(std::int64_t inicio, std::int64_t quantidade) {
    std::int64_t fim = 0;
    paraCadaTrecho(inicio, quantidade, [&](std::int64_t p, std::int64_t n) { fim = p + n; });
    return fim;
}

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
    // The size at the opening; the program's own writes never change it.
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
    // On a failure, what the system already took stays written.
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

    // A pass that writes the image, all or nothing even when the process dies (diario.h).
    // `iniciaPassagem` opens the file if it is closed, takes its lock (a second writer is
    // refused at once; readers never wait) and starts the journal. While a pass runs, `abre`
    // and `fecha` leave the file as it is, and every run is kept in the journal, synced, before
    // it is written; `guarda` keeps many runs ahead with one sync. A pass started inside a
    // running one joins it. `concluiPassagem` syncs the image, then removes the journal;
    // `abandonaPassagem`, after a failure the pass saw, removes it without raising: what was
    // written stays written. The file is closed at the end if the pass opened it or a `fecha`
    // came during it.
    void iniciaPassagem();
    void guarda(std::int64_t posicao, std::int64_t n);
    void sincronizaDiario();
    void concluiPassagem();
    void abandonaPassagem() noexcept;

private:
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
    std::map<std::int64_t, std::int64_t> guardados_;  // runs kept in the journal: start -> end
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

// The Portuguese message for a failure of the image file with system error number `erro`.
std::string mensagemDoSistema(int erro);

// Reads `quantidade` data bytes from `arqiso` starting at raw position `inicio` into `bytes`.
// A quantity of 0 or less gives an empty string without touching the image. A read that
// fails leaves `bytes` empty.
void leiso(std::int32_t inicio, std::int32_t quantidade, std::string& bytes);

// Writes the bytes of the hex byte string `hex` (an odd last digit is ignored) into `arqiso`
// starting at raw position `inicio`. Refuses, before any byte is written, a run that would
// reach past the end of the image or a start outside a data area (below 24 and at the first
// byte after a data area excepted, which the mapping moves into one). A pair that is not two
// hexadecimal digits stops the run: the bytes before it are written, none after.
void gravaiso(std::int32_t inicio, const std::string& hex);

// The bytes of a hex byte string (an odd last digit ignored), or nothing when a pair is not
// two hexadecimal digits; and the hex byte string of some bytes, with capital digits.
[[nodiscard]] std::optional<std::string> bytesDoHex(const std::string& hex);
[[nodiscard]] std::string hexDosBytes(const std::string& bytes);

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline constexpr std::array<std::int8_t, 256> kValorHex = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (int d = 0; d < 10; ++d)
        t['0' + d] = static_cast<std::int8_t>(d);
    for (int d = 0; d < 6; ++d)
        t['A' + d] = t['a' + d] = static_cast<std::int8_t>(10 + d);
    return t;
}();
inline int valorHex(char c) {
    return kValorHex[static_cast<unsigned char>(c)];
}

// Decodes the bytes of a slot into display text; tipo 1 is the double-byte kind, every other
// value the single-byte kind. Never fails.
void decodifica(const std::string& bytes, std::uint8_t tipo, std::u16string& texto);

// An optional remap for the double-byte kind: characters it has no code for (the small
// accented letters, ñ, ¿, ¡, º, ª, …), each written as two bytes whose glyphs a patched game
// font draws as them. Empty unless the catalogue has one; then the codec writes and reads
// those characters, and nothing else changes.
class Acentos {
public:
    // Why `caractere` (Windows-1252) may not be written as the pair `lider` `segundo`, or
    // nothing when it may: the kind writes it already, the pair is a code the decoding tables
    // read (or one whose first byte they read alone), or another character has the pair.
    std::optional<std::string> recusa(unsigned char caractere, unsigned char lider,
                                      unsigned char segundo) const;
    // Adds the remap, after the same checks (funcoes::Erro with the reason).
    void define(unsigned char caractere, unsigned char lider, unsigned char segundo);
    void limpa();
    bool vazio() const { return porPar_.empty(); }

    // The pair of `caractere` as hex digits, or empty; the character of a pair, or 0.
    std::string_view hexDe(unsigned char caractere) const { return hex_[caractere]; }
    char16_t caractereDe(unsigned char lider, unsigned char segundo) const;

private:
    std::array<std::string, 256> hex_{};
    std::map<std::uint16_t, unsigned char> porPar_;
};

// The program's remap, which the codec below uses.
extern Acentos acentosDoJogo;

// True for a Windows-1252 character that the double-byte kind writes without a remap.
[[nodiscard]] bool escritoNoDuploByte(unsigned char caractere);
// True for a character that the double-byte kind drops: written neither so nor by the remap.
[[nodiscard]] bool descartadoNoDuploByte(unsigned char caractere);

// How many bytes the double-byte unit that starts with `lider` (followed by `segundo`) takes
// when it is a character the game shows: kana, letters, digits, punctuation and the button
// marks (2), the line and page breaks and the space (1); 0 for any other unit, the zero byte
// included.
[[nodiscard]] std::size_t unidadeLegivel(unsigned char lider, unsigned char segundo);

// Encodes a Windows-1252 translation text into a hex byte string with capital digits; tipo 1
// is the double-byte kind, every other value the single-byte kind. Characters that the
// double-byte kind cannot express are dropped. Never fails.
void codifica(const std::string& texto, std::uint8_t tipo, std::string& hex);

// The number of bytes a translation text counts for: the single-byte rule when `tipo` is
// exactly "0", the double-byte rule otherwise.
[[nodiscard]] int contabytes(const std::string& texto, const std::string& tipo);

}  // namespace funcoes
