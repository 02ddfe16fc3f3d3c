// Error detection and correction of raw CD sectors (ECMA-130): the EDC, a CRC-32 over the
// sector, and the P and Q parity of the Reed-Solomon product code (RSPC).
//
// A sector's kind comes from its sync pattern, its header's mode byte and, in Mode 2, the form
// bit of its subheader. Mode 1 and Mode 2 Form 1 carry EDC and ECC (Mode 2 computes its ECC
// with the header taken as zero); Mode 2 Form 2 carries an EDC only, and an EDC of zero there
// means none. Sectors of any other kind (audio, unrecognised) are never changed.
//
// Needs: for the functions of one sector, a buffer of funcoes::kTamanhoSetor bytes and nothing
// else. For the whole-image calls, the image open in the given funcoes::ArquivoIso (checking
// reads only, so read-only is enough; correcting runs as a pass of the image, imagem.h). Only
// whole sectors count: a last piece of the file shorter than a sector is never read.
//
// Guarantees: a sector is only ever changed in its EDC and its parity (Mode 1: bytes
// 2064..2067 and 2076..2351; Mode 2 Form 1: 2072..2351; Form 2: 2348..2351): the sync, header,
// subheader, user data and Mode 1's reserved bytes keep their values, so no failure can change
// the data the disc holds. Correcting writes only the sectors whose recomputed bytes differ, a
// run of consecutive ones in one call, after each one's changed span (from its first changed
// byte to its last, within those fields) is kept in the pass's journal and synced. The
// one-sector functions touch nothing but their buffer and may run on any thread.
//
// On failure: funcoes::Erro with the message of what failed (kArquivoFechado for an image that
// is not open, the system's for a read or a write, imagem.h's for a pass refused); when several
// threads fail, the one with the lowest sectors is the one raised. Checking writes nothing
// either way. A correction that fails midway ends its pass, which puts back every sector as it
// was before the call; only a process killed midway (or a rollback that fails too) leaves the
// journal, and the next opening of the image then does it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/progresso.h"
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

// One raw sector of funcoes::kTamanhoSetor bytes. They never raise.
Tipo tipoDoSetor(const unsigned char* setor);
Verificacao verifica(const unsigned char* setor);
// Recomputes the EDC and ECC of a sector of a recognised kind in place; false, and nothing
// changed, for any other sector and for a Form 2 sector without an EDC.
bool recalcula(unsigned char* setor);

struct SetorComProblema {
    std::int64_t setor;
    Verificacao verificacao;
};

// Concurrency: the whole-image calls run one thread per core (a team kept for the call), each
// taking the next piece of sectors free of the shared file through positioned reads; a
// correction's writes are made by one thread at a time, in order, while no read runs. Nothing
// else may write the image while they run, and no other thread may use the same ArquivoIso
// meanwhile.

// Every sector of the open image whose checks fail, in sector order; it writes nothing.
std::vector<SetorComProblema> verificaImagem(funcoes::ArquivoIso& imagem);

// The corrections, one pass of the image each (imagem.h): the image must be open already
// (kArquivoFechado otherwise, before anything), and the pass opens it again read-write and
// takes its lock, so that a file that cannot be written fails then (and is left closed) and a
// second writer is refused (kIsoOcupada). Inside a running pass they join it, and that pass's
// end decides what stays. With simulated writes (imagem.h) the file is left as it is. The
// sectors are written in ascending order, a batch at a time, so a failure leaves none
// rewritten past the place where it happened.
//
// Recomputes the listed sectors of the open image (those of a recognised kind; the others stay
// as they are) and returns how many it rewrote. Numbers outside the image are skipped, and a
// sector listed twice is done once.
std::size_t corrigeSetores(funcoes::ArquivoIso& imagem, const std::vector<std::int64_t>& setores);
// The same for the sectors from `primeiro` to `ultimo` (those the image has), without a list
// of them: its memory does not grow with the range. An empty range rewrites nothing, though
// the pass still runs. `progresso`, when given, hears the sectors done so far (from one thread
// at a time, any of the team's).
std::size_t corrigeFaixa(funcoes::ArquivoIso& imagem, std::int64_t primeiro, std::int64_t ultimo,
                         const funcoes::Progresso& progresso = {});

}  // namespace edc
