#include "trabalho/intercambio.h"

#include <map>
#include <set>

#include "trabalho/blocos.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "base/cp1252.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/exportacoes.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "texto/codec.h"
#include "texto/kana.h"
#include "trabalho/ortografia.h"
#include "trabalho/verificacao.h"

namespace intercambio {
namespace {

std::u16string decodificaOriginal(const std::string& hex, const std::string& tipo,
                                  const funcoes::TabelasDoCodec& tabelas) {
    const auto bytes = funcoes::bytesDoHex(hex);
    return bytes ? originalSemPreenchimento(*bytes, tipo, tabelas) : std::u16string();
}

}  // namespace

Exportacao exporta(const std::string& arquivoCatalogo, int idioma,
                   const std::function<void(const Linha&)>& cada,
                   const funcoes::Progresso& progresso) {
    catalogo::Catalogo catalogo(arquivoCatalogo);
    catalogo.defineLeitura(catalogo::Consulta::Leitura::Adiante);
    catalogo.selecionatabela(idioma);
    catalogo::OriginaisEmOrdem originais(arquivoCatalogo);
    const funcoes::TabelasDoCodec doCodec = catalogo::tabelasDoCodec(arquivoCatalogo);
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    const std::vector<blocos::Bloco> osBlocos = blocos::lista(arquivoCatalogo);
    const std::map<std::int64_t, blocos::Disposicao> disposicoes =
        osBlocos.empty()
            ? std::map<std::int64_t, blocos::Disposicao>()
            : blocos::dispoeDoCatalogo(arquivoCatalogo, tabelas::deTraducao(idioma), doCodec);
    Exportacao exportacao;
    std::optional<std::int64_t> ultimo;
    std::size_t indice = 0;
    std::int64_t total = 0;  // counted only for someone to tell
    if (progresso) {
        sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                                sqlite::redacaoCom(mensagens::kCatalogoNaoLido, arquivoCatalogo));
        total = tabelas::quantas(conexao, tabelas::deTraducao(idioma));
    }
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        if (progresso) progresso(static_cast<std::int64_t>(indice), total);
        tabelas::Entrada entrada = tabelas::entradaDoRegistro(tabela, indice);
        if (!entrada.defeitos.empty()) {
            exportacao.defeitos.insert(exportacao.defeitos.end(), entrada.defeitos.begin(),
                                       entrada.defeitos.end());
            continue;
        }
        if (ultimo && *ultimo == *entrada.offset) {  // Offset order puts its others next
            if (exportacao.repetidos.empty() || exportacao.repetidos.back() != *ultimo)
                exportacao.repetidos.push_back(*ultimo);
            continue;
        }
        ultimo = entrada.offset;
        Linha linha{static_cast<std::int32_t>(*entrada.offset),
                    std::move(entrada.tipo),
                    static_cast<std::int32_t>(*entrada.tamanho),
                    {},
                    catalogo.textoAtual(),
                    catalogo.ADOQuery1().campo("Texto").vazio()};
        if (const auto original = originais.de(linha.offset))
            linha.original = decodificaOriginal(*original, linha.tipo, doCodec);
        if (const blocos::Bloco* bloco = blocos::blocoDe(osBlocos, linha.offset)) {
            linha.bloco = bloco->numero;
            linha.livresNoBloco = disposicoes.at(bloco->numero).livres;
        }
        cada(linha);
        ++exportacao.entradas;
    }
    return exportacao;
}

