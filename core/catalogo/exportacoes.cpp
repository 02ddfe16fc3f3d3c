/*
 * Records exports in two tables of the catalogue: one row for the export itself, and one for each
 * Offset it wrote. Both `grava` overloads go through `gravaCom`, which receives the entries from a
 * callback, so that they can come from a vector or from the temporary file that `Anotadas` fills.
 * For reading, `procura` finds the export's own row, while `textos` loads its entries at once and
 * `Textos` looks them up singly. Texts are converted to UTF-8 on the way in and back to
 * Windows-1252 on the way out. The readers answer with nothing when the table they need does not
 * exist.
 */
#include "catalogo/exportacoes.h"

#include <cerrno>
#include <ctime>
#include <random>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "catalogo/tabelas.h"

namespace exportacoes {
namespace {

constexpr const char* kTabela = "exportacoes";
constexpr const char* kEntradas = "exportadas";

// The entries are kept in their key's own tree (without rowid): one tree to write for each of
// the export's entries, not a table and its index. A catalogue whose table has a rowid, from
// an earlier version, is read and written the same way.
void criaTabelas(sqlite::Conexao& conexao) {
    conexao.executa(
        "create table if not exists exportacoes (Id TEXT PRIMARY KEY, Data TEXT NOT NULL, "
        "Tabela TEXT NOT NULL, Formato TEXT NOT NULL);"
        "create table if not exists exportadas (Exportacao TEXT NOT NULL, \"Offset\" INTEGER "
        "NOT NULL, Texto TEXT, PRIMARY KEY (Exportacao, \"Offset\")) without rowid");
}

std::string agora() {
    const std::time_t instante = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&instante, &utc);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return texto;
}

}  // namespace

std::string novoId() {
    std::random_device fonte;
    std::string id;
    // Each of the 16 draws gives its low 8 bits, written as two digits, which makes the 32 digits
    // of the id.
    for (int k = 0; k < 16; ++k)
        funcoes::acrescentaHex(id, static_cast<unsigned char>(fonte() & 0xFF));
    return id;
}

namespace {

// The record of an export, its entries handed to `cada` by `entradas`.
void gravaCom(const std::string& catalogo, const Registro& registro,
              const std::function<void(const std::function<void(const Exportada&)>&)>& entradas) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    // The tables are created inside the transaction too, so a first export that fails does not
    // leave them behind empty.
    sqlite::Transacao transacao(conexao);
    criaTabelas(conexao);
    sqlite::Instrucao cabeca(
        conexao, "insert into exportacoes (Id, Data, Tabela, Formato) values (?, ?, ?, ?)",
        kTabela);
    cabeca.liga(1, std::string_view(registro.id));
    // An empty date means now; a date that the caller gives is stored as it stands.
    const std::string data = registro.data.empty() ? agora() : registro.data;
    cabeca.liga(2, std::string_view(data));
    cabeca.liga(3, std::string_view(registro.tabela));
    cabeca.liga(4, std::string_view(registro.formato));
    cabeca.executa();
    // An Offset that the table has twice was exported twice; the first text is the one kept.
    sqlite::Instrucao insere(conexao,
                             "insert or ignore into exportadas (Exportacao, \"Offset\", Texto) "
                             "values (?, ?, ?)",
                             kEntradas);
    insere.liga(1, std::string_view(registro.id));  // kept from one entry to the next
    entradas([&](const Exportada& e) {
        insere.reinicia();
        insere.liga(2, e.offset);
        // Resetting a statement keeps its bindings, so parameter 3 must be bound on both branches:
        // without the null, an entry with no text would be stored with the text of the entry
        // before it.
        if (e.texto)
            insere.liga(3, std::string_view(cp1252::paraUtf8(*e.texto)));
        else
            insere.ligaNulo(3);
        insere.executa();
    });
    transacao.conclui();
}

}  // namespace

void grava(const std::string& catalogo, const Registro& registro,
           const std::vector<Exportada>& entradas) {
    gravaCom(catalogo, registro, [&](const auto& cada) {
        for (const Exportada& e : entradas)
            cada(e);
    });
}

Anotadas::Anotadas() : arquivo_(std::tmpfile()) {
    // A failure here does not throw: it is held in `erro_`, `anota` then does nothing, and `grava`
    // raises it.
    if (!arquivo_) erro_ = errno;
}

