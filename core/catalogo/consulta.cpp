/*
 * Runs one select and presents its result as a cursor over records, with fields that can be edited
 * and stored back. The records are held in `instantaneo_`: all of them, read at opening or on
 * first use, or just the current one in a forward reading. The order is defineSql, abre, then
 * moving and reading; exigeAtiva guards most of these calls and does the reading that abre put
 * off. An edit lives in `edicao_` until grava writes it to the table and then to the snapshot.
 * Moving the cursor stores a pending edit, while closing drops it.
 */
#include "catalogo/consulta.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "base/erro.h"
#include "base/mensagens.h"
#include "catalogo/instantaneo.h"
#include "catalogo/instrucoes.h"
#include "catalogo/sqlite.h"

namespace catalogo {
namespace {

using mensagens::formata;

// Tries each start at which `parte` still fits: for "no such table" (13 characters) in "no such
// table: Esp" (18), k runs from 0 to 5 at most.
bool contemSemCaixa(std::string_view texto, std::string_view parte) {
    for (std::size_t k = 0; k + parte.size() <= texto.size(); ++k)
        if (mesmoNome(texto.substr(k, parte.size()), parte)) return true;
    return false;
}

// One overload per kind of value, so that text is bound as text and a blob as a blob; a new
// alternative in Valor needs its own overload here to compile.
void ligaValor(sqlite::Instrucao& instrucao, int parametro, const Valor& valor) {
    struct Ligacao {
        sqlite::Instrucao& s;
        int p;
        void operator()(std::monostate) const { s.ligaNulo(p); }
        void operator()(std::int64_t v) const { s.liga(p, v); }
        void operator()(double v) const { s.liga(p, v); }
        void operator()(const std::string& v) const { s.liga(p, std::string_view(v)); }
        void operator()(const Blob& v) const { s.ligaBlob(p, v.bytes); }
    };
    std::visit(Ligacao{instrucao, parametro}, valor);
}

}  // namespace

Consulta::Consulta(std::string nome, std::string arquivo, std::vector<DefinicaoDeCampo> campos)
    : nome_(std::move(nome)),
      arquivo_(std::move(arquivo)),
      definicoes_(std::move(campos)),
      instantaneo_(std::make_unique<Instantaneo>()) {}

// Defined here because the unique_ptr to Instantaneo needs the complete type to delete it.
Consulta::~Consulta() = default;

// Always throws; coluna relies on this, as it has no return after its call.
void Consulta::falha(const std::string& texto) const {
    throw funcoes::Erro(nome_ + ": " + texto);
}

// The engine's failure in the catalogue's words; `assunto` is the table, when there is one.
std::string Consulta::mensagemDoMotor(const sqlite::Falha& f) const {
    const std::string tabela = instrucoes::semAspas(std::string(f.assunto));
    const bool naTabela = !tabela.empty();
    const auto texto = [&]() -> std::string {
        // The low byte is SQLite's primary code, so extended codes share a case: SQLITE_IOERR_READ
        // is 266, and 266 & 0xFF is 10, SQLITE_IOERR. Codes without a case fall through to the
        // tests on the engine's text below.
        switch (f.codigo & 0xFF) {
            case SQLITE_CANTOPEN: {
                std::error_code semAcesso;  // a file that cannot even be looked at is not found
                if (std::filesystem::exists(arquivo_, semAcesso))
                    return formata(mensagens::kCatalogoNaoAbre, {arquivo_});
                const std::filesystem::path caminho(arquivo_);
                const std::string pasta =
                    std::filesystem::absolute(caminho, semAcesso).parent_path().string();
                return formata(mensagens::kCatalogoNaoEncontrado, {arquivo_, pasta, arquivo_});
            }
            case SQLITE_NOTADB:
                return formata(mensagens::kNaoECatalogo, {arquivo_});
            case SQLITE_CORRUPT:
                return formata(mensagens::kCatalogoDanificado, {arquivo_});
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return formata(mensagens::kCatalogoBloqueado, {arquivo_});
            case SQLITE_READONLY:
            case SQLITE_PERM:
            case SQLITE_AUTH:
                return formata(mensagens::kCatalogoSomenteLeitura, {arquivo_});
            case SQLITE_FULL:
                // A read fills the disk only with the engine's own temporary files (a sort).
                if (!editando_) return formata(mensagens::kSemEspacoParaLer, {arquivo_});
                return naTabela ? formata(mensagens::kDiscoCheioNaTabela, {tabela, arquivo_})
                                : formata(mensagens::kDiscoCheioNoCatalogo, {arquivo_});
            case SQLITE_IOERR:
                return formata(mensagens::kErroDeIoNoCatalogo, {arquivo_});
        }
        if (naTabela && contemSemCaixa(f.detalhe, "no such table"))
            return formata(mensagens::kTabelaInexistente, {tabela, arquivo_});
        if (contemSemCaixa(f.detalhe, "no such column"))
            return naTabela
                       ? formata(mensagens::kColunaPedidaNaTabela, {tabela, arquivo_, f.detalhe})
                       : formata(mensagens::kColunaPedidaNoCatalogo, {arquivo_, f.detalhe});
        return naTabela ? formata(mensagens::kErroNaTabela, {tabela, arquivo_, f.detalhe})
                        : formata(mensagens::kErroNoCatalogo, {arquivo_, f.detalhe});
    };
    return nome_ + ": " + texto();
}

// --- opening and closing --------------------------------------------------------------------

void Consulta::defineSql(const std::string& sql) {
    fecha();
    sql_ = sql;
}

// Drops an edit in progress without storing it. The new `geracao_` makes any number noted earlier
// stale, so a remembered position is not taken for a current one.
void Consulta::fecha() {
    ativa_ = false;
    editando_ = novo_ = false;
    // The snapshot's memory goes back at once, so that reopening never holds two of them.
    colunas_.clear();
    instantaneo_->reinicia(0);
    pendente_.reset();
    leitura_ = Leitura::Inteira;
    lidos_ = 0;
    aberturaPendente_ = false;
    tabela_.clear();
    cursor_ = 0;
    fim_ = true;
    ++geracao_;
}

// Closes first and sets `ativa_` only near the end, so a failure on the way leaves the query
// closed. The expected columns are checked before any record is read.
void Consulta::abre(Leitura leitura) {
    fecha();
    if (sql_.find_first_not_of(" \t\r\n") == std::string::npos)
        falha(formata(mensagens::kFaltandoPropriedade, {"SQL"}));
    const instrucoes::Selecao selecao = instrucoes::preparaSelecao(sql_);
    auto preparada = std::make_unique<sqlite::Instrucao>(conecta(), selecao.sql, selecao.tabela);
    sqlite::Instrucao& instrucao = *preparada;

    const std::string tabela = instrucoes::semAspas(selecao.tabela);
    for (const auto& definicao : definicoes_) {
        int achada = -1;
        for (int c = 0; c < instrucao.colunas() && achada < 0; ++c)
            if (mesmoNome(instrucao.nomeDaColuna(c), definicao.nome)) achada = c;
        if (achada < 0) falha(formata(mensagens::kColunaFaltando, {tabela, definicao.nome}));
        const std::string declarado = instrucao.tipoDeclarado(achada);
        // Compares affinities rather than the declared words, so different spellings of a type
        // pass when their affinity is the same.
        if (afinidadeDe(declarado) != definicao.afinidade) {
            const auto esperado = definicao.afinidade == Afinidade::Inteiro
                                      ? mensagens::kTipoInteiro
                                      : mensagens::kTipoTexto;
            falha(formata(mensagens::kTipoDeColuna,
                          {definicao.nome, tabela, declarado, std::string(esperado)}));
        }
    }

    // When the select has a table, the statement's column 0 is the rowid that grava later needs.
    // It is kept apart from the fields, so field 0 is then the statement's column 1.
    primeiraColuna_ = selecao.tabela.empty() ? 0 : 1;
    std::vector<std::string> colunas;
    for (int c = primeiraColuna_; c < instrucao.colunas(); ++c)
        colunas.push_back(instrucao.nomeDaColuna(c));
    instantaneo_->reinicia(colunas.size());
    try {
        if (leitura == Leitura::Inteira)
            leTudo(instrucao);
        else
            pendente_ = std::move(preparada);
    } catch (...) {
        // Frees the records read before the failure.
        instantaneo_->reinicia(0);
        throw;
    }
    aberturaPendente_ = leitura != Leitura::Inteira;
    colunas_ = std::move(colunas);
    // A forward reading is never edited: it has no table to write to.
    leitura_ = leitura;
    tabela_ = leitura == Leitura::Adiante ? std::string() : selecao.tabela;
    ativa_ = true;
    cursor_ = 0;
    // Only provisional when the reading is put off: no record is held yet, so this is true until
    // leSeAdiada sets it again.
    fim_ = instantaneo_->registros() == 0;
}

void Consulta::leTudo(sqlite::Instrucao& instrucao) {
    while (instrucao.passo())
        instantaneo_->acrescenta(instrucao, primeiraColuna_,
                                 primeiraColuna_ ? instrucao.inteiro(0) : 0);
}

void Consulta::leSeAdiada() const {
    if (!aberturaPendente_) return;
    // Reading the result is the opening's own work, done late: the query stays as it was
    // opened, with the snapshot filled or the first record read.
    auto& consulta = const_cast<Consulta&>(*this);
    // Cleared before reading, because registros() below calls this method again and would
    // otherwise repeat the read.
    consulta.aberturaPendente_ = false;
    try {
        if (leitura_ == Leitura::Adiante) {
            consulta.leProximo();
        } else {
            // From here on the snapshot is complete, and the query behaves as one read whole at
            // opening.
            consulta.leitura_ = Leitura::Inteira;
            consulta.leTudo(*consulta.pendente_);
            consulta.pendente_.reset();
        }
    } catch (...) {
        // A failed late read closes the query, so that a partial result is not taken for the whole
        // one.
        consulta.fecha();
        throw;
    }
    consulta.fim_ = registros() == 0;
}

// Steps before emptying the snapshot, so that at the end the last record stays held. The snapshot
// has one record at a time: after three successful calls `lidos_` is 3, while registros() is 1 and
// `cursor_` still 0.
bool Consulta::leProximo() {
    if (!pendente_->passo()) return false;
    instantaneo_->esvazia();
    instantaneo_->acrescenta(*pendente_, primeiraColuna_,
                             primeiraColuna_ ? pendente_->inteiro(0) : 0);
    ++lidos_;
    return true;
}

// Dropping the connection needs `pendente_` to be empty, as that statement belongs to it. This
// holds for both callers: abre has just closed the query, and grava gets this far only with a
// whole reading. The callback keeps this object's address, so the object must not move while the
// connection lives.
sqlite::Conexao& Consulta::conecta() {
    // A file that was read-only when it was opened may have become writable since.
    if (conexao_ && conexao_->somenteLeitura()) conexao_.reset();
    if (!conexao_)
        conexao_ = std::make_unique<sqlite::Conexao>(
            arquivo_, sqlite::Abertura::Existente,
            [this](const sqlite::Falha& f) { return mensagemDoMotor(f); });
    return *conexao_;
}

// Gives nothing instead of throwing when the query is closed, being edited or without records.
std::optional<std::int64_t> Consulta::inteiroGuardado(std::size_t coluna) const {
    if (!ativa_ || editando_ || registros() == 0) return std::nullopt;
    return instantaneo_->inteiro(cursor_, coluna);
}

// --- the cursor -----------------------------------------------------------------------------

void Consulta::exigeAtiva() const {
    if (!ativa_) falha(std::string(mensagens::kArquivoFechadoConsulta));
    leSeAdiada();
}

// If grava throws, neither the cursor nor `geracao_` has changed and the edit is still open. The
// number grows even when the move then ends on the same record.
void Consulta::antesDeMover() {
    exigeAtiva();
    if (editando_) grava();
    ++geracao_;
}

void Consulta::primeiro() {
    antesDeMover();
    cursor_ = 0;
    // With `lidos_` at 1 the record held is still the first, so the statement need not run again.
    if (leitura_ == Leitura::Adiante && lidos_ > 1) {  // the statement runs again
        pendente_->reinicia();
        lidos_ = 0;
        if (!leProximo()) instantaneo_->reinicia(colunas_.size());
    }
    fim_ = instantaneo_->registros() == 0;
}

void Consulta::proximo() {
    avanca(1);
}

void Consulta::avanca(std::int64_t n) {
    antesDeMover();
    // Comes after antesDeMover, so even a move by 0 stores a pending edit.
    if (n <= 0 || registros() == 0) return;
    if (leitura_ == Leitura::Adiante) {  // the last record stays current past the end
        for (; n > 0 && !fim_; --n)
            fim_ = !leProximo();
        return;
    }
    // Stops at the last record and sets `fim_` only when the move goes beyond it. With 10 records
    // and the cursor at 7, a move of 2 gives 9 and `fim_` false; a move of 5 gives 12, so the
    // cursor stays at 9 and `fim_` is true.
    const auto ultimo = static_cast<std::int64_t>(registros()) - 1;
    const std::int64_t destino = static_cast<std::int64_t>(cursor_) + n;
    fim_ = destino > ultimo;
    cursor_ = static_cast<std::size_t>(std::min(destino, ultimo));
}

bool Consulta::fim() const {
    exigeAtiva();
    return fim_;
}

// Does a put-off read, so this count can throw. A closed query counts 0, and a forward reading at
// most 1.
std::size_t Consulta::registros() const {
    if (ativa_) leSeAdiada();
    return colunas_.empty() ? 0 : instantaneo_->registros();
}

std::int64_t Consulta::posicao() const {
    return ativa_ && registros() > 0 ? static_cast<std::int64_t>(cursor_) : -1;
}

// --- fields ---------------------------------------------------------------------------------

std::size_t Consulta::coluna(std::string_view nome) const {
    // The name as the table spells it is the usual case, and the cheap one.
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (colunas_[c] == nome) return c;
    // A second pass, so that an exact spelling wins over an earlier column that matches only by
    // mesmoNome.
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (mesmoNome(colunas_[c], nome)) return c;
    falha(formata(mensagens::kCampoNaoEncontrado, {std::string(nome)}));
}

const DefinicaoDeCampo* Consulta::definicao(std::size_t c) const {
    for (const auto& d : definicoes_)
        if (mesmoNome(d.nome, colunas_[c])) return &d;
    return nullptr;
}

// Reads any record without moving the cursor and without seeing an edit in progress. A forward
// reading gives nothing, as it holds just one record, and an unknown name gives nothing where
// campo would throw.
std::optional<Valor> Consulta::valorEm(std::size_t registro, const std::string& nome) const {
    if (!ativa_ || leitura_ == Leitura::Adiante || registro >= registros()) return std::nullopt;
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (mesmoNome(colunas_[c], nome)) return instantaneo_->valor(registro, c);
    return std::nullopt;
}

Campo Consulta::campo(std::string_view nome) {
    exigeAtiva();
    return Campo(*this, coluna(nome));
}

Valor Consulta::valorAtual(std::size_t c) const {
    exigeAtiva();
    // Must come before the test for records: a new record in an empty result has values in
    // `edicao_` while registros() is still 0.
    if (editando_) return edicao_[c];
    // A field of a result without records is a field without a value.
    if (registros() == 0) return std::monostate{};
    return instantaneo_->valor(cursor_, c);
}

// The view points into `edicao_` or the snapshot, not into a copy, so use it before the next edit,
// move or close.
std::optional<std::string_view> Consulta::textoGuardado(std::size_t c) const {
    exigeAtiva();
    if (editando_) {
        const auto* texto = std::get_if<std::string>(&edicao_[c]);
        return texto ? std::optional<std::string_view>(*texto) : std::nullopt;
    }
    if (registros() == 0) return std::nullopt;
    return instantaneo_->texto(cursor_, c);
}

Valor& Consulta::valorEmEdicao(std::size_t c) {
    exigeAtiva();
    if (!editando_) falha(std::string(mensagens::kForaDeEdicao));
    // Handing out the reference already counts as a change: grava writes this column even if the
    // caller assigns the same value.
    alterados_[c] = true;
    return edicao_[c];
}

// --- editing --------------------------------------------------------------------------------

void Consulta::edita() {
    exigeAtiva();
    if (editando_) return;
    if (tabela_.empty()) falha(std::string(mensagens::kConsultaSomenteLeitura));
    // Editing an empty result starts a new record, which grava inserts; otherwise the current
    // record is copied into the buffer. A second call during an edit returned above and keeps what
    // was changed.
    novo_ = registros() == 0;
    edicao_.assign(colunas_.size(), Valor{});
    if (!novo_)
        for (std::size_t c = 0; c < colunas_.size(); ++c)
            edicao_[c] = instantaneo_->valor(cursor_, c);
    alterados_.assign(colunas_.size(), false);
    editando_ = true;
}

void Consulta::grava() {
    exigeAtiva();
    if (!editando_) return;
    std::vector<std::size_t> mudados;
    std::vector<std::string> nomes;
    for (std::size_t c = 0; c < colunas_.size(); ++c)
        if (alterados_[c]) mudados.push_back(c), nomes.push_back(colunas_[c]);

    // A new record is inserted even with no field set, while an unchanged existing one is not
    // written.
    if (novo_ || !mudados.empty()) {
        sqlite::Conexao& conexao = conecta();
        sqlite::Instrucao instrucao(
            conexao,
            novo_ ? instrucoes::insercao(tabela_, nomes) : instrucoes::atualizacao(tabela_, nomes),
            tabela_);
        // Parameters follow the order of `nomes`, and the rowid comes last: with two changed
        // columns they are 1 and 2, and the rowid is 3.
        int parametro = 1;
        for (std::size_t c : mudados)
            ligaValor(instrucao, parametro++, edicao_[c]);
        if (!novo_) instrucao.liga(parametro, instantaneo_->rowid(cursor_));
        instrucao.executa();
        if (novo_) {
            // The insert has succeeded by now, so the snapshot takes the record with its new rowid
            // and the cursor goes to it.
            instantaneo_->acrescenta(edicao_, conexao.ultimoRowid());
            cursor_ = registros() - 1;
            fim_ = false;
        }
    }
    // The snapshot follows only after the table, so a failed write leaves the old values in it.
    // The select is not run again: a record whose Offset changed keeps its place until the next
    // opening.
    if (!novo_)
        for (std::size_t c : mudados)
            instantaneo_->troca(cursor_, c, edicao_[c]);
    // Cleared last, so a failed write leaves the edit open; mensagemDoMotor also needs `editando_`
    // to tell a full disk while writing from one while reading.
    editando_ = novo_ = false;
}

// Enough to undo an edit, since the snapshot is untouched until grava; a new record was not yet
// added to it.
void Consulta::cancela() {
    editando_ = novo_ = false;
    edicao_.clear();
}

}  // namespace catalogo