std::string descreve(const Problema& p, bool estrito) {
    using mensagens::formata;
    const std::string onde = p.tipo == Problema::Tipo::SemSlot
                                 ? formata(mensagens::kNaLinhaSemOffset, {std::to_string(p.linha)})
                                 : formata(mensagens::kNaLinhaDoArquivo,
                                           {std::to_string(p.linha), std::to_string(p.offset)});
    const auto comDestino = [&](const std::string& oque, std::string_view destino) {
        return onde + ": " + oque + (estrito ? "" : "; " + std::string(destino));
    };
    switch (p.tipo) {
        case Problema::Tipo::OffsetDesconhecido:
            return comDestino(std::string(mensagens::kOffsetDesconhecido),
                              mensagens::kNaoImportada);
        case Problema::Tipo::ForaDoOrcamento:
            return comDestino(
                p.bloco
                    ? formata(mensagens::kForaDoBloco,
                              {mensagens::bytes(p.bytes), std::to_string(p.bytes - p.tamanho),
                               mensagens::os(p.tamanho), std::to_string(p.bloco),
                               std::to_string(p.foraDoBloco), std::to_string(p.capacidadeDoBloco)})
                    : formata(mensagens::kForaDoOrcamento,
                              {mensagens::bytes(p.bytes), std::to_string(p.bytes - p.tamanho),
                               mensagens::os(p.tamanho)}),
                mensagens::kGravadaMesmoAssim);
        case Problema::Tipo::CaracteresDescartados:
            return comDestino(formata(mensagens::kDescartadosNaImportacao, {p.caracteres}),
                              mensagens::kGravadaMesmoAssim);
        case Problema::Tipo::OffsetRepetido:
            return comDestino(formata(mensagens::kOffsetRepetido, {std::to_string(p.entradas)}),
                              mensagens::kNaoImportada);
        case Problema::Tipo::SemByte:
            return comDestino(formata(mensagens::kSemByte, {p.caracteres}),
                              mensagens::kGravadaMesmoAssim);
        case Problema::Tipo::Provisoria:
            return comDestino(std::string(mensagens::kProvisoria), mensagens::kNaoImportada);
        case Problema::Tipo::Conflito:
            return comDestino(
                formata(mensagens::kConflito, {p.naExportacao, p.caracteres, p.noArquivo}),
                p.destino == Problema::Destino::Arquivo    ? mensagens::kFicouADoArquivo
                : p.destino == Problema::Destino::Catalogo ? mensagens::kFicouADoCatalogo
                                                           : mensagens::kNaoImportada);
        case Problema::Tipo::OutroOriginal:
            return comDestino(formata(mensagens::kOutroOriginal, {p.noArquivo, p.caracteres}),
                              mensagens::kNaoImportada);
        case Problema::Tipo::BotaoNaPalavra:
            return comDestino(p.caracteres, mensagens::kGravadaMesmoAssim);
        case Problema::Tipo::Plural:
            return comDestino(std::string(mensagens::kEntradaPlural), mensagens::kNaoImportada);
        case Problema::Tipo::Esvaziada:
            return comDestino(std::string(mensagens::kAlvoEsvaziado), mensagens::kNaoImportada);
        case Problema::Tipo::SemOriginal:
            return comDestino(std::string(mensagens::kSemOriginalParaConferir),
                              mensagens::kNaoImportada);
        case Problema::Tipo::RepetidaNoArquivo:
            return comDestino(
                formata(mensagens::kRepetidaNoArquivo, {std::to_string(p.outraLinha)}),
                mensagens::kNaoImportada);
        case Problema::Tipo::SemSlot:
            return comDestino(
                p.entradas == 0 ? formata(mensagens::kNenhumEspacoComOOriginal, {p.caracteres})
                                : formata(p.semMapa ? mensagens::kVariosEspacosSemImagem
                                                    : mensagens::kVariosEspacosComOOriginal,
                                          {p.caracteres, std::to_string(p.entradas), p.noArquivo}),
                mensagens::kNaoImportada);
        case Problema::Tipo::GrandeDemais:
            return comDestino(formata(mensagens::kTraducaoGrandeDemais, {std::to_string(p.bytes)}),
                              mensagens::kNaoImportada);
    }
    return onde;
}

