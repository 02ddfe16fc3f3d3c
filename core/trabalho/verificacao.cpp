/*
 * Compares a catalogue's entries with a disc image and reports problems, warnings and counts.
 * verifica walks the table once: it checks each entry's fields, text, place and original, then
 * classes the slot's bytes in the image as original, translated, altered or unknown. What needs
 * more than one entry is gathered on the way and judged after the walk: whether a block's texts
 * fit it, and whether the stored pointers still lead to a text. The smaller checks return a
 * Problema without its place, which verifica fills in; oque and descreve turn it into words.
 */
#include "trabalho/verificacao.h"

#include <map>

#include "base/cp1252.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/ponteiros.h"
#include "catalogo/tabelas.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "texto/codec.h"
#include "trabalho/blocos.h"
#include "trabalho/ponteiros.h"

namespace verificacao {
namespace {

// A slot as the half-open range from `inicio` to `fim`, in the positions that posicaoNosDados
// counts and not in raw Offsets. `offset` and `entrada` only name it in a report.
struct Espaco {
    std::int64_t inicio;
    std::int64_t fim;
    std::int32_t offset;
    std::size_t entrada;
};

// The control codes that a translation lacks or has more of than its original, in words ("falta
// {espera}, sobra {nome}"); empty when they are the same, in any order. Both are read from the
// bytes they write, the same way: a code typed by name, in hex or as the character that writes
// its bytes (`#` for a line break) is that code, and zeros or spaces at the end are padding.
// `traducao` is the translation's bytes, as the codec writes them.
std::string diferencaDeCodigos(const std::string& traducao, const std::string& original,
                               std::uint8_t tipo, const funcoes::TabelasDoCodec& tabelas) {
    std::map<std::string, int> saldo;  // in the original minus in the translation
    for (const std::string& nome : funcoes::codigosDosBytes(original, tipo, tabelas))
        ++saldo[nome];
    for (const std::string& nome : funcoes::codigosDosBytes(traducao, tipo, tabelas))
        --saldo[nome];
    std::string diferenca;
    // Two walks over the same balance put what is missing before what is in excess. With {nome}
    // once in the original and three times in the translation, its balance is -2: nothing in the
    // first walk, two `sobra` in the second.
    for (const bool faltando : {true, false})
        for (const auto& [nome, n] : saldo)
            for (int k = 0; k < (faltando ? n : -n); ++k)
                diferenca += (diferenca.empty() ? "" : ", ") +
                             mensagens::formata(faltando ? mensagens::kFaltaCodigo
                                                         : mensagens::kSobraCodigo,
                                                {"{" + nome + "}"});
    return diferenca;
}

Problema so(Problema::Tipo tipo) {
    Problema p;
    p.tipo = tipo;
    return p;
}

std::optional<Problema> codigosDiferentesDosBytes(const std::string& traducao,
                                                  const std::string& original, std::uint8_t tipo,
                                                  const funcoes::TabelasDoCodec& tabelas) {
    std::string diferenca = diferencaDeCodigos(traducao, original, tipo, tabelas);
    if (diferenca.empty()) return std::nullopt;
    Problema p = so(Problema::Tipo::CodigosDiferentes);
    p.valor = std::move(diferenca);
    return p;
}

// `par` counts pairs, not digits: in 41G0 the bad pair is number 1, so the two characters from
// position 2, G0, are the ones quoted.
Problema parNaoHexadecimal(const std::string& hex, std::size_t par) {
    Problema p = so(Problema::Tipo::ParNaoHexadecimal);
    p.valor = cp1252::paraUtf8(hex.substr(2 * par, 2));
    return p;
}

// defeitoDoHex and, when there is none, the bytes of `hex` in `bytes`, in one pass over it.
std::optional<Problema> defeitoOuBytesDoHex(const std::string& hex, std::string& bytes) {
    // converteHex gives the number of pairs it converted, so a result below the total is also the
    // index of the pair that stopped it. `bytes` is of use only when no problem is returned.
    if (hex.size() % 2 != 0) return so(Problema::Tipo::DigitosImpares);
    if (const std::size_t par = funcoes::converteHex(hex, bytes); par < hex.size() / 2)
        return parNaoHexadecimal(hex, par);
    return std::nullopt;
}

// The texts a slot of a block may be found as: its translation's bytes (none when it has none
// yet) and the game's own.
struct TextosDoBloco {
    const blocos::Bloco* bloco;
    std::optional<std::string> traducao;
    std::optional<std::string> original;

