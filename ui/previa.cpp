#include "previa.h"

namespace previa {

std::vector<Marca> dispoe(const std::string& texto, int w, int h) {
    std::vector<Marca> marcas;
    int x = 0;
    int y = 0;
    for (char c : texto) {
        switch (static_cast<unsigned char>(c)) {
            case '#':
                x = 0, y += h + 1;
                continue;
            case '@':
                x += 2 * w;
                continue;
            case '*':
                x = 0, y += 2 * h + 1;
                continue;
            case 0xC7:
                marcas.push_back({x, y, true, c, Botao::Quadrado});
                break;
            case 0xC1:
                marcas.push_back({x, y, true, c, Botao::Triangulo});
                break;
            case 0xD3:
                marcas.push_back({x, y, true, c, Botao::Circulo});
                break;
            case 0xC9:
                marcas.push_back({x, y, true, c, Botao::Xis});
                break;
            default:
                marcas.push_back({x, y, false, c, Botao::Quadrado});
        }
        x += w;
    }
    return marcas;
}

}  // namespace previa
