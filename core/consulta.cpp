/*
 * Runs one SQL statement against a SQLite catalogue and keeps the whole result in memory, where a
 * cursor walks it and fields are read and edited. Opening loads every cell row by row into
 * celulas_, with text and blob bytes pooled in bytes_ and, for a statement that can be updated,
 * each rowid in rowids_. Editing copies the current record into edicao_; saving writes the changed
 * columns to the file first and only then to the memory copy. Moving the cursor saves a pending
 * edit, while closing drops it. Changes made by other programs show up only after reopening.
 */
#include "consulta.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>

#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"

namespace catalogo {
namespace {

using funcoes::Erro;

// How long a commit waits for another program that holds the file for a moment.
constexpr int kEsperaPorBloqueioMs = 5000;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Names of tables and columns compare without regard to case, as SQL's do.
bool mesmoNome(std::string_view a, std::string_view b) {
    // Folds only A to Z, as SQLite does for names, whatever the locale; accented letters must
    // match exactly.
    const auto baixa = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](unsigned char x, unsigned char y) { return baixa(x) == baixa(y); });
}

// Looks for a fragment without regard to case; used on the engine's error messages.
bool contem(const std::string& texto, const std::string& parte) {
    return minusculas(texto).find(minusculas(parte)) != std::string::npos;
}

// Strips one outer pair of [ ], double quotes or backticks, so [Minha Tabela] reads as Minha
// Tabela in messages. The size test keeps a lone quote from counting as both ends of a pair.
std::string semAspas(const std::string& nome) {
    const bool entre = nome.size() >= 2 && ((nome.front() == '[' && nome.back() == ']') ||
                                            (nome.front() == '"' && nome.back() == '"') ||
                                            (nome.front() == '`' && nome.back() == '`'));
    return entre ? nome.substr(1, nome.size() - 2) : nome;
}

// Quotes a column name for SQL, doubling each quote inside it, so that a name with spaces, or one
// that is a keyword, still works as an identifier.
std::string entreAspas(const std::string& nome) {
    std::string saida = "\"";
    for (char c : nome)
        saida += c == '"' ? std::string("\"\"") : std::string(1, c);
    return saida + "\"";
}

// An updatable statement, "select * from TABLE [order by TERMS]", runs with the rowid in
// front and the rowid as the last ordering term, so that ties keep the table's own order.
struct InstrucaoPreparada {
    std::string sql;
    // Keeps its quoting, because grava puts it back into SQL unchanged; messages pass it through
    // semAspas.
    std::string tabela;  // as written in the statement; empty when not updatable
};

