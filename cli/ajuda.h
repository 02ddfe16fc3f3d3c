// The help as a command (`help remendo criar`), and what a mistyped command is told.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "comum.h"

namespace cli {

// The command `help [COMANDO...]`: the help of the program, of a command or of a command of a
// group, as `--help` shows it; an unknown name is a usage error.
void registraAjuda(Programa& programa);

// The name among `nomes` nearest to `digitado` by edit distance (letters of any case, a swap of
// two neighbours counts as one edit), when it is near enough to be a slip of the fingers: one
// edit for a word of up to 3 letters, two up to 7, three beyond. The first of a tie.
std::optional<std::string> nomeParecido(const std::string& digitado,
                                        const std::vector<std::string>& nomes);

// The line for `digitado` given where a command of `grupo` was expected: with the near one's
// name when there is one.
std::string comandoDesconhecido(const std::string& digitado, const CLI::App& grupo);

// The line for the arguments of `app` when a word stands where a command must, and is none:
// looked at before the parse, which would take a command further on for it ("ponteiro listar"
// as listar). Nothing when the commands named are all known.
std::optional<std::string> comandoDesconhecido(int argc, const char* const* argv,
                                               const CLI::App& app);

// The same line for a parse of `app` that stopped at such a word; nothing for any other error.
std::optional<std::string> comandoDesconhecido(const CLI::ParseError& erro, const CLI::App& app);

}  // namespace cli
