#include "trabalho/intercambio.h"

#include <map>

#include "trabalho/blocos.h"

#include <algorithm>
#include <unordered_map>

#include "base/cp1252.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "texto/codec.h"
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
                   const std::function<void(const Linha&)>& cada) {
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
    std::size_t indice = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        tabelas::Entrada entrada = tabelas::entradaDoRegistro(tabela, indice);
        if (!entrada.defeitos.empty()) {
            exportacao.defeitos.insert(exportacao.defeitos.end(), entrada.defeitos.begin(),
                                       entrada.defeitos.end());
            continue;
        }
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
            return comDestino(formata(mensagens::kForaDoOrcamento,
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
            return comDestino(formata(mensagens::kConflito, {p.caracteres}),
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
    std::string texto;     // the translation now, Windows-1252, when it is asked for
};

// Every entry of `tabela` by its Offset; with `comTexto`, each with its translation now.
std::unordered_map<std::int64_t, Espaco> leEspacos(sqlite::Conexao& conexao, const char* tabela,
                                                   bool comTexto) {
    std::unordered_map<std::int64_t, Espaco> espacos;
    espacos.reserve(static_cast<std::size_t>(tabelas::quantas(conexao, tabela)));
    tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::DaTabela, comTexto);
    for (tabelas::Entrada e; leitor.proxima(e);) {
        if (!e.offset) continue;  // no Offset to match
        const auto [lugar, novo] = espacos.try_emplace(
            *e.offset, Espaco{e.rowid, std::move(e.tipo), e.tamanho.value_or(0), 0,
                              std::move(e.texto)});
        ++lugar->second.entradas;
    }
    return espacos;
}

}  // namespace

Importacao importa(const std::string& arquivoCatalogo, int idioma,
                   const std::vector<Traducao>& traducoes, bool estrito) {
    // The characters that the double-byte kind writes through the catalogue's remap.
    const funcoes::TabelasDoCodec doCodec = catalogo::tabelasDoCodec(arquivoCatalogo);
    using Tipo = Problema::Tipo;
    sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kImportacaoFalhou, arquivoCatalogo));
    sqlite::Transacao transacao(conexao);
    const char* const tabela = tabelas::deTraducao(idioma);
    // The translations stored now matter only to those that carry the text they were exported
    // with (a file made by this program's export).
    const bool comExportadas =
        std::any_of(traducoes.begin(), traducoes.end(),
                    [](const Traducao& t) { return t.exportada.has_value(); });
    const std::unordered_map<std::int64_t, Espaco> espacos =
        leEspacos(conexao, tabela, comExportadas);
    sqlite::Instrucao atualiza(conexao,
                               std::string("update ") + tabela + " set Texto = ? where _rowid_ = ?",
                               tabela);
    Importacao importacao;
    const auto problema = [&](Tipo tipo, const Traducao& t) -> Problema& {
        return importacao.problemas.emplace_back(Problema{tipo, t.linha, t.offset, 0, 0, {}, 0});
    };
    // The last translation of each Offset in the file, which is the one taken.
    std::unordered_map<std::int64_t, const Traducao*> ultima;
    ultima.reserve(traducoes.size());
    for (const Traducao& t : traducoes)
        ultima[t.offset] = &t;
    for (const Traducao& t : traducoes) {
        if (const Traducao* vale = ultima.at(t.offset); vale != &t) {
            problema(Tipo::RepetidaNoArquivo, t).outraLinha = vale->linha;
            continue;
        }
        const auto achado = espacos.find(t.offset);
        if (achado == espacos.end()) {
            problema(Tipo::OffsetDesconhecido, t);
            continue;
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
        if (t.exportada) {  // only what the file changed, and not what both sides changed
            if (t.texto == *t.exportada) {
                ++importacao.inalteradas;
                continue;
            }
            if (espaco.texto != *t.exportada) {
                problema(Tipo::Conflito, t).caracteres = cp1252::paraUtf8(espaco.texto);
                continue;
            }
        }
        if (t.texto.size() > kMaiorTraducao) {
            problema(Tipo::GrandeDemais, t).bytes = static_cast<int>(kMaiorTraducao);
            continue;
        }
        if (!t.semByte.empty()) problema(Tipo::SemByte, t).caracteres = t.semByte;
        const int conta = funcoes::contabytes(t.texto, espaco.tipo, doCodec);
        if (conta > espaco.tamanho) {
            Problema& p = problema(Tipo::ForaDoOrcamento, t);
            p.bytes = conta;
            p.tamanho = static_cast<int>(espaco.tamanho);
        }
        if (espaco.tipo == "1")
            if (const std::string fora = verificacao::caracteresDescartados(t.texto, doCodec);
                !fora.empty())
                problema(Tipo::CaracteresDescartados, t).caracteres = cp1252::paraUtf8(fora);
        atualiza.reinicia();
        if (t.texto.empty() && !t.apagada)
            atualiza.ligaNulo(1);  // no translation yet
        else
            atualiza.liga(1, std::string_view(cp1252::paraUtf8(t.texto)));
        atualiza.liga(2, espaco.rowid);
        atualiza.executa();
        ++importacao.gravadas;
    }
    if (estrito && !importacao.problemas.empty()) {
        importacao.gravadas = 0;
        return importacao;  // the transaction rolls back
    }
    transacao.conclui();
    return importacao;
}

}  // namespace intercambio
