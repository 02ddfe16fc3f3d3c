/*
 * Turns results of the SQLite C API into C++ values or raised errors. A failed call goes through
 * `falha` (or, while opening, straight to the owner's `redacao_`), which joins the code, the
 * engine's text and the statement's subject into one message. A statement is prepared by its
 * constructor, bound, stepped with `passo` and read column by column; `reinicia` must come before
 * it is bound again. Statements and transactions hold a reference to their connection, so the
 * connection has to outlive them.
 */
#include "catalogo/sqlite.h"

#include <sqlite3.h>

#include "base/erro.h"
#include "base/mensagens.h"

namespace sqlite {

std::string emPortugues(const Falha& falha) {
    // Extended codes carry the primary code in their low byte, so the mask folds each family into
    // one case: a unique-constraint failure is 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    switch (falha.codigo & 0xFF) {
        case SQLITE_CANTOPEN:
            return std::string(mensagens::kMotorNaoAbre);
        case SQLITE_NOTADB:
            return std::string(mensagens::kMotorNaoEBanco);
        case SQLITE_CORRUPT:
            return std::string(mensagens::kMotorDanificado);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return std::string(mensagens::kMotorBloqueado);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return std::string(mensagens::kMotorSomenteLeitura);
        case SQLITE_FULL:
            return std::string(mensagens::kMotorDiscoCheio);
        case SQLITE_IOERR:
            return std::string(mensagens::kMotorErroDeIo);
        case SQLITE_NOMEM:
            return std::string(mensagens::kMotorSemMemoria);
        case SQLITE_TOOBIG:
            return std::string(mensagens::kMotorGrandeDemais);
        case SQLITE_CONSTRAINT:
            return mensagens::formata(mensagens::kMotorRestricao, {falha.detalhe});
        default:
            return mensagens::formata(mensagens::kMotorErro, {falha.detalhe});
    }
}

Redacao redacaoCom(std::string_view modelo, const std::string& arquivo) {
    // The closure copies `arquivo` but keeps only a view of `modelo`, so the model's text must
    // outlive every connection that holds this wording.
    return [modelo, arquivo](const Falha& f) {
        return mensagens::formata(modelo, {arquivo, emPortugues(f)});
    };
}

