// The game text codec: bytes of a slot to display text, translation text to bytes, and the
// byte count of a translation.
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "base/hex.h"
#include "texto/acentos.h"
#include "texto/codec.h"
#include "texto/codigos.h"

#include "base/cp1252.h"
#include "base/mensagens.h"

namespace funcoes {
namespace {

constexpr std::uint8_t kDuploByte = 1;

// Double-byte kind, lead byte 0x81: the character of each listed second byte, 0 if unlisted.
constexpr std::array<char16_t, 256> kPontuacao81 = [] {
    std::array<char16_t, 256> t{};
    const std::pair<std::uint8_t, char16_t> pares[] = {
        {0x40, u'@'},  {0x42, u'.'}, {0x43, u','}, {0x44, u'.'}, {0x46, u':'}, {0x47, u';'},
        {0x48, u'?'},  {0x49, u'!'}, {0x4F, u'^'}, {0x51, u'_'}, {0x5B, u'-'}, {0x5E, u'/'},
        {0x66, u'\''}, {0x68, u' '}, {0x69, u'('}, {0x6A, u')'}, {0x6D, u'['}, {0x6E, u']'},
        {0x7B, u'+'},  {0x7C, u'-'}, {0x80, u' '}, {0x81, u'='}, {0x83, u'<'}, {0x84, u'>'},
        {0x90, u'$'},  {0x93, u'%'}, {0x95, u'&'}, {0x96, u'*'}, {0x9A, u'|'}, {0x9C, u'"'},
        {0xA1, u'~'},  {0xA3, u'`'},
    };
    for (auto [segundo, caractere] : pares)
        t[segundo] = caractere;
    return t;
}();


// The hex digits that one Windows-1252 character is written as: none, or one or two bytes.
struct Codigo {
    std::array<char, 4> digitos{};
    std::uint8_t tamanho = 0;
};

constexpr Codigo codigo(std::string_view hex) {
    Codigo c;
    for (char d : hex)
        c.digitos[c.tamanho++] = d;
    return c;
}

constexpr Codigo codigoDosBytes(std::initializer_list<unsigned> bytes) {
    Codigo c;
    for (unsigned b : bytes) {
        c.digitos[c.tamanho++] = kDigitosHex[(b >> 4) & 0xF];
        c.digitos[c.tamanho++] = kDigitosHex[b & 0xF];
    }
    return c;
}

// Double-byte kind: what each character is written as; nothing for the characters that the
// kind cannot express (a remap may give them a pair).
constexpr std::array<Codigo, 256> kCodigosDuploByte = [] {
    std::array<Codigo, 256> t{};
    for (unsigned u = 0; u < 256; ++u) {  // the full-width digits and letters
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            t[u] = codigoDosBytes({0x82, u + 0x1F});
        if (u >= 'a' && u <= 'z') t[u] = codigoDosBytes({0x82, u + 0x20});
    }
    const std::pair<unsigned char, std::string_view> pares[] = {
        {'#', "0A"},    {'@', "8140"},  {'*', "0B"},   {0xC7, "81A1"}, {0xC1, "81A3"},
        {0xD3, "819C"}, {0xC9, "819A"}, {' ', "20"},   {'=', "8181"},  {'<', "8183"},
        {'>', "8184"},  {'$', "8190"},  {'%', "8193"}, {'&', "8195"},  {',', "8143"},
        {'.', "8144"},  {';', "8147"},  {'/', "815E"}, {'?', "8148"},  {':', "8146"},
        {'^', "814F"},  {'[', "816D"},  {']', "816E"}, {'+', "817B"},  {'-', "817C"},
        {'_', "8151"},  {'(', "8169"},  {')', "816A"}, {'!', "8149"},  {'\'', "8166"},
    };
    for (auto [caractere, hex] : pares)
        t[caractere] = codigo(hex);
    return t;
}();

// Single-byte kind: each character as its own byte, but for the line and page breaks and the
// full-width space.
constexpr std::array<Codigo, 256> kCodigosByteSimples = [] {
    std::array<Codigo, 256> t{};
    for (unsigned u = 0; u < 256; ++u)
        t[u] = codigoDosBytes({u});
    t['#'] = codigo("0A");
    t['*'] = codigo("0B");
    t['@'] = codigo("8140");
    return t;
}();

struct Unidade {
    char16_t caractere;
    std::size_t consumidos;
};

// A two-byte unit that the tables leave unknown: the remapped character, or '?'.
char16_t acentuado(const Acentos& acentos, unsigned char lider, unsigned char segundo) {
    const char16_t c = acentos.caractereDe(lider, segundo);
    return c ? c : u'?';
}

Unidade unidadeDuploByte(unsigned char lider, unsigned char segundo, const Acentos& acentos) {
    switch (lider) {
        case 0x00:
        case 0x20:
            return {u' ', 1};
        case 0x0A:
            return {u'#', 1};
        case 0x0B:
            return {u'*', 1};
        case 0x81:
            if (kPontuacao81[segundo]) return {kPontuacao81[segundo], 2};
            return {acentuado(acentos, lider, segundo), 2};
        case 0x82:
            if ((segundo >= 0x4F && segundo <= 0x58) || (segundo >= 0x60 && segundo <= 0x79))
                return {char16_t(segundo - 0x1F), 2};  // digits and capitals
            if (segundo == 0x80) return {u' ', 2};
            if (segundo >= 0x81 && segundo <= 0x9A) return {char16_t(segundo - 0x20), 2};
            if (segundo >= 0xA0) return {char16_t(segundo + 0x64), 2};
            return {acentuado(acentos, lider, segundo), 2};
        case 0x83:
            if (segundo >= 0x40 && segundo <= 0x96) return {char16_t(segundo + 0x116), 2};
            return {u'?', 1};
        default:
            if (lider >= 0x84) return {acentuado(acentos, lider, segundo), 2};
            return {u'?', 1};
    }
}

Unidade unidadeByteSimples(unsigned char byte, unsigned char segundo, const Acentos&) {
    if (byte == 0x81) {
        switch (segundo) {
            case 0x40:
                return {u'@', 2};
            case 0x9A:
                return {u'|', 2};
            case 0x9C:
                return {u'"', 2};
            case 0xA1:
                return {u'~', 2};
            case 0xA3:
                return {u'`', 2};
            default:
                return {u'\x81', 1};
        }
    }
    if (byte == 0x0A) return {u'#', 1};
    if (byte == 0x0B) return {u'*', 1};
    if ((byte >= 0xA0 && byte <= 0xA5) || byte == 0xB1 || byte >= 0xFA) return {u'\xA9', 1};
    return {char16_t{byte}, 1};
}

}  // namespace

namespace {

template <Unidade (*unidade)(unsigned char, unsigned char, const Acentos&)>
std::u16string decodificaCom(const std::string& bytes, const Acentos& acentos) {
    std::u16string saida(bytes.size(), u'\0');  // no unit is shorter than a byte
    char16_t* fim = saida.data();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lider = static_cast<unsigned char>(bytes[i]);
        // A unit cut off by the end of the slot reads as if a zero byte followed.
        const auto segundo = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const Unidade u = unidade(lider, segundo, acentos);
        *fim++ = u.caractere;
        i += u.consumidos;
    }
    saida.resize(static_cast<std::size_t>(fim - saida.data()));
    return saida;
}

// A unit that the kind cannot show: '?' in a slot without control codes.
bool desconhecida(std::uint8_t tipo, unsigned char lider, unsigned char segundo, const Unidade& u) {
    if (tipo == kDuploByte) return u.caractere == u'?' && !(lider == 0x81 && segundo == 0x48);
    return (lider >= 0x01 && lider < 0x20 && lider != 0x0A && lider != 0x0B) || lider == 0x7F;
}

void acrescentaEntreChaves(std::u16string& saida, std::string_view texto) {
    saida += u'{';
    for (char c : texto)
        saida += static_cast<char16_t>(static_cast<unsigned char>(c));
    saida += u'}';
}

// The text of a slot whose kind has control codes: each code's bytes as `{nome}`, a unit the kind
// cannot show as `{HEX}` of its bytes, so that the text writes back the same bytes. A code of
// zero bytes among the zeros that end the slot is their padding, not part of the text: it is
// left out, so the row reads as the text it is; the text padded with zeros is the slot again.
template <Unidade (*unidade)(unsigned char, unsigned char, const Acentos&)>
std::u16string decodificaComCodigos(const std::string& bytes, std::uint8_t tipo,
                                    const TabelasDoCodec& tabelas) {
    std::u16string saida;
    saida.reserve(bytes.size());
    const std::size_t ultimo = bytes.find_last_not_of('\0');
    const std::size_t inicioDosZeros = ultimo == std::string::npos ? 0 : ultimo + 1;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const CodigoDeControle* c = tabelas.codigos.noInicio(bytes, i, tipo)) {
            if (i >= inicioDosZeros) break;  // a code of zeros, among the slot's last zeros
            acrescentaEntreChaves(saida, c->nome);
            i += c->bytes.size();
            continue;
        }
        const auto lider = static_cast<unsigned char>(bytes[i]);
        const auto segundo = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const Unidade u = unidade(lider, segundo, tabelas.acentos);
        if (desconhecida(tipo, lider, segundo, u))
            acrescentaEntreChaves(saida, hexDosBytes(bytes.substr(i, u.consumidos)));
        else
            saida += u.caractere;
        i += u.consumidos;
    }
    return saida;
}

}  // namespace

