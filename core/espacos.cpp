/*
 * Adds a slot to the three catalogue tables or takes it out of them, each time in a single
 * transaction. Adding checks the size and place before the catalogue is opened, then compares the
 * new slot with those of port, and reads the image only when nothing conflicts. Refusals are
 * exceptions, so leaving before the transaction is concluded undoes what was done in it.
 */
#include "espacos.h"

#include "funcoes.h"
#include "mensagens.h"
#include "sqlite.h"
#include "verificacao.h"

namespace espacos {
namespace {

// The order matters: acrescenta pairs each table with the text at the same index. The names go
// into the SQL by concatenation because SQLite binds values, not table names.
constexpr const char* kTabelas[] = {"port", "Esp", "Orig"};

sqlite::Conexao conecta(const std::string& arquivo) {
    return sqlite::Conexao(arquivo, sqlite::Abertura::Existente, [arquivo](const sqlite::Falha& f) {
        return mensagens::formata(mensagens::kCatalogoNaoAlterado,
                                  {arquivo, sqlite::emPortugues(f)});
    });
}

[[noreturn]] void recusa(std::string_view modelo, std::initializer_list<std::string> valores) {
    throw funcoes::Erro(mensagens::formata(modelo, valores));
}

}  // namespace

void acrescenta(const std::string& arquivoCatalogo, const Novo& novo, bool sobrepor) {
    if (novo.tamanho <= 0)
        recusa(mensagens::kEspacoRecusado, {std::string(mensagens::kTamanhoPositivo)});
    if (const auto defeito = verificacao::defeitoDoEspaco(novo.offset, novo.tamanho))
        recusa(mensagens::kEspacoRecusado, {verificacao::oque(*defeito)});
    sqlite::Conexao conexao = conecta(arquivoCatalogo);
    sqlite::Transacao transacao(conexao);
    // The slots of port, in one pass: the same Offset, or an overlap in the data bytes.
    const std::int64_t inicio = funcoes::posicaoNosDados(novo.offset);
    // Ranges are half-open and count data bytes only. A slot at 2070 with 4 bytes covers 2046 to
    // 2050, so it meets one at raw 2376, which starts at 2048.
    const std::int64_t fim = inicio + novo.tamanho;
    sqlite::Instrucao espacos(conexao, "select Offset, Tamanho from port", "port");
    while (espacos.passo()) {
        if (espacos.tipo(0) != sqlite::Instrucao::Tipo::Inteiro) continue;
        const std::int64_t offset = espacos.inteiro(0);
        // Not waived by `sobrepor`: remove finds entries by Offset alone and could not tell two
        // slots there apart.
        if (offset == novo.offset) recusa(mensagens::kOffsetJaExiste, {std::to_string(offset)});
        const std::int64_t outroInicio = funcoes::posicaoNosDados(offset);
        if (!sobrepor && outroInicio < fim && inicio < outroInicio + espacos.inteiro(1))
            recusa(mensagens::kEspacoSobreposto, {std::to_string(offset)});
    }
    std::string bytes;
    // A failed read throws here, before the first insert.
    funcoes::leiso(novo.offset, novo.tamanho, bytes);
    const std::string textos[] = {"", "", funcoes::hexDosBytes(bytes)};
    for (std::size_t k = 0; k < std::size(kTabelas); ++k) {
        sqlite::Instrucao insere(conexao,
                                 std::string("insert into ") + kTabelas[k] +
                                     " (Offset, Tipo, Tamanho, Texto) values (?, ?, ?, ?)",
                                 kTabelas[k]);
        insere.liga(1, std::int64_t{novo.offset});
        insere.liga(2, std::string_view(novo.tipo));
        insere.liga(3, std::int64_t{novo.tamanho});
        insere.liga(4, std::string_view(textos[k]));
        insere.executa();
    }
    transacao.conclui();
}

std::size_t remove(const std::string& arquivoCatalogo, std::int64_t offset) {
    sqlite::Conexao conexao = conecta(arquivoCatalogo);
    sqlite::Transacao transacao(conexao);
    std::size_t removidas = 0;
    for (const char* tabela : kTabelas) {
        sqlite::Instrucao apaga(conexao, std::string("delete from ") + tabela + " where Offset = ?",
                                tabela);
        apaga.liga(1, offset);
        apaga.executa();
        // Added up over the tables: a slot entered once in each counts 3.
        removidas += static_cast<std::size_t>(conexao.alteradas());
    }
    if (removidas == 0) recusa(mensagens::kNenhumEspaco, {std::to_string(offset)});
    transacao.conclui();
    return removidas;
}

}  // namespace espacos
