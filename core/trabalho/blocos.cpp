/*
 * Packs the texts of adjacent slots into shared blocks, so that one text may grow at the expense
 * of another, and recomputes the pointers to those that move. confere and propoe build a block
 * from a run of slots; Plano then gathers texts by block through acrescenta, and planeja lays them
 * out with dispoe and turns the result into writes. Reading goes the other way: leEspaco follows a
 * slot's pointer to find where its text is now. Distances are measured in data positions
 * (posicaoNosDados), while offsets stored in blocks, slots and pointers are raw image positions,
 * so the two must not be mixed.
 */
#include "trabalho/blocos.h"

#include <algorithm>
#include <iterator>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/tabelas.h"
#include "disco/setores.h"
#include "texto/codec.h"
#include "trabalho/arquivos_do_disco.h"

namespace blocos {
namespace {

using funcoes::Erro;
using funcoes::posicaoNosDados;
using mensagens::formata;

// Rounds `n` up to a multiple of `alinhamento`: with 4, 9 gives (9 + 3) / 4 * 4 = 12, and 8 stays
// 8. It relies on integer division, so `n` must not be negative.
std::int64_t acima(std::int64_t n, int alinhamento) {
    return (n + alinhamento - 1) / alinhamento * alinhamento;
}

// Whether slot `b` starts where slot `a` ends.
bool encostam(const ponteiros::Espaco& a, const ponteiros::Espaco& b) {
    // Compared in data positions, because two slots can touch there while their raw offsets are
    // further apart than the first one's size.
    return posicaoNosDados(a.offset) + a.tamanho == posicaoNosDados(b.offset);
}

// The largest alignment that every start of `run` keeps.
int alinhamentoDe(const std::vector<ponteiros::Espaco>& run) {
    // The list is walked from its end, so the first match is the largest only while kAlinhamentos
    // stays in ascending order. The test is on raw offsets, the same as the one confere makes for
    // a given alignment.
    for (auto a = std::rbegin(kAlinhamentos); a != std::rend(kAlinhamentos); ++a)
        if (std::all_of(run.begin(), run.end(),
                        [&](const ponteiros::Espaco& e) { return e.offset % *a == 0; }))
            return *a;
    return 1;
}

// Spans from the start of the first slot to the end of the last, so `run` must not be empty and
// its slots must already be known to touch. The number 0 is a placeholder for a block not yet
// numbered here.
Bloco blocoDaCorrida(const std::vector<ponteiros::Espaco>& run, int alinhamento, int terminador) {
    const std::int64_t inicio = posicaoNosDados(run.front().offset);
    const std::int64_t fim = posicaoNosDados(run.back().offset) + run.back().tamanho;
    return {0, {{run.front().offset, fim - inicio}}, alinhamento, terminador};
}

}  // namespace

// Looks at the first area alone: that is where the block's original slots lie. Later areas just
// lend room, so an offset inside one of them does not belong to the block.
bool noBloco(const Bloco& bloco, std::int64_t offset) {
    const std::int64_t p = posicaoNosDados(offset);
    return p >= inicioNosDados(bloco.areas.at(0)) && p < fimNosDados(bloco.areas.at(0));
}

// Binary search: upper_bound finds the first block that starts after the offset, so the one before
// it is the sole candidate, and noBloco then rules out a gap after its end. The blocks must be
// sorted by the start of their first area and must not overlap there. The result points into
// `blocos` and is valid while that vector is unchanged.
const Bloco* blocoDe(const std::vector<Bloco>& blocos, std::int64_t offset) {
    const std::int64_t p = posicaoNosDados(offset);
    const auto depois = std::upper_bound(
        blocos.begin(), blocos.end(), p,
        [](std::int64_t d, const Bloco& b) { return d < inicioNosDados(b.areas.at(0)); });
    if (depois == blocos.begin()) return nullptr;
    const Bloco& b = *(depois - 1);
    return noBloco(b, offset) ? &b : nullptr;
}

// Adds up the areas as if they were one piece. A text cannot be split between areas, so the total
// can be more than what really fits.
std::int64_t capacidade(const Bloco& bloco) {
    std::int64_t n = 0;
    for (const Area& a : bloco.areas)
        n += a.tamanho;
    return n;
}

// Builds a block from the slots `de` to `ate`, both included and both given as exact slot offsets.
// Each slot must have a pointer, since its text may move, and must touch the one before, since the
// block overwrites everything between its ends. Without a given alignment, the largest one the
// slots already keep is used.
Bloco confere(const std::vector<ponteiros::Espaco>& espacos,
              const std::set<std::int64_t>& apontados, std::int64_t de, std::int64_t ate,
              std::optional<int> alinhamento, int terminador) {
    const auto primeiro = std::find_if(espacos.begin(), espacos.end(),
                                       [&](const ponteiros::Espaco& e) { return e.offset == de; });
    const auto ultimo = std::find_if(espacos.begin(), espacos.end(),
                                     [&](const ponteiros::Espaco& e) { return e.offset == ate; });
    if (primeiro == espacos.end())
        throw Erro(formata(mensagens::kBlocoSemEspaco, {std::to_string(de)}));
    if (ultimo == espacos.end())
        throw Erro(formata(mensagens::kBlocoSemEspaco, {std::to_string(ate)}));
    if (ultimo < primeiro) throw Erro(std::string(mensagens::kBlocoAoContrario));
    const std::vector<ponteiros::Espaco> run(primeiro, ultimo + 1);
    for (std::size_t k = 0; k < run.size(); ++k) {
        if (!apontados.count(run[k].offset))
            throw Erro(
                formata(mensagens::kBlocoEspacoSemPonteiro, {std::to_string(run[k].offset)}));
        if (k > 0 && !encostam(run[k - 1], run[k]))
            throw Erro(formata(mensagens::kBlocoComLacuna,
                               {std::to_string(run[k - 1].offset), std::to_string(run[k].offset)}));
        if (alinhamento && run[k].offset % *alinhamento != 0)
            throw Erro(formata(mensagens::kBlocoDesalinhado,
                               {std::to_string(run[k].offset), std::to_string(*alinhamento)}));
    }
    return blocoDaCorrida(run, alinhamento ? *alinhamento : alinhamentoDe(run), terminador);
}

// Walks the slots in order and grows a run while they can be moved and touch each other; fecha
// turns the run into a proposal and starts afresh. `espacos` must be in offset order, or
// neighbours would not be seen as touching.
std::vector<Bloco> propoe(funcoes::ArquivoIso& imagem,
                          const std::vector<ponteiros::Espaco>& espacos,
                          const std::set<std::int64_t>& apontados,
                          const std::vector<Bloco>& existentes) {
    std::vector<Bloco> propostas;
    std::vector<ponteiros::Espaco> run;
    const auto fecha = [&] {
        // A single slot gains nothing from sharing, so it is dropped.
        if (run.size() >= 2) {
            std::optional<int> comum;
            std::string ultimo;
            for (const ponteiros::Espaco& e : run) {
                funcoes::leiso(imagem, static_cast<std::int32_t>(e.offset),
                               static_cast<std::int32_t>(e.tamanho), ultimo);
                // The last byte of each slot is a vote for the terminator. The first disagreement
                // stores -1, which no byte from 0 to 255 can equal, so it stays -1 and the
                // proposal falls back to 0. Calling back() is valid because `serve` let in only
                // slots with a size above zero.
                const int byte = static_cast<unsigned char>(ultimo.back());
                comum = !comum || *comum == byte ? std::optional(byte) : std::optional(-1);
            }
            propostas.push_back(blocoDaCorrida(run, alinhamentoDe(run), *comum < 0 ? 0 : *comum));
        }
        run.clear();
    };
    for (const ponteiros::Espaco& e : espacos) {
        const bool serve = e.tamanho > 0 && apontados.count(e.offset) &&
                           !blocoDe(existentes, e.offset) &&
                           funcoes::fimDoTrecho(e.offset, e.tamanho) <= imagem.tamanho();
        // A slot that cannot be used ends the run, and so does a gap. In the case of a gap the
        // slot itself is still usable and opens the next run, which is why closing comes before
        // push_back.
        if (!serve || (!run.empty() && !encostam(run.back(), e))) fecha();
        if (serve) run.push_back(e);
    }
    // The last run has no following slot to close it.
    fecha();
    return propostas;
}

// Gives the bytes to lay out, without a terminator, as dispoe adds one. A translation wins over
// the original, and the result is empty when there is neither or when the hex cannot be read.
std::optional<std::string> bytesDoTexto(const std::optional<std::string>& traducao,
                                        const std::optional<std::string>& original,
                                        std::uint8_t tipo, const Bloco& bloco,
                                        const funcoes::TabelasDoCodec& tabelas) {
    if (traducao) {
        std::string hex;
        funcoes::codifica(*traducao, tipo, hex, tabelas);
        return funcoes::bytesDoHex(hex);
    }
    if (!original) return std::nullopt;
    std::optional<std::string> bytes = funcoes::bytesDoHex(*original);
    if (!bytes) return std::nullopt;
    // An original may carry several terminators as padding up to its slot's size. All of them go,
    // so that the unused room returns to the block: with terminator 0, 41 42 00 00 becomes 41 42.
    while (!bytes->empty() && static_cast<unsigned char>(bytes->back()) == bloco.terminador)
        bytes->pop_back();
    return bytes;
}

// Places the texts in the given order, each at an aligned start and followed by one terminator. An
// area that cannot take the next text is closed for good, even if a later, shorter text would have
// fitted. When every text is placed, `posicoes` matches `textos` and `areas` matches the block's
// areas, index by index; planeja depends on both.
Disposicao dispoe(const Bloco& bloco, const std::vector<Texto>& textos, char preenchimento) {
    Disposicao d;
    const auto alinhamento = bloco.alinhamento;
    std::int64_t necessario = 0;
    // Each text is charged its terminator and its padding: with alignment 4, texts of 5 and 3
    // bytes need 8 + 4 = 12, which leaves 4 free out of 16.
    for (const Texto& t : textos)
        necessario += acima(static_cast<std::int64_t>(t.bytes.size()) + 1, alinhamento);
    d.livres = capacidade(bloco) - necessario;

    std::size_t area = 0;
    std::string bytes;  // of the area being filled
    std::size_t k = 0;
    for (; k < textos.size() && area < bloco.areas.size();) {
        const Area& a = bloco.areas[area];
        // The start is aligned relative to the beginning of the area, so the area itself has to
        // begin on an aligned position for the texts to be aligned on the disc.
        const std::int64_t inicio = acima(static_cast<std::int64_t>(bytes.size()), alinhamento);
        const auto fim = inicio + static_cast<std::int64_t>(textos[k].bytes.size()) + 1;
        if (fim > a.tamanho) {  // on to the next area
            bytes.resize(static_cast<std::size_t>(a.tamanho), preenchimento);
            d.areas.push_back(std::move(bytes));
            // A moved-from string has unspecified contents, so it is emptied before the next area
            // uses it.
            bytes.clear();
            ++area;
            continue;
        }
        // The gap before an aligned start is filled with zeros; `preenchimento` is for what
        // remains after the last text of an area.
        bytes.resize(static_cast<std::size_t>(inicio), '\0');
        d.posicoes.push_back(funcoes::posicaoDoDado(inicioNosDados(a) + inicio));
        bytes += textos[k].bytes;
        bytes += static_cast<char>(bloco.terminador);
        ++k;
    }
    if (k < textos.size()) {  // left over: at least a byte, even when the areas' ends are lost
        // Two areas of 10 bytes and texts that take 7, 7 and 6 add up to exactly 20, so the sum
        // says 0 free. Yet each area holds one 7 and has just 3 left, so the third text has no
        // place and the result must be negative.
        d.livres = std::min<std::int64_t>(d.livres, -1);
        return d;
    }
    // Finishes the area in progress and fills the unused ones completely, so that nothing of their
    // former contents is left behind.
    for (; area < bloco.areas.size(); ++area) {
        bytes.resize(static_cast<std::size_t>(bloco.areas[area].tamanho), preenchimento);
        d.areas.push_back(std::move(bytes));
        bytes.clear();
    }
    return d;
}

namespace {

// The value a pointer of `forma` holds in `bytes` (as wide as the form), if it is that wide.
std::optional<std::int64_t> valorEm(ponteiros::Forma forma, const std::string& bytes) {
    if (static_cast<int>(bytes.size()) != ponteiros::largura(forma)) return std::nullopt;
    return std::int64_t{
        ponteiros::valor(forma, reinterpret_cast<const unsigned char*>(bytes.data()))};
}

// The pointer's form and original value; nothing when the catalogue's row cannot be read.
struct Lido {
    ponteiros::Forma forma;
    std::int64_t original;
};
std::optional<Lido> le(const ponteiros::Registro& ponteiro) {
    const auto forma = ponteiros::formaDe(ponteiro.forma);
    const std::optional<std::string> bytes = funcoes::bytesDoHex(ponteiro.original);
    if (!forma || !bytes) return std::nullopt;
    const auto original = valorEm(*forma, *bytes);
    if (!original) return std::nullopt;
    return Lido{*forma, *original};
}

// Tells an absolute address from a relative value by its range alone; the end is exclusive.
bool naMemoria(std::int64_t valor) {
    return valor >= ponteiros::kInicioDaMemoria && valor < ponteiros::kFimDaMemoria;
}

}  // namespace

// Judged by the original value in the catalogue, not by what the disc holds now, so the answer
// does not change once the pointer has been rewritten.
bool guardaEndereco(const ponteiros::Registro& ponteiro) {
    const auto lido = le(ponteiro);
    return lido && naMemoria(lido->original);
}

// The position is checked first because it may come from a pointer read from the disc, and one
// outside the data bytes has no data position to compare.
const Area* areaCom(const Bloco& bloco, std::int64_t posicao) {
    if (!funcoes::posicaoDeDados(posicao)) return nullptr;
    const std::int64_t dado = funcoes::posicaoNosDados(posicao);
    for (const Area& area : bloco.areas)
        if (inicioNosDados(area) <= dado && dado < fimNosDados(area)) return &area;
    return nullptr;
}

// Computes what the pointer must hold once its text is at `posicao`. In an area with its own
// address the value is that address plus the distance into the area, which makes sense only for a
// pointer that held an address. Otherwise the original value shifts by as much as the text did:
// 5000 for a slot at data byte 1000 becomes 5024 when the text moves to 1024.
std::optional<std::string> bytesDoPonteiro(const ponteiros::Registro& ponteiro,
                                           std::int64_t posicao, const Area& area) {
    const auto lido = le(ponteiro);
    if (!lido) return std::nullopt;
    const auto forma = lido->forma;
    const int largura = ponteiros::largura(forma);
    if (area.endereco && !naMemoria(lido->original)) return std::nullopt;
    const std::int64_t valor =
        area.endereco
            ? *area.endereco + posicaoNosDados(posicao) - inicioNosDados(area)
            : lido->original + posicaoNosDados(posicao) - posicaoNosDados(ponteiro.offset);
    // The value must fit the pointer's width without a sign: two bytes hold up to 65535, and 65536
    // is refused rather than cut.
    if (valor < 0 || valor >= (std::int64_t{1} << (8 * largura))) return std::nullopt;
    const bool grande = forma == ponteiros::Forma::Be32 || forma == ponteiros::Forma::Be16;
    std::string bytes(static_cast<std::size_t>(largura), '\0');
    // Takes the value from its lowest byte up and stores it from the end for the big-endian forms:
    // 0x1234 in Be16 puts 0x34 at index 1, then 0x12 at index 0.
    for (int k = 0; k < largura; ++k)
        bytes[static_cast<std::size_t>(grande ? largura - 1 - k : k)] =
            static_cast<char>(valor >> (8 * k));
    return bytes;
}

// The inverse of bytesDoPonteiro, and the two must change together. Areas with an address are
// tried first; when none contains the value, the shift from the original value is applied to the
// slot's data position, so 5024 against an original 5000 means 24 data bytes further on. The
// result is not checked against the block's areas; leEspaco does that with areaCom.
std::optional<std::int64_t> posicaoApontada(const ponteiros::Registro& ponteiro,
                                            const std::string& bytes, const Bloco* bloco) {
    const auto lido = le(ponteiro);
    const auto valor = lido ? valorEm(lido->forma, bytes) : std::nullopt;
    if (!valor) return std::nullopt;
    if (bloco && naMemoria(lido->original))
        for (const Area& area : bloco->areas)
            if (area.endereco && *valor >= *area.endereco && *valor < *area.endereco + area.tamanho)
                return funcoes::posicaoDoDado(inicioNosDados(area) + *valor - *area.endereco);
    const std::int64_t dado = posicaoNosDados(ponteiro.offset) + *valor - lido->original;
    if (dado < 0) return std::nullopt;
    return funcoes::posicaoDoDado(dado);
}

// Without the table of blocks the plan stays inactive and its lists empty. The pointers are sorted
// by slot because ponteirosDesde searches them by bisection, and stably, so that the pointers of
// one slot keep the order of the list and its first one stays first.
Plano::Plano(const std::string& catalogo) {
    ativo_ = temTabela(catalogo);
    if (!ativo_) return;
    blocos_ = lista(catalogo);
    ponteiros_ = ponteiros::lista(catalogo);
    const auto porEspaco = [](const ponteiros::Registro& a, const ponteiros::Registro& b) {
        return a.offset < b.offset;
    };
    if (!std::is_sorted(ponteiros_.begin(), ponteiros_.end(), porEspaco))
        std::stable_sort(ponteiros_.begin(), ponteiros_.end(), porEspaco);
}

const Bloco* Plano::blocoDe(std::int64_t offset) const {
    const Bloco* bloco = blocos::blocoDe(blocos_, offset);
    return bloco && (!soBloco_ || bloco->numero == *soBloco_) ? bloco : nullptr;
}

// The index in `textos_` is found by subtracting addresses, so `bloco` must be the very element of
// `blocos_` that Plano::blocoDe returned, never a copy. The order of the calls is the order in
// which the texts will lie in the block.
void Plano::acrescenta(const Bloco& bloco, std::int64_t offset, std::string bytes) {
    if (textos_.empty()) textos_.resize(blocos_.size());
    textos_[static_cast<std::size_t>(&bloco - blocos_.data())].push_back({offset, std::move(bytes)});
}

void Plano::soDoBloco(std::int64_t offset) {
    const Bloco* bloco = blocoDe(offset);
    // An offset outside the blocks stores -1 instead of clearing the filter, since an empty filter
    // lets every block through.
    soBloco_ = bloco ? bloco->numero : -1;
}

namespace {

// Writes that follow one another in the data bytes become one: a table of pointers is then one
// write, not one per pointer. The order of writes to the same bytes is kept.
std::vector<Escrita> juntaContiguas(std::vector<Escrita> escritas) {
    const auto antes = [](const Escrita& a, const Escrita& b) {
        return posicaoNosDados(a.posicao) < posicaoNosDados(b.posicao);
    };
    // Pointer tables usually follow their texts' order: then there is nothing to sort.
    if (!std::is_sorted(escritas.begin(), escritas.end(), antes))
        std::stable_sort(escritas.begin(), escritas.end(), antes);
    std::vector<Escrita> juntas;
    for (Escrita& e : escritas) {
        if (!juntas.empty()) {
            Escrita& ultima = juntas.back();
            const auto fim = posicaoNosDados(ultima.posicao) +
                             static_cast<std::int64_t>(ultima.bytes.size());
            // Pointers of 4 bytes at data bytes 100, 104 and 108 become one write of 12 bytes; one
            // at 116 starts another. A write that overlaps the last one does not match either and
            // stays separate.
            if (fim == posicaoNosDados(e.posicao)) {
                ultima.bytes += e.bytes;
                continue;
            }
        }
        juntas.push_back(std::move(e));
    }
    return juntas;
}

// The pointers of the slot at `offset` among `todos` (in Offset order), looked for from
// `desde` on, which then stands after them. The texts of a pass come in Offset order, so the
// search goes forward in steps that double from where the last one ended, not over everything.
std::span<const ponteiros::Registro> ponteirosDesde(const std::vector<ponteiros::Registro>& todos,
                                                    std::size_t& desde, std::int64_t offset) {
    // The cursor is good only if the pointer just before it belongs to an earlier slot. For a slot
    // already passed, or asked for again, the search restarts from the beginning.
    if (desde > todos.size() || (desde > 0 && todos[desde - 1].offset >= offset)) desde = 0;
    std::size_t baixo = desde;
    std::size_t passo = 1;
    // Everything before `baixo` belongs to earlier slots, and the step doubles while that holds.
    // For a target at index 10 from cursor 0, `baixo` goes 1, 3, 7; index 15 is too far, so the
    // bisection covers 7 to 15.
    while (todos.size() - baixo > passo && todos[baixo + passo].offset < offset) {
        baixo += passo;
        passo *= 2;
    }
    const auto alto = todos.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(todos.size(), baixo + passo));
    auto primeiro = std::lower_bound(
        todos.begin() + static_cast<std::ptrdiff_t>(baixo), alto, offset,
        [](const ponteiros::Registro& r, std::int64_t o) { return r.offset < o; });
    auto fim = primeiro;
    while (fim != todos.end() && fim->offset == offset)
        ++fim;
    // Moves past the slot's pointers even when there are none, ready for the next offset.
    desde = static_cast<std::size_t>(fim - todos.begin());
    return {primeiro, fim};
}

}  // namespace

