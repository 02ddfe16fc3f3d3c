/*
 * Keeps a catalogue's remap in two mirrored tables, character to hex digits for writing and byte
 * pair to character for reading. A new pair must pass recusa before define changes either table,
 * and the codec turns to them where its fixed tables have no answer.
 */
#include "texto/acentos.h"

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "texto/codec.h"

namespace funcoes {

const TabelasDoCodec& TabelasDoCodec::nenhuma() {
    static const TabelasDoCodec vazias;
    return vazias;
}

std::optional<std::string> Acentos::recusa(unsigned char caractere, unsigned char lider,
                                           unsigned char segundo) const {
    const auto texto = [](unsigned char c) {
        return cp1252::paraUtf8(std::string(1, static_cast<char>(c)));
    };
    // The encoder asks the remap only for characters its own table leaves empty, so a pair given
    // here would never be written.
    if (escritoNoDuploByte(caractere))
        return mensagens::formata(mensagens::kAcentoJaEscrito, {texto(caractere)});
    // The decoder takes such a leader alone: in 0x83 0x97 it consumes one byte, so the pair is
    // never looked up.
    if (lider < 0x81 || (lider == 0x83 && unidadeLegivel(lider, segundo) == 0))
        return std::string(mensagens::kAcentoLiderSimples);
    if (unidadeLegivel(lider, segundo) == 2) return std::string(mensagens::kAcentoColide);
    const auto outro = porPar_.find(static_cast<std::uint16_t>(lider << 8 | segundo));
    if (outro != porPar_.end() && outro->second != caractere)
        return mensagens::formata(mensagens::kAcentoParUsado, {texto(outro->second)});
    return std::nullopt;
}

void Acentos::define(unsigned char caractere, unsigned char lider, unsigned char segundo) {
    if (const auto porque = recusa(caractere, lider, segundo)) throw Erro(*porque);
    if (!hex_[caractere].empty()) {  // a character's new pair replaces its old one
        // Without this erase the old pair would still decode as the character and stay refused to
        // others.
        const auto antigo = bytesDoHex(hex_[caractere]).value();
        porPar_.erase(static_cast<std::uint16_t>(static_cast<unsigned char>(antigo[0]) << 8 |
                                                 static_cast<unsigned char>(antigo[1])));
    }
    hex_[caractere].clear();
    acrescentaHex(hex_[caractere], lider);
    acrescentaHex(hex_[caractere], segundo);
    porPar_[static_cast<std::uint16_t>(lider << 8 | segundo)] = caractere;
}

void Acentos::limpa() {
    for (std::string& h : hex_)
        h.clear();
    porPar_.clear();
}

char16_t Acentos::caractereDe(unsigned char lider, unsigned char segundo) const {
    if (porPar_.empty()) return 0;
    // The key holds the leader in its high byte: 0x84 0x40 is sought as 0x8440.
    const auto achado = porPar_.find(static_cast<std::uint16_t>(lider << 8 | segundo));
    return achado == porPar_.end() ? 0 : cp1252::paraUnicode(achado->second);
}

}  // namespace funcoes
