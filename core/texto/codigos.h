// The game's control codes: byte sequences that a game reads as commands inside a text (wait for
// a button, a new box, the hero's name, a colour), each with a name, for one kind or both. In a
// translation a code is written `{nome}`, and `{HEX}` (an even number of hex digits) stands for
// those bytes as they are; the codec reads a defined sequence back as `{nome}`, and in a slot
// whose kind has codes, a unit it cannot show as `{HEX}`, so that what the list shows writes
// back the same bytes.
//
// Only a catalogue that has the table makes braces mean codes (`ativa`): without it they are
// ordinary characters and the codec is exactly as the game's tables make it.
//
// On failure: funcoes::Erro with the reason, and the table as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace funcoes {

// One code: its name, its bytes and the kinds it is for.
struct CodigoDeControle {
    std::string nome;   // letters, digits, '_' and '-'
    std::string bytes;  // at least one byte
    bool tipo0 = true;  // for the single-byte kind
    bool tipo1 = true;  // for the double-byte kind
    bool de(std::uint8_t tipo) const { return tipo == 1 ? tipo1 : tipo0; }
};

// The name a line-break code has: the preview moves to the next line at it.
inline constexpr std::string_view kCodigoDeLinha = "linha";

class CodigosDeControle {
public:
    // The catalogue has the table (even an empty one): braces stand for codes.
    void marcaAtiva() { ativa_ = true; }
    bool ativa() const { return ativa_; }
    bool vazio() const { return lista_.empty(); }
    const std::vector<CodigoDeControle>& lista() const { return lista_; }
    bool temPara(std::uint8_t tipo) const { return tipo == 1 ? temTipo1_ : temTipo0_; }

    // Why `codigo` may not be added, or nothing when it may: a name that is not one, no bytes,
    // a name the table has for one of its kinds, or bytes another code has for one of its kinds.
    std::optional<std::string> recusa(const CodigoDeControle& codigo) const;
    // Adds the code, after the same checks (funcoes::Erro with the reason).
    void define(const CodigoDeControle& codigo);

    // The code of the kind named `nome`, or none.
    const CodigoDeControle* chamado(std::string_view nome, std::uint8_t tipo) const;
    // The longest code of the kind whose bytes begin `bytes` at `inicio`, or none.
    const CodigoDeControle* noInicio(std::string_view bytes, std::size_t inicio, std::uint8_t tipo) const;

private:
    bool ativa_ = false;
    bool temTipo0_ = false, temTipo1_ = false;
    std::vector<CodigoDeControle> lista_;
    std::size_t maisLongo_ = 0;
};

// True for a text that can be a code's name.
[[nodiscard]] bool nomeDeCodigo(std::string_view nome);

// What stands in braces in a display text, in order: where the decoder wrote a code (`nome`) or
// a unit it cannot show (its hex digits). A character beyond ASCII makes it no name.
[[nodiscard]] std::vector<std::string> entreChavesNoTexto(std::u16string_view texto);

// What `{dentro}` stands for in a translation of kind `tipo`: the kind's code of that name, or
// raw bytes (`codigo` none) when it is an even number of hex digits.
struct EntreChaves {
    const CodigoDeControle* codigo;
    std::string bytes;
};
// Nothing when it is neither: the braces are then plain characters.
[[nodiscard]] std::optional<EntreChaves> entreChaves(std::string_view dentro, std::uint8_t tipo,
                                                     const CodigosDeControle& codigos);

// Walks a translation of kind `tipo` with the catalogue's codes as the codec reads it:
// `texto(trecho)` for each run of plain characters (empty ones included), `codigo(entre)` for
// each code or raw bytes written in braces. A '{' without a '}' after it, or whose braces hold
// neither, is a plain character.
template <typename Texto, typename Codigo>
void percorreTraducao(std::string_view traducao, std::uint8_t tipo,
                      const CodigosDeControle& codigos, Texto&& texto, Codigo&& codigo) {
    std::size_t inicio = 0;  // of the plain run not yet handed on
    for (std::size_t i = traducao.find('{'); i != std::string_view::npos;
         i = traducao.find('{', i + 1)) {
        const std::size_t fim = traducao.find('}', i + 1);
        if (fim == std::string_view::npos) break;
        const auto entre = entreChaves(traducao.substr(i + 1, fim - i - 1), tipo, codigos);
        if (!entre) continue;
        texto(traducao.substr(inicio, i - inicio));
        codigo(*entre);
        inicio = fim + 1;
        i = fim;
    }
    texto(traducao.substr(inicio));
}

}  // namespace funcoes