// A block is written whole or not at all: its areas and pointers reach `escritas` only if each
// text was placed and each pointer could be computed. A block with problems does not stop the
// others, and all its pointer problems are listed before it is dropped.
void Plano::planeja(char preenchimento, std::vector<Escrita>& escritas,
                    std::vector<std::string>& problemas) const {
    std::vector<Escrita> dosPonteiros;
    std::size_t desde = 0;  // where the search for the next slot's pointers starts
    for (std::size_t b = 0; b < textos_.size(); ++b) {
        const Bloco& bloco = blocos_[b];
        const std::vector<Texto>& textos = textos_[b];
        if (textos.empty()) continue;
        const std::string onde = formata(mensagens::kOndeBloco, {std::to_string(bloco.numero)});
        Disposicao d = dispoe(bloco, textos, preenchimento);
        // Must come before `posicoes` is read: a layout that does not fit may have fewer positions
        // than texts.
        if (!d.cabe()) {
            problemas.push_back(
                onde + ": " +
                formata(mensagens::kBlocoExcede,
                        {std::to_string(-d.livres), std::to_string(capacidade(bloco))}));
            continue;
        }
        std::vector<Escrita> ponteirosDoBloco;
        bool bom = true;
        for (std::size_t k = 0; k < textos.size(); ++k) {
            const std::int64_t offset = textos[k].offset;
            const std::span<const ponteiros::Registro> ponteiros =
                ponteirosDesde(ponteiros_, desde, offset);
            // With no pointer to update, the text is acceptable only if the layout happens to
            // leave it at its original offset.
            if (ponteiros.empty()) {
                if (d.posicoes[k] == offset) continue;  // stays where the game looks for it
                problemas.push_back(
                    onde + ": " +
                    formata(mensagens::kBlocoMoveSemPonteiro, {std::to_string(offset)}));
                bom = false;
                continue;
            }
            // The position was made by dispoe inside one of this block's areas, so areaCom finds
            // it and the dereference holds.
            const Area& area = *areaCom(bloco, d.posicoes[k]);
            for (const ponteiros::Registro& p : ponteiros) {
                if (const auto bytes = bytesDoPonteiro(p, d.posicoes[k], area)) {
                    ponteirosDoBloco.push_back({p.posicao, std::move(*bytes)});
                } else {
                    const bool relativo = area.endereco && !guardaEndereco(p);
                    problemas.push_back(
                        onde + ": " +
                        formata(relativo ? mensagens::kPonteiroSemEndereco
                                         : mensagens::kPonteiroNaoCabe,
                                {std::to_string(p.posicao), std::to_string(offset)}));
                    bom = false;
                }
            }
        }
        if (!bom) continue;
        for (std::size_t k = 0; k < bloco.areas.size(); ++k)
            escritas.push_back({bloco.areas[k].offset, std::move(d.areas[k])});
        std::move(ponteirosDoBloco.begin(), ponteirosDoBloco.end(),
                  std::back_inserter(dosPonteiros));
    }
    // Pointers are joined across all blocks, as one table may serve several, and are added after
    // the areas.
    for (Escrita& e : juntaContiguas(std::move(dosPonteiros)))
        escritas.push_back(std::move(e));
}

