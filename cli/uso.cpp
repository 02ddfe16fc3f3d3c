/*
 * Validates command-line values through CLI11 and puts failures into the Portuguese text shown to
 * the user. A validator returns an empty string to accept a value and a message to refuse it, and
 * may rewrite the value in place. Parse errors are told apart by exception type, then by regular
 * expressions that pull names out of CLI11's English text. For other failures, mensagemDaFalha
 * words the exception being handled, while mensagemDoComando adds the image given to the chosen
 * subcommand. No state is kept between calls.
 */
#include "uso.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"

namespace cli {
namespace {

using mensagens::formata;

// The match of `forma` in `texto`, or nothing.
std::optional<std::smatch> casa(const std::string& texto, const char* forma) {
    std::smatch partes;
    // The smatch holds iterators into texto, so the string passed in must outlive the result; a
    // temporary would leave it dangling.
    if (std::regex_search(texto, partes, std::regex(forma))) return partes;
    return std::nullopt;
}

}  // namespace

std::string emMinusculas(std::string texto) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes from 0x80 up become where char is signed.
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

std::string escolhaInvalida(const std::string& valor, const std::string& nomes) {
    return formata(mensagens::kEscolhaInvalida, {valor, nomes});
}

CLI::Validator inteiroDesde(long long minimo) {
    return CLI::Validator(
        [minimo](std::string& valor) -> std::string {
            long long numero = minimo - 1;
            const auto [fim, erro] =
                std::from_chars(valor.data(), valor.data() + valor.size(), numero);
            // Parsing must succeed and also reach the end of the text: "12x" stops at the x and is
            // refused, as are an empty string and a number too large for long long.
            if (erro != std::errc{} || fim != valor.data() + valor.size() || numero < minimo)
                return formata(mensagens::kValorDesde, {valor, std::to_string(minimo)});
            return {};
        },
        "N");
}

CLI::Validator naoNegativo() {
    return inteiroDesde(0);
}

CLI::Validator posicao() {
    return CLI::Validator(
        [](std::string& valor) -> std::string {
            // OR with 0x20 folds 'X' into 'x'. A bare "0x" is too short to count as hexadecimal,
            // so it is read as decimal, stops at the x and is refused.
            const bool hex = valor.size() > 2 && valor[0] == '0' && (valor[1] | 0x20) == 'x';
            const std::string_view digitos = std::string_view(valor).substr(hex ? 2 : 0);
            long long numero = -1;
            const auto [fim, erro] = std::from_chars(
                digitos.data(), digitos.data() + digitos.size(), numero, hex ? 16 : 10);
            if (digitos.empty() || erro != std::errc{} || fim != digitos.data() + digitos.size() ||
                numero < 0)
                return formata(mensagens::kPosicaoInvalida, {valor});
            // The value is rewritten so that whatever reads it next sees plain decimal: "0x1F"
            // becomes "31".
            valor = std::to_string(numero);
            return {};
        },
        "N|0xHEX");
}

std::optional<std::int64_t> baseDe(const std::string& texto) {
    std::string_view s = texto;
    const bool negativa = !s.empty() && s.front() == '-';
    if (negativa) s.remove_prefix(1);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    // Nine digits at most keep the value below 2^36, so the loop cannot overflow. The sign comes
    // off before the prefix, so "-0x1A0" is read as -416 but "0x-1A0" fails at the minus.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : s) {
        const int d = funcoes::valorHex(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
    }
    return negativa ? -v : v;
}

CLI::Validator validaBase() {
    return CLI::Validator(
        [](std::string& valor) -> std::string {
            // This tests whether there is a result, not its value, so base 0 is accepted. The text
            // stays as typed and needs baseDe again to become a number.
            return baseDe(valor) ? std::string() : formata(mensagens::kBaseInvalida, {valor});
        },
        "HEX");
}

CLI::Validator arquivoExistente() {
    return CLI::Validator(
        [](std::string& valor) -> std::string {
            std::error_code erro;
            // The error_code overload does not throw, so a path that cannot be examined is refused
            // just like a missing one or a folder.
            if (!std::filesystem::is_regular_file(valor, erro))
                return formata(mensagens::kArquivoInexistente, {valor});
            return {};
        },
        "ARQUIVO");
}

std::string comandoEscolhido(const CLI::App& app) {
    std::string comando;
    // Follows the first chosen subcommand at each level down to the deepest; each name is followed
    // by a space, and the result is empty when none was chosen.
    for (const CLI::App* c = &app; !c->get_subcommands().empty();) {
        c = c->get_subcommands().front();
        comando += c->get_name() + " ";
    }
    return comando;
}

namespace {

// The IMAGEM of the command chosen, when it has one and it was given.
std::optional<std::string> imagemDoComando(const CLI::App& app) {
    const CLI::App* c = &app;
    while (!c->get_subcommands().empty())
        c = c->get_subcommands().front();
    // The lookup gives null when this command declares no IMAGEM; a count of zero means it is
    // declared but was not given.
    const CLI::Option* imagem = c->get_option_no_throw("IMAGEM");
    if (!imagem || imagem->count() == 0) return std::nullopt;
    return imagem->as<std::string>();
}

bool ehDoArquivo(const std::string& mensagem) {
    // The whole message must be equal, so one that already carries other text is left alone. The
    // I/O error needs a pattern because its number varies.
    for (std::string_view sozinha : {mensagens::kArquivoNaoEncontrado, mensagens::kAcessoNegado,
                                     mensagens::kNomeInvalido, mensagens::kLeituraAlemDoFim})
        if (mensagem == sozinha) return true;
    return casa(mensagem, "^Erro de I/O [0-9]+$").has_value();
}

}  // namespace

std::string mensagemDoComando(std::string mensagem, const CLI::App& app) {
    // The prefix must come off first, since ehDoArquivo compares whole messages and would not
    // recognise one that still has it.
    for (const char* consulta : {"ADOQuery1: ", "ADOQuery2: "})
        if (mensagem.starts_with(consulta))
            mensagem = mensagens::comMaiuscula(mensagem.substr(std::strlen(consulta)));
    if (!ehDoArquivo(mensagem)) return mensagem;
    const auto imagem = imagemDoComando(app);
    if (!imagem) return mensagem;
    std::error_code erro;
    // A folder given as the image replaces the file message altogether instead of being appended
    // to it.
    if (std::filesystem::is_directory(*imagem, erro))
        return formata(mensagens::kImagemEhPasta, {*imagem});
    return formata(mensagens::kFalhaNaImagem, {mensagem, *imagem});
}

std::string mensagemDaFalha() {
    try {
        // Rethrows the current exception to sort it by type, so this must be called from inside a
        // catch handler; with no exception active, the program terminates. The specific types come
        // before std::exception, their base, which would otherwise catch them first.
        throw;
    } catch (const funcoes::Erro& e) {
        return e.what();
    } catch (const std::filesystem::filesystem_error& e) {
        return formata(mensagens::kFalhaNoArquivo,
                       {e.path1().string(), funcoes::mensagemDoSistema(e.code().value())});
    } catch (const std::bad_alloc&) {
        return std::string(mensagens::kMotorSemMemoria);
    } catch (const std::exception& e) {
        return formata(mensagens::kFalhaInesperada, {e.what()});
    } catch (...) {
        return formata(mensagens::kFalhaInesperada, {"?"});
    }
}

// The parser's messages have a fixed form in the CLI11 that the project builds with; each is
// recognised by its type and its form, and anything unforeseen still reads as a usage error.
std::string mensagemDeUso(const CLI::ParseError& erro) {
    const std::string texto = erro.what();
    if (dynamic_cast<const CLI::ValidationError*>(&erro)) return texto;  // ours: Portuguese
    if (dynamic_cast<const CLI::RequiredError*>(&erro)) {
        // "IMAGEM is required" yields IMAGEM. The text "A subcommand is required", or any other
        // form of this error, falls to the missing-command message.
        if (const auto p = casa(texto, "^(.+) is required$"); p && (*p)[1] != "A subcommand")
            return formata(mensagens::kFalta, {(*p)[1]});
        // No command at all (a word that is none has its own line: cli::comandoDesconhecido).
        return std::string(mensagens::kFaltaComando);
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&erro))
        if (const auto p = casa(texto, "not expected: (.*)$"))
            return formata(mensagens::kArgumentoInesperado, {(*p)[1]});
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&erro)) {
        if (const auto p = casa(texto, "arguments to (\\S+), got"))
            return formata(mensagens::kPrecisaDeValor, {(*p)[1]});
        if (const auto p = casa(texto, "^(\\S+):"))
            return formata(mensagens::kPrecisaDeValor, {(*p)[1]});
    }
    if (dynamic_cast<const CLI::RequiresError*>(&erro))
        if (const auto p = casa(texto, "^(\\S+) requires (\\S+)$"))
            return formata(mensagens::kExige, {(*p)[1], (*p)[2]});
    if (dynamic_cast<const CLI::ExcludesError*>(&erro))
        if (const auto p = casa(texto, "^(\\S+) excludes (\\S+)$"))
            return formata(mensagens::kExclui, {(*p)[1], (*p)[2]});
    if (dynamic_cast<const CLI::ConversionError*>(&erro)) {
        // CLI11 puts the name before the value here, while the message takes the value first, so
        // the groups are swapped: "Could not convert: --n = abc" passes abc, then --n.
        if (const auto p = casa(texto, "^Could not convert: (\\S+) = (.*)$"))
            return formata(mensagens::kValorInvalido, {(*p)[2], (*p)[1]});
        if (const auto p = casa(texto, "^The value (.*) is not an allowed value for (\\S+)$"))
            return formata(mensagens::kValorInvalido, {(*p)[1], (*p)[2]});
        if (const auto p = casa(texto, "^(\\S+): "))
            return formata(mensagens::kNaoLevaValor, {(*p)[1]});
    }
    return std::string(mensagens::kArgumentosInvalidos);
}

}  // namespace cli
