// How the preview lays a translation out, as the game does: the pen rules, without drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texto/acentos.h"

namespace previa {

enum class Botao { Quadrado, Triangulo, Circulo, Xis };

enum class Especie {
    Caractere,  // a character of the font
    Botao,      // a button picture
    Codigo,     // a control code or raw bytes, drawn as a small marker with its text
};

// One thing drawn, its top-left corner at (x, y).
struct Marca {
    int x;
    int y;
    Especie especie;
    char caractere = 0;           // Caractere: Windows-1252
    Botao botao = Botao::Quadrado;  // Botao
    std::string texto = {};       // Codigo: the code's name, or the hex digits of the bytes
    int largura = 0;              // Codigo: the marker's width
};

// The cells that the marker of `texto` takes: its text in a font of about half a cell's width,
// with half a cell on each side.
int celulasDoMarcador(const std::string& texto);

// Lays `texto` out with cell width `w` and line height `h`: '#' starts the next line, '*'
// moves down by 2h + 1, '@' leaves two empty cells, and the capitals Ç Á Ó É are the square,
// triangle, circle and cross buttons. Nothing wraps.
//
// With the catalogue's `codigos` (when active), `{nome}` of a code of kind `tipo` (1 the
// double-byte kind, any other value the single-byte kind) is a marker with its name, but for
// the code named funcoes::kCodigoDeLinha, which starts the next line as '#' does; `{HEX}` is a
// marker with the hex digits of its bytes. The braces are read as the codec reads them.
std::vector<Marca> dispoe(
    const std::string& texto, int w, int h,
    const funcoes::CodigosDeControle& codigos = funcoes::TabelasDoCodec::nenhuma().codigos,
    std::uint8_t tipo = 0);

}  // namespace previa