std::size_t unidadeLegivel(unsigned char lider, unsigned char segundo) {
    switch (lider) {
        case 0x0A:
        case 0x0B:
        case 0x20:
            return 1;
        case 0x81:
            return kPontuacao81[segundo] ? 2 : 0;
        case 0x82:  // digits, capitals, the space, small letters, hiragana
            return (segundo >= 0x4F && segundo <= 0x58) || (segundo >= 0x60 && segundo <= 0x79) ||
                           (segundo >= 0x80 && segundo <= 0x9A) ||
                           (segundo >= 0xA0 && segundo <= 0xF1)
                       ? 2
                       : 0;
        case 0x83:  // katakana
            return segundo >= 0x40 && segundo <= 0x96 ? 2 : 0;
        default:
            return 0;
    }
}

void decodifica(const std::string& bytes, std::uint8_t tipo, std::u16string& texto,
                const TabelasDoCodec& tabelas) {
    const std::uint8_t tipoDoCodigo = tipo == kDuploByte ? 1 : 0;
    if (tabelas.codigos.ativa() && tabelas.codigos.temPara(tipoDoCodigo))
        texto = tipo == kDuploByte
                    ? decodificaComCodigos<unidadeDuploByte>(bytes, tipoDoCodigo, tabelas)
                    : decodificaComCodigos<unidadeByteSimples>(bytes, tipoDoCodigo, tabelas);
    else
        texto = tipo == kDuploByte ? decodificaCom<unidadeDuploByte>(bytes, tabelas.acentos)
                                   : decodificaCom<unidadeByteSimples>(bytes, tabelas.acentos);
}

