#include "catalogo/tabelas.h"

#include "base/cp1252.h"

namespace tabelas {
namespace {

std::optional<std::int64_t> inteiro(const sqlite::Instrucao& leitura, int coluna) {
    if (leitura.tipo(coluna) != sqlite::Instrucao::Tipo::Inteiro) return std::nullopt;
    return leitura.inteiro(coluna);
}

std::string instrucao(const char* tabela, Leitor::Ordem ordem, bool comTexto) {
    return std::string("select _rowid_, Offset, Tipo, Tamanho") + (comTexto ? ", Texto" : "") +
           " from " + tabela + (ordem == Leitor::Ordem::PorOffset ? " order by Offset" : "");
}

}  // namespace

const char* deTraducao(int idioma) {
    return idioma == 1 ? kEsp : kPort;
}

Leitor::Leitor(sqlite::Conexao& conexao, const char* tabela, Ordem ordem, bool comTexto)
    : leitura_(conexao, instrucao(tabela, ordem, comTexto), tabela), comTexto_(comTexto) {}

bool Leitor::proxima(Entrada& entrada) {
    if (!leitura_.passo()) return false;
    entrada.rowid = leitura_.inteiro(0);
    entrada.offset = inteiro(leitura_, 1);
    entrada.tipo = cp1252::deUtf8(leitura_.texto(2));
    entrada.tamanho = inteiro(leitura_, 3);
    entrada.semTexto = comTexto_ && leitura_.tipo(4) == sqlite::Instrucao::Tipo::Nulo;
    if (comTexto_)
        entrada.texto = cp1252::deUtf8(leitura_.texto(4));
    else
        entrada.texto.clear();
    return true;
}

std::int64_t quantas(sqlite::Conexao& conexao, const char* tabela) {
    sqlite::Instrucao conta(conexao, std::string("select count(*) from ") + tabela, tabela);
    return conta.passo() ? conta.inteiro(0) : 0;
}

}  // namespace tabelas