namespace {

// Where each Offset of a text table is, a few bytes an entry: the Offsets in order, each with
// the rowid of its entries; the rest of an entry is read from the table when a translation
// comes for it (a lookup by rowid). Entries whose Offset cannot be used are left out.
class Lugares {
public:
    Lugares(sqlite::Conexao& conexao, const char* tabela) {
        itens_.reserve(static_cast<std::size_t>(tabelas::quantas(conexao, tabela)));
        tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::DaTabela, false);
        for (tabelas::Entrada e; leitor.proxima(e);) {
            if (!e.offset) continue;  // no Offset to match
            if (cabe<std::int32_t>(*e.offset) && cabe<std::uint32_t>(e.rowid))
                itens_.push_back(
                    {static_cast<std::int32_t>(*e.offset), static_cast<std::uint32_t>(e.rowid)});
            else
                grandes_.push_back({*e.offset, e.rowid});
        }
        // The table's order, rowid order, stays among the entries of one Offset.
        std::stable_sort(itens_.begin(), itens_.end(), porOffset);
        std::stable_sort(grandes_.begin(), grandes_.end(), porOffset);
    }

    struct Lugar {
        std::size_t posicao;  // one per Offset, below quantos()
        std::int64_t rowid;   // of the first entry in the table
        std::size_t entradas;
    };
    std::optional<Lugar> de(std::int64_t offset) const {
        std::optional<Lugar> lugar;
        const auto procura = [&](const auto& itens, std::size_t antes) {
            const auto [de, ate] =
                std::equal_range(itens.begin(), itens.end(), Grande{offset, 0}, porOffset);
            if (de == ate) return;
            const auto n = static_cast<std::size_t>(ate - de);
            if (lugar) {  // an Offset with entries in both
                lugar->rowid = std::min<std::int64_t>(lugar->rowid, de->rowid);
                lugar->entradas += n;
            } else {
                lugar = Lugar{antes + static_cast<std::size_t>(de - itens.begin()), de->rowid, n};
            }
        };
        if (cabe<std::int32_t>(offset)) procura(itens_, 0);
        procura(grandes_, itens_.size());
        return lugar;
    }
    std::size_t quantos() const { return itens_.size() + grandes_.size(); }

private:
    template <typename T>
    static bool cabe(std::int64_t valor) {
        return valor >= std::numeric_limits<T>::min() && valor <= std::numeric_limits<T>::max();
    }
    struct Item {
        std::int32_t offset;
        std::uint32_t rowid;
    };
    struct Grande {
        std::int64_t offset;
        std::int64_t rowid;
    };
    static constexpr auto porOffset = [](const auto& a, const auto& b) {
        return static_cast<std::int64_t>(a.offset) < static_cast<std::int64_t>(b.offset);
    };
    std::vector<Item> itens_;      // the usual entries, 8 bytes each
    std::vector<Grande> grandes_;  // an Offset or rowid past 32 bits
};

// The game's text of each slot as the files write it, for the entries of a file without this
// program's mark: Orig's first entry of the Offset, decoded in the kind of the translation's
// entry; looked up only when there is such an entry.
class Originais {
public:
    Originais(sqlite::Conexao& conexao, const funcoes::TabelasDoCodec& doCodec)
        : lugares_(conexao, tabelas::kOrig), leitor_(conexao, tabelas::kOrig), doCodec_(doCodec) {}

    std::optional<std::string> de(std::int64_t offset, const std::string& tipo) {
        const auto lugar = lugares_.de(offset);
        if (!lugar || !leitor_.le(lugar->rowid, entrada_)) return std::nullopt;
        return originalLegivel(decodificaOriginal(entrada_.texto, tipo, doCodec_));
    }

private:
    Lugares lugares_;
    tabelas::LeitorPorLinha leitor_;
    const funcoes::TabelasDoCodec& doCodec_;
    tabelas::Entrada entrada_;
};

// The slots of the entries without an Offset (a PO without msgctxt): by their original, and
// among several with it, by the places their file names, read through the disc's map. The
// index of the table's originals is made on the first such entry, so a file with Offsets costs
// nothing.
class Achador {
public:
    Achador(sqlite::Conexao& conexao, const char* tabela, const funcoes::TabelasDoCodec& doCodec,
            const disco::Mapa* mapa)
        : conexao_(conexao), tabela_(tabela), doCodec_(doCodec), mapa_(mapa) {}