namespace {

// A translation without control codes.
void codificaSimples(std::string_view texto, std::uint8_t tipo, std::string& hex,
                     const Acentos& acentos) {
    const auto& codigos = tipo == kDuploByte ? kCodigosDuploByte : kCodigosByteSimples;
    // Sized first, so that a plan of many writes holds no spare capacity.
    std::size_t tamanho = 0;
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        tamanho += codigos[u].tamanho > 0 ? codigos[u].tamanho : acentos.hexDe(u).size();
    }
    // Room for a whole Codigo past the last character, so that each copies all of it.
    std::string saida(tamanho + sizeof(Codigo::digitos), '\0');
    char* fim = saida.data();
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        const Codigo& codigo = codigos[u];
        if (codigo.tamanho > 0) {
            std::memcpy(fim, codigo.digitos.data(), sizeof(Codigo::digitos));
            fim += codigo.tamanho;
        } else {  // the remap's pair, or nothing (the character is dropped) without one
            const std::string_view remapeado = acentos.hexDe(u);
            std::memcpy(fim, remapeado.data(), remapeado.size());
            fim += remapeado.size();
        }
    }
    saida.resize(tamanho);
    hex = std::move(saida);
}

}  // namespace

void codifica(const std::string& texto, std::uint8_t tipo, std::string& hex,
              const TabelasDoCodec& tabelas) {
    if (!tabelas.codigos.ativa()) return codificaSimples(texto, tipo, hex, tabelas.acentos);
    hex.clear();
    std::string trecho;
    percorreTraducao(
        texto, tipo == kDuploByte ? 1 : 0, tabelas.codigos,
        [&](std::string_view simples) {
            codificaSimples(simples, tipo, trecho, tabelas.acentos);
            hex += trecho;
        },
        [&](const EntreChaves& entre) { hex += hexDosBytes(entre.bytes); });
}

std::string semCodigos(const std::string& texto, std::uint8_t tipo,
                       const TabelasDoCodec& tabelas) {
    if (!tabelas.codigos.ativa()) return texto;
    std::string simples;
    percorreTraducao(
        texto, tipo == kDuploByte ? 1 : 0, tabelas.codigos,
        [&](std::string_view trecho) { simples += trecho; }, [](const EntreChaves&) {});
    return simples;
}

std::vector<std::string> codigosDosBytes(const std::string& bytes, std::uint8_t tipo,
                                         const TabelasDoCodec& tabelas) {
    std::vector<std::string> nomes;
    const std::uint8_t tipoDoCodigo = tipo == kDuploByte ? 1 : 0;
    if (!tabelas.codigos.ativa() || !tabelas.codigos.temPara(tipoDoCodigo)) return nomes;
    const std::size_t fim = bytes.find_last_not_of(std::string_view("\0 ", 2));
    std::u16string texto;
    decodifica(bytes.substr(0, fim == std::string::npos ? 0 : fim + 1), tipo, texto, tabelas);
    // The codes stand in the decoded text as {nome}; other braces are the units it cannot show.
    for (std::string& dentro : entreChavesNoTexto(texto))
        if (tabelas.codigos.chamado(dentro, tipoDoCodigo)) nomes.push_back(std::move(dentro));
    return nomes;
}

bool escritoNoDuploByte(unsigned char c) {
    return kCodigosDuploByte[c].tamanho > 0;
}

bool descartadoNoDuploByte(unsigned char c, const TabelasDoCodec& tabelas) {
    return !escritoNoDuploByte(c) && tabelas.acentos.hexDe(c).empty();
}

int contabytes(const std::string& texto, const std::string& tipo, const TabelasDoCodec& tabelas) {
    std::string hex;
    codifica(texto, tipo == "1" ? kDuploByte : 0, hex, tabelas);
    return static_cast<int>(hex.size() / 2);
}

}  // namespace funcoes
