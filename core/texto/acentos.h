// The optional tables that a catalogue may give the codec (the remap of accented characters for
// the double-byte kind, and the game's control codes: codigos.h), which travel with the catalogue to every call of the codec: nothing
// here is global. Empty unless the catalogue has them; then the codec writes and reads those
// characters, and nothing else changes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "texto/codigos.h"

namespace funcoes {

// An optional remap for the double-byte kind: characters it has no code for (the small
// accented letters, ñ, ¿, ¡, º, ª, …), each written as two bytes whose glyphs a patched game
// font draws as them. Empty unless the catalogue has one; then the codec writes and reads
// those characters, and nothing else changes.
class Acentos {
public:
    // Why `caractere` (Windows-1252) may not be written as the pair `lider` `segundo`, or
    // nothing when it may: the kind writes it already, the pair is a code the decoding tables
    // read (or one whose first byte they read alone), or another character has the pair.
    std::optional<std::string> recusa(unsigned char caractere, unsigned char lider,
                                      unsigned char segundo) const;
    // Adds the remap, after the same checks (funcoes::Erro with the reason).
    void define(unsigned char caractere, unsigned char lider, unsigned char segundo);
    void limpa();
    bool vazio() const { return porPar_.empty(); }

    // The pair of `caractere` as hex digits, or empty; the character of a pair, or 0.
    std::string_view hexDe(unsigned char caractere) const { return hex_[caractere]; }
    char16_t caractereDe(unsigned char lider, unsigned char segundo) const;

private:
    std::array<std::string, 256> hex_{};
    std::map<std::uint16_t, unsigned char> porPar_;
};

// Every optional table a catalogue gives the codec. Empty ones leave the codec as the game's
// own tables make it.
struct TabelasDoCodec {
    Acentos acentos;
    CodigosDeControle codigos;

    // The empty tables, for text that belongs to no catalogue.
    static const TabelasDoCodec& nenhuma();
};

}  // namespace funcoes
