// The game text codec: the bytes of a slot to display text, translation text to bytes, and the
// byte count of a translation.
//
// Byte strings are std::string, one char per byte, never interpreted. Display text is 16-bit,
// with the kana moved to U+0104..U+01AC where the display font draws them. Translation text is
// Windows-1252. Nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texto/acentos.h"

namespace funcoes {

// Decodes the bytes of a slot into display text; tipo 1 is the double-byte kind, every other
// value the single-byte kind. Pairs that the game's tables leave unknown are read through the
// catalogue's `tabelas`. Never fails.
void decodifica(const std::string& bytes, std::uint8_t tipo, std::u16string& texto,
                const TabelasDoCodec& tabelas = TabelasDoCodec::nenhuma());

// True for a Windows-1252 character that the double-byte kind writes without a remap.
[[nodiscard]] bool escritoNoDuploByte(unsigned char caractere);
// True for a character that the double-byte kind drops: written neither so nor by the remap.
[[nodiscard]] bool descartadoNoDuploByte(unsigned char caractere,
                                         const TabelasDoCodec& tabelas = TabelasDoCodec::nenhuma());

// How many bytes the double-byte unit that starts with `lider` (followed by `segundo`) takes
// when it is a character the game shows: kana, letters, digits, punctuation and the button
// marks (2), the line and page breaks and the space (1); 0 for any other unit, the zero byte
// included.
[[nodiscard]] std::size_t unidadeLegivel(unsigned char lider, unsigned char segundo);

// Encodes a Windows-1252 translation text into a hex byte string with capital digits; tipo 1
// is the double-byte kind, every other value the single-byte kind. Characters that the
// double-byte kind cannot express are written through the catalogue's `tabelas`, or dropped
// when they have no code there either. Never fails.
void codifica(const std::string& texto, std::uint8_t tipo, std::string& hex,
              const TabelasDoCodec& tabelas = TabelasDoCodec::nenhuma());

// The characters of a translation of kind `tipo` without its control codes (the catalogue's
// `tabelas`): what the kind must write as characters.
[[nodiscard]] std::string semCodigos(const std::string& texto, std::uint8_t tipo,
                                     const TabelasDoCodec& tabelas);

// The names of the control codes (the catalogue's `tabelas`) of kind `tipo` that a slot's bytes
// hold before the padding (zero and space bytes) at their end, in order.
[[nodiscard]] std::vector<std::string> codigosDosBytes(const std::string& bytes, std::uint8_t tipo,
                                                       const TabelasDoCodec& tabelas);

// The number of bytes a translation text takes in a slot of `Tipo` `tipo`: exactly the bytes
// that a write puts there, `codifica` in the kind the writes use (double-byte for "1" alone),
// so that a character written through the accents' remap counts its bytes and one the kind
// drops counts none. Every count of a translation (the window's budget, imports, the report,
// the check, the dry run) is this one.
[[nodiscard]] int contabytes(const std::string& texto, const std::string& tipo,
                             const TabelasDoCodec& tabelas = TabelasDoCodec::nenhuma());

}  // namespace funcoes
