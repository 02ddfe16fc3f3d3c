/*
 * Keeps, in a table of the catalogue, a remap from single Windows-1252 characters to two-byte
 * codes, and lists, edits, imports and exports it. leRemapa turns the rows into a
 * funcoes::Acentos, against which define and importa test a new pair before grava stores it. Text
 * from outside passes through umCaractere and par, which throw funcoes::Erro on bad input. Each
 * change runs in one transaction, whose conclui is reached only when nothing has thrown.
 */
#include "catalogo/acentos.h"

#include <fstream>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "catalogo/tbl.h"
#include "disco/arquivo.h"
#include "texto/acentos.h"
#include "texto/codec.h"

namespace acentos {
namespace {

using mensagens::formata;

constexpr const char* kTabela = "acentos";

// The Windows-1252 byte of a text that must be one character.
unsigned char umCaractere(const std::string& utf8) {
    const std::string byte = cp1252::deUtf8(utf8);
    // A "?" counts only when the text itself was "?", so a character that merely converts to it is
    // refused, as is text that gives more than one byte, such as "ab".
    if (cp1252::primeiroMalformado(utf8) || byte.size() != 1 || (byte == "?" && utf8 != "?"))
        throw funcoes::Erro(formata(mensagens::kAcentoNaoEhUmCaractere, {utf8}));
    return static_cast<unsigned char>(byte[0]);
}

// The two bytes of a hex string of exactly four digits.
std::pair<unsigned char, unsigned char> par(const std::string& hex) {
    // The length is tested before decoding, so "816" is refused outright; "8163" gives 0x81 as the
    // first byte and 0x63 as the second.
    const auto bytes = hex.size() == 4 ? funcoes::bytesDoHex(hex) : std::nullopt;
    if (!bytes) throw funcoes::Erro(formata(mensagens::kAcentoHexInvalido, {hex}));
    return {static_cast<unsigned char>((*bytes)[0]), static_cast<unsigned char>((*bytes)[1])};
}

// The table's rows, checked as a remap is.
funcoes::Acentos leRemapa(sqlite::Conexao& conexao, std::vector<Acento>* linhas = nullptr) {
    funcoes::Acentos remapa;
    // A catalogue without the table has an empty remap, which is not an error.
    if (!tabelas::existe(conexao, kTabela)) return remapa;
    sqlite::Instrucao le(conexao, "select Caractere, Bytes from acentos order by Caractere",
                         kTabela);
    while (le.passo()) {
        const std::string caractere(le.texto(0)), hex(le.texto(1));
        const auto [lider, segundo] = par(hex);
        remapa.define(umCaractere(caractere), lider, segundo);
        // Decoding and rewriting the hex gives listed rows one spelling; value() cannot fail here,
        // since par has already decoded the same text.
        if (linhas)
            linhas->push_back({caractere, funcoes::hexDosBytes(funcoes::bytesDoHex(hex).value())});
    }
    return remapa;
}

// Adds the remap, or refuses it naming the character.
void acrescenta(funcoes::Acentos& remapa, unsigned char c, const std::string& caractere,
                unsigned char lider, unsigned char segundo) {
    // Asking first lets the error name the character; the define that follows makes later pairs be
    // tested against this one too.
    if (const auto porque = remapa.recusa(c, lider, segundo))
        throw funcoes::Erro(formata(mensagens::kAcentoRecusado, {caractere, *porque}));
    remapa.define(c, lider, segundo);
}

void criaTabela(sqlite::Conexao& conexao) {
    conexao.executa(
        "create table if not exists acentos (Caractere TEXT PRIMARY KEY, Bytes TEXT NOT NULL)");
}

void grava(sqlite::Conexao& conexao, unsigned char caractere, unsigned char lider,
           unsigned char segundo) {
    // Caractere is the primary key, so a character already present gets new bytes instead of a
    // second row.
    sqlite::Instrucao insere(
        conexao, "insert or replace into acentos (Caractere, Bytes) values (?, ?)", kTabela);
    insere.liga(1,
                std::string_view(cp1252::paraUtf8(std::string(1, static_cast<char>(caractere)))));
    insere.liga(2, std::string_view(funcoes::hexDosBytes(
                       std::string{static_cast<char>(lider), static_cast<char>(segundo)})));
    insere.executa();
}

}  // namespace

std::vector<Acento> lista(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    std::vector<Acento> linhas;
    leRemapa(conexao, &linhas);
    return linhas;
}

funcoes::Acentos carrega(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    return leRemapa(conexao);
}

void define(const std::string& catalogo, const std::string& caractere, const std::string& hex) {
    // Both texts are checked before the catalogue is opened, so malformed input never touches it.
    const unsigned char c = umCaractere(caractere);
    const auto [lider, segundo] = par(hex);
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    funcoes::Acentos remapa = leRemapa(conexao);
    acrescenta(remapa, c, caractere, lider, segundo);
    criaTabela(conexao);
    grava(conexao, c, lider, segundo);
    transacao.conclui();
}

void remove(const std::string& catalogo, const std::string& caractere) {
    // Called only for its throw: text that is not one character gets that error rather than the
    // one for an absent accent.
    umCaractere(caractere);
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    if (tabelas::existe(conexao, kTabela)) {
        sqlite::Instrucao apaga(conexao, "delete from acentos where Caractere = ?", kTabela);
        apaga.liga(1, std::string_view(caractere));
        apaga.executa();
    }
    if (conexao.alteradas() == 0)
        throw funcoes::Erro(formata(mensagens::kAcentoAusente, {caractere}));
    transacao.conclui();
}

Importacao importa(const std::string& catalogo, const std::string& arquivoTbl) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    funcoes::Acentos remapa = leRemapa(conexao);
    criaTabela(conexao);
    Importacao resultado;
    // Marks characters given by this file only, so a row already in the table does not make its
    // line a repeat.
    std::array<bool, 256> dados{};
    tbl::paraCadaLinha(arquivoTbl, [&](std::size_t numero, const std::string& linha) {
        // Splitting at the first '=' leaves the character free to be '=' itself: "8163==" gives
        // "8163" and "=".
        const std::size_t igual = linha.find('=');
        if (igual == std::string::npos)
            throw funcoes::Erro(std::string(mensagens::kAcentoSemIgual));
        const std::string hex = linha.substr(0, igual), caractere = linha.substr(igual + 1);
        const unsigned char c = umCaractere(caractere);
        // Such a character is noted with its line number and skipped, not refused; the return ends
        // this line only, and its code is not even parsed.
        if (funcoes::escritoNoDuploByte(c)) {
            resultado.deixados.push_back(
                formata(mensagens::kAcentoDeixado, {std::to_string(numero), caractere}));
            return;
        }
        if (dados[c]) throw funcoes::Erro(formata(mensagens::kAcentoRepetido, {caractere}));
        dados[c] = true;
        const auto [lider, segundo] = par(hex);
        acrescenta(remapa, c, caractere, lider, segundo);
        grava(conexao, c, lider, segundo);
        ++resultado.importados;
    });
    transacao.conclui();
    return resultado;
}

std::size_t exporta(const std::string& catalogo, const arquivo::Destino& tbl) {
    const std::vector<Acento> linhas = lista(catalogo);
    // Each row is written code first, then '=' and the character, the order importa splits; the
    // count returned leaves out this heading.
    std::string texto = std::string(mensagens::kCabecalhoTbl) + '\n';
    for (const Acento& a : linhas)
        texto += a.bytes + '=' + a.caractere + '\n';
    arquivo::gravaInteiro(tbl, texto);
    return linhas.size();
}

}  // namespace acentos
