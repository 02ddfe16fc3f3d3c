// The command line's usage in Portuguese: validators whose refusals are Portuguese, and the
// argument parser's own errors put into Portuguese.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace cli {

// The text of a usage error of the parse, in Portuguese, without the "Uso incorreto"
// around it.
std::string mensagemDeUso(const CLI::ParseError& erro);

// The command that the parse had chosen when it stopped, as typed for its help ("remendo
// criar "), or nothing.
std::string comandoEscolhido(const CLI::App& app);

// A failure's message as the command line shows it: without the window's query name in
// front (and so with a capital), and a bare message of the image's file ("Arquivo não
// encontrado") with the image the command was given.
std::string mensagemDoComando(std::string mensagem, const CLI::App& app);

// The message of the exception being handled, in Portuguese: the program's own as it is, the
// standard library's put into words of ours.
std::string mensagemDaFalha();

// Accepts one of the names of `valores` (any case) and hands the parser its value.
template <typename T>
CLI::Validator escolha(const std::map<std::string, T>& valores, const std::string& nomes);
// Accepts an integer from `minimo` on, and from 0 on.
CLI::Validator inteiroDesde(long long minimo);
CLI::Validator naoNegativo();
// Accepts a position from 0 on, decimal or hexadecimal after 0x, and hands it on in decimal.
CLI::Validator posicao();
// A base or an address in hexadecimal digits (0x allowed), with a minus sign before those of a
// table's offsets; nothing for anything else. The validator accepts what it reads.
std::optional<std::int64_t> baseDe(const std::string& texto);
CLI::Validator validaBase();
// Accepts the name of a file that exists.
CLI::Validator arquivoExistente();

// --- implementation -------------------------------------------------------------------------

std::string escolhaInvalida(const std::string& valor, const std::string& nomes);
std::string emMinusculas(std::string texto);

template <typename T>
CLI::Validator escolha(const std::map<std::string, T>& valores, const std::string& nomes) {
    return CLI::Validator(
        [valores, nomes](std::string& valor) -> std::string {
            const auto achado = valores.find(emMinusculas(valor));
            if (achado == valores.end()) return escolhaInvalida(valor, nomes);
            if constexpr (std::is_enum_v<T>)
                valor = std::to_string(static_cast<int>(achado->second));
            else
                valor = achado->second;
            return {};
        },
        nomes);
}

}  // namespace cli
