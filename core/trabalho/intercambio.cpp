#include "trabalho/intercambio.h"

#include <map>

#include "trabalho/blocos.h"

#include <algorithm>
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
    std::u16string texto;
    if (const auto bytes = funcoes::bytesDoHex(hex))
        funcoes::decodifica(*bytes, tipo == "1" ? 1 : 0, texto, tabelas);
    return texto;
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
    const std::string onde =
        formata(mensagens::kNaLinhaDoArquivo, {std::to_string(p.linha), std::to_string(p.offset)});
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
                              {std::to_string(p.bytes), std::to_string(p.bytes - p.tamanho),
                               std::to_string(p.tamanho), std::to_string(p.bloco),
                               std::to_string(p.foraDoBloco), std::to_string(p.capacidadeDoBloco)})
                    : formata(mensagens::kForaDoOrcamento,
                              {std::to_string(p.bytes), std::to_string(p.bytes - p.tamanho),
                               std::to_string(p.tamanho)}),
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
        case Problema::Tipo::GrandeDemais:
            return comDestino(formata(mensagens::kTraducaoGrandeDemais, {std::to_string(p.bytes)}),
                              mensagens::kNaoImportada);
    }
    return onde;
}

namespace {

// An entry of the text table as the import needs it.
struct Espaco {
    std::int64_t rowid;
    std::string tipo;
    std::int64_t tamanho;
    std::size_t entradas;  // how many entries have this Offset
    std::string texto;     // the translation now, Windows-1252
    bool semTexto;         // none yet (NULL)
};

// Every entry of `tabela` by its Offset, each with its translation now.
std::unordered_map<std::int64_t, Espaco> leEspacos(sqlite::Conexao& conexao, const char* tabela) {
    std::unordered_map<std::int64_t, Espaco> espacos;
    espacos.reserve(static_cast<std::size_t>(tabelas::quantas(conexao, tabela)));
    tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::DaTabela, true);
    for (tabelas::Entrada e; leitor.proxima(e);) {
        if (!e.offset) continue;  // no Offset to match
        const auto [lugar, novo] =
            espacos.try_emplace(*e.offset, Espaco{e.rowid, std::move(e.tipo), e.tamanho.value_or(0),
                                                  0, std::move(e.texto), e.semTexto});
        ++lugar->second.entradas;
    }
    return espacos;
}

// The game's text of each slot as the files write it, for the entries of a file without this
// program's mark; read only when there is one.
std::unordered_map<std::int64_t, std::string> leOriginais(
    sqlite::Conexao& conexao, const std::unordered_map<std::int64_t, Espaco>& espacos,
    const funcoes::TabelasDoCodec& doCodec) {
    std::unordered_map<std::int64_t, std::string> originais;
    tabelas::Leitor leitor(conexao, tabelas::kOrig, tabelas::Leitor::Ordem::DaTabela, true);
    for (tabelas::Entrada e; leitor.proxima(e);) {
        if (!e.offset || originais.contains(*e.offset)) continue;
        const auto espaco = espacos.find(*e.offset);
        if (espaco == espacos.end()) continue;
        originais.emplace(
            *e.offset, originalLegivel(decodificaOriginal(e.texto, espaco->second.tipo, doCodec)));
    }
    return originais;
}

// Two translations are the same when their texts are: a file that cannot mark an erased entry
// gives none for it, and that is no change.
bool iguais(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.value_or(std::string()) == b.value_or(std::string());
}

