/*
 * Adds and removes catalogue slots, keeping the three text tables in step by changing them
 * together in one transaction. An addition loads port's slots into an Ocupacao, tests each new
 * slot against it and inserts one row per table; a removal deletes by Offset and counts the rows.
 * Refusals are thrown as funcoes::Erro, and the transaction is concluded only as the last step, so
 * leaving earlier leaves the catalogue as it was.
 */
#include "trabalho/espacos.h"

#include <deque>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "trabalho/verificacao.h"

namespace espacos {
namespace {

// A refusal on its own line: worded with a capital even where its reason is a check's ("o
// espaço começa fora ...; nada foi acrescentado").
[[noreturn]] void recusa(std::string_view modelo, std::initializer_list<std::string> valores) {
    throw funcoes::Erro(mensagens::comMaiuscula(mensagens::formata(modelo, valores)));
}

// The slots of port, read through `conexao`.
Ocupacao ocupacaoDe(sqlite::Conexao& conexao) {
    Ocupacao ocupacao;
    tabelas::Leitor leitor(conexao, tabelas::kPort, tabelas::Leitor::Ordem::DaTabela, false);
    // An entry without an Offset occupies nothing; one without a size counts as 0 bytes long,
    // which still reserves its Offset.
    for (tabelas::Entrada e; leitor.proxima(e);)
        if (e.offset) ocupacao.inclui(*e.offset, e.tamanho.value_or(0));
    return ocupacao;
}

}  // namespace

Ocupacao Ocupacao::doCatalogo(const std::string& arquivoCatalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(arquivoCatalogo);
    return ocupacaoDe(conexao);
}

std::optional<std::int64_t> Ocupacao::conflito(std::int64_t offset, std::int64_t tamanho,
                                               bool sobrepor) const {
    // Tested before `sobrepor`, which permits shared bytes but not a shared Offset: remove()
    // deletes by Offset and could not tell two such slots apart.
    if (tamanhos_.count(offset)) return offset;
    if (sobrepor) return std::nullopt;
    const std::int64_t inicio = funcoes::posicaoNosDados(offset);
    // Spans are compared as data positions, with the end exclusive, so slots that merely touch do
    // not collide.
    const std::int64_t fim = inicio + tamanho;
    // Only slots that start less than the longest one before `fim` can reach into it.
    for (auto it = porInicio_.lower_bound(fim); it != porInicio_.begin();) {
        --it;
        // Going backwards, starts only get smaller. For a new span 100 to 120 and a longest slot
        // of 30, a slot starting at 90 with 15 bytes ends at 105 and collides; one starting at 70
        // can end at 100 at most, so the search stops.
        if (it->first + maior_ <= inicio) break;
        if (it->second.first > inicio) return it->second.second;
    }
    return std::nullopt;
}

void Ocupacao::inclui(std::int64_t offset, std::int64_t tamanho) {
    tamanhos_.emplace(offset, tamanho);
    const std::int64_t inicio = funcoes::posicaoNosDados(offset);
    porInicio_.emplace(inicio, std::pair{inicio + tamanho, offset});
    // Must grow with every slot included, or conflito would stop before reaching a long one.
    maior_ = std::max(maior_, tamanho);
}

std::int64_t Ocupacao::ultimoByte(std::int64_t offset) const {
    // `offset` must have been included already: `at` throws for an unknown one.
    return funcoes::fimDoTrecho(offset, tamanhos_.at(offset)) - 1;
}

Resultado acrescenta(const std::string& arquivoCatalogo, const std::vector<Acrescimo>& novos,
                     bool ignoraConflitos, bool sobrepor) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(arquivoCatalogo);
    sqlite::Transacao transacao(conexao);
    // Read through the same connection, inside the transaction, so the checks and the inserts
    // belong to one unit.
    Ocupacao ocupacao = ocupacaoDe(conexao);
    std::deque<sqlite::Instrucao> insercoes;  // statements stay where they are made
    for (const char* tabela : tabelas::kTodas)
        insercoes.emplace_back(conexao,
                               std::string("insert into ") + tabela +
                                   " (Offset, Tipo, Tamanho, Texto) values (?, ?, ?, ?)",
                               tabela);
    Resultado resultado;
    for (const Acrescimo& a : novos) {
        const Novo& n = a.espaco;
        if (const auto outro = ocupacao.conflito(n.offset, n.tamanho, sobrepor)) {
            if (ignoraConflitos) {
                // A slot left out is not included in `ocupacao`, so it does not block later ones
                // that overlap only it.
                ++resultado.ignorados;
                continue;
            }
            if (*outro == n.offset) recusa(mensagens::kOffsetJaExiste, {std::to_string(*outro)});
            recusa(mensagens::kEspacoSobreposto,
                   {std::to_string(*outro), std::to_string(ocupacao.ultimoByte(*outro))});
        }
        // No translation yet (NULL) in port and Esp, so that a pass keeps the game's text there;
        // the game's bytes in Orig.
        const std::string original = funcoes::hexDosBytes(a.bytes);
        // Statement k belongs to table k of kTodas, the order in which they were prepared.
        for (std::size_t k = 0; k < insercoes.size(); ++k) {
            sqlite::Instrucao& insere = insercoes[k];
            // SQLite takes new values only after an executed statement is reset.
            insere.reinicia();
            insere.liga(1, std::int64_t{n.offset});
            insere.liga(2, std::string_view(n.tipo));
            insere.liga(3, std::int64_t{n.tamanho});
            if (tabelas::kTodas[k] == tabelas::kOrig)
                insere.liga(4, std::string_view(original));
            else
                insere.ligaNulo(4);
            insere.executa();
        }
        // Makes the following slots of the list collide with this one too.
        ocupacao.inclui(n.offset, n.tamanho);
        ++resultado.acrescentados;
    }
    transacao.conclui();
    return resultado;
}

void acrescenta(const std::string& arquivoCatalogo, funcoes::ArquivoIso& imagem, const Novo& novo,
                bool sobrepor) {
    if (novo.tamanho <= 0)
        recusa(mensagens::kEspacoRecusado, {std::string(mensagens::kTamanhoPositivo)});
    // Checked before reading, so that leiso is only asked for bytes within the data areas.
    if (const auto defeito = verificacao::defeitoDoEspaco(imagem, novo.offset, novo.tamanho))
        recusa(mensagens::kEspacoRecusado, {verificacao::oque(*defeito)});
    std::string bytes;
    funcoes::leiso(imagem, novo.offset, novo.tamanho, bytes);
    acrescenta(arquivoCatalogo, {{novo, bytes}}, false, sobrepor);
}

std::size_t remove(const std::string& arquivoCatalogo, std::int64_t offset, bool conclui) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(arquivoCatalogo);
    sqlite::Transacao transacao(conexao);
    std::size_t removidas = 0;
    for (const char* tabela : tabelas::kTodas) {
        sqlite::Instrucao apaga(conexao, std::string("delete from ") + tabela + " where Offset = ?",
                                tabela);
        apaga.liga(1, offset);
        apaga.executa();
        // Read right after each delete, since the count is that of the latest statement; a slot
        // present in all three tables adds up to 3.
        removidas += static_cast<std::size_t>(conexao.alteradas());
    }
    if (removidas == 0) recusa(mensagens::kNenhumEspaco, {std::to_string(offset)});
    // Without `conclui` the deletes have really run, which gives the exact count, and the
    // transaction undoes them on return.
    if (conclui) transacao.conclui();
    return removidas;
}

}  // namespace espacos
