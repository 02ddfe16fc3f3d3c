// The translation catalogue `traduz.dat`: its two queries, the operations on the text table
// and the settings record.
//
// Needs: the catalogue file (SQLite, made from esquema.sql) with the text tables port, Esp and
// Orig and the settings table config. It is never created.
//
// Guarantees: the text-table query ADOQuery1 shows one text table at a time in ascending
// Offset order; row n of the entry list stands for its (n+1)-th entry. Every store is
// committed before the call returns. The edit autosave stores only into the entry that
// `posiciona` made current for the selected row, and into no other.
//
// On failure: funcoes::Erro with the query's message; nothing here catches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogo/consulta.h"
#include "catalogo/tabelas.h"
#include "texto/acentos.h"

namespace catalogo {

inline constexpr const char* kArquivoCatalogo = "traduz.dat";

// The statements that the queries run.
inline constexpr const char* kSqlInicial = "select * from [port] order by [offset]";
inline constexpr const char* kSqlPort = "select * from Port order by [offset]";
inline constexpr const char* kSqlEsp = "select * from Esp order by [offset]";
inline constexpr const char* kSqlPortTroca = "select * from port order by [offset]";
inline constexpr const char* kSqlEspTroca = "select * from esp order by [offset]";
inline constexpr const char* kSqlOrig = "select * from Orig order by [offset]";
inline constexpr const char* kSqlConfig = "select * from config";

// The schema from which every catalogue is made.
extern const char* const kEsquema;

// The seven settings, as the options dialog holds them. A setting is read at the moment it is
// needed, so that what the dialog shows is what is in effect.
class Configuracoes {
public:
    virtual ~Configuracoes() = default;
    virtual bool guardaEdicoes() const = 0;    // store every edit into the current entry
    virtual bool confirmaUm() const = 0;       // ask before writing one entry
    virtual bool confirmaTodos() const = 0;    // ask before writing every entry
    virtual int idioma() const = 0;            // 0 Portuguese, 1 Spanish, -1 none chosen
    virtual bool preencheEspacos() const = 0;  // pad with 0x20 (otherwise 0x00)
    virtual bool preencheZeros() const = 0;
    virtual bool salvaConfiguracoes() const = 0;

    virtual void defineGuardaEdicoes(bool) = 0;
    virtual void defineConfirmaUm(bool) = 0;
    virtual void defineConfirmaTodos(bool) = 0;
    virtual void defineIdioma(int) = 0;  // any value other than 0 and 1 chooses none
    // The two padding choices form one group: turning one on turns the other off, turning one
    // off leaves the other as it is.
    virtual void definePreencheEspacos(bool) = 0;
    virtual void definePreencheZeros(bool) = 0;
    virtual void defineSalvaConfiguracoes(bool) = 0;
};

// Every optional table of the catalogue `arquivo` that the codec reads (texto/acentos.h):
// empty ones when it has none.
funcoes::TabelasDoCodec tabelasDoCodec(const std::string& arquivo);

// The settings held in plain memory, with the values they have before the first load.
class ConfiguracoesEmMemoria : public Configuracoes {
public:
    bool guardaEdicoes() const override { return guarda_; }
    bool confirmaUm() const override { return confirmaUm_; }
    bool confirmaTodos() const override { return confirmaTodos_; }
    int idioma() const override { return idioma_; }
    bool preencheEspacos() const override { return espacos_; }
    bool preencheZeros() const override { return zeros_; }
    bool salvaConfiguracoes() const override { return salva_; }

    void defineGuardaEdicoes(bool v) override { guarda_ = v; }
    void defineConfirmaUm(bool v) override { confirmaUm_ = v; }
    void defineConfirmaTodos(bool v) override { confirmaTodos_ = v; }
    void defineIdioma(int v) override { idioma_ = v == 0 || v == 1 ? v : -1; }
    void definePreencheEspacos(bool v) override { espacos_ = v, zeros_ = v ? false : zeros_; }
    void definePreencheZeros(bool v) override { zeros_ = v, espacos_ = v ? false : espacos_; }
    void defineSalvaConfiguracoes(bool v) override { salva_ = v; }

private:
    bool guarda_ = false, confirmaUm_ = false, confirmaTodos_ = true;
    int idioma_ = -1;
    bool espacos_ = true, zeros_ = false, salva_ = true;
};

// The selected row of the entry list and the translation edit field.
class Edicao {
public:
    virtual ~Edicao() = default;
    virtual int linhaSelecionada() const = 0;  // -1 when no row is selected
    // Puts a translation into the edit field and redraws what shows it.
    virtual void mostraTraducao(const std::string& texto) = 0;
};

class Catalogo {
public:
    explicit Catalogo(const std::string& arquivo = kArquivoCatalogo);