// The texts each file's entries were exported with, from the catalogue's record of that
// export; an id the catalogue has no record of for this table is a warning, and its entries
// fall back to what the file keeps.
using Bases = std::unordered_map<std::int64_t, std::optional<std::string>>;
std::unordered_map<std::string, Bases> leRegistros(sqlite::Conexao& conexao, const char* tabela,
                                                   const std::vector<Traducao>& traducoes,
                                                   std::vector<std::string>& avisos) {
    std::unordered_map<std::string, Bases> registros;
    std::unordered_map<std::string, bool> vistos;
    for (const Traducao& t : traducoes) {
        if (t.exportacao.empty() || !vistos.try_emplace(t.exportacao, true).second) continue;
        const auto registro = exportacoes::procura(conexao, t.exportacao);
        if (!registro)
            avisos.push_back(
                mensagens::formata(mensagens::kExportacaoDesconhecida, {t.exportacao}));
        else if (registro->tabela != tabela)
            avisos.push_back(mensagens::formata(mensagens::kExportacaoDeOutraTabela,
                                                {t.exportacao, registro->tabela, tabela}));
        else
            registros.emplace(t.exportacao, exportacoes::textos(conexao, t.exportacao));
    }
    return registros;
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
        if (pendente) pendentes_[bloco.numero].push_back(std::move(*pendente));
    }

    // The waiting problems of every block that the import left over its room, among `problemas`
    // in the order of their lines.
    void relata(std::vector<Problema>& problemas) const {
        for (const blocos::Bloco& b : blocos_) {
            const auto pendentes = pendentes_.find(b.numero);
            if (pendentes == pendentes_.end()) continue;
            const auto textos = textos_.find(b.numero);
            const blocos::Disposicao d = blocos::dispoe(b, textos->second, '\0');
            if (d.cabe()) continue;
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
};

}  // namespace

std::string semPreenchimento(std::string legivel) {
    // The padding as the files write it: zero bytes as escapes, spaces of either width.
    for (bool tirou = true; tirou;) {
        tirou = false;
        for (const std::string_view fim :
             {std::string_view("\\x00"), std::string_view(" "), std::string_view("\u3000")})
            if (legivel.ends_with(fim)) {
                legivel.resize(legivel.size() - fim.size());
                tirou = true;
            }
    }
    return legivel;
}

std::u16string originalSemPreenchimento(const std::u16string& original) {
    std::u16string texto = kana::comKanaReal(original);
    while (!texto.empty() &&
           (texto.back() == u'\0' || texto.back() == u' ' || texto.back() == u'\u3000'))
        texto.pop_back();
    return texto;
}

