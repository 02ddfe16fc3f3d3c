// The data-access layer over the catalogue file: a named query with one statement, a snapshot
// of its whole result, a cursor over it, fields by name (campo.h), and editing of the current
// record. The statements' text is in instrucoes.h.
//
// Needs: an SQLite 3 database file that already exists; it is opened read-write and never
// created. Each query holds its own connection to the file.
//
// Guarantees: opening reads the whole result into memory at once (an array, so moving forward
// by n costs O(1)); the snapshot keeps its order while the query is open. A statement of the
// form "select * from TABLE [order by ...]" is updatable: its records can be edited and
// committed, and records that tie in its order keep the order in which the table holds them.
// A commit reaches the disk before `grava` returns.
//
// On failure: every error is funcoes::Erro with a Portuguese message that begins with the
// query's name ("ADOQuery1: "), except the range error of a field, which is the field's own.
// A failed open leaves the query closed; a failed commit leaves the record in editing, so that
// the next commit tries again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogo/campo.h"

namespace sqlite {
class Conexao;
class Instrucao;
struct Falha;
}  // namespace sqlite

namespace catalogo {

class Instantaneo;

class Consulta {
public:
    // `campos`: the fields that every result of this query must hold (checked at open).
    Consulta(std::string nome, std::string arquivo, std::vector<DefinicaoDeCampo> campos = {});
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    const std::string& nome() const { return nome_; }
    const std::string& arquivo() const { return arquivo_; }

    // Replacing the statement closes the query first. An empty statement means none.
    void defineSql(const std::string& sql);
    const std::string& sql() const { return sql_; }

    // How a query reads its result: all of it at the opening, into the snapshot; all of it,
    // but only when it is first used (a query opened again before that never reads it; the
    // opening's own checks still run at once); or forward, one record at a time as the cursor
    // moves, the first when the result is first used (it then holds one record, `primeiro`
    // runs the statement again, and its records cannot be edited).
    enum class Leitura { Inteira, Adiada, Adiante };
    void abre(Leitura leitura = Leitura::Inteira);
    void fecha();
    bool ativa() const { return ativa_; }

    // The cursor. With an empty result there is no current record and the end mark is set.
    void primeiro();
    void proximo();
    void avanca(std::int64_t n);  // forward by n records, stopping at the last one
    bool fim() const;
    std::size_t registros() const;
    // Which record is current, counted from 0; -1 with none.
    std::int64_t posicao() const;
    // Changes whenever the cursor moves or the query opens, so that a caller can tell whether
    // the current record is still the one it chose.
    std::uint64_t geracao() const { return geracao_; }

    Campo campo(std::string_view nome);
    // A field's value in record `registro` of the snapshot, the cursor left where it is (for a
    // look at a row, such as a tooltip); nothing outside the result or for a forward reading.
    std::optional<Valor> valorEm(std::size_t registro, const std::string& nome) const;

    // Starts editing the current record (no effect while already editing); with no record,
    // starts a new one that the commit appends.
    void edita();
    bool editando() const { return editando_; }
    void grava();
    // Drops the changes of the record in editing.
    void cancela();

private:
    friend class Campo;

    sqlite::Conexao& conecta();
    std::string mensagemDoMotor(const sqlite::Falha& falha) const;
    void exigeAtiva() const;
    // Forward reading: the statement's next row becomes the current record, if there is one.
    bool leProximo();
    // A deferred reading reads its whole result now, at its first use.
    void leSeAdiada() const;
    void leTudo(sqlite::Instrucao& instrucao);
    // Before the cursor moves, a record in editing is committed.
    void antesDeMover();
    std::size_t coluna(std::string_view nome) const;
    const std::string& nomeDaColuna(std::size_t coluna) const { return colunas_[coluna]; }
    const DefinicaoDeCampo* definicao(std::size_t coluna) const;
    Valor valorAtual(std::size_t coluna) const;
    Valor& valorEmEdicao(std::size_t coluna);
    // The current record's integer in `coluna` as stored, without building a Valor.
    std::optional<std::int64_t> inteiroGuardado(std::size_t coluna) const;
    // The current record's text in `coluna` as stored (UTF-8), without a copy; valid until the
    // cursor moves or the record changes. Nothing when the value is not a text.
    std::optional<std::string_view> textoGuardado(std::size_t coluna) const;
    [[noreturn]] void falha(const std::string& texto) const;

    std::string nome_;
    std::string arquivo_;
    std::vector<DefinicaoDeCampo> definicoes_;
    std::string sql_;
    std::unique_ptr<sqlite::Conexao> conexao_;

    bool ativa_ = false;
    std::string tabela_;  // the table of an updatable statement; empty otherwise
    std::vector<std::string> colunas_;
    std::unique_ptr<Instantaneo> instantaneo_;
    Leitura leitura_ = Leitura::Inteira;
    // The statement whose rows are still to be read: a forward or a deferred reading's.
    std::unique_ptr<sqlite::Instrucao> pendente_;
    int primeiraColuna_ = 0;
    std::size_t lidos_ = 0;          // records read so far by a forward reading
    bool aberturaPendente_ = false;  // the opening's reading waits for the result's first use
    std::size_t cursor_ = 0;
    bool fim_ = true;
    std::uint64_t geracao_ = 0;

    bool editando_ = false;
    bool novo_ = false;
    std::vector<Valor> edicao_;
    std::vector<bool> alterados_;
};

// Edits the current record of a query for the length of a scope: the changes are dropped
// unless `grava` commits them.
class EdicaoDeRegistro {
public:
    explicit EdicaoDeRegistro(Consulta& consulta) : consulta_(consulta) { consulta_.edita(); }
    ~EdicaoDeRegistro() {
        if (!gravada_) consulta_.cancela();
    }
    EdicaoDeRegistro(const EdicaoDeRegistro&) = delete;
    EdicaoDeRegistro& operator=(const EdicaoDeRegistro&) = delete;

    void grava() {
        consulta_.grava();
        gravada_ = true;
    }

private:
    Consulta& consulta_;
    bool gravada_ = false;
};

}  // namespace catalogo
