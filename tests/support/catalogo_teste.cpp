/*
 * Gives tests a direct SQLite connection for preparing catalogues and checking what is in them.
 * Rows are added by composing SQL text, with values turned into literals first, and all of it runs
 * through one method that throws with the failing statement in the message.
 */
#include "catalogo_teste.h"

#include <sqlite3.h>

#include <stdexcept>

#include "catalogo/catalogue.h"
#include "catalogo/sqlite.h"

namespace teste {
namespace {

// Quotes are doubled so that a text cannot end its literal early: d'ouro becomes 'd''ouro'. The
// exact text NULL stays bare, so it cannot be stored as a word.
std::string literal(const std::string& texto) {
    if (texto == "NULL") return texto;
    std::string s = "'";
    for (char c : texto)
        s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

std::string literal(int valor) {
    return valor < 0 ? "NULL" : std::to_string(valor);
}

}  // namespace

BancoDeTeste::BancoDeTeste(const std::filesystem::path& arquivo, bool cria) {
    // Without the create flag, a missing file is an error instead of a new empty database.
    const int flags = SQLITE_OPEN_READWRITE | (cria ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(arquivo.c_str(), &db_, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("não foi possível abrir " + arquivo.string());
    // Waits for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db_, sqlite::kEsperaPorBloqueioMs);
    if (cria) executa(catalogo::kEsquema);
}

BancoDeTeste::~BancoDeTeste() {
    sqlite3_close_v2(db_);
}

void BancoDeTeste::executa(const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        // The message belongs to SQLite and is copied before being freed.
        std::string mensagem = erro ? erro : "?";
        sqlite3_free(erro);
        throw std::runtime_error(mensagem + " em: " + sql);
    }
}

std::string BancoDeTeste::valor(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " em: " + sql);
    std::string resultado;
    // The type is checked first because SQLite returns a null pointer for NULL, which a
    // std::string cannot be built from.
    if (sqlite3_step(s) == SQLITE_ROW)
        resultado = sqlite3_column_type(s, 0) == SQLITE_NULL
                        ? "NULL"
                        : reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return resultado;
}

void BancoDeTeste::entrada(const std::string& tabela, long offset, const std::string& tipo,
                           int tamanho, const std::string& texto) {
    // The table name goes in unquoted, so it must be a plain identifier.
    executa("insert into " + tabela + " (Offset, Tipo, Tamanho, Texto) values (" +
            std::to_string(offset) + ", " + literal(tipo) + ", " + std::to_string(tamanho) + ", " +
            literal(texto) + ")");
}

void BancoDeTeste::config(int banco1, int banco2, int banco3, int banco4, int preenc1, int preenc2,
                          int geral1) {
    executa(
        "insert into config (Banco1, Banco2, Banco3, Banco4, Preenc1, Preenc2, Geral1) values (" +
        literal(banco1) + ", " + literal(banco2) + ", " + literal(banco3) + ", " + literal(banco4) +
        ", " + literal(preenc1) + ", " + literal(preenc2) + ", " + literal(geral1) + ")");
}

}  // namespace teste