std::span<const ponteiros::Registro> Plano::ponteirosDe(std::int64_t offset) const {
    std::size_t desde = 0;
    return ponteirosDesde(ponteiros_, desde, offset);
}

// Follows the slot's first pointer only; the others are not compared with it. Whatever prevents an
// answer, from no pointer to an unreadable one, gives back the original offset.
std::int64_t enderecoAtual(const funcoes::ArquivoIso& imagem,
                           std::span<const ponteiros::Registro> ponteiros, std::int64_t offset,
                           const Bloco* bloco) {
    if (ponteiros.empty()) return offset;
    const ponteiros::Registro& p = ponteiros.front();
    const auto forma = ponteiros::formaDe(p.forma);
    if (!forma) return offset;
    try {
        return posicaoApontada(p, ponteiros::bytesEm(imagem, p.posicao, *forma), bloco)
            .value_or(offset);
    } catch (const Erro&) {
        return offset;  // verificar names a pointer outside the data areas
    }
}

// Outside a block, or when the pointer leads outside the block's areas, this is a plain read of
// the slot's `tamanho` bytes. Inside a block the text may be longer or shorter than its slot, so
// `tamanho` is only the first guess, and the result comes without the terminator.
void Plano::leEspaco(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                     std::string& bytes) const {
    const Bloco* bloco = ativo_ ? blocoDe(offset) : nullptr;
    const std::int64_t endereco =
        bloco ? enderecoAtual(imagem, ponteirosDe(offset), offset, bloco) : offset;
    const Area* area = bloco ? areaCom(*bloco, endereco) : nullptr;
    if (!area) return funcoes::leiso(imagem, offset, tamanho, bytes);
    // The text ends at the terminator: read in growing pieces, so that a short text does not
    // read the rest of its area.
    const std::int64_t inicio = funcoes::posicaoNosDados(endereco);
    const std::int64_t restantes = fimNosDados(*area) - inicio;
    const char terminador = static_cast<char>(bloco->terminador);
    std::int64_t passo = std::max<std::int64_t>(tamanho, 64);
    std::string parte;
    bytes.clear();
    // For a slot of 20 bytes the pieces are 64 bytes at 0, 128 at 64 and 256 at 192: `lidos` must
    // advance by the old step before it doubles. The last piece is cut at the end of the area,
    // which also ends a text that has no terminator.
    for (std::int64_t lidos = 0; lidos < restantes; lidos += passo, passo *= 2) {
        const std::int64_t posicao = funcoes::posicaoDoDado(inicio + lidos);
        if (posicao > INT32_MAX) return;
        funcoes::leiso(imagem, static_cast<std::int32_t>(posicao),
                       static_cast<std::int32_t>(std::min(passo, restantes - lidos)), parte);
        const std::size_t fim = parte.find(terminador);
        // When the terminator is not found, `fim` is npos and the whole piece is appended.
        bytes.append(parte, 0, fim);
        if (fim != std::string::npos || parte.empty()) return;
    }
}

