#include "intercambio.h"

#include <sqlite3.h>

#include <map>
#include <memory>

#include "catalogue.h"
#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"

namespace intercambio {
namespace {

const char* tabelaDe(int idioma) {
    return idioma == 1 ? "Esp" : "port";
}

std::u16string decodificaOriginal(const std::string& hex, const std::string& tipo) {
    std::u16string texto;
    if (const auto bytes = funcoes::bytesDoHex(hex))
        funcoes::decodifica(*bytes, tipo == "1" ? 1 : 0, texto);
    return texto;
}

// A connection for one import, which rolls its transaction back unless it is committed.
class Transacao {
public:
    explicit Transacao(const std::string& arquivo) : arquivo_(arquivo) {
        if (sqlite3_open_v2(arquivo.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            falha();
        sqlite3_busy_timeout(db_, 5000);
        executa("pragma synchronous = full");
        executa("begin immediate");
    }
    ~Transacao() {
        if (!concluida_) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    struct Finaliza {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using Instrucao = std::unique_ptr<sqlite3_stmt, Finaliza>;

    Instrucao prepara(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) falha();
        return Instrucao(s);
    }
    void passo(sqlite3_stmt* s, int esperado) {
        if (sqlite3_step(s) != esperado) falha();
    }
    void conclui() {
        executa("commit");
        concluida_ = true;
    }
    [[noreturn]] void falha() const {
        throw funcoes::Erro(mensagens::formata(
            mensagens::kImportacaoFalhou, {arquivo_, db_ ? sqlite3_errmsg(db_) : "sem memória"}));
    }

private:
    void executa(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) falha();
    }
    std::string arquivo_;
    sqlite3* db_ = nullptr;
    bool concluida_ = false;
};

}  // namespace

std::vector<Linha> exporta(const std::string& arquivoCatalogo, int idioma) {
    catalogo::Catalogo catalogo(arquivoCatalogo);
    catalogo.selecionaOrig();
    std::map<std::int64_t, std::string> originais;
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo())
        if (auto offset = tabela.campo("Offset").inteiroSePossivel())
            originais.emplace(*offset, catalogo.textoAtual());

    catalogo.selecionatabela(idioma);
    std::vector<Linha> linhas;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo()) {
        Linha linha{catalogo.offsetAtual(),
                    catalogo.tipoAtual(),
                    catalogo.tamanhoAtual(),
                    {},
                    catalogo.textoAtual()};
        if (auto original = originais.find(linha.offset); original != originais.end())
            linha.original = decodificaOriginal(original->second, linha.tipo);
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

std::vector<std::string> importa(const std::string& arquivoCatalogo, int idioma,
                                 const std::vector<Traducao>& traducoes) {
    // Reading the table first also reports a missing or broken catalogue in the usual words.
    catalogo::Catalogo catalogo(arquivoCatalogo);
    catalogo.selecionatabela(idioma);

    Transacao transacao(arquivoCatalogo);
    const std::string tabela = tabelaDe(idioma);
    const auto consultaEspaco =
        transacao.prepara("select Tipo, Tamanho from " + tabela + " where Offset = ?");
    const auto atualiza = transacao.prepara("update " + tabela + " set Texto = ? where Offset = ?");
    sqlite3_stmt* le = consultaEspaco.get();
    sqlite3_stmt* grava = atualiza.get();
    std::vector<std::string> problemas;
    for (const Traducao& t : traducoes) {
        const std::string onde = mensagens::formata(
            mensagens::kNaLinhaDoArquivo, {std::to_string(t.linha), std::to_string(t.offset)});
        sqlite3_reset(le);
        sqlite3_bind_int64(le, 1, t.offset);
        if (sqlite3_step(le) != SQLITE_ROW) {
            problemas.push_back(onde + ": " + std::string(mensagens::kOffsetDesconhecido));
            continue;
        }
        const char* tipo = reinterpret_cast<const char*>(sqlite3_column_text(le, 0));
        const int tamanho = sqlite3_column_int(le, 1);
        const int conta = funcoes::contabytes(t.texto, tipo ? tipo : "");
        if (conta > tamanho)
            problemas.push_back(
                onde + ": " +
                mensagens::formata(mensagens::kForaDoOrcamento,
                                   {std::to_string(conta), std::to_string(conta - tamanho),
                                    std::to_string(tamanho)}));
        const std::string utf8 = cp1252::paraUtf8(t.texto);
        sqlite3_reset(grava);
        sqlite3_bind_text(grava, 1, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(grava, 2, t.offset);
        transacao.passo(grava, SQLITE_DONE);
    }
    sqlite3_reset(le);
    transacao.conclui();
    return problemas;
}

}  // namespace intercambio
