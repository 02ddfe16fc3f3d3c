/*
 * Refuses a key, passes it on or turns Enter into '#', according to the bytes left.
 */
#include "filtro.h"

namespace filtro {

char txteditKeyPress(char tecla, int orcamento, const std::function<double()>& tipo) {
    const bool apaga = tecla == kRetrocesso || tecla == kApagar;
    // Erasing still passes at 0, so a full slot can be shortened.
    if (orcamento <= 0 && !apaga) return 0;  // a negative budget holds back as 0 does
    if (orcamento == 1) {
        const double kind = tipo();
        const bool umByte = tecla == ' ' || tecla == '#' || tecla == '*' || apaga;
        if (kind == 1 && !umByte) return 0;
        if (kind == 0 && tecla == '@') return 0;
    }
    return tecla == kEnter ? '#' : tecla;
}

}  // namespace filtro
