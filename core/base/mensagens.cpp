/*
 * Builds the texts shown to the user: formata puts already formatted strings into a model, and the
 * other helpers make strings fit to be its values, such as lists in words and counts with
 * Portuguese plurals, articles and thousands points.
 */
#include "base/mensagens.h"

namespace mensagens {

std::string formata(std::string_view modelo, std::initializer_list<std::string> valores) {
    std::string saida;
    auto proximo = valores.begin();
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        const bool marcador =
            modelo[i] == '%' && i + 1 < modelo.size() &&
            (modelo[i + 1] == 'd' || modelo[i + 1] == 's' || modelo[i + 1] == 'g');
        // The letter after % is not compared with the value, and inserted text is not scanned
        // again. Once the values run out, later placeholders are copied as they stand.
        if (marcador && proximo != valores.end()) {
            saida += *proximo++;
            ++i;
        } else {
            saida += modelo[i];
        }
    }
    return saida;
}

std::string enumera(const std::vector<std::string>& itens) {
    std::string lista;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        if (k > 0) lista += k + 1 == itens.size() ? " ou " : ", ";
        lista += itens[k];
    }
    return lista;
}

std::string comMilhares(std::int64_t n) {
    std::string digitos = std::to_string(n < 0 ? -n : n);
    // Points go in from the right, so the indexes still to come stay valid: 1234567 gets one at 4,
    // then at 1, giving 1.234.567.
    for (auto k = static_cast<std::ptrdiff_t>(digitos.size()) - 3; k > 0; k -= 3)
        digitos.insert(static_cast<std::size_t>(k), 1, '.');
    return (n < 0 ? "-" : "") + digitos;
}

std::string comMaiuscula(std::string texto) {
    if (!texto.empty())
        texto[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[0])));
    return texto;
}

std::string bytes(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::string os(std::int64_t n) {
    return (n == 1 ? "o " : "os ") + std::to_string(n);
}

std::string osBytes(std::int64_t n) {
    return (n == 1 ? "o " : "os ") + bytes(n);
}

}  // namespace mensagens