bool temTextoEm(funcoes::ArquivoIso& imagem, std::int64_t posicao, const std::string& bytes,
                const Bloco& bloco) {
    // The terminator is part of the comparison; without it a longer text that begins with the same
    // bytes would match.
    const std::string esperado = bytes + static_cast<char>(bloco.terminador);
    if (posicao > INT32_MAX || !funcoes::posicaoDeDados(posicao) ||
        funcoes::fimDoTrecho(posicao, static_cast<std::int64_t>(esperado.size())) >
            imagem.tamanho())
        return false;
    std::string lidos;
    funcoes::leiso(imagem, static_cast<std::int32_t>(posicao),
                   static_cast<std::int32_t>(esperado.size()), lidos);
    return lidos == esperado;
}

namespace {

// Every base the disc or the catalogue give file `arquivo` (see baseDeCarga).
std::set<std::int64_t> basesDeCarga(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                                    const disco::Arquivo& arquivo,
                                    const std::vector<ponteiros::Registro>& ponteiros) {
    // The executable's own base settles the matter. For other files the bases come from the
    // catalogue's pointers whose slot lies in the file, leaving out relative ones, which say
    // nothing about a load address.
    if (const auto doExe = ponteiros::baseDoExecutavel(imagem, arquivo)) return {*doExe};
    std::set<std::int64_t> bases;
    for (const ponteiros::Registro& r : ponteiros) {
        const disco::Arquivo* doEspaco = mapa.doEspaco(r.offset).arquivo;
        if (doEspaco && doEspaco->inicio == arquivo.inicio && guardaEndereco(r))
            bases.insert(r.base);
    }
    return bases;
}

}  // namespace