    Consulta& ADOQuery1() { return textos_; }
    Consulta& ADOQuery2() { return config_; }

    // Opening with the main window: each query on its own, so that one failing leaves the
    // other working.
    void abreTextos();
    void abreConfig();

    // How the text-table query reads its table from now on: the window's whole-table snapshot
    // (the default), or forward for work that walks it once (the command line).
    void defineLeitura(Consulta::Leitura leitura) { leitura_ = leitura; }

    void selecionatabela(int idioma);
    void selecionaOrig();
    // Makes the entry of list row `linha` current: the first entry, then `linha` forward.
    void posiciona(int linha);

    // The current entry's fields, converted as the callers need them.
    std::int32_t offsetAtual();
    std::int32_t tamanhoAtual();
    std::string tipoAtual();  // its one-character text
    std::string textoAtual();
    // 1 when Tipo read as a truth value is true (the list's decoding kind), 0 otherwise.
    std::uint8_t tipoComoVerdade();
    // 1 when Tipo equals the number 1 (the writers' encoding kind), 0 otherwise.
    std::uint8_t tipoIgualA1();

    // The edit autosave: stores `texto` into the current entry when store-edits is on, a row
    // is selected and the current entry is still that row's.
    void guardaEdicao(const std::string& texto, bool guardaEdicoes, int linhaSelecionada);

    // Loads the settings record into `configuracoes`, clears `primeiraativacao`, then opens the
    // text table of the loaded language.
    void carregaconfig(Configuracoes& configuracoes, bool& primeiraativacao);
    // Only the first part of it: the settings record into `configuracoes`, and the optional
    // tables of the codec into `tabelas()`.
    void carregaConfiguracoes(Configuracoes& configuracoes);
    // The catalogue's tables for the codec, as loaded with the settings (empty before).
    const funcoes::TabelasDoCodec& tabelas() const { return tabelas_; }
    // Stores the settings when save-settings is on; a saved change of language switches the
    // text table and shows the selected row's translation from the new table.
    void salvaconfig(const Configuracoes& configuracoes, Edicao& edicao);

private:
    void abreTextosCom(const char* sql);
    bool entradaDaLinha(int linha) const;

    std::string arquivo_;
    Consulta textos_;
    Consulta config_;
    Consulta::Leitura leitura_ = Consulta::Leitura::Inteira;
    int linhaPosicionada_ = -1;
    std::uint64_t geracaoPosicionada_ = 0;
    funcoes::TabelasDoCodec tabelas_;
};

// The Texto of each slot in one table, found by walking it forward alongside another text
// table in Offset order, so that neither is ever held whole.
class TextosEmOrdem {
public:
    // `semNulos`: an entry whose Texto is NULL is not found.
    TextosEmOrdem(const std::string& arquivo, const char* tabela, const char* sql, bool semNulos);
    // The Texto of the first entry at `offset`, or nothing; offsets must come in ascending
    // order. Entries whose Offset is not a number are never found.
    std::optional<std::string> de(std::int64_t offset);

private:
    Consulta tabela_;
    bool semNulos_;
};

// The game's own text of each slot, from Orig.
class OriginaisEmOrdem : public TextosEmOrdem {
public:
    explicit OriginaisEmOrdem(const std::string& arquivo)
        : TextosEmOrdem(arquivo, tabelas::kOrig, kSqlOrig, false) {}
};

// The translation of each slot into the language `idioma` (0 port, 1 Esp); NULL ones are not
// found.
class TraducoesEmOrdem : public TextosEmOrdem {
public:
    TraducoesEmOrdem(const std::string& arquivo, int idioma)
        : TextosEmOrdem(arquivo, idioma == 1 ? tabelas::kEsp : tabelas::kPort,
                        idioma == 1 ? kSqlEsp : kSqlPort, true) {}
};

}  // namespace catalogo
