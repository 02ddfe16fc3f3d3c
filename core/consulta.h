// The data-access layer over the catalogue file: a named query with one statement, a snapshot
// of its whole result, a cursor over it, fields by name, and editing of the current record.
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

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace catalogo {

// How a column's declared type stores its values (SQLite's type affinity).
enum class Afinidade { Inteiro, Texto, Real, Numerica, Nenhuma };
Afinidade afinidadeDe(const std::string& tipoDeclarado);

// A field that a query expects of its result, with the range its values may take.
struct DefinicaoDeCampo {
    std::string nome;
    Afinidade afinidade;
    std::int64_t minimo = INT64_MIN;
    std::int64_t maximo = INT64_MAX;
};

struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};
// A stored value; text is held as the file holds it, UTF-8.
using Valor = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

class Consulta;

// One field of the current record. Reads convert as a caller asks; a value that cannot be read
// so raises a conversion error.
class Campo {
public:
    Valor valor() const;
    bool vazio() const { return std::holds_alternative<std::monostate>(valor()); }
    std::string comoTexto() const;  // Windows-1252; no value reads as the empty text
    std::int64_t comoInteiro() const;
    double comoNumero() const;
    bool comoBooleano() const;  // no value reads as no
    // The same reads without an error: nothing when the value cannot be read so, or when an
    // integer lies outside the field's range.
    std::optional<std::int64_t> inteiroSePossivel() const;
    std::optional<double> numeroSePossivel() const;

    void defineValor(Valor valor);
    void defineTexto(const std::string& cp1252);
    void defineInteiro(std::int64_t valor);
    void defineBooleano(bool valor);

private:
    friend class Consulta;
    Campo(Consulta& consulta, std::size_t coluna) : consulta_(consulta), coluna_(coluna) {}
    [[noreturn]] void falhaConversao(const char* comoQue) const;
    std::optional<std::int64_t> inteiroSemFaixa() const;
    bool dentroDaFaixa(std::int64_t inteiro) const;

    Consulta& consulta_;
    std::size_t coluna_;
};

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

    void abre();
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

    Campo campo(const std::string& nome);

    // Starts editing the current record (no effect while already editing); with no record,
    // starts a new one that the commit appends.
    void edita();
    bool editando() const { return editando_; }
    void grava();
    // Drops the changes of the record in editing.
    void cancela();

private:
    friend class Campo;
    struct Conexao;

    sqlite3* conecta();
    void exigeAtiva() const;
    void exigeRegistro() const;
    // Before the cursor moves, a record in editing is committed.
    void antesDeMover();
    void verificaCampos(sqlite3_stmt* instrucao);
    std::size_t coluna(const std::string& nome) const;
    const DefinicaoDeCampo* definicao(std::size_t coluna) const;
    Valor valorAtual(std::size_t coluna) const;
    Valor& valorEmEdicao(std::size_t coluna);
    [[noreturn]] void falha(const std::string& texto) const;
    [[noreturn]] void falhaDoMotor(int codigo, const std::string& tabela) const;

    std::string nome_;
    std::string arquivo_;
    std::vector<DefinicaoDeCampo> definicoes_;
    std::string sql_;
    std::unique_ptr<Conexao> conexao_;

    bool ativa_ = false;
    std::string tabela_;  // the table of an updatable statement; empty otherwise
    std::vector<std::string> colunas_;
    // The snapshot, compact: one cell per value, row after row, colunas_.size() cells each;
    // the bytes of texts and blobs lie one after another in `bytes_`.
    struct Celula {
        union {
            std::int64_t inteiro;
            double real;
            std::uint64_t inicio;  // of a text or blob in bytes_
        };
        std::uint32_t tamanho;
        std::uint8_t tipo;  // the index of the alternative in Valor
    };
    Celula celula(const Valor& valor);
    Celula celulaDaColuna(sqlite3_stmt* instrucao, int coluna);
    // The current record's integer in `coluna` as stored, without building a Valor.
    std::optional<std::int64_t> inteiroGuardado(std::size_t coluna) const;
    Valor valorDe(const Celula& celula) const;
    std::vector<Celula> celulas_;
    std::string bytes_;
    std::vector<std::int64_t> rowids_;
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