// Turns select * from port order by Offset into select _rowid_, * from port order by Offset,
// _rowid_. A statement the pattern does not match, such as one with a where clause or a column
// list, runs untouched and gets an empty table name, which is what makes edita refuse it.
InstrucaoPreparada prepara(const std::string& sql) {
    static const std::regex forma(
        R"(^\s*select\s+\*\s+from\s+(\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s;\[\]"`]+)\s*(?:order\s+by\s+(.+?))?\s*;?\s*$)",
        std::regex::icase);
    std::smatch partes;
    if (!std::regex_match(sql, partes, forma)) return {sql, ""};
    const std::string ordem = partes[2].matched ? partes[2].str() + ", _rowid_" : "_rowid_";
    return {"select _rowid_, * from " + partes[1].str() + " order by " + ordem, partes[1].str()};
}

// Binds a value with the SQLite call for the type it holds; indice counts from 1, as SQLite's
// parameters do. The result code is returned to the caller.
int ligaValor(sqlite3_stmt* instrucao, int indice, const Valor& valor) {
    struct Ligacao {
        sqlite3_stmt* s;
        int i;
        int operator()(std::monostate) const { return sqlite3_bind_null(s, i); }
        int operator()(std::int64_t v) const { return sqlite3_bind_int64(s, i, v); }
        int operator()(double v) const { return sqlite3_bind_double(s, i, v); }
        int operator()(const std::string& v) const {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the value need not outlive the
            // call. The explicit length keeps any zero bytes, and since data() is not null even
            // for an empty string, empty text is stored as empty text and not as NULL.
            return sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        int operator()(const Blob& v) const {
            return sqlite3_bind_blob(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()),
                                     SQLITE_TRANSIENT);
        }
    };
    return std::visit(Ligacao{instrucao, indice}, valor);
}

// Gives a value as text in Windows-1252: stored text is converted from UTF-8, blob bytes pass
// through as they are and NULL becomes an empty string.
std::string textoDoValor(const Valor& valor) {
    struct Texto {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char bloco[32];
            // Without a precision, to_chars writes the shortest form that reads back as the same
            // double, so 0.1 stays 0.1 and not 0.100000. It also ignores the locale, so the
            // decimal mark is a point.
            auto [fim, erro] = std::to_chars(bloco, bloco + sizeof bloco, v);
            return erro == std::errc{} ? std::string(bloco, fim) : std::to_string(v);
        }
        std::string operator()(const std::string& v) const { return cp1252::deUtf8(v); }
        std::string operator()(const Blob& v) const { return v.bytes; }
    };
    return std::visit(Texto{}, valor);
}

// A text that is a decimal number, surrounded by blanks at most.
std::optional<double> numeroDoTexto(const std::string& texto) {
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos) return std::nullopt;
    const auto fim = texto.find_last_not_of(" \t") + 1;
    const char* primeiro = texto.data() + inicio;
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*primeiro == '+') ++primeiro;
    double numero = 0;
    auto [parou, erro] = std::from_chars(primeiro, texto.data() + fim, numero);
    // The whole text up to the trailing blanks must be consumed: 12 passes, 12a does not.
    // from_chars also accepts inf and nan, which the isfinite test turns away.
    if (erro != std::errc{} || parou != texto.data() + fim || !std::isfinite(numero))
        return std::nullopt;
    return numero;
}

// Finalizes the statement on every way out of a scope, including when falha or falhaDoMotor
// throws.
struct FechaInstrucao {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Instrucao = std::unique_ptr<sqlite3_stmt, FechaInstrucao>;

}  // namespace

// Follows SQLite's own affinity rules, where the order of the tests decides: a type holding int is
// an integer even if it also holds char or real. VARCHAR(20) gives Texto, DOUBLE gives Real and
// DECIMAL, matching none, gives Numerica.
Afinidade afinidadeDe(const std::string& tipoDeclarado) {
    const std::string tipo = minusculas(tipoDeclarado);
    if (tipo.find("int") != std::string::npos) return Afinidade::Inteiro;
    if (tipo.find("char") != std::string::npos || tipo.find("clob") != std::string::npos ||
        tipo.find("text") != std::string::npos)
        return Afinidade::Texto;
    if (tipo.empty() || tipo.find("blob") != std::string::npos) return Afinidade::Nenhuma;
    if (tipo.find("real") != std::string::npos || tipo.find("floa") != std::string::npos ||
        tipo.find("doub") != std::string::npos)
        return Afinidade::Real;
    return Afinidade::Numerica;
}

// --- the connection -------------------------------------------------------------------------

struct Consulta::Conexao {
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must be closed
    // too; closing a null one does nothing.
    sqlite3* db = nullptr;
    ~Conexao() { sqlite3_close_v2(db); }
};

// Only stores its arguments; the file is not touched until conecta runs, so a missing catalogue is
// reported on opening the query and not here.
Consulta::Consulta(std::string nome, std::string arquivo, std::vector<DefinicaoDeCampo> campos)
    : nome_(std::move(nome)), arquivo_(std::move(arquivo)), definicoes_(std::move(campos)) {}

// Defined here because Conexao is complete only in this file, which the owning pointer needs in
// order to delete it. An edit still pending is dropped, not saved.
Consulta::~Consulta() = default;

// Always throws. Callers rely on that: code after a call to it, or the end of a function that
// returns a value, is not reached.
void Consulta::falha(const std::string& texto) const {
    throw Erro(nome_ + ": " + texto);
}

// Turns an engine error into a message for the user and throws it. The table name may be empty, in
// which case the message speaks of the catalogue alone.
void Consulta::falhaDoMotor(int codigo, const std::string& tabela) const {
    // While a connection is still being opened conexao_ is not set yet, so the general text for
    // the code is used instead of the connection's own message.
    const std::string detalhe =
        conexao_ && conexao_->db ? sqlite3_errmsg(conexao_->db) : sqlite3_errstr(codigo);
    const std::string arquivo = "o catálogo " + arquivo_;
    const std::string daTabela =
        tabela.empty() ? arquivo : "a tabela " + semAspas(tabela) + " de " + arquivo;
    // Extended codes carry the primary code in their low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xFF is 10, SQLITE_IOERR. Each case ends in falha, which throws, so none runs on into the
    // next.
    switch (codigo & 0xFF) {
        case SQLITE_CANTOPEN:
            // SQLite gives the same code for a missing file and for one that cannot be opened, so
            // the file system is asked which it is.
            if (!std::filesystem::exists(arquivo_))
                falha("o catálogo " + arquivo_ + " não foi encontrado");
            falha("não foi possível abrir " + arquivo);
        case SQLITE_NOTADB:
            falha("o arquivo " + arquivo_ + " não é um catálogo (banco de dados SQLite)");
        case SQLITE_CORRUPT:
            falha(arquivo + " está danificado");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            falha(arquivo + " está bloqueado por outro programa; a operação não foi feita");
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            falha(arquivo +
                  " não pode ser alterado (somente leitura); a alteração não foi gravada");
        case SQLITE_FULL:
            falha("disco cheio: a alteração de " + daTabela + " não foi gravada");
        case SQLITE_IOERR:
            falha("erro de leitura ou gravação em " + arquivo);
        default:
            // A missing table and a missing column both arrive as the generic SQLITE_ERROR, so
            // only the message text tells them apart.
            if (contem(detalhe, "no such table") && !tabela.empty())
                falha("a tabela " + semAspas(tabela) + " não existe no catálogo " + arquivo_);
            if (contem(detalhe, "no such column"))
                falha(daTabela + " não tem a coluna pedida (" + detalhe + ")");
            falha("erro em " + daTabela + ": " + detalhe);
    }
}

// --- opening and closing --------------------------------------------------------------------

void Consulta::defineSql(const std::string& sql) {
    fecha();
    sql_ = sql;
}

// Forgets the loaded records and any edit in progress without saving it, but keeps the connection
// and the SQL, so abre can run again.
void Consulta::fecha() {
    ativa_ = false;
    editando_ = novo_ = false;
    // The snapshot's memory goes back at once, so that reopening never holds two of them.
    colunas_.clear();
    // Swapping with an empty vector frees the storage, whereas clear would keep the capacity.
    std::vector<Celula>().swap(celulas_);
    std::string().swap(bytes_);
    std::vector<std::int64_t>().swap(rowids_);
    tabela_.clear();
    cursor_ = 0;
    fim_ = true;
    ++geracao_;
}

// Loads the complete result and stands on the first record. Since it closes first, a failure at
// any step leaves the query closed, with no part of a result visible.
void Consulta::abre() {
    fecha();
    if (sql_.find_first_not_of(" \t\r\n") == std::string::npos)
        falha(mensagens::formata(mensagens::kFaltandoPropriedade, {"SQL"}));
    sqlite3* db = conecta();
    const InstrucaoPreparada preparada = prepara(sql_);
    sqlite3_stmt* bruta = nullptr;
    if (sqlite3_prepare_v2(db, preparada.sql.c_str(), -1, &bruta, nullptr) != SQLITE_OK)
        falhaDoMotor(sqlite3_extended_errcode(db), preparada.tabela);
    Instrucao instrucao(bruta);
    // Checked before any row is read, so a table with the wrong shape is refused without loading
    // it.
    verificaCampos(instrucao.get());

    // For an updatable statement column 0 is the rowid that prepara put in front. It goes to
    // rowids_ and is left out of the columns callers see.
    const int primeiraColuna = preparada.tabela.empty() ? 0 : 1;
    const int total = sqlite3_column_count(bruta);
    std::vector<std::string> colunas;
    for (int c = primeiraColuna; c < total; ++c)
        colunas.emplace_back(sqlite3_column_name(bruta, c));

    colunas_ = std::move(colunas);
    int passo;
    while ((passo = sqlite3_step(bruta)) == SQLITE_ROW) {
        // One entry per record in the same order, so rowids_[cursor_] identifies the current
        // record; it stays empty when the statement cannot be updated.
        if (primeiraColuna) rowids_.push_back(sqlite3_column_int64(bruta, 0));
        for (int c = primeiraColuna; c < total; ++c)
            celulas_.push_back(celulaDaColuna(bruta, c));
    }
    if (passo != SQLITE_DONE) {
        // The partial load is dropped before reporting. The table name comes from preparada
        // because tabela_ is still empty at this point.
        const int codigo = sqlite3_extended_errcode(db);
        fecha();
        falhaDoMotor(codigo, preparada.tabela);
    }
    tabela_ = preparada.tabela;
    ativa_ = true;
    cursor_ = 0;
    // An empty result starts at its end, so a loop that tests fim() first does not run at all.
    fim_ = registros() == 0;
}

// Returns the open connection, making one if needed. It is published in conexao_ only once fully
// set up, so a failure halfway closes the handle and leaves conexao_ empty.
sqlite3* Consulta::conecta() {
    // A file that was read-only when it was opened may have become writable since.
    if (conexao_ && sqlite3_db_readonly(conexao_->db, "main") == 1) conexao_.reset();
    if (conexao_) return conexao_->db;
    auto conexao = std::make_unique<Conexao>();
    // READWRITE without CREATE means a missing file is an error and not a new empty catalogue.
    // SQLite falls back to read-only when the file is write-protected, the case tested above.
    // NOMUTEX means two threads must not use this connection at the same time.
    const int aberto = sqlite3_open_v2(arquivo_.c_str(), &conexao->db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (aberto != SQLITE_OK) falhaDoMotor(aberto, "");
    sqlite3_extended_result_codes(conexao->db, 1);
    sqlite3_busy_timeout(conexao->db, kEsperaPorBloqueioMs);
    // Every commit reaches the disk before it returns. The rollback journal (the default) keeps
    // the file whole and self-contained after every commit, so it can be copied at any time.
    const int pragmas =
        sqlite3_exec(conexao->db, "pragma synchronous = full", nullptr, nullptr, nullptr);
    if (pragmas != SQLITE_OK) falhaDoMotor(pragmas, "");
    conexao_ = std::move(conexao);
    return conexao_->db;
}

// Requires each defined field to exist in the result with the expected affinity. Extra columns are
// allowed.
void Consulta::verificaCampos(sqlite3_stmt* instrucao) {
    // The name is worked out from the SQL again because tabela_ is set only after the rows have
    // loaded.
    const std::string tabela = semAspas(prepara(sql_).tabela);
    const int total = sqlite3_column_count(instrucao);
    for (const auto& definicao : definicoes_) {
        int achada = -1;
        for (int c = 0; c < total && achada < 0; ++c)
            if (mesmoNome(sqlite3_column_name(instrucao, c), definicao.nome)) achada = c;
        if (achada < 0) falha("a tabela " + tabela + " não tem a coluna " + definicao.nome);
        // SQLite gives no declared type for an expression or an untyped column; the null becomes
        // an empty type, which afinidadeDe reads as Nenhuma.
        const char* declarado = sqlite3_column_decltype(instrucao, achada);
        if (afinidadeDe(declarado ? declarado : "") != definicao.afinidade) {
            const char* esperado = definicao.afinidade == Afinidade::Inteiro ? "inteiro" : "texto";
            falha("a coluna " + definicao.nome + " da tabela " + tabela + " é do tipo '" +
                  (declarado ? declarado : "") + "'; esperava-se um tipo " + esperado);
        }
    }
}

// Packs a value into a cell, appending any bytes to the pool. Replacing a cell leaves its old
// bytes in bytes_ until the query is closed.
Consulta::Celula Consulta::celula(const Valor& valor) {
    Celula c{};
    // The alternative's index in Valor doubles as the cell type: 0 NULL, 1 integer, 2 real, 3
    // text, 4 blob. celulaDaColuna and valorDe use the same numbers, so reordering Valor's
    // alternatives would break all three.
    c.tipo = static_cast<std::uint8_t>(valor.index());
    const auto guarda = [&](const std::string& bytes) {
        // An offset and not a pointer, since bytes_ may move in memory as it grows.
        c.inicio = bytes_.size();
        c.tamanho = static_cast<std::uint32_t>(bytes.size());
        bytes_ += bytes;
    };
    if (const auto* i = std::get_if<std::int64_t>(&valor)) c.inteiro = *i;
    if (const auto* r = std::get_if<double>(&valor)) c.real = *r;
    if (const auto* t = std::get_if<std::string>(&valor)) guarda(*t);
    if (const auto* b = std::get_if<Blob>(&valor)) guarda(b->bytes);
    return c;
}

// Builds the cell straight from the statement, without making a Valor and a temporary string for
// each column as celula would need.
Consulta::Celula Consulta::celulaDaColuna(sqlite3_stmt* instrucao, int coluna) {
    Celula c{};
    switch (sqlite3_column_type(instrucao, coluna)) {
        case SQLITE_INTEGER:
            c.tipo = 1, c.inteiro = sqlite3_column_int64(instrucao, coluna);
            break;
        case SQLITE_FLOAT:
            c.tipo = 2, c.real = sqlite3_column_double(instrucao, coluna);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool texto = sqlite3_column_type(instrucao, coluna) == SQLITE_TEXT;
            const void* dados =
                texto ? static_cast<const void*>(sqlite3_column_text(instrucao, coluna))
                      : sqlite3_column_blob(instrucao, coluna);
            c.tipo = texto ? 3 : 4;
            c.inicio = bytes_.size();
            // The size is asked for after the text or blob call, the order SQLite recommends, so
            // that it describes the bytes just fetched.
            c.tamanho = static_cast<std::uint32_t>(sqlite3_column_bytes(instrucao, coluna));
            // SQLite returns a null pointer for a zero-length blob, which is then kept as an empty
            // blob, distinct from NULL.
            if (dados) bytes_.append(static_cast<const char*>(dados), c.tamanho);
            break;
        }
        default:
            c.tipo = 0;
    }
    return c;
}

// Shortcut for a stored integer that avoids building a Valor. It gives nothing during an edit,
// when the value may differ from the stored one, so the caller falls back to valor().
std::optional<std::int64_t> Consulta::inteiroGuardado(std::size_t coluna) const {
    if (!ativa_ || editando_ || registros() == 0) return std::nullopt;
    // Cells lie record after record: with 4 columns, column 1 of record 2 is cell 2 * 4 + 1 = 9.
    const Celula& c = celulas_[cursor_ * colunas_.size() + coluna];
    return c.tipo == 1 ? std::optional<std::int64_t>(c.inteiro) : std::nullopt;
}

Valor Consulta::valorDe(const Celula& c) const {
    switch (c.tipo) {
        case 1:
            return c.inteiro;
        case 2:
            return c.real;
        case 3:
            return bytes_.substr(c.inicio, c.tamanho);
        case 4:
            return Blob{bytes_.substr(c.inicio, c.tamanho)};
        default:
            return std::monostate{};
    }
}

// --- the cursor -----------------------------------------------------------------------------

void Consulta::exigeAtiva() const {
    if (!ativa_) falha(std::string(mensagens::kArquivoFechadoConsulta));
}

void Consulta::exigeRegistro() const {
    exigeAtiva();
    if (registros() == 0) falha("a tabela " + semAspas(tabela_) + " não tem nenhum registro");
}

// Runs before each cursor move. If saving the pending edit throws, the move does not happen and
// the edit stays open on the same record.
void Consulta::antesDeMover() {
    exigeAtiva();
    if (editando_) grava();
    ++geracao_;
}

void Consulta::primeiro() {
    antesDeMover();
    cursor_ = 0;
    fim_ = registros() == 0;
}

void Consulta::proximo() {
    avanca(1);
}

// Moves forward by n, stopping at the last record. From record 1 of 3, a step of 5 aims at 6, past
// the last index 2, so the cursor stays on 2 and fim_ becomes true. With n zero or negative the
// cursor stays put, but a pending edit has already been saved.
void Consulta::avanca(std::int64_t n) {
    antesDeMover();
    if (n <= 0 || registros() == 0) return;
    const auto ultimo = static_cast<std::int64_t>(registros()) - 1;
    const std::int64_t destino = static_cast<std::int64_t>(cursor_) + n;
    fim_ = destino > ultimo;
    cursor_ = static_cast<std::size_t>(std::min(destino, ultimo));
}

bool Consulta::fim() const {
    exigeAtiva();
    return fim_;
}

// Derived from the cell count, so 12 cells in 4 columns are 3 records. The test for no columns
// avoids dividing by zero while the query is closed.
std::size_t Consulta::registros() const {
    return colunas_.empty() ? 0 : celulas_.size() / colunas_.size();
}

// Counts from 0; -1 stands for a closed or empty query.
std::int64_t Consulta::posicao() const {
    return ativa_ && registros() > 0 ? static_cast<std::int64_t>(cursor_) : -1;
}

// --- fields ---------------------------------------------------------------------------------

std::size_t Consulta::coluna(const std::string& nome) const {
    // The exact comparison comes first as the cheaper test; otherwise case is ignored, and the
    // first match wins.
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (colunas_[c] == nome || mesmoNome(colunas_[c], nome)) return c;
    falha("campo '" + nome + "' não encontrado");
}

// Null for a column without a definition; dentroDaFaixa then sets no limits on it.
const DefinicaoDeCampo* Consulta::definicao(std::size_t c) const {
    for (const auto& d : definicoes_)
        if (mesmoNome(d.nome, colunas_[c])) return &d;
    return nullptr;
}

Campo Consulta::campo(const std::string& nome) {
    exigeAtiva();
    return Campo(*this, coluna(nome));
}

Valor Consulta::valorAtual(std::size_t c) const {
    exigeAtiva();
    // Comes before the record check because an edit begun on an empty table has values to read but
    // no stored record yet.
    if (editando_) return edicao_[c];
    exigeRegistro();
    return valorDe(celulas_[cursor_ * colunas_.size() + c]);
}

Valor& Consulta::valorEmEdicao(std::size_t c) {
    exigeAtiva();
    if (!editando_) falha("o registro não está em edição");
    // Asking for the reference already marks the column as changed, so it is written on saving
    // even if the same value is assigned.
    alterados_[c] = true;
    return edicao_[c];
}

// --- editing --------------------------------------------------------------------------------

void Consulta::edita() {
    exigeAtiva();
    if (editando_) return;
    if (tabela_.empty()) falha("esta consulta não pode ser alterada");
    novo_ = registros() == 0;
    edicao_.assign(colunas_.size(), Valor{});
    if (!novo_)
        for (std::size_t c = 0; c < colunas_.size(); ++c)
            edicao_[c] = valorDe(celulas_[cursor_ * colunas_.size() + c]);
    alterados_.assign(colunas_.size(), false);
    editando_ = true;
}

// Saves the edit, or does nothing when there is none. If the database refuses, it throws before
// touching the memory copy, so the edit stays open to be retried or cancelled.
void Consulta::grava() {
    exigeAtiva();
    if (!editando_) return;
    // Only the changed columns are written, so an update leaves the others as they are in the
    // file, even if another program changed them since loading.
    std::vector<std::size_t> mudados;
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (alterados_[c]) mudados.push_back(c);

    std::string sql;
    if (novo_) {
        std::string nomes, marcas;
        for (std::size_t c : mudados) {
            nomes += (nomes.empty() ? "" : ", ") + entreAspas(colunas_[c]);
            marcas += marcas.empty() ? "?" : ", ?";
        }
        sql = mudados.empty()
                  ? "insert into " + tabela_ + " default values"
                  : "insert into " + tabela_ + " (" + nomes + ") values (" + marcas + ")";
    } else if (!mudados.empty()) {
        // An edit of an existing record with no changed column builds no SQL, and the file is not
        // touched.
        std::string atribuicoes;
        for (std::size_t c : mudados)
            atribuicoes += (atribuicoes.empty() ? "" : ", ") + entreAspas(colunas_[c]) + " = ?";
        sql = "update " + tabela_ + " set " + atribuicoes + " where _rowid_ = ?";
    }

    if (!sql.empty()) {
        sqlite3* db = conecta();
        sqlite3_stmt* bruta = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &bruta, nullptr) != SQLITE_OK)
            falhaDoMotor(sqlite3_extended_errcode(db), tabela_);
        Instrucao instrucao(bruta);
        int indice = 1;
        for (std::size_t c : mudados)
            ligaValor(bruta, indice++, edicao_[c]);
        // indice now points just past the columns: with two changed columns they took parameters 1
        // and 2, and the rowid is 3.
        if (!novo_) sqlite3_bind_int64(bruta, indice, rowids_[cursor_]);
        if (sqlite3_step(bruta) != SQLITE_DONE) falhaDoMotor(sqlite3_extended_errcode(db), tabela_);
    }

    if (novo_) {
        for (const Valor& v : edicao_)
            celulas_.push_back(celula(v));
        // Without this rowid a later edit of the same record would have nothing to name it in its
        // where clause.
        rowids_.push_back(sqlite3_last_insert_rowid(conexao_->db));
        // A new record arises only when the result was empty, so it becomes the single record and
        // the current one.
        cursor_ = registros() - 1;
        fim_ = false;
    } else {
        for (std::size_t c = 0; c < colunas_.size(); ++c)
            if (alterados_[c]) celulas_[cursor_ * colunas_.size() + c] = celula(edicao_[c]);
    }
    editando_ = novo_ = false;
}

// Nothing was written during the edit, so dropping the copy is enough; reads go back to the stored
// record.
void Consulta::cancela() {
    editando_ = novo_ = false;
    edicao_.clear();
}

// --- field reads and writes ----------------------------------------------------------------

Valor Campo::valor() const {
    return consulta_.valorAtual(coluna_);
}

// Always throws, saying either that the field is empty or which value would not convert. comoTexto
// gives Windows-1252, so the value is turned back into UTF-8 for the message.
void Campo::falhaConversao(const char* comoQue) const {
    const std::string& nome = consulta_.colunas_[coluna_];
    if (vazio())
        consulta_.falha("o campo '" + nome + "' está vazio e não pode ser lido como " + comoQue);
    consulta_.falha("o valor '" + cp1252::paraUtf8(comoTexto()) + "' do campo '" + nome +
                    "' não pode ser lido como " + comoQue);
}

std::string Campo::comoTexto() const {
    return textoDoValor(valor());
}

// Reads integers, reals and numeric text as a number; NULL, blobs and other text give nothing.
std::optional<double> Campo::numeroSePossivel() const {
    const Valor v = valor();
    if (const auto* inteiro = std::get_if<std::int64_t>(&v)) return static_cast<double>(*inteiro);
    if (const auto* real = std::get_if<double>(&v)) return *real;
    if (const auto* texto = std::get_if<std::string>(&v)) return numeroDoTexto(*texto);
    return std::nullopt;
}

double Campo::comoNumero() const {
    if (auto numero = numeroSePossivel()) return *numero;
    falhaConversao("número");
}

std::optional<std::int64_t> Campo::inteiroSemFaixa() const {
    if (const auto guardado = consulta_.inteiroGuardado(coluna_))
        return guardado;  // the usual case
    const Valor v = valor();
    if (const auto* inteiro = std::get_if<std::int64_t>(&v)) return *inteiro;
    const std::optional<double> numero = numeroSePossivel();
    // The limit stays under 2^63, about 9.22e18, because converting a larger double to a 64-bit
    // integer is undefined.
    if (numero && std::trunc(*numero) == *numero && std::abs(*numero) < 9.0e18)
        return static_cast<std::int64_t>(*numero);
    return std::nullopt;
}

bool Campo::dentroDaFaixa(std::int64_t inteiro) const {
    const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
    return !definicao || (inteiro >= definicao->minimo && inteiro <= definicao->maximo);
}

// Gives nothing both for a value that is not an integer and for one out of range; comoInteiro
// reports the two cases with different messages.
std::optional<std::int64_t> Campo::inteiroSePossivel() const {
    const auto inteiro = inteiroSemFaixa();
    return inteiro && dentroDaFaixa(*inteiro) ? inteiro : std::nullopt;
}

std::int64_t Campo::comoInteiro() const {
    const auto inteiro = inteiroSemFaixa();
    if (!inteiro) falhaConversao("número inteiro");
    if (!dentroDaFaixa(*inteiro)) {
        // Not null here: dentroDaFaixa can only refuse a value when the column has a definition.
        const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
        consulta_.falha("o valor " + std::to_string(*inteiro) + " do campo '" + definicao->nome +
                        "' está fora da faixa de " + std::to_string(definicao->minimo) + " até " +
                        std::to_string(definicao->maximo));
    }
    return *inteiro;
}

// An empty field counts as false, a number or numeric text as true unless it is zero, and text
// such as sim is an error.
bool Campo::comoBooleano() const {
    if (vazio()) return false;
    if (const auto numero = numeroSePossivel()) return *numero != 0;
    falhaConversao("sim ou não");
}

void Campo::defineValor(Valor valor) {
    const auto* inteiro = std::get_if<std::int64_t>(&valor);
    // Checked before valorEmEdicao, so a refused integer leaves both the edit and its changed
    // marks as they were. Only integers are compared with the range.
    if (inteiro && !dentroDaFaixa(*inteiro)) {
        const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
        throw Erro(mensagens::formata(
            mensagens::kForaDaFaixa,
            {std::to_string(*inteiro), definicao->nome, std::to_string(definicao->minimo),
             std::to_string(definicao->maximo)}));
    }
    consulta_.valorEmEdicao(coluna_) = std::move(valor);
}

void Campo::defineTexto(const std::string& cp1252) {
    // Callers work in Windows-1252 and the catalogue keeps UTF-8; textoDoValor makes the opposite
    // conversion on reading. The parameter shares the namespace's name, but before :: only the
    // namespace is found.
    defineValor(cp1252::paraUtf8(cp1252));
}
void Campo::defineInteiro(std::int64_t valor) {
    defineValor(valor);
}
void Campo::defineBooleano(bool valor) {
    // Stored as the integer 1 or 0, so the column's range applies to it as well.
    defineValor(std::int64_t{valor ? 1 : 0});
}

}  // namespace catalogo
