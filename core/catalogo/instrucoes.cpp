/*
 * Turns a query's statement into the form that is run, and writes the insert and update that
 * commit its edits. The table's name travels as it was written, quotes included, from
 * `preparaSelecao` into `insercao` and `atualizacao`.
 */
#include "catalogo/instrucoes.h"

#include <regex>

namespace catalogo::instrucoes {
namespace {

std::string entreAspas(const std::string& nome) {
    std::string saida = "\"";
    // A quote inside the name is doubled: a"b becomes "a""b".
    for (char c : nome)
        saida += c == '"' ? std::string("\"\"") : std::string(1, c);
    return saida + "\"";
}

// The quoted names of `colunas`, each followed by `depois`, separated by commas.
std::string lista(const std::vector<std::string>& colunas, const char* depois) {
    std::string saida;
    for (const std::string& coluna : colunas)
        saida += (saida.empty() ? "" : ", ") + entreAspas(coluna) + depois;
    return saida;
}

}  // namespace

Selecao preparaSelecao(const std::string& sql) {
    static const std::regex forma(
        R"(^\s*select\s+\*\s+from\s+(\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s;\[\]"`]+)\s*(?:order\s+by\s+(.+?))?\s*;?\s*$)",
        std::regex::icase);
    std::smatch partes;
    if (!std::regex_match(sql, partes, forma)) return {sql, ""};
    // "select * from port order by Tipo;" runs as "select _rowid_, * from port order by Tipo,
    // _rowid_".
    const std::string ordem = partes[2].matched ? partes[2].str() + ", _rowid_" : "_rowid_";
    return {"select _rowid_, * from " + partes[1].str() + " order by " + ordem, partes[1].str()};
}

std::string semAspas(const std::string& nome) {
    // A lone quote is both first and last character; without the size check, size - 2 would wrap
    // around.
    const bool entre = nome.size() >= 2 && ((nome.front() == '[' && nome.back() == ']') ||
                                            (nome.front() == '"' && nome.back() == '"') ||
                                            (nome.front() == '`' && nome.back() == '`'));
    return entre ? nome.substr(1, nome.size() - 2) : nome;
}

std::string insercao(const std::string& tabela, const std::vector<std::string>& colunas) {
    // SQLite does not accept an empty column list, hence the separate form.
    if (colunas.empty()) return "insert into " + tabela + " default values";
    std::string marcas;
    for (std::size_t k = 0; k < colunas.size(); ++k)
        marcas += k == 0 ? "?" : ", ?";
    return "insert into " + tabela + " (" + lista(colunas, "") + ") values (" + marcas + ")";
}

std::string atualizacao(const std::string& tabela, const std::vector<std::string>& colunas) {
    // With two columns, the rowid is parameter 3.
    return "update " + tabela + " set " + lista(colunas, " = ?") + " where _rowid_ = ?";
}

}  // namespace catalogo::instrucoes
