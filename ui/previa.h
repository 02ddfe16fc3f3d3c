// How the preview lays a translation out, as the game does: the pen rules, without drawing.
#pragma once

#include <string>
#include <vector>

namespace previa {

enum class Botao { Quadrado, Triangulo, Circulo, Xis };

// One thing drawn: a character (Windows-1252) or a button picture, its top-left corner at (x, y).
struct Marca {
    int x;
    int y;
    bool ehBotao;
    char caractere;  // when !ehBotao
    Botao botao;     // when ehBotao
};

// Lays `texto` out with cell width `w` and line height `h`: '#' starts the next line, '*'
// moves down by 2h + 1, '@' leaves two empty cells, and the capitals Ç Á Ó É are the square,
// triangle, circle and cross buttons. Nothing wraps.
std::vector<Marca> dispoe(const std::string& texto, int w, int h);

}  // namespace previa