// Gives the base only when there is exactly one. None gives an empty result, which the caller may
// fill in, while two or more raise an error that lists them, since choosing one could send
// pointers to the wrong place.
std::optional<std::int64_t> baseDeCarga(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                                        const disco::Arquivo& arquivo,
                                        const std::vector<ponteiros::Registro>& ponteiros) {
    const std::set<std::int64_t> bases = basesDeCarga(imagem, mapa, arquivo, ponteiros);
    if (bases.size() > 1) {
        std::string quais;
        for (const std::int64_t b : bases)
            quais += (quais.empty() ? "" : ", ") + funcoes::hexDoNumero(b);
        throw Erro(formata(mensagens::kBasesDiferentes, {arquivo.caminho, quais}));
    }
    if (bases.empty()) return std::nullopt;
    return *bases.begin();
}

// Checks a stretch of a file and makes it an area that a block can use. In the block's own file it
// has no address, because shifting the original pointer is enough. In another file it needs that
// file's load base, known or given as `base`; if both exist they must agree.
Area areaNoArquivo(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa, const Bloco& bloco,
                   std::string_view caminho, std::int64_t deslocamento, std::int64_t tamanho,
                   std::optional<std::int64_t> base,
                   const std::vector<ponteiros::Registro>& ponteiros) {
    const auto arquivo = arquivos_do_disco::procura(mapa.arquivos(), caminho);
    if (!arquivo) throw Erro(formata(mensagens::kArquivoDaAreaAusente, {std::string(caminho)}));
    if (arquivo->form2) throw Erro(formata(mensagens::kAreaEmForma2, {arquivo->caminho}));
    if (deslocamento + tamanho > arquivo->tamanho)
        throw Erro(formata(mensagens::kAreaAlemDoArquivo,
                           {std::to_string(tamanho), std::to_string(deslocamento), arquivo->caminho,
                            std::to_string(arquivo->tamanho)}));
    Area area{disco::posicaoBruta(*arquivo, deslocamento), tamanho, std::nullopt};
    const disco::Arquivo* doBloco = mapa.doEspaco(bloco.areas.at(0).offset).arquivo;
    if (doBloco && doBloco->inicio == arquivo->inicio) return area;  // the block's own file
    const std::optional<std::int64_t> conhecida = baseDeCarga(imagem, mapa, *arquivo, ponteiros);
    if (base && conhecida && *base != *conhecida)
        throw Erro(formata(
            mensagens::kBaseContrariada,
            {arquivo->caminho, funcoes::hexDoNumero(*conhecida), funcoes::hexDoNumero(*base)}));
    if (!base) base = conhecida;
    if (!base) throw Erro(formata(mensagens::kBaseDesconhecida, {arquivo->caminho}));
    area.endereco = *base + deslocamento;
    if (!doBloco) return area;
    // Both in memory at once: the area may not be where the block's own file is loaded.
    for (const std::int64_t daqui : basesDeCarga(imagem, mapa, *doBloco, ponteiros))
        if (*area.endereco < daqui + doBloco->tamanho && daqui < *area.endereco + tamanho)
            throw Erro(formata(mensagens::kAreaSobreOBloco,
                               {funcoes::hexDoNumero(*area.endereco), doBloco->caminho,
                                funcoes::hexDoNumero(daqui)}));
    return area;
}

