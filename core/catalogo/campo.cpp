/*
 * Converts one field of a query's current record between its stored value and the type a caller
 * asks for. Reads try the query's direct access to a stored text or integer first and fall back to
 * the general variant value. The optional reads report an unreadable value as nothing, and the
 * strict ones build on the same conversions but raise an error. Writes all pass through one
 * method, which checks an integer's range before touching the record in edit.
 */
#include "catalogo/campo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "catalogo/consulta.h"

namespace catalogo {
namespace {

std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Gives Windows-1252 for texts, and a blob's bytes unchanged.
std::string textoDoValor(const Valor& valor) {
    struct Texto {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char bloco[32];
            // Without a format, to_chars writes the shortest digits that read back as the same
            // number: 0.1 gives "0.1" and 2.0 gives "2".
            auto [fim, erro] = std::to_chars(bloco, bloco + sizeof bloco, v);
            return erro == std::errc{} ? std::string(bloco, fim) : std::to_string(v);
        }
        std::string operator()(const std::string& v) const { return cp1252::deUtf8(v); }
        std::string operator()(const Blob& v) const { return v.bytes; }
    };
    return std::visit(Texto{}, valor);
}

// A text that is a decimal number, surrounded by blanks at most.
std::optional<double> numeroDoTexto(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return std::nullopt;
    const auto fim = texto.find_last_not_of(" \t") + 1;
    const char* primeiro = texto.data() + inicio;
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over here.
    if (*primeiro == '+') ++primeiro;
    double numero = 0;
    auto [parou, erro] = std::from_chars(primeiro, texto.data() + fim, numero);
    // The whole text must be consumed, so "12a" is refused. from_chars also reads "inf" and "nan",
    // which the last test keeps out.
    if (erro != std::errc{} || parou != texto.data() + fim || !std::isfinite(numero))
        return std::nullopt;
    return numero;
}

}  // namespace

// The order of the tests decides, as in SQLite: "FLOATING POINT" contains "int" and becomes
// Inteiro before "floa" is looked for. A type such as "DECIMAL" matches nothing and ends as
// Numerica.
Afinidade afinidadeDe(const std::string& tipoDeclarado) {
    const std::string tipo = minusculas(tipoDeclarado);
    const auto tem = [&](const char* parte) { return tipo.find(parte) != std::string::npos; };
    if (tem("int")) return Afinidade::Inteiro;
    if (tem("char") || tem("clob") || tem("text")) return Afinidade::Texto;
    if (tipo.empty() || tem("blob")) return Afinidade::Nenhuma;
    if (tem("real") || tem("floa") || tem("doub")) return Afinidade::Real;
    return Afinidade::Numerica;
}

bool mesmoNome(std::string_view a, std::string_view b) {
    const auto baixa = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    // The sizes are compared first because std::equal takes its length from `a` alone and would
    // read past a shorter `b`. Only A to Z are folded; accented letters must match exactly.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](unsigned char x, unsigned char y) { return baixa(x) == baixa(y); });
}

Valor Campo::valor() const {
    return consulta_.valorAtual(coluna_);
}

// Declared noreturn, so both calls to `falha` have to throw. Callers rely on it too, and have no
// return after calling this.
void Campo::falhaConversao(std::string_view comoQue) const {
    const std::string& nome = consulta_.nomeDaColuna(coluna_);
    if (vazio())
        consulta_.falha(mensagens::formata(mensagens::kCampoVazio, {nome, std::string(comoQue)}));
    consulta_.falha(mensagens::formata(
        mensagens::kValorIlegivel, {cp1252::paraUtf8(comoTexto()), nome, std::string(comoQue)}));
}

std::string Campo::comoTexto() const {
    if (const auto texto = textoGuardado()) return cp1252::deUtf8(*texto);  // the usual case
    return textoDoValor(valor());
}

std::optional<std::string_view> Campo::textoGuardado() const {
    return consulta_.textoGuardado(coluna_);
}

