// Error detection and correction of raw CD sectors (ECMA-130): the EDC, a CRC-32 over the
// sector, and the P and Q parity of the Reed-Solomon product code (RSPC).
//
// A sector's kind comes from its sync pattern, its header's mode byte and, in Mode 2, the form
// bit of its subheader. Mode 1 and Mode 2 Form 1 carry EDC and ECC (Mode 2 computes its ECC
// with the header taken as zero); Mode 2 Form 2 carries an EDC only, and an EDC of zero there
// means none. Sectors of any other kind (audio, unrecognised) are never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disco/imagem.h"

namespace edc {

enum class Tipo { Modo1, Modo2Forma1, Modo2Forma2, Outro };
std::string nomeDoTipo(Tipo tipo);

struct Verificacao {
    Tipo tipo = Tipo::Outro;
    bool edc = true;   // the EDC matches (or the sector has none)
    bool eccP = true;  // the P parity matches (or the sector has none)
    bool eccQ = true;
    bool valida() const { return edc && eccP && eccQ; }
};

// One raw sector of funcoes::kTamanhoSetor bytes.
Tipo tipoDoSetor(const unsigned char* setor);
Verificacao verifica(const unsigned char* setor);
// Recomputes the EDC and ECC of a sector of a recognised kind in place; false, and nothing
// changed, for any other sector.
bool recalcula(unsigned char* setor);

struct SetorComProblema {
    std::int64_t setor;
    Verificacao verificacao;
};

// Concurrency: both whole-image calls run one thread per core, each on its own range of sectors
// of the shared file through positioned reads and writes; nothing else may write the image
// while they run.

// Every sector of the open image whose checks fail.
std::vector<SetorComProblema> verificaImagem(funcoes::ArquivoIso& imagem);
// Recomputes the listed sectors of the open image (those of a recognised kind; the others stay
// as they are) and returns how many it rewrote.
std::size_t corrigeSetores(funcoes::ArquivoIso& imagem, const std::vector<std::int64_t>& setores);
// The same for the sectors from `primeiro` to `ultimo` (those the image has), without a list
// of them: its memory does not grow with the range.
std::size_t corrigeFaixa(funcoes::ArquivoIso& imagem, std::int64_t primeiro, std::int64_t ultimo);

}  // namespace edc
