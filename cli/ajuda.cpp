/*
 * Answers requests for help and finds a likely correction for a mistyped command. Names are
 * decoded to code points, compared by edit distance, and the nearest one within a limit goes into
 * the message. Unknown words are caught at two moments: by walking argv before the parse, and from
 * the words left over once a parse has failed. Both paths, and the help command itself, look only
 * at commands that the help lists, so a command with an empty group name counts as unknown. The
 * help command does its work in an action stored during the parse and run afterwards.
 */
#include "ajuda.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "base/mensagens.h"

namespace cli {
namespace {

// The code points of UTF-8 `texto`, ASCII letters in lower case; a stray byte is one of its own.
std::u32string pontos(const std::string& texto) {
    std::u32string saida;
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // The lead byte tells the length of the sequence. A continuation byte found here (0x80 to
        // 0xBF) gets length 1 and so stands for itself.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. For C3 A7, 0xC3 gives 3, and 3 << 6 | 0x27 below makes 0xE7.
        char32_t ponto = n == 1 ? c : c & (0x3F >> (n - 1));
        std::size_t k = 1;
        for (; k < n && i + k < texto.size(); ++k) {
            const auto seguinte = static_cast<unsigned char>(texto[i + k]);
            if ((seguinte & 0xC0) != 0x80) break;
            ponto = (ponto << 6) | (seguinte & 0x3F);
        }
        if (k < n) {  // not a whole sequence: the byte alone
            ponto = c;
            k = 1;
        }
        // Only A to Z are folded, so an accented capital and its small letter still differ by one
        // edit.
        saida += ponto >= U'A' && ponto <= U'Z' ? ponto - U'A' + U'a' : ponto;
        i += k;
    }
    return saida;
}

// Edits between `a` and `b`: insertions, deletions, substitutions and swaps of neighbours.
std::size_t distancia(const std::u32string& a, const std::u32string& b) {
    // d[i][j] is the number of edits between the first i points of a and the first j of b. The
    // first row and column are pure insertions or deletions, which also covers an empty word.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t troca = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + troca});
            // Two crossed neighbours cost one edit on top of what came before both: "lsitar" is 1
            // from "listar", not 2. A swapped pair is not edited again, so "ca" to "abc" is 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The commands of `grupo` that its help lists.
std::vector<const CLI::App*> comandosDe(const CLI::App& grupo) {
    std::vector<const CLI::App*> comandos;
    for (const CLI::App* c : grupo.get_subcommands([](const CLI::App* c) {
             return !c->get_group().empty();
         }))
        comandos.push_back(c);
    return comandos;
}

// "remendo-cli remendo" for `criar`: the names of the groups above `comando`.
std::string caminhoDe(const CLI::App& comando) {
    // Starts from the command's own name and puts each parent's in front, so the result ends with
    // the command itself.
    std::string caminho = comando.get_name();
    for (const CLI::App* acima = comando.get_parent(); acima; acima = acima->get_parent())
        caminho = acima->get_name() + " " + caminho;
    return caminho;
}

}  // namespace

std::optional<std::string> nomeParecido(const std::string& digitado,
                                        const std::vector<std::string>& nomes) {
    const std::u32string palavra = pontos(digitado);
    // The length is counted in code points, so an accented letter weighs as one.
    const std::size_t limite = palavra.size() <= 3 ? 1 : palavra.size() <= 7 ? 2 : 3;
    std::optional<std::string> melhor;
    // Starting one above the limit lets the strict comparison do two jobs: it refuses anything
    // farther than the limit and keeps the first name of a tie. "crair" has 5 letters, so limit 2,
    // and "criar" at distance 1 is taken.
    std::size_t menor = limite + 1;
    for (const std::string& nome : nomes)
        if (const std::size_t d = distancia(palavra, pontos(nome)); d < menor) {
            menor = d;
            melhor = nome;
        }
    return melhor;
}

std::string comandoDesconhecido(const std::string& digitado, const CLI::App& grupo) {
    std::vector<std::string> nomes;
    for (const CLI::App* c : comandosDe(grupo))
        nomes.push_back(c->get_name());
    if (const auto parecido = nomeParecido(digitado, nomes))
        return mensagens::formata(mensagens::kComandoParecido, {digitado, *parecido});
    return mensagens::formata(mensagens::kComandoDesconhecido, {digitado, caminhoDe(grupo)});
}

std::optional<std::string> comandoDesconhecido(int argc, const char* const* argv,
                                               const CLI::App& app) {
    const CLI::App* grupo = &app;
    // Follows the words down the tree of commands, with grupo as the level reached so far. Unknown
    // options are passed over here and left to the parse.
    for (int i = 1; i < argc; ++i) {
        const std::string palavra = argv[i];
        if (palavra == "--") return std::nullopt;
        if (palavra.size() > 1 && palavra[0] == '-') {
            // An option of the group or of one above it: its value, when apart, is no command.
            if (palavra.find('=') == std::string::npos)
                for (const CLI::App* a = grupo; a; a = a->get_parent())
                    if (const CLI::Option* opcao = a->get_option_no_throw(palavra)) {
                        // An option that takes a value uses up the next word, which would
                        // otherwise be judged as a command. Flags expect no items and skip
                        // nothing.
                        if (opcao->get_items_expected_max() > 0) ++i;
                        break;
                    }
            continue;
        }
        const auto comandos = comandosDe(*grupo);
        const auto achado = std::find_if(comandos.begin(), comandos.end(),
                                         [&](const CLI::App* c) { return c->get_name() == palavra; });
        if (achado == comandos.end()) return comandoDesconhecido(palavra, *grupo);
        grupo = *achado;
        if (comandosDe(*grupo).empty()) return std::nullopt;  // its own arguments follow
    }
    return std::nullopt;
}

std::optional<std::string> comandoDesconhecido(const CLI::ParseError& erro, const CLI::App& app) {
    // The library's message text is the only thing compared besides the type, so a change of its
    // wording would turn this into "nothing to say".
    if (!dynamic_cast<const CLI::RequiredError*>(&erro) ||
        std::string(erro.what()) != "A subcommand is required")
        return std::nullopt;
    const std::vector<std::string> sobras = app.remaining();
    if (sobras.empty()) return std::nullopt;  // no word at all: the command is missing
    // The word stands where the last command chosen wanted one of its own.
    const CLI::App* grupo = &app;
    // Without a filter, get_subcommands gives the commands the parse has chosen, not those that
    // exist, so this descends along what was typed.
    while (!grupo->get_subcommands().empty())
        grupo = grupo->get_subcommands().front();
    return comandoDesconhecido(sobras.front(), *grupo);
}

namespace {

struct OpcoesDaAjuda {
    // Empty when help is asked for alone, which shows the help of the whole program.
    std::vector<std::string> comando;
};

}  // namespace

void registraAjuda(Programa& programa) {
    auto opcoes = std::make_shared<OpcoesDaAjuda>();
    CLI::App* c = programa.app.add_subcommand("help", std::string(mensagens::kAjudaHelp));
    c->group(std::string(mensagens::kGrupoComandos));
    c->set_help_flag("-h,--help", std::string(mensagens::kAjudaAjuda));
    c->footer(std::string(mensagens::kExemploHelp));
    // The words after it are names of commands, never commands to run.
    c->fallthrough(false);
    c->add_option("COMANDO", opcoes->comando, std::string(mensagens::kAjudaComandoDaAjuda))
        ->option_text("...");
    CLI::App& app = programa.app;
    // The callback only stores the action. The shared_ptr is captured by value to keep the words
    // alive until it runs, while app is a reference and must outlive the action.
    c->callback([&programa, &app, opcoes] {
        programa.acao = [&app, opcoes] {
            const CLI::App* alvo = &app;
            for (const std::string& nome : opcoes->comando) {
                const auto comandos = comandosDe(*alvo);
                const auto achado = std::find_if(comandos.begin(), comandos.end(),
                                                 [&](const CLI::App* s) { return s->get_name() == nome; });
                if (achado == comandos.end()) {
                    // The message names the level where the walk stopped, so a wrong second word
                    // is compared with the commands of the first.
                    std::cerr << comandoDesconhecido(nome, *alvo) << '\n';
                    return kErroDeUso;
                }
                alvo = *achado;
            }
            // The full path is passed because the formatter is called directly and would not add
            // the parents' names to the usage line.
            std::cout << alvo->get_formatter()->make_help(alvo, caminhoDe(*alvo),
                                                          CLI::AppFormatMode::Normal);
            return kSucesso;
        };
    });
}

}  // namespace cli
