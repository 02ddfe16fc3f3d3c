/*
 * Builds a catalogue in a provisional file, inside one transaction that stays open for the
 * object's whole life. The constructor runs the schema, `entrada` and `config` add rows through
 * the same connection, and `conclui` commits and then publishes the file. Nothing takes the
 * target's name before `conclui` gets past its commit.
 */
#include "catalogo/criacao.h"

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"

namespace catalogo {
namespace {

sqlite::Redacao redacaoDaCriacao(const std::string& arquivo) {
    return [arquivo](const sqlite::Falha& f) {
        return mensagens::formata(mensagens::kCatalogoNaoCriado, {arquivo, sqlite::emPortugues(f)});
    };
}

}  // namespace

CatalogoNovo::CatalogoNovo(arquivo::Destino destino)
    : arquivo_(std::move(destino)),
      conexao_(arquivo_.caminho(), sqlite::Abertura::Existente,
               redacaoDaCriacao(arquivo_.destino().caminho())),
      transacao_(conexao_) {
    conexao_.executa(kEsquema);
}

CatalogoNovo::~CatalogoNovo() = default;

void CatalogoNovo::entrada(const std::string& tabela, std::int32_t offset, const std::string& tipo,
                           int tamanho, const std::string& texto) {
    // One prepared insert per table is kept and rebound, so a table's statement is prepared at its
    // first entry and not again.
    auto& insercao = insercoes_[tabela];
    if (!insercao)
        insercao = std::make_unique<sqlite::Instrucao>(
            conexao_,
            "insert into \"" + tabela + "\" (Offset, Tipo, Tamanho, Texto) values (?, ?, ?, ?)");
    insercao->reinicia();
    insercao->liga(1, std::int64_t{offset});
    insercao->liga(2, std::string_view(tipo));
    insercao->liga(3, std::int64_t{tamanho});
    insercao->liga(4, std::string_view(cp1252::paraUtf8(texto)));
    insercao->executa();
}

void CatalogoNovo::config(const Configuracoes& c) {
    // Clearing first leaves one record however often this is called.
    conexao_.executa("delete from config");
    sqlite::Instrucao insercao(
        conexao_,
        "insert into config (Banco1, Banco2, Banco3, Banco4, Preenc1, Preenc2, Geral1) "
        "values (?, ?, ?, ?, ?, ?, ?)");
    int parametro = 1;
    for (const std::int64_t valor :
         {std::int64_t{c.guardaEdicoes()}, std::int64_t{c.confirmaUm()},
          std::int64_t{c.confirmaTodos()}, std::int64_t{c.idioma() < 0 ? 0 : c.idioma()},
          std::int64_t{c.preencheEspacos()}, std::int64_t{c.preencheZeros()},
          std::int64_t{c.salvaConfiguracoes()}})
        insercao.liga(parametro++, valor);
    insercao.executa();
}

void CatalogoNovo::conclui() {
    // The prepared inserts go before the commit, and the commit comes before the publication: if
    // it throws, `publica` is not reached.
    insercoes_.clear();
    transacao_.conclui();
    arquivo_.publica();
}

}  // namespace catalogo