Conexao::Conexao(const std::string& arquivo, Abertura abertura, Redacao redacao)
    : redacao_(std::move(redacao)) {
    const int modo = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                     (abertura == Abertura::Nova ? SQLITE_OPEN_CREATE : 0);
    // Without SQLITE_OPEN_CREATE a missing file makes the open fail. A file that the system lets
    // nobody write may still open, for reading only, which is what `somenteLeitura` tells.
    const int aberto = sqlite3_open_v2(arquivo.c_str(), &db_, modo, nullptr);
    // SQLite usually gives a handle even when the open fails; it is null only when there was no
    // memory for one, and then the text comes from the code alone. The text is copied into
    // `falhaDaAbertura` before the handle is closed, as closing frees it.
    if (aberto != SQLITE_OK) {
        // The handle holds the reason; it goes with it, since no destructor runs after this.
        Falha falhaDaAbertura{aberto, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(aberto), {}};
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw funcoes::Erro(redacao_(falhaDaAbertura));
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kEsperaPorBloqueioMs);
    // An exception that leaves a constructor skips the destructor, so the handle is closed here
    // before the error goes on. Its message was already worded inside `executa`, while the handle
    // was open.
    try {
        executa("pragma synchronous = full");
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

Conexao::~Conexao() {
    sqlite3_close_v2(db_);
}

// The engine's text is that of the latest call on this connection, so this has to run right after
// the refused call, before another one replaces the text.
void Conexao::falha(int codigo, std::string_view assunto) const {
    throw funcoes::Erro(redacao_({codigo, sqlite3_errmsg(db_), assunto}));
}

void Conexao::executa(const std::string& sql) {
    // Several statements run in turn up to the first that fails; those before it keep their effect
    // unless a transaction surrounds them.
    const int resultado = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (resultado != SQLITE_OK) falha(sqlite3_extended_errcode(db_));
}

bool Conexao::somenteLeitura() const {
    return sqlite3_db_readonly(db_, "main") == 1;
}

std::int64_t Conexao::alteradas() const {
    // Counts the rows of the latest insert, update or delete; other statements leave the count as
    // it was, and rows changed by triggers are not in it.
    return sqlite3_changes64(db_);
}

std::int64_t Conexao::ultimoRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

// --- statements ------------------------------------------------------------------------------

Instrucao::Instrucao(Conexao& conexao, const std::string& sql, std::string assunto)
    : conexao_(conexao), assunto_(std::move(assunto)) {
    // Only the first statement of `sql` is compiled, since the pointer to the rest is not asked
    // for. On failure SQLite leaves `instrucao_` null, so nothing is left to finalize when the
    // constructor throws.
    if (sqlite3_prepare_v2(conexao_.db_, sql.c_str(), static_cast<int>(sql.size()), &instrucao_,
                           nullptr) != SQLITE_OK)
        conexao_.falha(sqlite3_extended_errcode(conexao_.db_), assunto_);
}

Instrucao::~Instrucao() {
    sqlite3_finalize(instrucao_);
}

void Instrucao::exige(int resultado) const {
    if (resultado != SQLITE_OK) conexao_.falha(resultado, assunto_);
}

void Instrucao::ligaNulo(int parametro) {
    exige(sqlite3_bind_null(instrucao_, parametro));
}

void Instrucao::liga(int parametro, std::int64_t valor) {
    exige(sqlite3_bind_int64(instrucao_, parametro, valor));
}

void Instrucao::liga(int parametro, double valor) {
    exige(sqlite3_bind_double(instrucao_, parametro, valor));
}

// The 64-bit binds, so that a value too large for the engine is refused (SQLITE_TOOBIG)
// instead of being cut by a narrowing of its length.
void Instrucao::liga(int parametro, std::string_view textoUtf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary may be bound. A
    // view whose data pointer is null binds NULL, not an empty text.
    exige(sqlite3_bind_text64(instrucao_, parametro, textoUtf8.data(), textoUtf8.size(),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Instrucao::ligaBlob(int parametro, std::string_view bytes) {
    exige(sqlite3_bind_blob64(instrucao_, parametro, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

bool Instrucao::passo() {
    const int resultado = sqlite3_step(instrucao_);
    if (resultado == SQLITE_ROW) return true;
    if (resultado == SQLITE_DONE) return false;
    // `falha` does not return, which is why no value follows it.
    conexao_.falha(sqlite3_extended_errcode(conexao_.db_), assunto_);
}

void Instrucao::executa() {
    while (passo()) {
    }
}

void Instrucao::reinicia() {
    // A failure of the last step was raised by that step; the reset only repeats it.
    sqlite3_reset(instrucao_);
}

int Instrucao::colunas() const {
    return sqlite3_column_count(instrucao_);
}

std::string Instrucao::nomeDaColuna(int coluna) const {
    const char* nome = sqlite3_column_name(instrucao_, coluna);
    // SQLite gives a null pointer when it has no name to give, and a std::string cannot be built
    // from one.
    return nome ? nome : "";
}

std::string Instrucao::tipoDeclarado(int coluna) const {
    const char* tipo = sqlite3_column_decltype(instrucao_, coluna);
    return tipo ? tipo : "";
}

Instrucao::Tipo Instrucao::tipo(int coluna) const {
    // This is the type of the value stored in this row, which may differ from the one
    // `tipoDeclarado` gives for the column.
    switch (sqlite3_column_type(instrucao_, coluna)) {
        case SQLITE_INTEGER:
            return Tipo::Inteiro;
        case SQLITE_FLOAT:
            return Tipo::Real;
        case SQLITE_TEXT:
            return Tipo::Texto;
        case SQLITE_BLOB:
            return Tipo::Blob;
        default:
            return Tipo::Nulo;
    }
}

std::int64_t Instrucao::inteiro(int coluna) const {
    // SQLite converts what is not an integer: NULL reads as 0 and the text '12abc' as 12. Callers
    // that must tell these apart ask `tipo` first.
    return sqlite3_column_int64(instrucao_, coluna);
}

double Instrucao::real(int coluna) const {
    return sqlite3_column_double(instrucao_, coluna);
}

std::string_view Instrucao::texto(int coluna) const {
    // The text is asked for before its length, because the first call may convert the value and
    // the length must be that of the converted form. The view points into SQLite's memory and ends
    // with the next step, reset or finalize, so it is copied if kept.
    const auto* dados = reinterpret_cast<const char*>(sqlite3_column_text(instrucao_, coluna));
    const auto tamanho = static_cast<std::size_t>(sqlite3_column_bytes(instrucao_, coluna));
    return dados ? std::string_view(dados, tamanho) : std::string_view();
}

std::string_view Instrucao::blob(int coluna) const {
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL; both come out as an
    // empty view.
    const auto* dados = static_cast<const char*>(sqlite3_column_blob(instrucao_, coluna));
    const auto tamanho = static_cast<std::size_t>(sqlite3_column_bytes(instrucao_, coluna));
    return dados ? std::string_view(dados, tamanho) : std::string_view();
}

// --- transactions ----------------------------------------------------------------------------

Transacao::Transacao(Conexao& conexao) : conexao_(conexao) {
    // Taking the write lock here puts the wait for another program before any work, not at the
    // first change. If a transaction is already open, this raises and the destructor does not run,
    // so the outer one is not rolled back.
    conexao_.executa("begin immediate");
}

Transacao::~Transacao() {
    // Calls the engine directly and ignores the result, since `executa` would raise from a
    // destructor.
    if (!concluida_) sqlite3_exec(conexao_.db_, "rollback", nullptr, nullptr, nullptr);
}

void Transacao::conclui() {
    conexao_.executa("commit");
    // Set only after the commit succeeds: if it raises, the flag stays false and the destructor
    // rolls back.
    concluida_ = true;
}

}  // namespace sqlite