std::string originalLegivel(const std::u16string& original) {
    return funcoes::legivel(originalSemPreenchimento(original));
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

Importacao importa(const std::string& arquivoCatalogo, int idioma,
                   const std::vector<Traducao>& traducoes, bool estrito, Conflitos conflitos,
                   const funcoes::Progresso& progresso) {
    // The characters that the double-byte kind writes through the catalogue's remap.
    const funcoes::TabelasDoCodec doCodec = catalogo::tabelasDoCodec(arquivoCatalogo);
    using Tipo = Problema::Tipo;
    const char* const tabela = tabelas::deTraducao(idioma);
    BlocosDaImportacao osBlocos(arquivoCatalogo, tabela, doCodec);
    sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kImportacaoFalhou, arquivoCatalogo));
    sqlite::Transacao transacao(conexao);
    const std::unordered_map<std::int64_t, Espaco> espacos = leEspacos(conexao, tabela);
    Importacao importacao;
    const auto registros = leRegistros(conexao, tabela, traducoes, importacao.avisos);
    const bool semMarca = std::any_of(traducoes.begin(), traducoes.end(),
                                      [](const Traducao& t) { return !t.marcada; });
    const auto originais = semMarca ? leOriginais(conexao, espacos, doCodec)
                                    : std::unordered_map<std::int64_t, std::string>{};
    sqlite::Instrucao atualiza(
        conexao, std::string("update ") + tabela + " set Texto = ? where _rowid_ = ?", tabela);
    const auto problema = [&](Tipo tipo, const Traducao& t) -> Problema& {
        return importacao.problemas.emplace_back(Problema{tipo, t.linha, t.offset, 0, 0, {}, 0});
    };
    // The text the entry was exported with: from the catalogue's record of its export, or else
    // from the file; nothing when neither has it.
    const auto baseDe = [&](const Traducao& t) -> std::optional<std::optional<std::string>> {
        if (const auto registro = registros.find(t.exportacao); registro != registros.end()) {
            if (const auto base = registro->second.find(t.offset); base != registro->second.end())
                return base->second;
        }
        if (t.exportada) return std::optional<std::string>(*t.exportada);
        return std::nullopt;
    };
    // The last translation of each Offset in the file, which is the one taken.
    std::unordered_map<std::int64_t, const Traducao*> ultima;
    ultima.reserve(traducoes.size());
    for (const Traducao& t : traducoes)
        ultima[t.offset] = &t;
    for (const Traducao& t : traducoes) {
        if (progresso)
            progresso(&t - traducoes.data(), static_cast<std::int64_t>(traducoes.size()));
        if (const Traducao* vale = ultima.at(t.offset); vale != &t) {
            problema(Tipo::RepetidaNoArquivo, t).outraLinha = vale->linha;
            continue;
        }
        const auto achado = espacos.find(t.offset);
        if (achado == espacos.end()) {
            problema(Tipo::OffsetDesconhecido, t);
            continue;
        }
        if (t.esvaziada || t.plural) {
            problema(t.plural ? Tipo::Plural : Tipo::Esvaziada, t);
            continue;
        }
        if (!t.marcada) {  // another tool's key is an Offset only when the original agrees
            const auto original = originais.find(t.offset);
            if (!t.fonte) {
                problema(Tipo::SemOriginal, t);
                continue;
            }
            const std::string doArquivo = semPreenchimento(*t.fonte);
            if (original == originais.end() || original->second != doArquivo) {
                Problema& p = problema(Tipo::OutroOriginal, t);
                p.caracteres = original == originais.end() ? std::string() : original->second;
                p.noArquivo = doArquivo;
                continue;
            }
        }
        if (t.provisoria) {
            problema(Tipo::Provisoria, t);
            continue;
        }
        const Espaco& espaco = achado->second;
        if (espaco.entradas > 1) {
            problema(Tipo::OffsetRepetido, t).entradas = espaco.entradas;
            continue;
        }
        const std::optional<std::string> noArquivo =
            t.texto.empty() && !t.apagada ? std::nullopt : std::optional<std::string>(t.texto);
        const std::optional<std::string> agora =
            espaco.semTexto ? std::nullopt : std::optional<std::string>(espaco.texto);
        const auto base = baseDe(t);
        if (base && iguais(noArquivo, *base)) {  // the file did not change it
            ++importacao.inalteradas;
            continue;
        }
        if (noArquivo == agora || (t.texto.empty() && iguais(noArquivo, agora))) {
            ++importacao.iguais;  // the same on both sides
            continue;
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
            if (conflitos != Conflitos::Arquivo) continue;
        }
        if (!base) ++importacao.semBase;
        if (t.texto.size() > kMaiorTraducao) {
            problema(Tipo::GrandeDemais, t).bytes = static_cast<int>(kMaiorTraducao);
            continue;
        }
        if (!t.semByte.empty()) problema(Tipo::SemByte, t).caracteres = t.semByte;
        const int conta = funcoes::contabytes(t.texto, espaco.tipo, doCodec);
        std::optional<Problema> foraDoOrcamento;
        if (conta > espaco.tamanho) {
            foraDoOrcamento = Problema{Tipo::ForaDoOrcamento, t.linha, t.offset, 0, 0, {}, 0};
            foraDoOrcamento->bytes = conta;
            foraDoOrcamento->tamanho = static_cast<int>(espaco.tamanho);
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
        atualiza.liga(2, espaco.rowid);
        atualiza.executa();
        ++importacao.gravadas;
    }
    osBlocos.relata(importacao.problemas);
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

}  // namespace intercambio