// Each entry as its Offset, whether it has a text, the text's size and the text.
void Anotadas::anota(const Exportada& entrada) {
    if (erro_) return;
    const std::uint32_t tamanho =
        entrada.texto ? static_cast<std::uint32_t>(entrada.texto->size()) : 0;
    // Size 0 alone would not tell an empty text from no text, so the flag is stored apart.
    const char temTexto = entrada.texto ? 1 : 0;
    // The fields are raw bytes in the machine's own order: 8 + 1 + 4 bytes and then the text, so a
    // text of 3 bytes takes 16 and an entry with no text takes 13. The reading loop in `grava`
    // must follow the same order and sizes.
    if (std::fwrite(&entrada.offset, sizeof entrada.offset, 1, arquivo_.get()) != 1 ||
        std::fwrite(&temTexto, 1, 1, arquivo_.get()) != 1 ||
        std::fwrite(&tamanho, sizeof tamanho, 1, arquivo_.get()) != 1 ||
        (tamanho > 0 && std::fwrite(entrada.texto->data(), tamanho, 1, arquivo_.get()) != 1))
        erro_ = errno ? errno : EIO;
}

void grava(const std::string& catalogo, const Registro& registro, const Anotadas& entradas) {
    int erro = entradas.erro_;
    // The flush brings out write failures still hidden in the buffer, and the seek is required
    // between writing to a stream and reading it. When the file could not be made, `erro` is
    // already set and the null stream is not touched.
    if (!erro && (std::fflush(entradas.arquivo_.get()) != 0 ||
                  std::fseek(entradas.arquivo_.get(), 0, SEEK_SET) != 0))
        erro = errno;
    // In the reading loop below `erro` is still 0, so an entry cut short is reported as EIO.
    const auto falha = [&] { throw funcoes::Erro(funcoes::mensagemDoSistema(erro ? erro : EIO)); };
    if (erro) falha();
    gravaCom(catalogo, registro, [&](const auto& cada) {
        std::FILE* f = entradas.arquivo_.get();
        Exportada e;
        std::string texto;
        // The loop may end only where an Offset would begin; a short read in a later field means a
        // broken entry and raises.
        for (char temTexto; std::fread(&e.offset, sizeof e.offset, 1, f) == 1;) {
            std::uint32_t tamanho = 0;
            if (std::fread(&temTexto, 1, 1, f) != 1 ||
                std::fread(&tamanho, sizeof tamanho, 1, f) != 1)
                falha();
            texto.resize(tamanho);
            if (tamanho > 0 && std::fread(texto.data(), tamanho, 1, f) != 1) falha();
            e.texto = temTexto ? std::optional<std::string>(texto) : std::nullopt;
            cada(e);
        }
        // A failed read of the Offset can be the end of the file or an error. Raising here, before
        // `gravaCom` commits, keeps a partial list from being recorded as a whole one.
        if (std::ferror(f)) falha();
    });
}

std::optional<Registro> procura(sqlite::Conexao& conexao, const std::string& id) {
    if (!tabelas::existe(conexao, kTabela)) return std::nullopt;
    sqlite::Instrucao le(conexao, "select Id, Data, Tabela, Formato from exportacoes where Id = ?",
                         kTabela);
    le.liga(1, std::string_view(id));
    if (!le.passo()) return std::nullopt;
    return Registro{std::string(le.texto(0)), std::string(le.texto(1)), std::string(le.texto(2)),
                    std::string(le.texto(3))};
}

std::unordered_map<std::int64_t, std::optional<std::string>> textos(sqlite::Conexao& conexao,
                                                                    const std::string& id) {
    std::unordered_map<std::int64_t, std::optional<std::string>> saida;
    if (!tabelas::existe(conexao, kEntradas)) return saida;
    sqlite::Instrucao le(conexao, "select \"Offset\", Texto from exportadas where Exportacao = ?",
                         kEntradas);
    le.liga(1, std::string_view(id));
    while (le.passo()) {
        std::optional<std::string> texto;
        // A key with nothing inside is an entry that went out with no text; a missing key is an
        // Offset that the export did not have.
        if (le.tipo(1) != sqlite::Instrucao::Tipo::Nulo)
            texto = cp1252::deUtf8(std::string(le.texto(1)));
        saida.emplace(le.inteiro(0), std::move(texto));
    }
    return saida;
}

Textos::Textos(sqlite::Conexao& conexao, const std::string& id) : id_(id) {
    if (tabelas::existe(conexao, kEntradas))
        le_.emplace(conexao, "select Texto from exportadas where Exportacao = ? and \"Offset\" = ?",
                    kEntradas);
}

std::optional<std::optional<std::string>> Textos::de(std::int64_t offset) {
    if (!le_) return std::nullopt;
    // SQLite refuses to bind a statement that has been stepped and not reset, and the previous
    // lookup may have stopped on a row.
    le_->reinicia();
    le_->liga(1, std::string_view(id_));
    le_->liga(2, offset);
    if (!le_->passo()) return std::nullopt;
    // The explicit inner type matters: `std::nullopt` here would make the outer value empty, which
    // means that the export had no such entry.
    if (le_->tipo(0) == sqlite::Instrucao::Tipo::Nulo) return std::optional<std::string>();
    return std::optional<std::string>(cp1252::deUtf8(std::string(le_->texto(0))));
}

}  // namespace exportacoes