    // The Offset of the slot `t` translates, or none with what kept it from one in `problema`.
    std::optional<std::int64_t> offsetDe(const Traducao& t, Problema& problema) {
        if (!porOriginal_) indexa();
        // The original as each kind pads it (the double-byte kind's wide space shows as '@').
        const std::string fonte = t.fonte.value_or(std::string());
        std::vector<std::int64_t> candidatos;
        for (const bool duplo : {false, true})
            if (const auto achado = porOriginal_->find(semPreenchimento(fonte, duplo ? "1" : "0"));
                achado != porOriginal_->end())
                for (const auto& [offset, doDuplo] : achado->second)
                    if (doDuplo == duplo &&
                        std::find(candidatos.begin(), candidatos.end(), offset) == candidatos.end())
                        candidatos.push_back(offset);
        std::vector<std::int64_t> nosLugares;
        if (mapa_ && candidatos.size() > 1)
            std::copy_if(candidatos.begin(), candidatos.end(), std::back_inserter(nosLugares),
                         [&](std::int64_t offset) { return noLugar(offset, t); });
        const std::vector<std::int64_t>& restam = candidatos.size() > 1 ? nosLugares : candidatos;
        if (restam.size() == 1) return restam.front();
        problema.caracteres = semPreenchimento(fonte, "0");
        problema.entradas = candidatos.size();
        std::vector<std::string> nomes;
        for (std::int64_t offset : candidatos)
            nomes.push_back(std::to_string(offset));
        problema.noArquivo = mensagens::enumera(nomes);
        problema.semMapa = !mapa_ && !t.referencias.empty();
        return std::nullopt;
    }

private:
    void indexa() {
        porOriginal_.emplace();
        Originais originais(conexao_, doCodec_);
        tabelas::Leitor leitor(conexao_, tabela_, tabelas::Leitor::Ordem::DaTabela, false);
        for (tabelas::Entrada e; leitor.proxima(e);)
            if (e.offset)
                if (const auto original = originais.de(*e.offset, e.tipo))
                    (*porOriginal_)[*original].emplace_back(*e.offset, e.tipo == "1");
        for (auto& [original, offsets] : *porOriginal_) {
            std::sort(offsets.begin(), offsets.end());
            offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        }
    }
    bool noLugar(std::int64_t offset, const Traducao& t) const {
        const disco::Mapa::Lugar lugar = mapa_->doEspaco(offset);
        return lugar.arquivo &&
               std::any_of(t.referencias.begin(), t.referencias.end(), [&](const auto& r) {
                   return r.first == funcoes::legivelUtf8(lugar.arquivo->caminho) &&
                          r.second == lugar.deslocamento;
               });
    }

    sqlite::Conexao& conexao_;
    const char* tabela_;
    const funcoes::TabelasDoCodec& doCodec_;
    const disco::Mapa* mapa_;
    // Each original as the files write it: the Offsets with it, and whether of the double-byte
    // kind.
    std::optional<std::unordered_map<std::string, std::vector<std::pair<std::int64_t, bool>>>>
        porOriginal_;
};

// Two translations are the same when their texts are: a file that cannot mark an erased entry
// gives none for it, and that is no change.
bool iguais(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.value_or(std::string()) == b.value_or(std::string());
}

// The texts each file's entries were exported with, looked up in the catalogue's record of that
// export; an id the catalogue has no record of for this table is a warning, and its entries
// fall back to what the file keeps.
std::unordered_map<std::string, exportacoes::Textos> leRegistros(
    sqlite::Conexao& conexao, const char* tabela, const std::vector<std::string>& ids,
    std::vector<std::string>& avisos) {
    std::unordered_map<std::string, exportacoes::Textos> registros;
    for (const std::string& id : ids) {
        const auto registro = exportacoes::procura(conexao, id);
        if (!registro)
            avisos.push_back(mensagens::formata(mensagens::kExportacaoDesconhecida, {id}));
        else if (registro->tabela != tabela)
            avisos.push_back(mensagens::formata(mensagens::kExportacaoDeOutraTabela,
                                                {id, registro->tabela, tabela}));
        else
            registros.try_emplace(id, conexao, id);
    }
    return registros;
}

