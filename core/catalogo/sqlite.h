// The one layer over the SQLite C API: a connection, a statement whose binds and steps are
// checked, and a transaction that rolls back unless it is concluded. Every other part of the
// core reaches SQLite through it.
//
// Needs: an SQLite 3 file (or the place for a new one). Guarantees: every connection waits up
// to kEsperaPorBloqueioMs for another program that holds the file for a moment, reports
// extended result codes, and commits durably (synchronous = full), so that a commit reaches
// the disk before it returns; the rollback journal (the default) keeps the file whole and
// self-contained after every commit. A connection and its statements are used by one thread.
//
// On failure: every call that the engine refuses raises funcoes::Erro with the text that the
// connection's owner words from the engine's code and message (`Redacao`): the layer has no
// wording of its own, so that each caller keeps its own. Destructors never raise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

// How long a call waits for another program that holds the file for a moment.
inline constexpr int kEsperaPorBloqueioMs = 5000;

// What the engine said when it refused a call.
struct Falha {
    int codigo;                // the extended result code
    std::string detalhe;       // the engine's own text
    std::string_view assunto;  // what the statement works on, as its owner named it; may be empty
};
// Words a failure for the user: the message that the failure raises.
using Redacao = std::function<std::string(const Falha&)>;

// What went wrong, in Portuguese, for an owner that gives the engine's failure as the detail
// of its own message; the engine's text goes with it only where no Portuguese one can say it
// (a constraint's or a trigger's own words, an error in a statement).
std::string emPortugues(const Falha& falha);
// The wording of an owner whose message is `modelo` with the file's name and that reason
// ("O catálogo %s não foi alterado: %s"; one of the messages, which live as long as the program).
Redacao redacaoCom(std::string_view modelo, const std::string& arquivo);

enum class Abertura {
    Existente,  // read-write; a missing file is an error and is never created
    Nova,       // read-write, created when missing
};

class Conexao {
public:
    Conexao(const std::string& arquivo, Abertura abertura, Redacao redacao);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Runs statements that return no rows (several may be given, separated by ';').
    void executa(const std::string& sql);
    // True when the file could only be opened for reading.
    bool somenteLeitura() const;
    std::int64_t ultimoRowid() const;
    // The rows that the last statement changed.
    std::int64_t alteradas() const;

    // Raises the owner's message for the result code `codigo`.
    [[noreturn]] void falha(int codigo, std::string_view assunto = {}) const;

private:
    friend class Instrucao;
    friend class Transacao;
    sqlite3* db_ = nullptr;
    Redacao redacao_;
};

// One prepared statement. Columns and bind positions count as SQLite counts them: columns
// from 0, parameters from 1.
class Instrucao {
public:
    // `assunto` goes with every failure of this statement to the connection's wording.
    Instrucao(Conexao& conexao, const std::string& sql, std::string assunto = {});
    ~Instrucao();
    Instrucao(const Instrucao&) = delete;
    Instrucao& operator=(const Instrucao&) = delete;

    void ligaNulo(int parametro);
    void liga(int parametro, std::int64_t valor);
    void liga(int parametro, double valor);
    void liga(int parametro, std::string_view textoUtf8);
    void ligaBlob(int parametro, std::string_view bytes);

    // One step: true when it gives a row, false when the statement is done.
    bool passo();
    // Runs the statement to its end, for one that changes the file.
    void executa();
    // Makes the statement ready to run again; its bindings stay.
    void reinicia();

    enum class Tipo { Nulo, Inteiro, Real, Texto, Blob };
    int colunas() const;
    std::string nomeDaColuna(int coluna) const;
    // The type that the table declares for the column; empty for an expression or none.
    std::string tipoDeclarado(int coluna) const;
    // The current row's values.
    Tipo tipo(int coluna) const;
    std::int64_t inteiro(int coluna) const;
    double real(int coluna) const;
    std::string_view texto(int coluna) const;  // UTF-8, as the file holds it
    std::string_view blob(int coluna) const;

private:
    void exige(int resultado) const;

    Conexao& conexao_;
    sqlite3_stmt* instrucao_ = nullptr;
    std::string assunto_;
};

// A write transaction, begun at once (the file's write lock taken at the start), rolled back
// when it ends without `conclui`.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void conclui();

private:
    Conexao& conexao_;
    bool concluida_ = false;
};

}  // namespace sqlite
