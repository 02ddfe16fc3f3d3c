/*
 * Converts replacement records to rows of one table and back. `grava` flattens the lists of a
 * record into a text and a blob, and `ultima` rebuilds them with the matching `separa` functions,
 * so each pair has to change together. Both take their columns from `kColunas` and count positions
 * from its order. `grava` brings the table up to date before it inserts, while the reading
 * functions accept a missing table and change nothing.
 */
#include "catalogo/substituicoes.h"

#include "catalogo/tabelas.h"
#include "disco/setores.h"

namespace substituicoes {
namespace {

constexpr const char* kTabela = "substituicoes";
// Bytes that hold a sector's number in `Guardados`; with the 2,352 of its content, each stored
// sector takes 2,356.
constexpr std::size_t kNumeroDoSetor = 4;
constexpr auto kSetor = static_cast<std::size_t>(funcoes::kTamanhoSetor);

// The order matters: `grava` binds and `ultima` reads by position, with "Pendente" added after
// these twelve.
constexpr const char* kColunas =
    "\"Numero\", \"Caminho\", \"Lba\", \"Setores\", \"Tamanho\", \"NovoLba\", \"NovoTamanho\", "
    "\"TamanhoDaImagem\", \"NovoTamanhoDaImagem\", \"Deslocamento\", \"Espacos\", \"Guardados\"";

// Whether the table has the column "Pendente", which a table made by an older build lacks.
bool temPendente(sqlite::Conexao& conexao) {
    sqlite::Instrucao le(conexao,
                         "select count(*) from pragma_table_info('substituicoes') where name = "
                         "'Pendente'",
                         kTabela);
    return le.passo() && le.inteiro(0) > 0;
}

void criaTabela(sqlite::Conexao& conexao) {
    conexao.executa(
        "create table if not exists substituicoes (\"Numero\" INTEGER PRIMARY KEY, \"Caminho\" "
        "TEXT NOT NULL, \"Lba\" INTEGER NOT NULL, \"Setores\" INTEGER NOT NULL, \"Tamanho\" "
        "INTEGER NOT NULL, \"NovoLba\" INTEGER NOT NULL, \"NovoTamanho\" INTEGER NOT NULL, "
        "\"TamanhoDaImagem\" INTEGER NOT NULL, \"NovoTamanhoDaImagem\" INTEGER NOT NULL, "
        "\"Deslocamento\" INTEGER NOT NULL, \"Espacos\" TEXT NOT NULL, \"Guardados\" BLOB NOT "
        "NULL, \"Pendente\" INTEGER NOT NULL DEFAULT 0)");
    // "create table if not exists" leaves an existing table as it is, so the column is added
    // apart. SQLite accepts a new NOT NULL column only with a default that is not NULL.
    if (!temPendente(conexao))
        conexao.executa(
            "alter table substituicoes add column \"Pendente\" INTEGER NOT NULL DEFAULT 0");
}

std::string juntaEspacos(const std::vector<std::int64_t>& espacos) {
    std::string texto;
    // The offsets 100 and 2048 become "100,2048"; an empty list becomes an empty text, which
    // `separaEspacos` reads back as an empty list.
    for (const std::int64_t e : espacos)
        texto += (texto.empty() ? "" : ",") + std::to_string(e);
    return texto;
}

std::vector<std::int64_t> separaEspacos(std::string_view texto) {
    std::vector<std::int64_t> espacos;
    for (std::size_t p = 0; p < texto.size();) {
        // After the last comma `find` gives npos, which `min` cuts to the text's size. For
        // "100,2048", `fim` is 3 and then 8, and `p` goes 0, 4, 9, past the end, so the loop
        // stops.
        const std::size_t fim = std::min(texto.find(',', p), texto.size());
        espacos.push_back(std::stoll(std::string(texto.substr(p, fim - p))));
        p = fim + 1;
    }
    return espacos;
}

std::string juntaSetores(const std::vector<Setor>& setores) {
    std::string bytes;
    bytes.reserve(setores.size() * (kNumeroDoSetor + kSetor));
    for (const Setor& s : setores) {
        // Lowest byte first: sector 300 (0x12C) is written as 2C 01 00 00. Only the low 32 bits
        // are kept.
        for (std::size_t k = 0; k < kNumeroDoSetor; ++k)
            bytes += static_cast<char>(static_cast<std::uint64_t>(s.numero) >> (8 * k));
        // `separaSetores` advances by a fixed size, so the content must be exactly `kSetor` bytes
        // long or the sectors after it would be read out of place.
        bytes += s.bytes;
    }
    return bytes;
}

std::vector<Setor> separaSetores(std::string_view bytes) {
    std::vector<Setor> setores;
    for (std::size_t p = 0; p + kNumeroDoSetor + kSetor <= bytes.size();
         p += kNumeroDoSetor + kSetor) {
        std::int64_t numero = 0;
        // Goes from the highest byte to the lowest: 2C 01 00 00 gives 0, 0, 1 and then 1 * 256 +
        // 44 = 300. The cast to unsigned char keeps bytes from 0x80 up from turning negative.
        for (std::size_t k = kNumeroDoSetor; k-- > 0;)
            numero = numero << 8 | static_cast<unsigned char>(bytes[p + k]);
        setores.push_back({numero, std::string(bytes.substr(p + kNumeroDoSetor, kSetor))});
    }
    return setores;
}

}  // namespace

std::int64_t grava(sqlite::Conexao& conexao, const Registro& r) {
    criaTabela(conexao);
    // The number is one above the highest in the table: 1 when it is empty, 6 after 1, 2 and 5.
    // `r.numero` is not used, and the number of a removed last row is given again.
    sqlite::Instrucao insere(conexao,
                             std::string("insert into substituicoes (") + kColunas +
                                 ", \"Pendente\") values ((select coalesce(max(\"Numero\"), 0) "
                                 "+ 1 from substituicoes), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             kTabela);
    insere.liga(1, std::string_view(r.caminho));
    // Parameters 2 to 9 take the eight integers in the order of `kColunas`; 10 is the offsets, 11
    // the sectors and 12 the pending mark.
    int p = 2;
    for (const std::int64_t v : {r.lba, r.setores, r.tamanho, r.novoLba, r.novoTamanho,
                                 r.tamanhoDaImagem, r.novoTamanhoDaImagem, r.deslocamento})
        insere.liga(p++, v);
    insere.liga(p++, std::string_view(juntaEspacos(r.espacos)));
    insere.ligaBlob(p++, juntaSetores(r.guardados));
    insere.liga(p, std::int64_t{r.pendente ? 1 : 0});
    insere.executa();
    // "Numero" is an INTEGER PRIMARY KEY, which SQLite makes the rowid itself, so this is the
    // number just given.
    return conexao.ultimoRowid();
}

std::optional<Registro> ultima(sqlite::Conexao& conexao) {
    // Preparing a select on a missing table would raise, so its absence is found first.
    if (!tabelas::existe(conexao, kTabela)) return std::nullopt;
    // Where the column is missing, a constant 0 takes its place: the record reads as not pending
    // and column 12 still exists.
    sqlite::Instrucao le(
        conexao,
        std::string("select ") + kColunas + ", " + (temPendente(conexao) ? "\"Pendente\"" : "0") +
            " from substituicoes order by \"Numero\" desc limit 1",
        kTabela);
    if (!le.passo()) return std::nullopt;
    Registro r;
    r.numero = le.inteiro(0);
    r.caminho = std::string(le.texto(1));
    int c = 2;
    for (std::int64_t* v : {&r.lba, &r.setores, &r.tamanho, &r.novoLba, &r.novoTamanho,
                            &r.tamanhoDaImagem, &r.novoTamanhoDaImagem, &r.deslocamento})
        *v = le.inteiro(c++);
    r.espacos = separaEspacos(le.texto(c++));
    r.guardados = separaSetores(le.blob(c++));
    r.pendente = le.inteiro(c) != 0;
    return r;
}

std::vector<std::string> caminhos(sqlite::Conexao& conexao) {
    std::vector<std::string> saida;
    if (!tabelas::existe(conexao, kTabela)) return saida;
    sqlite::Instrucao le(conexao, "select \"Caminho\" from substituicoes order by \"Numero\"",
                         kTabela);
    while (le.passo())
        saida.emplace_back(le.texto(0));
    return saida;
}

void remove(sqlite::Conexao& conexao, std::int64_t numero) {
    // A number that no row has is not an error; nothing is deleted. A missing table is one, raised
    // when the statement is prepared.
    sqlite::Instrucao apaga(conexao, "delete from substituicoes where \"Numero\" = ?", kTabela);
    apaga.liga(1, numero);
    apaga.executa();
}

void conclui(sqlite::Conexao& conexao, std::int64_t numero) {
    // Needs the column "Pendente", which `grava` has added by the time it returns a number.
    sqlite::Instrucao marca(conexao, "update substituicoes set \"Pendente\" = 0 where \"Numero\" = ?",
                            kTabela);
    marca.liga(1, numero);
    marca.executa();
}

}  // namespace substituicoes