// What the import must know of the whole file before it stores the first entry, from a first
// read: the export ids it names, in order; whether any entry lacks this program's mark; and
// how many times each Offset that the file has more than once comes, for the last to win.
struct Panorama {
    std::int64_t traducoes = 0;
    std::vector<std::string> exportacoes;
    bool semMarca = false;
    std::unordered_map<std::int64_t, std::size_t> repetidos;
};

Panorama panorama(const Fonte& fonte, const Lugares& lugares) {
    Panorama p;
    std::vector<bool> vistos(lugares.quantos());
    // The Offsets of no entry: each is a problem of its own already, so they are few.
    std::unordered_map<std::int64_t, std::size_t> desconhecidos;
    fonte([&](const Traducao& t) {
        ++p.traducoes;
        if (!t.exportacao.empty() && std::find(p.exportacoes.begin(), p.exportacoes.end(),
                                               t.exportacao) == p.exportacoes.end())
            p.exportacoes.push_back(t.exportacao);
        p.semMarca = p.semMarca || !t.marcada;
        if (const auto lugar = lugares.de(t.offset)) {
            if (vistos[lugar->posicao]) p.repetidos.try_emplace(t.offset, 1).first->second++;
            vistos[lugar->posicao] = true;
        } else {
            ++desconhecidos[t.offset];
        }
    });
    for (const auto& [offset, vezes] : desconhecidos)
        if (vezes > 1) p.repetidos.emplace(offset, vezes);
    return p;
}

// The blocks of the table as an import changes them: a longer translation of a block slot is
// no problem while the block's texts, as the import leaves them, still fit together.
class BlocosDaImportacao {
public:
    // Read before the import's transaction changes anything.
    BlocosDaImportacao(const std::string& arquivoCatalogo, const char* tabela,
                       const funcoes::TabelasDoCodec& doCodec)
        : blocos_(blocos::lista(arquivoCatalogo)),
          textos_(blocos::textosDoCatalogo(arquivoCatalogo, tabela, doCodec, blocos_)),
          doCodec_(doCodec) {}

    const blocos::Bloco* blocoDe(std::int64_t offset) const {
        return blocos_.empty() ? nullptr : blocos::blocoDe(blocos_, offset);
    }

    // The slot at `offset` of `bloco` now holds `traducao` (NULL: the game's own bytes, from
    // Orig through `conexao`); `pendente`, when it counts more than its slot, waits for the end.
    void muda(sqlite::Conexao& conexao, const blocos::Bloco& bloco, std::int64_t offset,
              const std::optional<std::string>& traducao, const std::string& tipo,
              std::optional<Problema> pendente) {
        std::optional<std::string> original;
        if (!traducao) {
            sqlite::Instrucao le(conexao, "select Texto from Orig where Offset = ? limit 1",
                                 tabelas::kOrig);
            le.liga(1, offset);
            if (le.passo()) original = le.texto(0);
        }
        for (blocos::Texto& t : textos_[bloco.numero])
            if (t.offset == offset)
                t.bytes =
                    blocos::bytesDoTexto(traducao, original, tipo == "1" ? 1 : 0, bloco, doCodec_)
                        .value_or(std::string());
        mudados_.insert(bloco.numero);
        if (pendente) pendentes_[bloco.numero].push_back(std::move(*pendente));
    }