    // Whether the image holds one of them at `posicao`.
    bool em(funcoes::ArquivoIso& imagem, std::int64_t posicao) const {
        return (original && blocos::temTextoEm(imagem, posicao, *original, *bloco)) ||
               (traducao && blocos::temTextoEm(imagem, posicao, *traducao, *bloco));
    }
};

// Each pointer the catalogue keeps still holds its original value, or, for a slot of a block,
// points at its text as a pass wrote it.
void confereOsPonteiros(const std::string& arquivoCatalogo, funcoes::ArquivoIso& imagem,
                        const std::map<std::int64_t, TextosDoBloco>& dosBlocos,
                        std::vector<Problema>& problemas) {
    // A pointer passes as soon as its bytes equal the stored ones. If they differ, only a slot of
    // a block can explain it: the value now there is turned into a position, and that position
    // must hold one of the slot's texts.
    for (const ponteiros::Registro& r : ponteiros::lista(arquivoCatalogo)) {
        const auto forma = ponteiros::formaDe(r.forma);
        if (!forma) continue;  // the table's own rows: the form was checked when stored
        // These problems carry the Offset and the pointer's position but are given no `entrada`,
        // as they come from the pointers' table and not from the walk over the entries.
        Problema p;
        p.offset = r.offset;
        p.valor = std::to_string(r.posicao);
        const auto largura = static_cast<std::int32_t>(ponteiros::largura(*forma));
        // The limit is tested first because the cast would turn a larger position into another
        // one, and the wrong place would be checked.
        if (r.posicao > INT32_MAX ||
            defeitoDoEspaco(imagem, static_cast<std::int32_t>(r.posicao), largura)) {
            p.tipo = Problema::Tipo::PonteiroForaDosDados;
            problemas.push_back(std::move(p));
        } else if (const std::string bytes = ponteiros::bytesEm(imagem, r.posicao, *forma);
                   funcoes::hexDosBytes(bytes) != r.original) {
            const auto doBloco = dosBlocos.find(r.offset);
            if (doBloco == dosBlocos.end()) {
                p.tipo = Problema::Tipo::PonteiroAlterado;
                problemas.push_back(std::move(p));
            } else if (const auto apontada =
                           blocos::posicaoApontada(r, bytes, doBloco->second.bloco);
                       !apontada || !doBloco->second.em(imagem, *apontada)) {
                p.tipo = Problema::Tipo::PonteiroApontaOutro;
                problemas.push_back(std::move(p));
            }
        }
    }
}

}  // namespace

// Says what is wrong, not where; descreve adds that. The same fields change meaning from kind to
// kind: `bytes` is a length for TraducaoLonga but a position for AlemDoFimDaIso, so each case must
// match the code that filled it.
std::string oque(const Problema& p) {
    using mensagens::formata;
    using Tipo = Problema::Tipo;
    switch (p.tipo) {
        case Tipo::CampoInvalido:
        case Tipo::TipoDesconhecido:
            return p.defeito ? tabelas::oque(*p.defeito) : std::string();
        case Tipo::TraducaoLonga:
            // The three values are the length, the excess and the limit: for 14 bytes in a slot of
            // 10 they are 14, 4 and 10.
            return formata(mensagens::kTraducaoExcede,
                           {mensagens::bytes(p.bytes), std::to_string(p.bytes - p.tamanho),
                            mensagens::os(p.tamanho)});
        case Tipo::CaracteresDescartados:
            return formata(mensagens::kCaracteresDescartados, {p.valor});
        case Tipo::ForaDosDados:
            return std::string(mensagens::kForaDosDados);
        case Tipo::AlemDoFimDaIso:
            return formata(mensagens::kForaDaImagem,
                           {std::to_string(p.bytes), mensagens::comMilhares(p.tamanho)});
        case Tipo::SemOriginal:
            return std::string(mensagens::kSemOriginal);
        case Tipo::DigitosImpares:
            return std::string(mensagens::kDigitosImpares);
        case Tipo::ParNaoHexadecimal:
            return formata(mensagens::kParNaoHexadecimal, {p.valor});
        case Tipo::OriginalLongo:
            return formata(mensagens::kOriginalLongo,
                           {mensagens::bytes(p.bytes), mensagens::os(p.tamanho)});
        case Tipo::JaAlterado:
            return std::string(mensagens::kJaAlterado);
        case Tipo::Sobreposto:
            return formata(mensagens::kSobreposto, {std::to_string(p.outroOffset)});
        case Tipo::TextoInvalido:
            return std::string(mensagens::kTextoInvalido);
        case Tipo::ForaDosArquivos:
            return std::string(mensagens::kForaDosArquivos);
        case Tipo::PonteiroAlterado:
            return formata(mensagens::kPonteiroAlterado, {p.valor});
        case Tipo::PonteiroForaDosDados:
            return formata(mensagens::kPonteiroGuardadoForaDosDados, {p.valor});
        case Tipo::CodigosDiferentes:
            return formata(mensagens::kCodigosDiferentes, {p.valor});
        case Tipo::PassaDoArquivo:
            return formata(mensagens::kPassaDoArquivo, {p.valor});
        case Tipo::BlocoExcede:
            return formata(mensagens::kBlocoNaoCabe,
                           {p.valor, std::to_string(p.bytes), std::to_string(p.tamanho)});
        case Tipo::PonteiroApontaOutro:
            return formata(mensagens::kPonteiroApontaOutro, {p.valor});
    }
    return {};
}

// The codes are taken out first, so that the letters of a code's name are not tested as text. Each
// dropped character is listed once, in order of first appearance, still in Windows-1252.
std::string caracteresDescartados(const std::string& texto,
                                  const funcoes::TabelasDoCodec& tabelas) {
    std::string vistos;
    for (char c : funcoes::semCodigos(texto, 1, tabelas))
        if (funcoes::descartadoNoDuploByte(static_cast<unsigned char>(c), tabelas) &&
            vistos.find(c) == std::string::npos)
            vistos += c;
    return vistos;
}

// Takes the translation as typed but `original` as bytes, not hex. If the encoded text cannot be
// decoded it counts as empty, and the original's codes then show as missing.
std::optional<Problema> codigosDiferentes(const std::string& traducao, const std::string& original,
                                          std::uint8_t tipo,
                                          const funcoes::TabelasDoCodec& tabelas) {
    std::string hex;
    funcoes::codifica(traducao, tipo, hex, tabelas);
    return codigosDiferentesDosBytes(funcoes::bytesDoHex(hex).value_or(""), original, tipo,
                                     tabelas);
}

std::string descreve(const Problema& p) {
    return tabelas::onde(p.entrada, p.offset) + ": " + oque(p);
}

// To be asked before a slot is read from the image. A size of zero or less takes up nothing, so it
// has no defect wherever it stands.
std::optional<Problema> defeitoDoEspaco(const funcoes::ArquivoIso& imagem, std::int32_t offset,
                                        std::int32_t tamanho) {
    if (tamanho <= 0) return std::nullopt;
    // Two kinds of Offset skip the test for data: one below kInicioDados, and one exactly at
    // kFimDados within its sector. Both still go through the test against the image's end.
    const bool movidaParaDados =
        offset < funcoes::kInicioDados || offset % funcoes::kTamanhoSetor == funcoes::kFimDados;
    if (!movidaParaDados && !funcoes::posicaoDeDados(offset))
        return so(Problema::Tipo::ForaDosDados);
    // fimDoTrecho gives the position after the last byte, so a slot that ends exactly at the end
    // of the image passes.
    if (funcoes::fimDoTrecho(offset, tamanho) > imagem.tamanho())
        return alemDoFim(offset, tamanho, imagem.tamanho());
    return std::nullopt;
}

Problema alemDoFim(std::int64_t offset, std::int64_t tamanho, std::int64_t tamanhoDaImagem) {
    Problema p = so(Problema::Tipo::AlemDoFimDaIso);
    p.bytes = funcoes::fimDoTrecho(offset, tamanho) - 1;
    p.tamanho = tamanhoDaImagem;
    return p;
}

std::optional<Problema> defeitoDoTexto(const catalogo::Campo& texto) {
    const std::optional<std::string_view> utf8 = texto.textoGuardado();
    if (utf8 && cp1252::primeiroMalformado(*utf8)) return so(Problema::Tipo::TextoInvalido);
    return std::nullopt;
}

std::optional<Problema> defeitoDoHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return so(Problema::Tipo::DigitosImpares);
    // valorHex gives a negative value for what is not a digit, and the sign survives the OR, so
    // one test covers both characters. `k` counts digits, and half of it is the pair's number.
    for (std::size_t k = 0; k < hex.size(); k += 2)
        if ((funcoes::valorHex(hex[k]) | funcoes::valorHex(hex[k + 1])) < 0)
            return parNaoHexadecimal(hex, k / 2);
    return std::nullopt;
}