std::string folga(std::int64_t numero, std::int64_t livres) {
    return livres >= 0
               ? formata(mensagens::kBlocoLivre, {std::to_string(numero), std::to_string(livres)})
               : formata(mensagens::kBlocoPassa, {std::to_string(numero), std::to_string(-livres)});
}

// Rows are read in offset order, which gives each block its texts in the order dispoe will place
// them. Rows without an offset or outside the blocks are skipped.
std::map<std::int64_t, std::vector<Texto>> textosDoCatalogo(const std::string& catalogo,
                                                            const char* tabela,
                                                            const funcoes::TabelasDoCodec& tabelas,
                                                            const std::vector<Bloco>& blocos) {
    std::map<std::int64_t, std::vector<Texto>> textos;
    if (blocos.empty()) return textos;
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::PorOffset);
    catalogo::OriginaisEmOrdem originais(catalogo);
    tabelas::Entrada e;
    while (leitor.proxima(e)) {
        if (!e.offset) continue;
        const Bloco* bloco = blocoDe(blocos, *e.offset);
        if (!bloco) continue;
        const std::optional<std::string> original = originais.de(*e.offset);
        const auto bytes = bytesDoTexto(e.semTexto ? std::nullopt : std::optional(e.texto),
                                        original, e.tipo == "1" ? 1 : 0, *bloco, tabelas);
        // A text whose bytes cannot be obtained enters as empty instead of being skipped, so it
        // still takes its terminator and padding in the count.
        textos[bloco->numero].push_back({*e.offset, bytes.value_or(std::string())});
    }
    return textos;
}