    // The waiting problems of every block that the import left over its room, among `problemas`
    // in the order of their lines; a block the import wrote into that was over its room with no
    // text of its own slot to blame (it was over before) goes to `avisos`, once.
    void relata(std::vector<Problema>& problemas, std::vector<std::string>& avisos) const {
        for (const blocos::Bloco& b : blocos_) {
            if (!mudados_.contains(b.numero)) continue;
            const auto textos = textos_.find(b.numero);
            const blocos::Disposicao d = blocos::dispoe(b, textos->second, '\0');
            if (d.cabe()) continue;
            const auto pendentes = pendentes_.find(b.numero);
            if (pendentes == pendentes_.end()) {
                avisos.push_back(mensagens::formata(mensagens::kBlocoNaoCabe,
                                                    {std::to_string(b.numero),
                                                     std::to_string(-d.livres),
                                                     std::to_string(blocos::capacidade(b))}) +
                                 std::string(mensagens::kGravacaoRecusaOBloco));
                continue;
            }
            for (Problema p : pendentes->second) {
                p.bloco = b.numero;
                p.capacidadeDoBloco = blocos::capacidade(b);
                p.foraDoBloco = -d.livres;
                const auto depois = std::upper_bound(
                    problemas.begin(), problemas.end(), p.linha,
                    [](std::size_t linha, const Problema& q) { return linha < q.linha; });
                problemas.insert(depois, std::move(p));
            }
        }
    }

private:
    std::vector<blocos::Bloco> blocos_;
    std::map<std::int64_t, std::vector<blocos::Texto>> textos_;
    const funcoes::TabelasDoCodec& doCodec_;
    std::map<std::int64_t, std::vector<Problema>> pendentes_;
    std::set<std::int64_t> mudados_;  // the blocks the import wrote into
};

}  // namespace

std::string semPreenchimento(std::string legivel, const std::string& tipo) {
    // The padding as the files write it: zero bytes as escapes, spaces of either width, and in
    // the double-byte kind the '@' its wide space shows as.
    std::vector<std::string_view> fins = {"\\x00", " ", "\u3000"};
    if (tipo == "1") fins.push_back("@");
    for (bool tirou = true; tirou;) {
        tirou = false;
        for (const std::string_view fim : fins)
            if (legivel.ends_with(fim)) {
                legivel.resize(legivel.size() - fim.size());
                tirou = true;
            }
    }
    return legivel;
}

std::u16string originalSemPreenchimento(const std::string& bytes, const std::string& tipo,
                                        const funcoes::TabelasDoCodec& tabelas) {
    const std::uint8_t doTipo = tipo == "1" ? 1 : 0;
    std::u16string texto;
    funcoes::decodifica(funcoes::semPreenchimento(bytes, doTipo, tabelas), doTipo, texto, tabelas);
    return texto;
}

std::string originalLegivel(const std::u16string& original) {
    return funcoes::legivel(kana::comKanaReal(original));
}

bool deixaDeFora(const Problema& p) {
    using Tipo = Problema::Tipo;
    switch (p.tipo) {
        case Tipo::ForaDoOrcamento:
        case Tipo::CaracteresDescartados:
        case Tipo::SemByte:
        case Tipo::BotaoNaPalavra:
        case Tipo::RepetidaNoArquivo:  // its Offset takes the file's later entry
            return false;
        case Tipo::Conflito:
            return p.destino == Problema::Destino::Fora;
        default:
            return true;
    }
}

