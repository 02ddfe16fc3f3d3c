// Whole files of the disc, taken out and put back: a file of the ISO 9660 volume read out as
// its bytes, and replaced by a changed one, in place when it fits in the file's sectors and
// otherwise in new sectors appended at the end of the image; the catalogue's slots that lie in
// the file follow it, and the words that point at its old place can be listed and corrected.
//
// Needs: a raw image with an ISO 9660 volume (disco/iso9660.h). Guarantees: a replacement is
// one pass of the image (disco/imagem.h), growth included, so that a failure or a kill leaves
// the image as it was, at its old size; every sector it writes gets its EDC/ECC again; the
// catalogue's changes (the slots' new Offsets and the record of the replacement,
// catalogo/substituicoes.h, that `desfaz` puts back) are committed before the pass, the record
// marked pending, and taken out again when the pass fails; a record left pending by a kill or a
// catalogue that failed is settled by `resolve`. On failure: funcoes::Erro with the message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progresso.h"
#include "catalogo/substituicoes.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"

namespace arquivos_do_disco {

// The file of `arquivos` at `caminho`: its letters in any case, with or without the leading
// slash and the version (";1"), with / or \ between folders.
std::optional<disco::Arquivo> procura(const std::vector<disco::Arquivo>& arquivos,
                                      std::string_view caminho);
// The same in the image's volume; kSemVolume or kArquivoNaoEncontrado otherwise.
disco::Arquivo localiza(const std::string& imagem, std::string_view caminho);

// The bytes of `arquivo` in the open image: the data areas of its sectors, in order, up to its
// size (2,048 a sector, or 2,324 for a Form 2 file). `bruto`: the whole raw sectors instead.
std::string conteudo(funcoes::ArquivoIso& imagem, const disco::Arquivo& arquivo,
                     bool bruto = false);

// A slot of the catalogue that lies in the file.
struct Espaco {
    std::int64_t offset;        // as the catalogue has it
    std::int64_t tamanho;
    std::int64_t deslocamento;  // of its first byte in the file
    bool mudou;                 // the new file holds other bytes there: its Orig no longer holds
};

// A word that may point at the file's old place.
enum class Forma { Le32, Le16, Msf };  // the first sector as a word, or as a BCD address
enum class Unidade { Bytes, Setores };
struct Referencia {
    std::string arquivo;        // the file that holds it
    std::int64_t deslocamento;  // of its first byte in that file
    Forma forma;
    // The file's size beside it, when found there (a stronger match): where, how wide, in what.
    std::optional<std::int64_t> deslocamentoDoTamanho;
    int larguraDoTamanho = 0;  // 2 or 4 bytes
    Unidade unidade = Unidade::Bytes;
    bool forte() const { return deslocamentoDoTamanho.has_value(); }
};
std::string_view nome(Forma forma);
std::string_view nome(Unidade unidade);

struct Opcoes {
    bool limpar = false;  // the old sectors of a file that moved get zero data
    // The files other than the boot executable searched for references: those up to this size.
    std::int64_t limiteDasReferencias = 512 * 1024;
    // Told how far the replacement has gone: its preparation (the sectors made, the record
    // kept), then its pass (bytes kept in the journal and written), as two halves.
    funcoes::Progresso progresso = {};
};

// What a replacement does.
struct Plano {
    disco::Arquivo arquivo;  // as it is now
    std::int64_t novoTamanho = 0;
    std::int64_t setoresAntes = 0, setoresDepois = 0;
    bool move = false;          // the new file does not fit: it goes to the end of the image
    std::int64_t novoLba = 0;   // its first sector after the replacement
    std::int64_t registro = 0;  // raw position of the file's directory record
    std::int64_t tamanhoDaImagem = 0, novoTamanhoDaImagem = 0;  // in bytes
    std::vector<Espaco> espacos;
    std::vector<Referencia> referencias;  // only when it moves
    bool registra = false;  // there is a catalogue to keep the record of the replacement in
};

// The replacement of `caminho` by `novo` (its bytes: data bytes, 2,324 a sector for a Form 2
// file) in the open image, with the catalogue's slots (all three tables; none without a
// catalogue file). Writes nothing.
Plano planeja(funcoes::ArquivoIso& imagem, std::string_view caminho, const std::string& novo,
              const std::string& catalogo, const Opcoes& opcoes = {});

// What a replacement did: how many sectors it wrote; and, when its catalogue could not mark it
// done after the pass (image and catalogue agree, only the mark is missing), the warning.
struct Feita {
    std::size_t setores = 0;
    std::string aviso;
};

// Carries out `plano` in one pass of the image: the new bytes in place or in the appended
// sectors, the directory record, the volume's size, the chosen references (indexes into
// plano.referencias) corrected to the new place in their own forms, the EDC/ECC of every sector
// written. With `plano.registra`, first, in one transaction: when the file moves, the slots'
// Offsets in port, Esp and Orig (and in the pointers table); and the record of the replacement,
// pending: every sector of the image as it was that the pass writes, whole, with the sizes and
// the Offsets moved. A pass that fails takes both out of the catalogue again (when that fails
// too, the message says so and the record stays pending); one that ends marks the record done.
Feita substitui(funcoes::ArquivoIso& imagem, const Plano& plano, const std::string& novo,
                const std::string& catalogo, const Opcoes& opcoes = {},
                const std::vector<std::size_t>& referencias = {});

// The undoing of the most recent replacement kept in the catalogue, which must be of `caminho`
// (replacements are undone from the last to the first).
struct Desfazimento {
    substituicoes::Registro registro;
    // Of the sectors kept, those the image holds otherwise now: they go back.
    std::vector<std::size_t> voltam;
    // The image holds what it held before already: an undoing whose pass ended, stopped before
    // its cut or its catalogue; only those are left.
    bool jaVoltou = false;
};

// Checks that there is a replacement of `caminho` to undo, that it is the most recent, and
// that the image is as it left it (the file at its new place and size, the image at the size
// it left) or as it was before it. Writes nothing.
Desfazimento planejaDesfazer(funcoes::ArquivoIso& imagem, std::string_view caminho,
                             const std::string& catalogo);

// The most recent replacement of the catalogue, when it is still pending (its pass was killed,
// or failed and the catalogue could not be put back, or ended and the catalogue could not mark
// it done): whether it reached the image (the image is as it left it, and not as it was).
// Refused when the image is neither. Writes nothing.
struct Pendencia {
    Desfazimento desfazimento;
    bool chegou = false;
};
std::optional<Pendencia> pendencia(funcoes::ArquivoIso& imagem, const std::string& catalogo);
// The file of that replacement, found from the catalogue alone (the image not read), for the
// commands that only warn of it; none without the table.
std::optional<std::string> substituicaoPendente(const std::string& catalogo);
// Settles it: a replacement that reached the image is marked done; one that did not has its
// slots' Offsets moved back and its record taken out, as `desfaz` would.
void resolve(funcoes::ArquivoIso& imagem, const Pendencia& pendencia, const std::string& catalogo);

// Carries out `desfazimento`: the kept sectors that differ, whole, back in one pass of the
// image; then the image cut to its size before; then, in one transaction, whose lock is taken
// before the image changes, the slots' Offsets (and their pointers) moved back and the record
// taken out. A failure after the pass leaves the image as it was before the replacement and
// the record in the catalogue, and says to run the undoing again, which then finishes it.
void desfaz(funcoes::ArquivoIso& imagem, const Desfazimento& desfazimento,
            const std::string& catalogo);

}  // namespace arquivos_do_disco