namespace {

// Whether `lidos` holds `bytes` followed by padding of one kind (0x20 or 0x00).
bool comoGravada(const std::string& lidos, const std::string& bytes) {
    // An empty rest passes, so a text that fills its slot needs no padding. With 8 bytes read and
    // a text of 2, the other 6 must be six spaces or six zeros, not a mixture.
    if (bytes.size() > lidos.size() || lidos.compare(0, bytes.size(), bytes) != 0) return false;
    const std::string_view resto = std::string_view(lidos).substr(bytes.size());
    return resto.find_first_not_of(' ') == std::string_view::npos ||
           resto.find_first_not_of('\0') == std::string_view::npos;
}

// estadoNaImagem with the translation already as bytes (none when it cannot be written).
Estado estadoDosBytes(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                      const std::optional<std::string>& traducao,
                      const std::optional<std::string>& doJogo) {
    // The original is compared first, so a translation with the same bytes is reported as
    // Original. What follows the original's bytes in the slot is not looked at, while a
    // translation must be followed by padding.
    std::string lidos;
    funcoes::leiso(imagem, offset, tamanho, lidos);
    if (doJogo && lidos.compare(0, doJogo->size(), *doJogo) == 0) return Estado::Original;
    if (traducao && static_cast<std::int64_t>(traducao->size()) <= tamanho &&
        comoGravada(lidos, *traducao))
        return Estado::Traduzido;
    // Alterado needs a known original to differ from; without one nothing can be said of the
    // bytes.
    return doJogo ? Estado::Alterado : Estado::Desconhecido;
}

}  // namespace

