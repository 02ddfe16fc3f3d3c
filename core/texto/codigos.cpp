/*
 * Holds a catalogue's control codes, each a name standing for bytes in one or both kinds of text,
 * and finds them from either side. Decoding matches bytes through noInicio, while entreChaves
 * turns what stands between braces back into bytes, by name or as hex digits. Both lookups lean on
 * the uniqueness that recusa enforces within a kind.
 */
#include "texto/codigos.h"

#include <algorithm>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"

namespace funcoes {

bool nomeDeCodigo(std::string_view nome) {
    return !nome.empty() && std::all_of(nome.begin(), nome.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::vector<std::string> entreChavesNoTexto(std::u16string_view texto) {
    std::vector<std::string> dentros;
    for (std::size_t i = texto.find(u'{'); i != std::u16string_view::npos;
         i = texto.find(u'{', i + 1)) {
        const std::size_t j = texto.find(u'}', i + 1);
        if (j == std::u16string_view::npos) break;
        std::string dentro;
        // Characters outside ASCII become spaces, which no valid name contains, so they cannot
        // make a false match.
        for (char16_t c : texto.substr(i + 1, j - i - 1))
            dentro += c < 0x80 ? static_cast<char>(c) : ' ';
        dentros.push_back(std::move(dentro));
        i = j;
    }
    return dentros;
}

std::optional<std::string> CodigosDeControle::recusa(const CodigoDeControle& codigo) const {
    if (!nomeDeCodigo(codigo.nome))
        return mensagens::formata(mensagens::kCodigoNomeInvalido, {codigo.nome});
    // A code without bytes would match at every position, and the decoder, advancing by its
    // length, would never move on.
    if (codigo.bytes.empty() || (!codigo.tipo0 && !codigo.tipo1))
        return mensagens::formata(mensagens::kCodigoSemBytes, {codigo.nome});
    for (const CodigoDeControle& outro : lista_) {
        // Codes that share no kind may repeat a name or bytes, since lookups filter by kind.
        const bool mesmoTipo = (codigo.tipo0 && outro.tipo0) || (codigo.tipo1 && outro.tipo1);
        if (!mesmoTipo) continue;
        if (outro.nome == codigo.nome)
            return mensagens::formata(mensagens::kCodigoRepetido, {codigo.nome});
        if (outro.bytes == codigo.bytes)
            return mensagens::formata(mensagens::kCodigoBytesUsados,
                                      {hexDosBytes(codigo.bytes), outro.nome});
    }
    return std::nullopt;
}

void CodigosDeControle::define(const CodigoDeControle& codigo) {
    if (const auto porque = recusa(codigo)) throw Erro(*porque);
    lista_.push_back(codigo);
    temTipo0_ = temTipo0_ || codigo.tipo0;
    temTipo1_ = temTipo1_ || codigo.tipo1;
    maisLongo_ = std::max(maisLongo_, codigo.bytes.size());
}

const CodigoDeControle* CodigosDeControle::chamado(std::string_view nome, std::uint8_t tipo) const {
    for (const CodigoDeControle& c : lista_)
        if (c.de(tipo) && c.nome == nome) return &c;
    return nullptr;
}

// The longest match wins: with codes 01 and 01 02, the bytes 01 02 03 give the second. A code cut
// off by the end of `bytes` does not match. `inicio` may not exceed the size, or compare throws.
const CodigoDeControle* CodigosDeControle::noInicio(std::string_view bytes, std::size_t inicio,
                                std::uint8_t tipo) const {
    const CodigoDeControle* achado = nullptr;
    for (const CodigoDeControle& c : lista_)
        if (c.de(tipo) && (!achado || c.bytes.size() > achado->bytes.size()) &&
            bytes.compare(inicio, c.bytes.size(), c.bytes) == 0)
            achado = &c;
    return achado;
}

std::optional<EntreChaves> entreChaves(std::string_view dentro, std::uint8_t tipo,
                                       const CodigosDeControle& codigos) {
    // Names go first, so a code whose name looks like hex digits is read as the code.
    if (const CodigoDeControle* c = codigos.chamado(dentro, tipo)) return EntreChaves{c, c->bytes};
    if (dentro.size() < 2 || dentro.size() % 2 != 0) return std::nullopt;
    auto bytes = bytesDoHex(std::string(dentro));
    if (!bytes) return std::nullopt;
    // Raw hex carries no code, only its bytes: "0D0A" gives two.
    return EntreChaves{nullptr, std::move(*bytes)};
}

}  // namespace funcoes
