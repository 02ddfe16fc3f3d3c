#include "verificacao.h"

#include <algorithm>
#include <map>

#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"

namespace verificacao {
namespace {

using funcoes::arqiso;

// The position of a raw position in the sequence of all data bytes, after the mapping.
std::int64_t posicaoNosDados(std::int64_t p) {
    if (p < funcoes::kInicioDados) p = funcoes::kInicioDados;
    if (p % funcoes::kTamanhoSetor == funcoes::kFimDados) p += funcoes::kLacuna;
    return p / funcoes::kTamanhoSetor * funcoes::kTamanhoDados +
           (p % funcoes::kTamanhoSetor - funcoes::kInicioDados);
}

// The characters of a double-byte translation that the encoder drops.
std::string descartados(const std::string& texto) {
    std::string vistos;
    for (char c : texto) {
        std::string hex;
        funcoes::codifica(std::string(1, c), 1, hex);
        if (hex.empty() && vistos.find(c) == std::string::npos) vistos += c;
    }
    return vistos;
}

struct Espaco {
    std::int64_t inicio;
    std::int64_t fim;
    std::int32_t offset;
};

}  // namespace

std::optional<std::string> defeitoDoEspaco(std::int32_t offset, std::int32_t tamanho) {
    if (tamanho <= 0) return std::nullopt;
    const bool movidaParaDados =
        offset < funcoes::kInicioDados || offset % funcoes::kTamanhoSetor == funcoes::kFimDados;
    if (!movidaParaDados && !funcoes::posicaoDeDados(offset))
        return std::string(mensagens::kForaDosDados);
    std::int64_t fim = 0;
    funcoes::paraCadaTrecho(offset, tamanho, [&](std::int64_t p, std::int64_t n) { fim = p + n; });
    if (fim > arqiso.tamanho()) return std::string(mensagens::kAlemDoFimDaIso);
    return std::nullopt;
}

std::optional<std::string> defeitoDoHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::string(mensagens::kDigitosImpares);
    const auto hexadecimal = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    for (std::size_t k = 0; k < hex.size(); k += 2)
        if (!hexadecimal(hex[k]) || !hexadecimal(hex[k + 1]))
            return mensagens::formata(mensagens::kParNaoHexadecimal, {hex.substr(k, 2)});
    return std::nullopt;
}

std::vector<std::string> verifica(catalogo::Catalogo& catalogo) {
    // The game's own text of every slot, by position.
    catalogo::Consulta orig("Orig", catalogo.ADOQuery1().arquivo());
    orig.defineSql(catalogo::kSqlOrig);
    orig.abre();
    std::map<std::int64_t, std::string> originais;
    for (orig.primeiro(); !orig.fim(); orig.proximo())
        if (auto offset = orig.campo("Offset").inteiroSePossivel())
            originais.emplace(*offset, orig.campo("Texto").comoTexto());

    std::vector<std::string> problemas;
    std::vector<Espaco> espacos;
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    std::size_t indice = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        const auto offset = tabela.campo("Offset").inteiroSePossivel();
        const auto tamanho = tabela.campo("Tamanho").inteiroSePossivel();
        const std::string tipo = tabela.campo("Tipo").comoTexto();
        const std::string onde =
            offset ? mensagens::formata(mensagens::kNaPosicao, {std::to_string(*offset)})
                   : mensagens::formata(mensagens::kNaEntrada, {std::to_string(indice + 1)});
        const auto problema = [&](const std::string& oque) {
            problemas.push_back(onde + ": " + oque);
        };
        if (!offset)
            problema(mensagens::formata(
                mensagens::kCampoInvalido,
                {"Offset", "'" + cp1252::paraUtf8(tabela.campo("Offset").comoTexto()) + "'"}));
        if (!tamanho)
            problema(mensagens::formata(
                mensagens::kCampoInvalido,
                {"Tamanho", "'" + cp1252::paraUtf8(tabela.campo("Tamanho").comoTexto()) + "'"}));
        if (tipo != "0" && tipo != "1")
            problema(mensagens::formata(mensagens::kTipoDesconhecido, {cp1252::paraUtf8(tipo)}));
        if (!offset || !tamanho) continue;

        const std::string texto = tabela.campo("Texto").comoTexto();
        const std::uint8_t kind = tipo == "1" ? 1 : 0;
        std::string hex;
        funcoes::codifica(texto, kind, hex);
        const auto bytes = static_cast<std::int64_t>(hex.size() / 2);
        if (bytes > *tamanho)
            problema(mensagens::formata(mensagens::kTraducaoExcede,
                                        {std::to_string(bytes), std::to_string(bytes - *tamanho),
                                         std::to_string(*tamanho)}));
        if (kind == 1)
            if (const std::string fora = descartados(texto); !fora.empty())
                problema(mensagens::formata(mensagens::kCaracteresDescartados,
                                            {cp1252::paraUtf8(fora)}));

        const auto o = static_cast<std::int32_t>(*offset);
        const auto t = static_cast<std::int32_t>(*tamanho);
        const std::optional<std::string> defeito = defeitoDoEspaco(o, t);
        if (defeito) problema(*defeito);
        if (!defeito && t > 0) espacos.push_back({posicaoNosDados(o), posicaoNosDados(o) + t, o});

        const auto original = originais.find(*offset);
        if (original == originais.end()) {
            problema(std::string(mensagens::kSemOriginal));
        } else if (auto ruim = defeitoDoHex(original->second)) {
            problema(*ruim);
        } else if (static_cast<std::int64_t>(original->second.size() / 2) > *tamanho) {
            problema(mensagens::formata(
                mensagens::kOriginalLongo,
                {std::to_string(original->second.size() / 2), std::to_string(*tamanho)}));
        } else if (!defeito && !original->second.empty()) {
            const std::string esperados = funcoes::bytesDoHex(original->second).value_or("");
            std::string lidos;
            funcoes::leiso(o, static_cast<std::int32_t>(esperados.size()), lidos);
            if (lidos != esperados) problema(std::string(mensagens::kJaAlterado));
        }
    }

    std::sort(espacos.begin(), espacos.end(),
              [](const Espaco& a, const Espaco& b) { return a.inicio < b.inicio; });
    for (std::size_t k = 1; k < espacos.size(); ++k)
        if (espacos[k].inicio < espacos[k - 1].fim)
            problemas.push_back(
                mensagens::formata(mensagens::kNaPosicao, {std::to_string(espacos[k].offset)}) +
                ": " +
                mensagens::formata(mensagens::kSobreposto,
                                   {std::to_string(espacos[k - 1].offset)}));
    return problemas;
}

}  // namespace verificacao
