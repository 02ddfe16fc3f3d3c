/*
 * Reads the entries of the catalogue's tables and judges their fields, whichever way a row
 * arrives. `Leitor` walks a whole table, `LeitorPorLinha` fetches one row by its rowid, and
 * `entradaDoRegistro` takes the current record of a query; the three end in `julgaInteiro` and
 * `concluiJulgamento`, so the same value gets the same verdict. A bad field does not stop the
 * reading: it becomes a defect in the entry, which `descreve` words later.
 */
#include "catalogo/tabelas.h"

#include "base/cp1252.h"
#include "base/mensagens.h"

namespace tabelas {
namespace {

using mensagens::formata;

// `leEntrada` reads by these positions: 0 the rowid, 1 Offset, 2 Tipo, 3 Tamanho, 4 Texto when
// asked for. The table's name is joined into the text because SQLite cannot bind a name.
std::string instrucao(const char* tabela, Leitor::Ordem ordem, bool comTexto) {
    return std::string("select _rowid_, Offset, Tipo, Tamanho") + (comTexto ? ", Texto" : "") +
           " from " + tabela + (ordem == Leitor::Ordem::PorOffset ? " order by Offset" : "");
}

// A column's value as stored, in UTF-8 as a query's field words it; nothing for NULL.
std::optional<std::string> valorDaColuna(const sqlite::Instrucao& leitura, int coluna) {
    // NULL stays apart from an empty text. Reals, texts and blobs share the default case, where
    // SQLite gives a real in its text form.
    switch (leitura.tipo(coluna)) {
        case sqlite::Instrucao::Tipo::Nulo:
            return std::nullopt;
        case sqlite::Instrucao::Tipo::Inteiro:
            return std::to_string(leitura.inteiro(coluna));
        default:
            return cp1252::paraUtf8(cp1252::deUtf8(leitura.texto(coluna)));
    }
}

// Judges the integer field `campo` of `entrada`: `lido` is the integer it stores, if any;
// `valor` gives its stored value for the defect.
template <typename Valor>
void julgaInteiro(Entrada& entrada, Campo campo, std::optional<std::int64_t>& destino,
                  std::optional<std::int64_t> lido, Valor&& valor) {
    // `valor` is called only for a refused field, so good rows do not pay for building its text.
    // NULL, a wrong type and a number out of range all end in the defect below.
    if (lido && naFaixa(campo, *lido)) {
        destino = lido;
        return;
    }
    // Readers fill the same `Entrada` row after row, so the value of an earlier row must not stay.
    destino.reset();
    entrada.defeitos.push_back({entrada.indice, std::nullopt, campo, valor()});
}

// Judges the Tipo of `entrada`, NULL when `tipoNulo`, and gives every defect the entry's
// Offset.
void concluiJulgamento(Entrada& entrada, bool tipoNulo) {
    // The comparison is with the exact text: "1" passes, while "01" and " 1" become defects.
    if (tipoNulo || (entrada.tipo != "0" && entrada.tipo != "1"))
        entrada.defeitos.push_back(
            {entrada.indice, std::nullopt, Campo::Tipo,
             tipoNulo ? std::nullopt : std::optional(cp1252::paraUtf8(entrada.tipo))});
    // Filled in last, when Offset has been judged. If Offset itself was refused this stays empty,
    // and `onde` falls back to the entry's place in the list.
    for (Defeito& d : entrada.defeitos)
        d.offset = entrada.offset;
}

}  // namespace

const char* deTraducao(int idioma) {
    // Any value other than 1 gives `kPort`.
    return idioma == 1 ? kEsp : kPort;
}

const char* nomeDe(Campo campo) {
    switch (campo) {
        case Campo::Offset:
            return "Offset";
        case Campo::Tipo:
            return "Tipo";
        case Campo::Tamanho:
            return "Tamanho";
    }
    return "";
}

// Both limits belong to the range.
bool naFaixa(Campo campo, std::int64_t valor) {
    switch (campo) {
        case Campo::Offset:
            return valor >= kMenorOffset && valor <= kMaiorOffset;
        case Campo::Tamanho:
            return valor >= kMenorTamanho && valor <= kMaiorTamanho;
        case Campo::Tipo:
            return false;  // not an integer field
    }
    return false;
}

std::string valorMostrado(const std::optional<std::string>& valor) {
    // The quotes keep an empty text, shown as '', apart from NULL, which gets the wording of
    // `kVazio`.
    return valor ? "'" + *valor + "'" : std::string(mensagens::kVazio);
}

std::string campoInvalido(std::string_view nome, const std::optional<std::string>& valor) {
    return formata(mensagens::kCampoInvalido, {std::string(nome), valorMostrado(valor)});
}

std::string onde(std::size_t entrada, const std::optional<std::int64_t>& offset) {
    return offset ? formata(mensagens::kNaPosicao, {std::to_string(*offset)})
                  : formata(mensagens::kNaLinhaDaLista, {std::to_string(entrada)});
}

std::string oque(const Defeito& d) {
    if (d.campo == Campo::Tipo)
        return formata(mensagens::kTipoDesconhecido, {valorMostrado(d.valor)});
    return campoInvalido(nomeDe(d.campo), d.valor);
}

std::string descreve(const Defeito& d) {
    return onde(d.entrada, d.offset) + ": " + oque(d);
}

std::optional<std::string> valorGuardado(const catalogo::Campo& campo) {
    if (campo.vazio()) return std::nullopt;
    return cp1252::paraUtf8(campo.comoTexto());
}

Leitor::Leitor(sqlite::Conexao& conexao, const char* tabela, Ordem ordem, bool comTexto)
    : leitura_(conexao, instrucao(tabela, ordem, comTexto), tabela), comTexto_(comTexto) {}

namespace {

// The entry of the reading's current row (the columns `instrucao` selects), as every reader reads
// one.
void leEntrada(const sqlite::Instrucao& leitura, bool comTexto, Entrada& entrada) {
    entrada.rowid = leitura.inteiro(0);
    entrada.defeitos.clear();
    // Only a value stored as an integer counts: the text '12' gives nothing here, although SQLite
    // would convert it, and so becomes a defect that shows '12'.
    const auto inteiro = [&](int coluna) {
        return leitura.tipo(coluna) == sqlite::Instrucao::Tipo::Inteiro
                   ? std::optional(leitura.inteiro(coluna))
                   : std::nullopt;
    };
    // Offset, Tamanho and then Tipo is the order in which an entry's defects are listed.
    julgaInteiro(entrada, Campo::Offset, entrada.offset, inteiro(1),
                 [&] { return valorDaColuna(leitura, 1); });
    julgaInteiro(entrada, Campo::Tamanho, entrada.tamanho, inteiro(3),
                 [&] { return valorDaColuna(leitura, 3); });
    entrada.tipo = cp1252::deUtf8(leitura.texto(2));
    concluiJulgamento(entrada, leitura.tipo(2) == sqlite::Instrucao::Tipo::Nulo);
    // NULL and an empty text both leave `texto` empty; this flag tells them apart. It is false
    // when the text was not asked for.
    entrada.semTexto = comTexto && leitura.tipo(4) == sqlite::Instrucao::Tipo::Nulo;
    if (comTexto)
        entrada.texto = cp1252::deUtf8(leitura.texto(4));
    else
        entrada.texto.clear();
}

}  // namespace

bool Leitor::proxima(Entrada& entrada) {
    // At the end of the table `entrada` keeps the last row read, so callers go by the returned
    // value.
    if (!leitura_.passo()) return false;
    entrada.indice = lidas_++;
    leEntrada(leitura_, comTexto_, entrada);
    return true;
}

// The condition can be appended only because `DaTabela` adds no "order by", which would have to
// come after it.
LeitorPorLinha::LeitorPorLinha(sqlite::Conexao& conexao, const char* tabela)
    : leitura_(conexao, instrucao(tabela, Leitor::Ordem::DaTabela, true) + " where _rowid_ = ?",
               tabela) {}

bool LeitorPorLinha::le(std::int64_t rowid, Entrada& entrada) {
    // The previous call stopped on its row without finishing the statement, and SQLite refuses to
    // bind a statement in that state, so the reset comes first.
    leitura_.reinicia();
    leitura_.liga(1, rowid);
    if (!leitura_.passo()) return false;
    leEntrada(leitura_, true, entrada);
    return true;
}

// Fills only the index, the judged fields and the defects; the rowid and the text keep their
// initial values.
Entrada entradaDoRegistro(catalogo::Consulta& consulta, std::size_t indice) {
    Entrada entrada;
    entrada.indice = indice;
    for (const Campo campo : {Campo::Offset, Campo::Tamanho}) {
        const catalogo::Campo lido = consulta.campo(nomeDe(campo));
        julgaInteiro(entrada, campo, campo == Campo::Offset ? entrada.offset : entrada.tamanho,
                     lido.inteiroSePossivel(), [&] { return valorGuardado(lido); });
    }
    const catalogo::Campo tipo = consulta.campo("Tipo");
    entrada.tipo = tipo.comoTexto();
    concluiJulgamento(entrada, tipo.vazio());
    return entrada;
}

sqlite::Conexao conectaParaAlterar(const std::string& arquivo) {
    // The connection cannot be copied; it can be returned because it is built directly in the
    // caller's object.
    return sqlite::Conexao(arquivo, sqlite::Abertura::Existente,
                           sqlite::redacaoCom(mensagens::kCatalogoNaoAlterado, arquivo));
}

bool existe(sqlite::Conexao& conexao, const char* nome) {
    // The name is compared exactly, capitals included, and a view of that name does not count.
    sqlite::Instrucao consulta(
        conexao, "select 1 from sqlite_master where type = 'table' and name = ?", nome);
    consulta.liga(1, std::string_view(nome));
    return consulta.passo();
}

std::int64_t quantas(sqlite::Conexao& conexao, const char* tabela) {
    sqlite::Instrucao conta(conexao, std::string("select count(*) from ") + tabela, tabela);
    return conta.passo() ? conta.inteiro(0) : 0;
}

}  // namespace tabelas
