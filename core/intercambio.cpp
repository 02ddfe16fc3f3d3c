/*
 * Takes the translations of one catalogue table out as lines, and puts edited ones back. Export
 * joins each row with its original text by Offset. Import looks each Offset up, gathers problems
 * instead of stopping at the first, and writes within one transaction, which strict mode gives up
 * if there was a problem. The problems it returns are turned into messages by descreve, which
 * needs the same strict setting to tell correctly what became of the line.
 */
#include "intercambio.h"

#include <map>

#include "catalogue.h"
#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"
#include "sqlite.h"
#include "verificacao.h"

namespace intercambio {
namespace {

// Any number other than 1 means port.
const char* tabelaDe(int idioma) {
    return idioma == 1 ? "Esp" : "port";
}

// Hex with a bad pair gives an empty text, so one damaged original does not stop the export.
std::u16string decodificaOriginal(const std::string& hex, const std::string& tipo) {
    std::u16string texto;
    if (const auto bytes = funcoes::bytesDoHex(hex))
        funcoes::decodifica(*bytes, tipo == "1" ? 1 : 0, texto);
    return texto;
}

}  // namespace

std::vector<Linha> exporta(const std::string& arquivoCatalogo, int idioma) {
    catalogo::Catalogo catalogo(arquivoCatalogo);
    catalogo.selecionaOrig();
    std::map<std::int64_t, std::string> originais;
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    // The originals are copied out first because the same query object is read again for the
    // translations. Rows whose Offset is not an integer are passed over, and of several with one
    // Offset the first is kept.
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo())
        if (auto offset = tabela.campo("Offset").inteiroSePossivel())
            originais.emplace(*offset, catalogo.textoAtual());

    catalogo.selecionatabela(idioma);
    std::vector<Linha> linhas;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo()) {
        Linha linha{catalogo.offsetAtual(),
                    catalogo.tipoAtual(),
                    catalogo.tamanhoAtual(),
                    {},
                    catalogo.textoAtual()};
        // Decoded by the type in the translation's row, not the one in Orig. A row with no
        // original keeps an empty one.
        if (auto original = originais.find(linha.offset); original != originais.end())
            linha.original = decodificaOriginal(original->second, linha.tipo);
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

std::string descreve(const Problema& p, bool estrito) {
    using mensagens::formata;
    const std::string onde =
        formata(mensagens::kNaLinhaDoArquivo, {std::to_string(p.linha), std::to_string(p.offset)});
    // Strict mode leaves the ending out, since nothing is stored then and "written anyway" would
    // be untrue.
    const auto comDestino = [&](const std::string& oque, std::string_view destino) {
        return onde + ": " + oque + (estrito ? "" : "; " + std::string(destino));
    };
    switch (p.tipo) {
        case Problema::Tipo::OffsetDesconhecido:
            return comDestino(std::string(mensagens::kOffsetDesconhecido), mensagens::kNaoImportada);
        case Problema::Tipo::ForaDoOrcamento:
            // The values are the bytes needed, the excess and the room: 12 bytes in a slot of 10
            // give 12, 2 and 10.
            return comDestino(formata(mensagens::kForaDoOrcamento,
                                      {std::to_string(p.bytes), std::to_string(p.bytes - p.tamanho),
                                       std::to_string(p.tamanho)}),
                              mensagens::kGravadaMesmoAssim);
        case Problema::Tipo::CaracteresDescartados:
            return comDestino(formata(mensagens::kDescartadosNaImportacao, {p.caracteres}),
                              mensagens::kGravadaMesmoAssim);
    }
    return onde;
}

Importacao importa(const std::string& arquivoCatalogo, int idioma,
                   const std::vector<Traducao>& traducoes, bool estrito) {
    // Reading the table first also reports a missing or broken catalogue in the usual words.
    catalogo::Catalogo catalogo(arquivoCatalogo);
    catalogo.selecionatabela(idioma);

    sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                            [&](const sqlite::Falha& f) {
                                return mensagens::formata(
                                    mensagens::kImportacaoFalhou,
                                    {arquivoCatalogo, sqlite::emPortugues(f)});
                            });
    sqlite::Transacao transacao(conexao);
    const std::string tabela = tabelaDe(idioma);
    // Both statements are prepared once and reset before each use with new values.
    sqlite::Instrucao espaco(conexao, "select Tipo, Tamanho from " + tabela + " where Offset = ?");
    sqlite::Instrucao atualiza(conexao, "update " + tabela + " set Texto = ? where Offset = ?");
    Importacao importacao;
    for (const Traducao& t : traducoes) {
        espaco.reinicia();
        espaco.liga(1, t.offset);
        if (!espaco.passo()) {
            // The only problem that keeps a line from being written; the two below are noted and
            // the update goes on.
            importacao.problemas.push_back(
                {Problema::Tipo::OffsetDesconhecido, t.linha, t.offset, 0, 0, {}});
            continue;
        }
        const std::string tipo(espaco.texto(0));
        const auto tamanho = static_cast<int>(espaco.inteiro(1));
        // Counted on the Windows-1252 text, before the conversion to UTF-8 for storage, where an
        // accented letter takes more than one byte.
        const int conta = funcoes::contabytes(t.texto, tipo);
        if (conta > tamanho)
            importacao.problemas.push_back(
                {Problema::Tipo::ForaDoOrcamento, t.linha, t.offset, conta, tamanho, {}});
        // Looked for only in double-byte slots. One line can yield both this problem and the one
        // above.
        if (tipo == "1")
            if (const std::string fora = verificacao::caracteresDescartados(t.texto); !fora.empty())
                importacao.problemas.push_back({Problema::Tipo::CaracteresDescartados, t.linha,
                                                t.offset, 0, 0, cp1252::paraUtf8(fora)});
        atualiza.reinicia();
        atualiza.liga(1, std::string_view(cp1252::paraUtf8(t.texto)));
        atualiza.liga(2, t.offset);
        atualiza.executa();
        // Counts lines, not slots: an Offset given twice counts 2, and the later text stays.
        ++importacao.gravadas;
    }
    // Ends the last lookup, which may still stand on a row, before the transaction is closed.
    espaco.reinicia();
    if (estrito && !importacao.problemas.empty()) {
        // The updates did run, but none will last, so the count must say 0.
        importacao.gravadas = 0;
        return importacao;  // the transaction rolls back
    }
    transacao.conclui();
    return importacao;
}

}  // namespace intercambio
