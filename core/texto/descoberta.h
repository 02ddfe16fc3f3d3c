// Finding the game's text in an image, to build a catalogue from: runs of data bytes that the
// codec shows as text, each proposed as a slot with its budget.
//
// The data bytes are scanned in the order of the position mapping (disco/setores.h): a run that
// crosses a sector gap is one run. A find's budget is its text and the padding after it (zero
// and space bytes) up to the next byte that is neither, except that a padding ending in a zero
// keeps that zero out of the budget: it is the terminator the game stops reading at, and a
// translation that filled it would run on into whatever follows.
//
// Concurrency: the scan runs one thread per core, each on its own blocks of sectors through
// positioned reads; nothing else may write the image while it runs. Its memory does not grow
// with the image.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/progresso.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "texto/codigos.h"

namespace descoberta {

// The fewest characters of a find when none is asked for, by kind. Measured on images of known
// slots between random bytes, zero fill and machine code: below them the noise of those images
// gives more finds than it hides slots (the figures are in the tests that measure them).
inline constexpr int kMinimoByteSimples = 4;
inline constexpr int kMinimoDuploByte = 3;

struct Achado {
    std::int64_t offset;       // raw position of its first byte
    std::uint8_t tipo;         // 0 single-byte, 1 double-byte
    std::int32_t tamanho;      // the budget
    std::string bytes;         // the image's bytes of the slot, `tamanho` of them
    std::size_t bytesDoTexto;  // how many of them are the text itself
    // False for text that a game seldom shows: its messages to the developer (formats of
    // debug output, paths and source file names) and what the system area of a disc holds
    // (its licence text). Such finds are proposed, not taken, unless asked for.
    bool provavel = true;
    // The find as Opcoes::formata wrote it; empty without one.
    std::string linha;
};

struct Opcoes {
    bool byteSimples = true;              // Tipo 0
    bool duploByte = true;                // Tipo 1
    std::optional<int> minimo;            // characters, for both kinds; each kind's own otherwise
    std::vector<std::string> arquivos;    // the volume's files to scan (paths); all when empty
    std::int64_t setoresPorBloco = 1024;  // the work of one thread at a time
    // The catalogue's control codes: a code of a kind between the readable units of a run of
    // that kind is part of the run, and a run may end with one, so that a dialogue with codes
    // is one find. None (inactive) leaves the scan as the game's tables make it.
    funcoes::CodigosDeControle codigos;
    // Writes a find as its caller prints it, into Achado::linha: called on the scanning threads,
    // several at once (so it must only read what it shares), and again on the calling thread for
    // a find that the hand-over changes (the fields of a table). None leaves `linha` empty.
    std::function<std::string(const Achado&)> formata;
};

// How far the scan has gone, in data bytes.
using Progresso = funcoes::Progresso;

// Scans the open `imagem` and calls `achado` for each find, in Offset order. With a volume
// (`arquivos` from disco::arquivos), only the data of its files is scanned, each file on its
// own (a run ends where its file does), so that nothing is proposed in the system area or the
// directory records; without one, every data byte. Form 2 sectors are skipped. Only the first
// 2 GiB of an image can be catalogued, and only they are scanned.
//
// Raises funcoes::Erro for a file in `opcoes.arquivos` that the volume does not have, or for
// any when there is no volume, and for a read of the image that fails.
void procura(const funcoes::ArquivoIso& imagem,
             const std::optional<std::vector<disco::Arquivo>>& arquivos, const Opcoes& opcoes,
             const std::function<void(const Achado&)>& achado, const Progresso& progresso = {});

}  // namespace descoberta
