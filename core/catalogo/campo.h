// The fields of the data-access layer: the values a query holds, the fields that a query
// expects of its result, and one field of the current record with its conversions.
//
// Guarantees: a read converts as its caller asks (text, integer, number, truth value) or raises
// a conversion error that names the field and its value; an integer is read and written only
// inside the range that the field's definition gives.
//
// On failure: funcoes::Erro with the query's name in front ("ADOQuery1: "), except the range
// error of a write, which is the field's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace catalogo {

// How a column's declared type stores its values (SQLite's type affinity).
enum class Afinidade { Inteiro, Texto, Real, Numerica, Nenhuma };
Afinidade afinidadeDe(const std::string& tipoDeclarado);

// A field that a query expects of its result, with the range its values may take.
struct DefinicaoDeCampo {
    std::string nome;
    Afinidade afinidade;
    std::int64_t minimo = INT64_MIN;
    std::int64_t maximo = INT64_MAX;
};

struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};
// A stored value; text is held as the file holds it, UTF-8.
using Valor = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// Names of tables and columns compare without regard to case, as SQL's do.
bool mesmoNome(std::string_view a, std::string_view b);

class Consulta;

// One field of the current record. Reads convert as a caller asks; a value that cannot be read
// so raises a conversion error.
class Campo {
public:
    Valor valor() const;
    bool vazio() const { return std::holds_alternative<std::monostate>(valor()); }
    std::string comoTexto() const;  // Windows-1252; no value reads as the empty text
    // A text value as the file holds it (UTF-8), without a copy: valid until the cursor moves
    // or the field changes. Nothing for a value that is not a text.
    [[nodiscard]] std::optional<std::string_view> textoGuardado() const;
    std::int64_t comoInteiro() const;
    double comoNumero() const;
    bool comoBooleano() const;  // no value reads as no
    // The same reads without an error: nothing when the value cannot be read so, or when an
    // integer lies outside the field's range.
    [[nodiscard]] std::optional<std::int64_t> inteiroSePossivel() const;
    [[nodiscard]] std::optional<double> numeroSePossivel() const;

    void defineValor(Valor valor);
    void defineTexto(const std::string& cp1252);
    void defineInteiro(std::int64_t valor);
    void defineBooleano(bool valor);

private:
    friend class Consulta;
    Campo(Consulta& consulta, std::size_t coluna) : consulta_(consulta), coluna_(coluna) {}
    [[noreturn]] void falhaConversao(std::string_view comoQue) const;
    std::optional<std::int64_t> inteiroSemFaixa() const;
    bool dentroDaFaixa(std::int64_t inteiro) const;

    Consulta& consulta_;
    std::size_t coluna_;
};

}  // namespace catalogo
