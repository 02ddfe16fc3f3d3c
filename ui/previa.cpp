/*
 * Turns a text into a flat list of marks with pixel positions and draws nothing. One pen lives
 * through each layout call: plain characters and brace markers are both placed at it and push it
 * on, so marks come out in the order the pieces arrive. While the control codes are inactive,
 * braces are laid out as ordinary characters.
 */
#include "previa.h"

#include <string_view>

#include "base/hex.h"

namespace previa {
namespace {

// The pen: where the next thing goes.
struct Pena {
    int x = 0;
    int y = 0;
};

void disporCaracteres(std::string_view texto, int w, int h, Pena& p, std::vector<Marca>& marcas) {
    const auto botao = [&](char c, Botao b) {
        marcas.push_back({p.x, p.y, Especie::Botao, c, b});
    };
    for (char c : texto) {
        // Where char is signed, 0xC7 would be negative and miss its case without the cast.
        // `continue` skips the one-cell advance after the switch; `break` reaches it.
        switch (static_cast<unsigned char>(c)) {
            case '#':
                p.x = 0, p.y += h + 1;
                continue;
            case '@':
                p.x += 2 * w;
                continue;
            case '*':
                p.x = 0, p.y += 2 * h + 1;
                continue;
            case 0xC7:
                botao(c, Botao::Quadrado);
                break;
            case 0xC1:
                botao(c, Botao::Triangulo);
                break;
            case 0xD3:
                botao(c, Botao::Circulo);
                break;
            case 0xC9:
                botao(c, Botao::Xis);
                break;
            default:
                marcas.push_back({p.x, p.y, Especie::Caractere, c});
        }
        p.x += w;
    }
}

}  // namespace

int celulasDoMarcador(const std::string& texto) {
    // Half a cell per character, rounded up, plus one for both margins: 5 characters give 6 / 2 +
    // 1 = 4 cells, an empty text 1.
    return static_cast<int>((texto.size() + 1) / 2) + 1;
}

std::vector<Marca> dispoe(const std::string& texto, int w, int h,
                          const funcoes::CodigosDeControle& codigos, std::uint8_t tipo) {
    std::vector<Marca> marcas;
    Pena p;
    if (!codigos.ativa()) {
        disporCaracteres(texto, w, h, p, marcas);
        return marcas;
    }
    funcoes::percorreTraducao(
        texto, tipo == 1 ? 1 : 0, codigos,
        [&](std::string_view simples) { disporCaracteres(simples, w, h, p, marcas); },
        [&](const funcoes::EntreChaves& entre) {
            if (entre.codigo && entre.codigo->nome == funcoes::kCodigoDeLinha) {
                p.x = 0, p.y += h + 1;
                return;
            }
            std::string rotulo = entre.codigo ? entre.codigo->nome : funcoes::hexDosBytes(entre.bytes);
            // Measured before the text is moved into the mark, since the string's content can't be
            // relied on afterwards.
            const int largura = celulasDoMarcador(rotulo) * w;
            marcas.push_back(
                {p.x, p.y, Especie::Codigo, 0, Botao::Quadrado, std::move(rotulo), largura});
            p.x += largura;
        });
    return marcas;
}

}  // namespace previa