Estado estadoNaImagem(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                      const std::optional<std::string>& hex,
                      const std::optional<std::string>& doJogo) {
    return estadoDosBytes(imagem, offset, tamanho, hex ? funcoes::bytesDoHex(*hex) : std::nullopt,
                          doJogo);
}

// The counterpart of estadoNaImagem for a slot of a block, whose text may have moved.
// enderecoAtual finds where it is now with the help of the pointers, and both texts are looked for
// there, the original first.
Estado estadoNoBloco(funcoes::ArquivoIso& imagem, const blocos::Bloco& bloco,
                     std::span<const ponteiros::Registro> ponteiros, std::int64_t offset,
                     const std::optional<std::string>& traducao,
                     const std::optional<std::string>& original) {
    const std::int64_t endereco = blocos::enderecoAtual(imagem, ponteiros, offset, &bloco);
    if (original && blocos::temTextoEm(imagem, endereco, *original, bloco)) return Estado::Original;
    if (traducao && blocos::temTextoEm(imagem, endereco, *traducao, bloco))
        return Estado::Traduzido;
    return original ? Estado::Alterado : Estado::Desconhecido;
}

// Whether the slot holds the translation `texto` as a pass writes it.
bool temATraducao(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                  const std::string& texto, std::uint8_t kind, const funcoes::TabelasDoCodec& t) {
    // No original is passed on, so the answer is either Traduzido or Desconhecido and does not
    // depend on what the game had there.
    std::string hex;
    funcoes::codifica(texto, kind, hex, t);
    return estadoNaImagem(imagem, offset, tamanho, hex, std::nullopt) == Estado::Traduzido;
}