// Room for the text at `offset`, terminator included, once the others are counted. With capacity
// 30, alignment 4 and one other text of 5 bytes, 30 - 8 = 22 rounds down to 20, so the text may
// have 19 bytes. It is a total over the areas, not a promise that one of them has that much.
std::int64_t livresPara(const Bloco& bloco, const std::vector<Texto>& textos, std::int64_t offset) {
    std::int64_t livres = capacidade(bloco);
    for (const Texto& t : textos)
        if (t.offset != offset)
            livres -= acima(static_cast<std::int64_t>(t.bytes.size()) + 1, bloco.alinhamento);
    return livres / bloco.alinhamento * bloco.alinhamento;
}

std::map<std::int64_t, Disposicao> dispoeDoCatalogo(const std::string& catalogo, const char* tabela,
                                                    const funcoes::TabelasDoCodec& tabelas) {
    std::map<std::int64_t, Disposicao> saida;
    if (!temTabela(catalogo)) return saida;
    const std::vector<Bloco> blocos = lista(catalogo);
    std::map<std::int64_t, std::vector<Texto>> textos =
        textosDoCatalogo(catalogo, tabela, tabelas, blocos);
    // Indexing `textos` creates an empty list for a block with no texts, so each block gets an
    // entry, and such a block shows its whole capacity as free.
    for (const Bloco& b : blocos)
        saida[b.numero] = dispoe(b, textos[b.numero], '\0');
    return saida;
}

}  // namespace blocos