Importacao importa(const std::string& arquivoCatalogo, int idioma, const Fonte& lidas, bool estrito,
                   Conflitos conflitos, const disco::Mapa* mapa,
                   const funcoes::Progresso& progresso) {
    // The characters that the double-byte kind writes through the catalogue's remap.
    const funcoes::TabelasDoCodec doCodec = catalogo::tabelasDoCodec(arquivoCatalogo);
    using Tipo = Problema::Tipo;
    const char* const tabela = tabelas::deTraducao(idioma);
    BlocosDaImportacao osBlocos(arquivoCatalogo, tabela, doCodec);
    sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kImportacaoFalhou, arquivoCatalogo));
    sqlite::Transacao transacao(conexao);
    const Lugares lugares(conexao, tabela);
    tabelas::LeitorPorLinha entradas(conexao, tabela);
    Importacao importacao;
    // The file's entries, each without an Offset given the one its original names; those that
    // name no single slot are problems of the pass that stores.
    Achador achador(conexao, tabela, doCodec, mapa);
    bool relataSemSlot = false;
    const Fonte fonte = [&](const std::function<void(const Traducao&)>& cada) {
        lidas([&](const Traducao& t) {
            if (!t.semOffset) return cada(t);
            Problema p{Problema::Tipo::SemSlot, t.linha, 0, 0, 0, {}, 0};
            if (const auto offset = achador.offsetDe(t, p)) {
                Traducao achada = t;
                achada.offset = *offset;
                achada.semOffset = false;
                cada(achada);
            } else if (relataSemSlot) {
                importacao.problemas.push_back(std::move(p));
            }
        });
    };
    const Panorama visto = panorama(fonte, lugares);
    relataSemSlot = true;
    auto registros = leRegistros(conexao, tabela, visto.exportacoes, importacao.avisos);
    std::optional<Originais> originais;
    if (visto.semMarca) originais.emplace(conexao, doCodec);
    sqlite::Instrucao atualiza(
        conexao, std::string("update ") + tabela + " set Texto = ? where _rowid_ = ?", tabela);
    const auto problema = [&](Tipo tipo, const Traducao& t) -> Problema& {
        return importacao.problemas.emplace_back(Problema{tipo, t.linha, t.offset, 0, 0, {}, 0});
    };
    // The text the entry was exported with: from the catalogue's record of its export, or else
    // from the file; nothing when neither has it.
    const auto baseDe = [&](const Traducao& t) -> std::optional<std::optional<std::string>> {
        if (const auto registro = registros.find(t.exportacao); registro != registros.end()) {
            if (auto base = registro->second.de(t.offset)) return base;
        }
        if (t.exportada) return std::optional<std::string>(*t.exportada);
        return std::nullopt;
    };
    // Of each Offset that the file has more than once, the last entry is the one taken: the
    // entries still to come, and the problems of the earlier ones, which name the last's line.
    struct Repeticao {
        std::size_t faltam;
        std::vector<std::size_t> problemas;
    };
    std::unordered_map<std::int64_t, Repeticao> repeticoes;
    for (const auto& [offset, vezes] : visto.repetidos)
        repeticoes.emplace(offset, Repeticao{vezes, {}});
    tabelas::Entrada espaco;
    std::int64_t feitas = 0;
    fonte([&](const Traducao& t) {
        if (progresso) progresso(feitas++, visto.traducoes);
        if (const auto r = repeticoes.find(t.offset); r != repeticoes.end()) {
            if (--r->second.faltam > 0) {
                r->second.problemas.push_back(importacao.problemas.size());
                problema(Tipo::RepetidaNoArquivo, t);
                return;
            }
            for (const std::size_t anterior : r->second.problemas)
                importacao.problemas[anterior].outraLinha = t.linha;
        }
        const auto lugar = lugares.de(t.offset);
        if (!lugar || !entradas.le(lugar->rowid, espaco)) {
            problema(Tipo::OffsetDesconhecido, t);
            return;
        }
        if (t.esvaziada || t.plural) {
            problema(t.plural ? Tipo::Plural : Tipo::Esvaziada, t);
            return;
        }
        if (!t.marcada) {  // another tool's key is an Offset only when the original agrees
            if (!t.fonte) {
                problema(Tipo::SemOriginal, t);
                return;
            }
            const std::string doArquivo = semPreenchimento(*t.fonte, espaco.tipo);
            const auto original = originais->de(t.offset, espaco.tipo);
            if (original != doArquivo) {
                Problema& p = problema(Tipo::OutroOriginal, t);
                p.caracteres = original.value_or(std::string());
                p.noArquivo = doArquivo;
                return;
            }
        }
        if (t.provisoria) {
            problema(Tipo::Provisoria, t);
            return;
        }
        if (lugar->entradas > 1) {
            problema(Tipo::OffsetRepetido, t).entradas = lugar->entradas;
            return;
        }
        const std::optional<std::string> noArquivo =
            t.texto.empty() && !t.apagada ? std::nullopt : std::optional<std::string>(t.texto);
        const std::optional<std::string> agora =
            espaco.semTexto ? std::nullopt : std::optional<std::string>(espaco.texto);
        const auto base = baseDe(t);
        if (base && iguais(noArquivo, *base)) {  // the file did not change it
            ++importacao.inalteradas;
            return;
        }
        if (noArquivo == agora || (t.texto.empty() && iguais(noArquivo, agora))) {
            ++importacao.iguais;  // the same on both sides
            return;
        }
        if (base && !iguais(agora, *base)) {  // changed on both sides, to different texts
            ++importacao.conflitos;
            Problema& p = problema(Tipo::Conflito, t);
            p.caracteres = cp1252::paraUtf8(espaco.texto);
            p.naExportacao = cp1252::paraUtf8(base->value_or(std::string()));
            p.noArquivo = cp1252::paraUtf8(t.texto);
            p.destino = conflitos == Conflitos::Arquivo  ? Problema::Destino::Arquivo
                        : conflitos == Conflitos::Mantem ? Problema::Destino::Catalogo
                                                         : Problema::Destino::Fora;
            if (conflitos != Conflitos::Arquivo) return;
        }
        if (!base) ++importacao.semBase;
        if (t.texto.size() > kMaiorTraducao) {
            problema(Tipo::GrandeDemais, t).bytes = static_cast<int>(kMaiorTraducao);
            return;
        }
        if (!t.semByte.empty()) problema(Tipo::SemByte, t).caracteres = t.semByte;
        const int conta = funcoes::bytesGravados(t.texto, espaco.tipo, doCodec);
        std::optional<Problema> foraDoOrcamento;
        if (conta > espaco.tamanho.value_or(0)) {
            foraDoOrcamento = Problema{Tipo::ForaDoOrcamento, t.linha, t.offset, 0, 0, {}, 0};
            foraDoOrcamento->bytes = conta;
            foraDoOrcamento->tamanho = static_cast<int>(espaco.tamanho.value_or(0));
        }
        if (const blocos::Bloco* bloco = osBlocos.blocoDe(t.offset))
            osBlocos.muda(conexao, *bloco, t.offset, noArquivo, espaco.tipo,
                          std::move(foraDoOrcamento));
        else if (foraDoOrcamento)
            importacao.problemas.push_back(std::move(*foraDoOrcamento));
        if (espaco.tipo == "1") {
            if (const std::string fora = verificacao::caracteresDescartados(t.texto, doCodec);
                !fora.empty())
                problema(Tipo::CaracteresDescartados, t).caracteres = cp1252::paraUtf8(fora);
            for (std::string& aviso : ortografia::botoesEmPalavras(t.texto))
                problema(Tipo::BotaoNaPalavra, t).caracteres = std::move(aviso);
        }
        atualiza.reinicia();
        if (!noArquivo)
            atualiza.ligaNulo(1);  // no translation yet
        else
            atualiza.liga(1, std::string_view(cp1252::paraUtf8(t.texto)));
        atualiza.liga(2, lugar->rowid);
        atualiza.executa();
        ++importacao.gravadas;
    });
    osBlocos.relata(importacao.problemas, importacao.avisos);
    // Without a record or the exported texts, nothing tells a translator's change from an
    // older text: the file wins, and says over how many entries.
    if (importacao.semBase > 0)
        importacao.avisos.push_back(
            mensagens::formata(mensagens::kArquivoPrevalece, {std::to_string(importacao.semBase)}));
    if (estrito && (!importacao.problemas.empty() || !importacao.avisos.empty())) {
        importacao.gravadas = 0;
        return importacao;  // the transaction rolls back
    }
    transacao.conclui();
    return importacao;
}

Importacao importa(const std::string& arquivoCatalogo, int idioma,
                   const std::vector<Traducao>& traducoes, bool estrito, Conflitos conflitos,
                   const disco::Mapa* mapa, const funcoes::Progresso& progresso) {
    return importa(
        arquivoCatalogo, idioma,
        [&](const std::function<void(const Traducao&)>& cada) {
            for (const Traducao& t : traducoes)
                cada(t);
        },
        estrito, conflitos, mapa, progresso);
}

}  // namespace intercambio