// No value and blobs give nothing, not 0.
std::optional<double> Campo::numeroSePossivel() const {
    if (const auto texto = textoGuardado()) return numeroDoTexto(*texto);
    const Valor v = valor();
    if (const auto* inteiro = std::get_if<std::int64_t>(&v)) return static_cast<double>(*inteiro);
    if (const auto* real = std::get_if<double>(&v)) return *real;
    return std::nullopt;
}

double Campo::comoNumero() const {
    if (auto numero = numeroSePossivel()) return *numero;
    falhaConversao(mensagens::kComoNumero.data());
}

std::optional<std::int64_t> Campo::inteiroSemFaixa() const {
    if (const auto guardado = consulta_.inteiroGuardado(coluna_))
        return guardado;  // the usual case
    const Valor v = valor();
    // Taken before the route through double, which would lose digits beyond 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (const auto* inteiro = std::get_if<std::int64_t>(&v)) return *inteiro;
    const std::optional<double> numero = numeroSePossivel();
    // "12.0" reads as 12 and "12.5" as nothing. The bound lies under the largest int64, about
    // 9.22e18, so the cast cannot overflow.
    if (numero && std::trunc(*numero) == *numero && std::abs(*numero) < 9.0e18)
        return static_cast<std::int64_t>(*numero);
    return std::nullopt;
}

// Both ends belong to the range: with 0 to 65535, 65535 passes and 65536 does not. A column
// without a definition takes any integer.
bool Campo::dentroDaFaixa(std::int64_t inteiro) const {
    const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
    return !definicao || (inteiro >= definicao->minimo && inteiro <= definicao->maximo);
}

std::optional<std::int64_t> Campo::inteiroSePossivel() const {
    const auto inteiro = inteiroSemFaixa();
    return inteiro && dentroDaFaixa(*inteiro) ? inteiro : std::nullopt;
}

std::int64_t Campo::comoInteiro() const {
    const auto inteiro = inteiroSemFaixa();
    if (!inteiro) falhaConversao(mensagens::kComoInteiro.data());
    if (!dentroDaFaixa(*inteiro)) {
        // Cannot be null here, because the range test fails only when there is a definition.
        const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
        consulta_.falha(mensagens::formata(
            mensagens::kForaDaFaixaNaLeitura,
            {std::to_string(*inteiro), definicao->nome, std::to_string(definicao->minimo),
             std::to_string(definicao->maximo)}));
    }
    return *inteiro;
}

// Texts go by their number: "0" is false, "0.5" is true, and a text that is no number raises the
// error.
bool Campo::comoBooleano() const {
    if (vazio()) return false;
    if (const auto numero = numeroSePossivel()) return *numero != 0;
    falhaConversao(mensagens::kComoBooleano.data());
}

void Campo::defineValor(Valor valor) {
    const auto* inteiro = std::get_if<std::int64_t>(&valor);
    // Only an int64 is checked. A double or a text such as "70000" is stored as given, and its
    // range is tested when it is read as an integer.
    if (inteiro && !dentroDaFaixa(*inteiro)) {
        const DefinicaoDeCampo* definicao = consulta_.definicao(coluna_);
        throw funcoes::Erro(mensagens::formata(
            mensagens::kForaDaFaixa,
            {std::to_string(*inteiro), definicao->nome, std::to_string(definicao->minimo),
             std::to_string(definicao->maximo)}));
    }
    consulta_.valorEmEdicao(coluna_) = std::move(valor);
}

void Campo::defineTexto(const std::string& cp1252) {
    // Before `::` the name finds the namespace, although the parameter of the same name hides it
    // elsewhere.
    defineValor(cp1252::paraUtf8(cp1252));
}
void Campo::defineInteiro(std::int64_t valor) {
    defineValor(valor);
}
// Goes through the range check as 1 or 0, so a defined range must admit them.
void Campo::defineBooleano(bool valor) {
    defineValor(std::int64_t{valor ? 1 : 0});
}

}  // namespace catalogo