// Walks the catalogue's own query from its first record to its end, so the caller's place in it is
// lost. An entry's unusable field does not stop the walk. The problems come out in this order: the
// entries' own, the blocks', the pointers' and the overlaps.
Relatorio verifica(catalogo::Catalogo& catalogo, funcoes::ArquivoIso& imagem,
                   const disco::Mapa* arquivos, std::optional<int> outraLingua) {
    using Tipo = Problema::Tipo;
    catalogo::OriginaisEmOrdem originais(catalogo.ADOQuery1().arquivo());
    // With blocks, a slot's translation may outgrow it, and its text may have moved.
    const blocos::Plano doBloco(catalogo.ADOQuery1().arquivo());
    std::map<std::int64_t, TextosDoBloco> dosBlocos;  // by Offset
    std::map<std::int64_t, std::vector<blocos::Texto>> textosDosBlocos;  // by block
    std::map<std::int64_t, std::pair<std::size_t, std::int64_t>> primeiraDoBloco;
    std::optional<catalogo::TraducoesEmOrdem> daOutra;
    if (outraLingua) daOutra.emplace(catalogo.ADOQuery1().arquivo(), *outraLingua);

    Relatorio relatorio;
    std::vector<Problema>& problemas = relatorio.problemas;
    std::vector<Problema> sobreposicoes;  // reported after every entry's own problems
    std::optional<Espaco> anterior;       // the last slot in the image, for the overlaps
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    std::size_t indice = 0;
    // `indice` advances with the record in the loop's header, so that a `continue` cannot put the
    // two out of step; at the end it is the number of entries.
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        tabelas::Entrada entrada = tabelas::entradaDoRegistro(tabela, indice);
        const std::optional<std::int64_t> offset = entrada.offset;
        const std::optional<std::int64_t> tamanho = entrada.tamanho;
        const std::string& tipo = entrada.tipo;
        // Each problem of this entry, with its place filled in.
        const auto problema = [&](Problema p) {
            p.entrada = indice;
            p.offset = offset;
            problemas.push_back(std::move(p));
        };
        for (tabelas::Defeito& d : entrada.defeitos) {
            Problema p =
                so(d.campo == tabelas::Campo::Tipo ? Tipo::TipoDesconhecido : Tipo::CampoInvalido);
            p.defeito = std::move(d);
            problema(std::move(p));
        }
        // An unknown Tipo is checked on as single-byte; a slot that cannot be placed, no further.
        if (!offset || !tamanho) continue;

        if (auto invalido = defeitoDoTexto(tabela.campo("Texto"))) problema(*invalido);
        // A NULL Texto and an empty one differ: the first has no translation to compare with the
        // image, while the second is a slot erased on purpose and is expected to hold only
        // padding.
        const bool semTraducao = tabela.campo("Texto").vazio();
        const std::string texto = tabela.campo("Texto").comoTexto();
        if (semTraducao)
            ++relatorio.semTraducao;
        else if (texto.empty())
            ++relatorio.apagados;
        const std::uint8_t kind = tipo == "1" ? 1 : 0;
        std::string hex;
        funcoes::codifica(texto, kind, hex, catalogo.tabelas());
        const auto bytes = static_cast<std::int64_t>(hex.size() / 2);
        // The bytes a pass writes for it, decoded once for every comparison below.
        const std::optional<std::string> escritos =
            semTraducao ? std::nullopt : funcoes::bytesDoHex(hex);
        const blocos::Bloco* bloco = doBloco.blocoDe(*offset);
        // A slot of a block is not held to its own size; whether the block has room for its texts
        // is settled after the walk.
        if (bytes > *tamanho && !bloco) {
            Problema p = so(Tipo::TraducaoLonga);
            p.bytes = bytes, p.tamanho = *tamanho;
            problema(std::move(p));
        }
        if (kind == 1)
            if (const std::string fora = caracteresDescartados(texto, catalogo.tabelas());
                !fora.empty()) {
                Problema p = so(Tipo::CaracteresDescartados);
                p.valor = cp1252::paraUtf8(fora);
                problema(std::move(p));
            }

        const auto o = static_cast<std::int32_t>(*offset);
        const auto t = static_cast<std::int32_t>(*tamanho);
        const std::optional<Problema> defeito = defeitoDoEspaco(imagem, o, t);
        if (defeito) problema(*defeito);
        if (!defeito && t > 0 && arquivos) {
            // Where the slot's first and last bytes lie among the disc's files.
            const std::int64_t ultimo = funcoes::fimDoTrecho(o, t) - 1;
            const disco::Mapa::Lugar lugar = arquivos->doEspaco(o);
            // Prepared from the place of the first byte and kept only if it holds: the slot starts
            // in no file, or ends beyond the one it starts in. A slot whose last byte is at the
            // file's `fim` still passes.
            Problema aviso = so(!lugar.arquivo ? Tipo::ForaDosArquivos : Tipo::PassaDoArquivo);
            aviso.entrada = indice, aviso.offset = offset;
            if (lugar.arquivo) aviso.valor = lugar.arquivo->caminho;
            if (!lugar.arquivo || ultimo > lugar.arquivo->fim)
                relatorio.avisos.push_back(std::move(aviso));
        }
        if (!defeito && t > 0) {
            // Offset order is the order of the slots in the image.
            const Espaco espaco{funcoes::posicaoNosDados(o), funcoes::posicaoNosDados(o) + t, o,
                                indice};
            // Slots that only touch do not overlap: after one from 100 to 110, a slot that starts
            // at 110 passes and one at 109 is reported, under its own entry and with the Offset of
            // the one before.
            if (anterior && espaco.inicio < anterior->fim) {
                Problema p = so(Tipo::Sobreposto);
                p.entrada = espaco.entrada;
                p.offset = espaco.offset;
                p.outroOffset = anterior->offset;
                sobreposicoes.push_back(std::move(p));
            }
            anterior = espaco;
        }

        // The game's own bytes, when Orig holds them and they fit the slot.
        std::optional<std::string> doJogo;
        std::string bytesDoOriginal;
        const std::optional<std::string> original = originais.de(*offset);
        if (!original) {
            problema(so(Tipo::SemOriginal));
        } else if (auto ruim = defeitoOuBytesDoHex(*original, bytesDoOriginal)) {
            problema(*ruim);
        } else if (static_cast<std::int64_t>(bytesDoOriginal.size()) > *tamanho) {
            Problema p = so(Tipo::OriginalLongo);
            p.bytes = static_cast<std::int64_t>(original->size() / 2), p.tamanho = *tamanho;
            problema(std::move(p));
        } else if (!original->empty()) {
            // An empty original is not kept, since a comparison over no bytes would match whatever
            // the slot holds.
            doJogo = std::move(bytesDoOriginal);
        }

        if (!semTraducao && doJogo)
            if (auto aviso = codigosDiferentesDosBytes(escritos.value_or(""), *doJogo, kind,
                                                       catalogo.tabelas())) {
                aviso->entrada = indice, aviso->offset = offset;
                relatorio.avisos.push_back(std::move(*aviso));
            }

        if (bloco) {
            // Done before the `continue` for a misplaced slot, because the block's layout and the
            // check of the pointers need this slot's texts too.
            TextosDoBloco& textos = dosBlocos[*offset];
            textos.bloco = bloco;
            if (!semTraducao) textos.traducao = escritos;
            if (original) textos.original = blocos::bytesDoTexto(std::nullopt, original, kind, *bloco, catalogo.tabelas());
            // What the block has to hold for this slot: the translation, or the original while
            // there is none. If the one chosen is missing, the slot is laid out as empty.
            textosDosBlocos[bloco->numero].push_back(
                {*offset, (semTraducao ? textos.original : textos.traducao).value_or("")});
            // try_emplace keeps the first entry met, the one under which the block's problem is
            // reported.
            primeiraDoBloco.try_emplace(bloco->numero, indice, *offset);
        }

        if (defeito) continue;
        const Estado estado =
            bloco ? estadoNoBloco(imagem, *bloco, doBloco.ponteirosDe(*offset), *offset,
                                  dosBlocos[*offset].traducao, dosBlocos[*offset].original)
                  : estadoDosBytes(imagem, o, t, escritos, doJogo);
        switch (estado) {
            case Estado::Original:
                ++relatorio.originais;
                break;
            case Estado::Traduzido:
                ++relatorio.traduzidos;
                break;
            case Estado::Alterado:
                // Before the slot is called altered, it is compared with the other language's
                // translation, if one was asked for. A match is counted apart, and the `break`
                // leaves the switch without a problem.
                if (const auto outra = daOutra ? daOutra->de(*offset) : std::nullopt;
                    outra && temATraducao(imagem, o, t, *outra, kind, catalogo.tabelas())) {
                    ++relatorio.daOutraLingua;
                    break;
                }
                ++relatorio.alterados;
                problema(so(Tipo::JaAlterado));
                break;
            // Neither counted nor reported: there is no original that the slot could be said to
            // differ from.
            case Estado::Desconhecido:
                break;
        }
    }
    for (const blocos::Bloco& bloco : doBloco.blocos()) {
        const auto textos = textosDosBlocos.find(bloco.numero);
        if (textos == textosDosBlocos.end()) continue;
        const blocos::Disposicao d = blocos::dispoe(bloco, textos->second, '\0');
        if (d.cabe()) continue;
        Problema p = so(Tipo::BlocoExcede);
        std::tie(p.entrada, p.offset) = primeiraDoBloco.at(bloco.numero);
        p.valor = std::to_string(bloco.numero);
        // `livres` is negative when the texts do not fit, and its opposite is the excess: -12 is
        // reported as 12 bytes over.
        p.bytes = -d.livres, p.tamanho = blocos::capacidade(bloco);
        problemas.push_back(std::move(p));
    }
    confereOsPonteiros(catalogo.ADOQuery1().arquivo(), imagem, dosBlocos, problemas);
    relatorio.entradas = indice;
    problemas.insert(problemas.end(), sobreposicoes.begin(), sobreposicoes.end());
    return relatorio;
}

}  // namespace verificacao
