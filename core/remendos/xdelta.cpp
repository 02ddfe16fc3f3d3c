// xdelta (VCDIFF, RFC 3284), made and applied by Debian's xdelta3 program: without secondary
// compression, so that every applier reads it, and with a source window as large as the image
// (as xdelta3 allows: up to 2 GiB), so that a patch is not as large as the disc. What a patch
// holds is xdelta3's to read: Remendo knows only its size, and xdelta3 checks the result.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/erro.h"
#include "base/mensagens.h"
#include "remendos/comum.h"
#include "remendos/formato.h"

namespace remendos {
namespace {

using mensagens::formata;

constexpr std::string_view kVcdiff = "\xD6\xC3\xC4";
constexpr std::int64_t kMenorJanela = 1 << 19, kMaiorJanela = std::int64_t{1} << 31;

// Runs xdelta3 with `argumentos` (no shell between); what it said on failure, or nothing.
std::optional<std::string> xdelta3(std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), "xdelta3");
    std::vector<char*> argv;
    for (std::string& a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int canal[2];
    if (::pipe(canal) != 0) throw funcoes::Erro(funcoes::mensagemDoSistema(errno));
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    pid_t pid;
    const int falha = posix_spawnp(&pid, "xdelta3", &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(canal[1]);
    if (falha != 0) {
        ::close(canal[0]);
        throw funcoes::Erro(std::string(falha == ENOENT ? mensagens::kSemXdelta3
                                                        : funcoes::mensagemDoSistema(falha)));
    }
    std::string dito;
    char bloco[4096];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        dito.append(bloco, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return std::nullopt;
    // Its first line says what went wrong; the rest is advice in its own words.
    dito = dito.substr(0, dito.find('\n'));
    if (dito.rfind("xdelta3: ", 0) == 0) dito.erase(0, 9);
    return dito;
}

Resumo resumoDoXdelta(const std::string& remendo) {
    Resumo r;
    r.bytes = static_cast<std::int64_t>(std::filesystem::file_size(remendo));
    return r;
}

class FormatoXdelta final : public FormatoDeRemendo {
public:
    FormatoXdelta()
        : FormatoDeRemendo(
              {"xdelta (VCDIFF)", "xdelta", "xdelta", {".xdelta", ".vcdiff"}, kVcdiff}) {}

    Resumo cria(const Imagem& a, const Imagem& b, const arquivo::Destino& saida,
                const OpcoesDeCriacao&) const override {
        arquivo::Provisorio provisorio(saida);
        const std::int64_t janela =
            std::clamp(std::max(a.tamanho(), b.tamanho()), kMenorJanela, kMaiorJanela);
        if (const auto dito = xdelta3({"-e", "-f", "-S", "none", "-A", "-B", std::to_string(janela),
                                       "-s", a.nome(), b.nome(), provisorio.caminho()}))
            throw funcoes::Erro(formata(mensagens::kXdeltaFalhou, {saida.caminho(), *dito}));
        provisorio.publica();
        return resumoDoXdelta(saida.caminho());
    }

    Resumo le(const std::string& remendo) const override { return resumoDoXdelta(remendo); }

    Resumo aplica(const std::string& imagem, const std::string& remendo,
                  const std::optional<arquivo::Destino>& saida) const override {
        aplicaComAlvo(imagem, saida, [&](const Imagem&, const std::string& caminho) {
            if (const auto dito = xdelta3({"-d", "-f", "-s", imagem, remendo, caminho}))
                baseErrada(remendo, formata(mensagens::kXdeltaDiz, {*dito}));
        });
        return resumoDoXdelta(remendo);
    }

    // Only the patch's own size is known.
    std::string contagem(const Resumo& r) const override {
        return formata(mensagens::kTamanhoDoRemendo, {std::to_string(r.bytes)});
    }
};

}  // namespace

const FormatoDeRemendo& xdelta() {
    static const FormatoXdelta formato;
    return formato;
}

}  // namespace remendos
