// xdelta (VCDIFF, RFC 3284), made and applied by Debian's xdelta3 program: without secondary
// compression, so that every applier reads it, and, between images of different sizes (where
// bytes move), with a source window as large as the image (as xdelta3 allows: up to 2 GiB), so
// that a patch is not as large as the disc. What a patch
// holds is xdelta3's to read: Remendo knows only its size, and xdelta3 checks the result.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string_view>
#include <thread>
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

// The program xdelta3, where PATH finds it, or nothing.
std::optional<std::string> programaXdelta3() {
    const char* caminhos = std::getenv("PATH");
    std::string_view resta = caminhos ? caminhos : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t fim = std::min(resta.find(':'), resta.size());
        const std::string pasta(resta.substr(0, fim));
        const std::string programa = (pasta.empty() ? "." : pasta) + "/xdelta3";
        struct stat info {};
        if (::stat(programa.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(programa.c_str(), X_OK) == 0)
            return programa;
        if (fim == resta.size()) return std::nullopt;
        resta.remove_prefix(fim + 1);
    }
}

// A file's name as xdelta3 gets it: absolute, so that no name (one that begins with '-') can
// be read as an option.
std::string caminhoSeguro(const std::string& nome) {
    return std::filesystem::absolute(nome).lexically_normal().string();
}

// Reads what xdelta3 writes to its standard output (with -c) from the descriptor it is given,
// up to its end.
using LeSaida = std::function<void(int descritor)>;
// Told, now and then while xdelta3 runs (without leSaida), its process, to tell how far it has
// gone.
using Vigia = std::function<void(pid_t processo)>;

// Bytes the process `processo` has read so far, as the system counts them, or nothing.
std::optional<std::int64_t> bytesLidos(pid_t processo) {
    std::ifstream io("/proc/" + std::to_string(processo) + "/io");
    for (std::string chave; io >> chave;) {
        std::int64_t valor = 0;
        if (!(io >> valor)) return std::nullopt;
        if (chave == "rchar:") return valor;
    }
    return std::nullopt;
}

