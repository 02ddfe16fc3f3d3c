/*
 * Turns an entry's text and limits into what the formats write, and turns the text of their files
 * back into values on reading. The two escape functions are a pair, so a change to one needs the
 * matching change in the other. When reading, emUtf8 reports failures through malformado, which
 * raises, while inteiro returns nothing and leaves the decision to its caller.
 */
#include "trabalho/arquivos_de_traducao/comum.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "texto/codigos.h"
#include "texto/kana.h"
#include "trabalho/blocos.h"

namespace arquivos_de_traducao::comum {

std::string original(const intercambio::Linha& linha) {
    return intercambio::originalLegivel(linha.original);
}

disco::Mapa::Lugar lugarDe(const intercambio::Linha& linha, const disco::Mapa* mapa) {
    return mapa ? mapa->doEspaco(linha.offset) : disco::Mapa::Lugar{nullptr, 0};
}

std::int32_t caracteresQueCabem(const intercambio::Linha& linha) {
    // In a block, the block's free room too.
    const auto bytes = static_cast<std::int32_t>(linha.limite());
    // An odd limit rounds down: 7 bytes hold 3 double-byte characters.
    return linha.tipo == "0" ? bytes : bytes / 2;
}

std::string comentario(const intercambio::Linha& linha, const disco::Mapa::Lugar& lugar) {
    std::string c = mensagens::formata(
        mensagens::kComentarioPo, {original(linha), linha.tipo, std::to_string(linha.tamanho)});
    c += "\n";
    c += linha.tipo == "0" ? mensagens::kRegraByteSimples : mensagens::kRegraByteDuplo;
    if (lugar.arquivo)
        c += "\n" + mensagens::formata(mensagens::kComentarioPoArquivo,
                                       {funcoes::legivelUtf8(lugar.arquivo->caminho),
                                        std::to_string(lugar.deslocamento)});
    if (linha.bloco) c += "\n" + blocos::folga(linha.bloco, linha.livresNoBloco);
    return c;
}

std::string escapaControles(const std::string& utf8) {
    std::string saida;
    // Unsigned, so that the bytes of multi-byte UTF-8 characters, 0x80 and up, do not compare as
    // negative and pass for controls.
    for (unsigned char c : utf8) {
        if (c == '\\') {
            // Doubling keeps a literal \x41 in the text from being read back as the letter A.
            saida += "\\\\";
        } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            funcoes::acrescentaEscapeHex(saida, c);
        } else {
            saida += static_cast<char>(c);
        }
    }
    return saida;
}

std::string desescapaControles(const std::string& texto) {
    if (texto.find('\\') == std::string::npos) return texto;  // most have no escape
    std::string saida;
    for (std::size_t k = 0; k < texto.size(); ++k) {
        // The doubled backslash is tested first and consumed as a pair, so \\x41 gives \x41 as
        // plain text and not an escape.
        if (texto[k] == '\\' && k + 1 < texto.size() && texto[k + 1] == '\\') {
            saida += '\\';
            ++k;
        } else if (texto[k] == '\\' && k + 3 < texto.size() && texto[k + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(texto[k + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(texto[k + 3]))) {
            saida += static_cast<char>(std::stoi(texto.substr(k + 2, 2), nullptr, 16));
            // Three here and one from the loop step over the four characters of \xNN.
            k += 3;
        } else {
            saida += texto[k];
        }
    }
    return saida;
}

std::optional<std::int64_t> inteiro(const std::string& texto) {
    // Eighteen characters stay below the 64-bit limit of about 9.22e18, so stoll cannot overflow.
    // A minus is accepted only in front, and not alone.
    if (texto.empty() || texto.size() > 18 ||
        texto.find_first_not_of("-0123456789") != std::string::npos ||
        texto.find('-', 1) != std::string::npos || texto == "-")
        return std::nullopt;
    return std::stoll(texto);
}

bool ehUtf8(const std::string& codificacao) {
    std::string nome = codificacao;
    std::transform(nome.begin(), nome.end(), nome.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return nome.empty() || nome == "utf-8" || nome == "utf8" || nome == "charset";
}

std::string emUtf8(const std::string& arquivo, const std::string& bytes,
                   const std::string& codificacao) {
    const iconv_t conversor = ::iconv_open("UTF-8", codificacao.c_str());
    if (conversor == reinterpret_cast<iconv_t>(-1))
        malformado(arquivo, mensagens::formata(mensagens::kCodificacaoDesconhecida, {codificacao}));
    std::string saida(bytes.size() * 4 + 4, '\0');
    char* de = const_cast<char*>(bytes.data());
    char* para = saida.data();
    std::size_t faltam = bytes.size(), livres = saida.size();
    // The result is kept so that the converter is closed before a failure raises. iconv advances
    // the pointers and lowers both counts as it goes.
    const std::size_t convertidos = ::iconv(conversor, &de, &faltam, &para, &livres);
    ::iconv_close(conversor);
    if (convertidos == static_cast<std::size_t>(-1))
        malformado(arquivo, mensagens::formata(mensagens::kNaoNaCodificacao, {codificacao}));
    // What is left in livres was never written, so cutting it off leaves just the converted text.
    saida.resize(saida.size() - livres);
    return saida;
}

void malformado(const std::string& arquivo, const std::string& motivo) {
    throw funcoes::Erro(mensagens::formata(mensagens::kArquivoMalformado, {arquivo, motivo}));
}

std::vector<std::string> codigosDoOriginal(const intercambio::Linha& linha) {
    std::vector<std::string> codigos;
    for (const std::string& dentro : funcoes::entreChavesNoTexto(linha.original)) {
        const std::string codigo = "{" + dentro + "}";
        // Text in braces that is not a code's name is passed over. The linear search drops repeats
        // while keeping the order of first appearance, which a set would lose.
        if (funcoes::nomeDeCodigo(dentro) &&
            std::find(codigos.begin(), codigos.end(), codigo) == codigos.end())
            codigos.push_back(codigo);
    }
    return codigos;
}

}  // namespace arquivos_de_traducao::comum
