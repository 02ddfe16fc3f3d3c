/*
 * Builds a catalogue inside one transaction: the constructor creates the database and lays the
 * schema, `entrada` and `config` add rows over the same connection, and `conclui` commits them. It
 * must be called last, since an object destroyed before a successful commit deletes its file.
 * SQLite errors pass through `falha`, which reads the connection's latest message.
 */
#include "criacao.h"

#include <filesystem>

#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"

namespace catalogo {

CatalogoNovo::CatalogoNovo(std::string arquivo) : arquivo_(std::move(arquivo)) {
    if (std::filesystem::exists(arquivo_))
        throw funcoes::Erro(mensagens::formata(mensagens::kCatalogoJaExiste, {arquivo_}));
    if (sqlite3_open_v2(arquivo_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        falha();
    executa("begin");
    executa(kEsquema);
}

CatalogoNovo::~CatalogoNovo() {
    // Closing rolls back a transaction still open, and only then is the file's name removed.
    sqlite3_close_v2(db_);
    if (!concluido_) {
        std::error_code ignorado;
        std::filesystem::remove(arquivo_, ignorado);
    }
}

void CatalogoNovo::falha() const {
    // SQLite leaves the handle null when it cannot allocate one, so there is no message to ask
    // for.
    throw funcoes::Erro(mensagens::formata(mensagens::kCatalogoNaoCriado,
                                           {arquivo_, db_ ? sqlite3_errmsg(db_) : "sem memória"}));
}

void CatalogoNovo::executa(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) falha();
}

void CatalogoNovo::entrada(const std::string& tabela, std::int32_t offset, const std::string& tipo,
                           int tamanho, const std::string& texto) {
    sqlite3_stmt* s = nullptr;
    // A table name cannot be a bound parameter, so it is quoted into the text.
    const std::string sql =
        "insert into \"" + tabela + "\" (Offset, Tipo, Tamanho, Texto) values (?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) falha();
    const std::string utf8 = cp1252::paraUtf8(texto);
    sqlite3_bind_int(s, 1, offset);
    sqlite3_bind_text(s, 2, tipo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, tamanho);
    sqlite3_bind_text(s, 4, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    const int passo = sqlite3_step(s);
    // Finalized before the result is checked, so that a failed step also releases the statement.
    sqlite3_finalize(s);
    if (passo != SQLITE_DONE) falha();
}

void CatalogoNovo::config(const Configuracoes& c) {
    const auto sn = [](bool v) { return std::string(v ? "1" : "0"); };
    // However often this is called, one record remains.
    executa("delete from config");
    executa(
        "insert into config (Banco1, Banco2, Banco3, Banco4, Preenc1, Preenc2, Geral1) values (" +
        sn(c.guardaEdicoes()) + ", " + sn(c.confirmaUm()) + ", " + sn(c.confirmaTodos()) + ", " +
        std::to_string(c.idioma() < 0 ? 0 : c.idioma()) + ", " + sn(c.preencheEspacos()) + ", " +
        sn(c.preencheZeros()) + ", " + sn(c.salvaConfiguracoes()) + ")");
}

void CatalogoNovo::conclui() {
    executa("commit");
    // Reached only if the commit did not raise.
    concluido_ = true;
}

}  // namespace catalogo