// Runs xdelta3 with `argumentos` (no shell between); what it said on failure, or nothing. Its
// standard output goes to `leSaida`, or nowhere. It dies with the thread that runs it: a
// Remendo killed meanwhile leaves no xdelta3 writing.
std::optional<std::string> xdelta3(std::vector<std::string> argumentos, const LeSaida& leSaida = {},
                                   const Vigia& vigia = {}) {
    const std::optional<std::string> programa = programaXdelta3();
    if (!programa) throw funcoes::Erro(std::string(mensagens::kSemXdelta3));
    argumentos.insert(argumentos.begin(), "xdelta3");
    std::vector<char*> argv;
    for (std::string& a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int canal[2], dados[2] = {-1, -1};
    if (::pipe2(canal, O_CLOEXEC) != 0) throw funcoes::Erro(funcoes::mensagemDoSistema(errno));
    if (leSaida && ::pipe2(dados, O_CLOEXEC) != 0) {
        const int erro = errno;
        ::close(canal[0]), ::close(canal[1]);
        throw funcoes::Erro(funcoes::mensagemDoSistema(erro));
    }
    const pid_t pai = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != pai) ::_exit(127);
        const int saida = leSaida ? dados[1] : ::open("/dev/null", O_WRONLY);
        if (saida < 0 || ::dup2(saida, STDOUT_FILENO) < 0 || ::dup2(canal[1], STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(programa->c_str(), argv.data());
        ::_exit(127);
    }
    const int erroDoFork = errno;
    ::close(canal[1]);
    if (leSaida) ::close(dados[1]);
    if (pid < 0) {
        ::close(canal[0]);
        if (leSaida) ::close(dados[0]);
        throw funcoes::Erro(funcoes::mensagemDoSistema(erroDoFork));
    }
    // What it says is read on a thread of its own while its output is taken here, so that
    // neither pipe fills and holds it up.
    std::string dito;
    std::thread ouvinte([&] {
        char bloco[4096];
        for (ssize_t n;
             (n = ::read(canal[0], bloco, sizeof bloco)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) dito.append(bloco, static_cast<std::size_t>(n));
    });
    std::exception_ptr falha;
    if (leSaida) {
        try {
            leSaida(dados[0]);
        } catch (...) {
            falha = std::current_exception();
            ::kill(pid, SIGKILL);
        }
        ::close(dados[0]);
    }
    int estado = 0;
    bool terminou = false;
    if (vigia && !leSaida) {
        for (;;) {
            vigia(pid);
            const pid_t r = ::waitpid(pid, &estado, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) {
                terminou = r == pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ouvinte.join();
    ::close(canal[0]);
    while (!terminou && ::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (falha) std::rethrow_exception(falha);
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return std::nullopt;
    // Its first line says what went wrong; the rest is advice in its own words.
    dito = dito.substr(0, dito.find('\n'));
    if (dito.rfind("xdelta3: ", 0) == 0) dito.erase(0, 9);
    return dito;
}

// What xdelta3 said when it refused to apply a patch, by its kind, in our words: a patch cut
// short or damaged, one for another image, or (a kind not foreseen) its own words.
[[noreturn]] void recusaAplicacao(const std::string& remendo, const std::string& dito) {
    struct Tipo {
        std::string_view trecho;  // of xdelta3's message
        bool doRemendo;           // the patch itself is at fault
        std::string_view porque;
    };
    static constexpr Tipo tipos[] = {
        {"nothing to output", true, mensagens::kXdeltaCortado},
        {"checksum mismatch", false, mensagens::kXdeltaSomaDifere},
        {"source file too short", false, mensagens::kXdeltaBaseCurta},
        {"XD3_INVALID_INPUT", true, mensagens::kXdeltaInvalido},
    };
    for (const Tipo& t : tipos)
        if (dito.find(t.trecho) != std::string::npos) {
            if (t.doRemendo)
                throw funcoes::Erro(
                    formata(mensagens::kRemendoCorrompido, {remendo, std::string(t.porque)}));
            baseErrada(remendo, std::string(t.porque));
        }
    throw funcoes::Erro(formata(mensagens::kXdeltaNaoAplicou, {remendo, dito}));
}

// xdelta3's words name the file it was given to write, the hidden temporary one: they name
// `nome`, the file the user knows, instead.
std::string comONome(std::string dito, const std::string& temporario, const std::string& nome) {
    const std::string escrito = caminhoSeguro(temporario);
    for (std::size_t p = 0; (p = dito.find(escrito, p)) != std::string::npos; p += nome.size())
        dito.replace(p, escrito.size(), nome);
    return dito;
}

// What xdelta3 writes to `descritor`, handed to `bloco(bytes, n)` a block (kBloco bytes, fewer
// at the end, none at all last) at a time.
template <typename Bloco>
void porBlocos(int descritor, Bloco&& bloco) {
    const funcoes::BufferAlinhado buffer =
        funcoes::bufferAlinhado(static_cast<std::size_t>(kBloco));
    char* bytes = reinterpret_cast<char*>(buffer.get());
    for (bool fim = false; !fim;) {
        std::int64_t n = 0;
        while (n < kBloco) {
            const ssize_t lidos =
                ::read(descritor, bytes + n, static_cast<std::size_t>(kBloco - n));
            if (lidos < 0 && errno == EINTR) continue;
            if (lidos < 0) throw funcoes::Erro(funcoes::mensagemDoSistema(errno));
            if (lidos == 0) {
                fim = true;
                break;
            }
            n += lidos;
        }
        bloco(static_cast<const char*>(bytes), n);
    }
}

// Applies `remendo` to `imagem` in place: xdelta3 writes the result to a pipe, compared with the
// image as it comes, block by block; only the bytes that differ are kept, then written in one
// pass. With `somas`, the sums of the image and of the result on the way.
SomasDaAplicacao aplicaNoLugar(const std::string& imagem, const std::string& remendo, bool somas,
                               const Progresso& progresso) {
    NoLugar passagem(imagem);
    passagem.acompanha(progresso);
    const Imagem& base = passagem.imagem();
    if (somas) base.calculaSomas();
    std::optional<somas::SomasEmParalelo> depois;
    if (somas) depois.emplace();
    std::vector<std::pair<std::int64_t, std::string>> mudancas;
    const auto guarda = [&](std::int64_t p, const std::string& novos, const std::string&) {
        mudancas.emplace_back(p, novos);
    };
    Trechos<decltype(guarda)> trechos(guarda);
    std::int64_t feitos = 0;  // bytes of the result taken
    const auto compara = [&](int descritor) {
        porBlocos(descritor, [&](const char* novos, std::int64_t n) {
            // Past the image's end only counted: the result must be of its size.
            const std::int64_t comum = std::clamp<std::int64_t>(base.tamanho() - feitos, 0, n);
            const char* antigos = base.leBloco(feitos, comum);
            paraCadaDiferenca(antigos, novos, static_cast<std::size_t>(comum), [&](std::size_t j) {
                trechos.muda(feitos + static_cast<std::int64_t>(j), novos[j], &antigos[j]);
            });
            if (depois && n > 0) {
                std::memcpy(depois->bloco(), novos, static_cast<std::size_t>(n));
                depois->entrega(static_cast<std::size_t>(n));
            }
            feitos += n;
        });
        base.fimDosBlocos();
        trechos.entrega();
    };
    if (const auto dito =
            xdelta3({"-d", "-c", "-s", caminhoSeguro(imagem), caminhoSeguro(remendo)}, compara))
        recusaAplicacao(remendo, *dito);
    if (feitos != base.tamanho())
        throw funcoes::Erro(formata(mensagens::kTamanhoMuda,
                                    {std::to_string(base.tamanho()), std::to_string(feitos)}));
    SomasDaAplicacao resultado;
    if (somas) resultado = {base.somas(), depois->conclui()};
    passagem.grava([&](auto&& grava) {
        for (const auto& [p, bytes] : mudancas)
            grava(p, bytes);
    });
    return resultado;
}

// Whether `caminho` begins as a VCDIFF file does.
bool ehVcdiff(const std::string& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char inicio[3] = {};
    const bool lido = ::read(fd, inicio, sizeof inicio) == sizeof inicio;
    ::close(fd);
    return lido && std::string_view(inicio, sizeof inicio) == kVcdiff;
}

Resumo resumoDoXdelta(const std::string& remendo) {
    Resumo r;
    r.bytes = static_cast<std::int64_t>(std::filesystem::file_size(remendo));
    return r;
}

// While a patch is made: how far the reads of both images have gone, ours (for their sums,
// when asked for) and xdelta3's, against all they will read. The images tell their reads to
// this alone while it lives.
class Leituras {
public:
    Leituras(const Imagem& a, const Imagem& b, bool somas)
        : a_(a), b_(b), imagens_(a.tamanho() + b.tamanho()), total_((somas ? 2 : 1) * imagens_) {
        a_.acompanha([this](std::int64_t feitos, std::int64_t) { nossasDeA_ = feitos; });
        b_.acompanha([this](std::int64_t feitos, std::int64_t) { nossasDeB_ = feitos; });
    }
    ~Leituras() {
        a_.acompanha({});
        b_.acompanha({});
    }
    Leituras(const Leituras&) = delete;
    Leituras& operator=(const Leituras&) = delete;

    // Never past the whole before the end, nor back: xdelta3 may read a block twice.
    void conta(const Progresso& progresso, pid_t xdelta3) const {
        const std::int64_t delas = std::min(bytesLidos(xdelta3).value_or(0), imagens_);
        const std::int64_t nossas = total_ > imagens_ ? nossasDeA_ + nossasDeB_ : 0;
        mostrados_ = std::max(mostrados_, std::min(delas + nossas, total_ - 1));
        progresso(mostrados_, total_);
    }
    void conclui(const Progresso& progresso) const { progresso(total_, total_); }

private:
    const Imagem& a_;
    const Imagem& b_;
    const std::int64_t imagens_, total_;
    std::atomic<std::int64_t> nossasDeA_ = 0, nossasDeB_ = 0;
    mutable std::int64_t mostrados_ = 0;
};

class FormatoXdelta final : public FormatoDeRemendo {
public:
    FormatoXdelta()
        : FormatoDeRemendo(
              {"xdelta (VCDIFF)", "xdelta", "xdelta", {".xdelta", ".vcdiff"}, kVcdiff}) {}

    Resumo cria(const Imagem& a, const Imagem& b, const arquivo::Destino& saida,
                const OpcoesDeCriacao& opcoes) const override {
        arquivo::Provisorio provisorio(saida);
        std::vector<std::string> argumentos = {"-e", "-f", "-S", "none", "-A"};
        // Where the images are of one size, a change stays where it was and xdelta3's own
        // window finds it; a whole-image window is for bytes that moved (and costs its memory).
        if (a.tamanho() != b.tamanho()) {
            const std::int64_t janela =
                std::clamp(std::max(a.tamanho(), b.tamanho()), kMenorJanela, kMaiorJanela);
            argumentos.insert(argumentos.end(), {"-B", std::to_string(janela)});
        }
        argumentos.insert(argumentos.end(), {"-s", caminhoSeguro(a.nome()), caminhoSeguro(b.nome()),
                                             caminhoSeguro(provisorio.caminho())});
        // The images' sums, when asked for, are taken meanwhile: xdelta3 reads them on its own.
        // Their reads and xdelta3's are told as one count, from here alone.
        const Leituras leituras(a, b, opcoes.somas);
        auto somaA = std::async(std::launch::async, [&] { a.completaSomas(); });
        auto somaB = std::async(std::launch::async, [&] { b.completaSomas(); });
        const Vigia vigia = [&](pid_t processo) { leituras.conta(opcoes.progresso, processo); };
        const auto dito = xdelta3(std::move(argumentos), {}, opcoes.progresso ? vigia : Vigia());
        somaA.get();
        somaB.get();
        if (opcoes.progresso) leituras.conclui(opcoes.progresso);
        if (dito)
            throw funcoes::Erro(
                formata(mensagens::kXdeltaFalhou,
                        {saida.caminho(), comONome(*dito, provisorio.caminho(), saida.caminho())}));
        if (!ehVcdiff(provisorio.caminho()))
            throw funcoes::Erro(formata(mensagens::kXdeltaVazio, {saida.caminho()}));
        provisorio.publica();
        return resumoDoXdelta(saida.caminho());
    }

    Resumo le(const std::string& remendo) const override { return resumoDoXdelta(remendo); }

    Resumo aplica(const std::string& imagem, const std::string& remendo,
                  const std::optional<arquivo::Destino>& saida, bool somas,
                  const Progresso& progresso) const override {
        if (!saida)
            return comSomas(resumoDoXdelta(remendo),
                            aplicaNoLugar(imagem, remendo, somas, progresso));
        const SomasDaAplicacao s = aplicaComAlvo(
            imagem, saida,
            [&](const Imagem& base, const std::string& caminho, const std::string& nome,
                const Progresso& feito, somas::SomasEmParalelo* somasDoAlvo) {
                // The base's sums, when asked for, meanwhile: xdelta3 reads it on its own.
                auto soma = std::async(std::launch::async, [&] { base.completaSomas(); });
                // xdelta3 writes the result to a pipe; it is written here, and summed on the
                // way. Its size is xdelta3's to know: its bytes so far are told against the
                // base's, short of the whole until it ends.
                ArquivoNovo alvo(caminho, nome);
                if (somasDoAlvo) alvo.soma(*somasDoAlvo);
                const auto escreve = [&](int descritor) {
                    if (feito) feito(0, base.tamanho());  // the line is there from the start
                    porBlocos(descritor, [&](const char* bytes, std::int64_t n) {
                        alvo.acrescenta(std::string_view(bytes, static_cast<std::size_t>(n)));
                        if (feito)
                            feito(std::min(alvo.feito(), base.tamanho() - 1), base.tamanho());
                    });
                    alvo.esvazia();
                    if (feito) feito(alvo.feito(), alvo.feito());  // the whole, now known
                };
                const auto dito = xdelta3(
                    {"-d", "-c", "-s", caminhoSeguro(imagem), caminhoSeguro(remendo)}, escreve);
                soma.get();
                if (dito) recusaAplicacao(remendo, comONome(*dito, caminho, nome));
            },
            std::nullopt, somas, progresso);
        return comSomas(resumoDoXdelta(remendo), s);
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
