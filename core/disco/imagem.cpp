// The image file and the byte runs over its data areas.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "disco/chamadas.h"
#include "disco/diario.h"
#include "disco/imagem.h"
#include "disco/setores.h"

namespace funcoes {

ArquivoIso arqiso;

namespace {

// How much a small read brings in ahead: a few sectors' worth of slots for one system call.
constexpr std::int64_t kJanelaDeLeitura = 64 * 1024;
constexpr int kLeiturasDeUmPercurso = 4;
// The unit in which a rollback compares the image with what was kept: only the parts that
// differ are written back, so that a sparse image that filled its disk takes no new space.
constexpr std::int64_t kBlocoDeVolta = 512;

using chamadas::Alvo;

[[noreturn]] void falhaDoSistema(int erro) {
    throw Erro(mensagemDoSistema(erro));
}

void exigeGravavel(std::int32_t inicio, std::int64_t quantidade) {
    const bool moveParaDados = inicio < kInicioDados || inicio % kTamanhoSetor == kFimDados;
    if (!moveParaDados && !posicaoDeDados(inicio))
        throw Erro(mensagens::formata(mensagens::kForaDaAreaDeDados, {std::to_string(inicio)}));
    const std::int64_t tamanho = arqiso.tamanho();
    if (const std::int64_t fim = fimDoTrecho(inicio, quantidade); fim > tamanho)
        throw Erro(mensagens::formata(mensagens::kGravacaoAlemDoFim,
                                      {std::to_string(inicio), std::to_string(quantidade),
                                       std::to_string(fim - 1), mensagens::comMilhares(tamanho)}));
}

// Pieces of a sector's data area written in one call when no more than this lies between them:
// less than a block of the file system, so that writing those bytes as they are never takes
// new room in a sparse image.
constexpr std::int64_t kEntreJuntadas = 512;

// Writes `bytes` into `arqiso` from raw position `inicio` on, over the data areas.
void escreveTrechos(std::int32_t inicio, std::string_view bytes) {
    const char* origem = bytes.data();
    paraCadaTrecho(inicio, static_cast<std::int64_t>(bytes.size()),
                   [&](std::int64_t p, std::int64_t n) {
                       arqiso.escreve(p, origem, n);
                       origem += n;
                   });
}

}  // namespace

ArquivoIso::ArquivoIso() = default;

ArquivoIso::~ArquivoIso() {
    if (passagens_ > 0) {
        passagens_ = 1;
        abandonaPassagem();
    }
    fechaDescritor();
}

void ArquivoIso::atribui(const std::string& nome) {
    nome_ = nome;
}

void ArquivoIso::abre() {
    if (simulando_)
        abreCom(O_RDWR, O_RDONLY);  // nothing is written to it
    else
        abreCom(O_RDWR);
}

void ArquivoIso::simulaGravacoes() {
    simulando_ = true;
    simulados_.clear();
}

void ArquivoIso::paraDeSimular() {
    simulando_ = false;
    simulados_.clear();
}

void ArquivoIso::abreParaLer() {
    abreCom(O_RDWR, O_RDONLY);
}

void ArquivoIso::abreCom(int modo, std::optional<int> semPermissao) {
    if (passagens_ > 0) return;  // the pass holds the file open
    fecha();
    if (nome_.empty() || nome_.find('\0') != std::string::npos)
        throw Erro(std::string(mensagens::kNomeInvalido));
    // POSIX takes no share locks, so other programs keep their access to the file.
    int fd = ::open(nome_.c_str(), modo | O_CLOEXEC);
    const bool negado = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
    if (negado && semPermissao) fd = ::open(nome_.c_str(), *semPermissao | O_CLOEXEC);
    if (fd < 0) falhaDoSistema(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int erro = errno;
        ::close(fd);
        falhaDoSistema(erro);
    }
    fd_ = fd;
    tamanho_ = info.st_size;
    dispositivo_ = static_cast<std::uint64_t>(info.st_dev);
    inode_ = static_cast<std::uint64_t>(info.st_ino);
    if (negado && diario::existe(nome_)) {
        fechaDescritor();
        throw Erro(mensagens::formata(mensagens::kDiarioSemGravacao, {nome_}));
    }
    recuperaPassagemInterrompida();
}

void ArquivoIso::recuperaPassagemInterrompida() {
    if (!diario::existe(nome_)) return;
    // A journal whose pass still runs, in another process, holds the lock: it is not stale.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return;
    try {
        diario::Conteudo conteudo;
        std::size_t postos = 0;
        if (diario::le(nome_, identidade(), conteudo) == diario::Estado::Pendente) {
            const bool daPassagem = diario::confere(conteudo, [&](std::int64_t p, std::int64_t n) {
                std::string bytes(static_cast<std::size_t>(n), '\0');
                leDireto(p, bytes.data(), n);
                return bytes;
            });
            if (!daPassagem)
                throw Erro(mensagens::formata(
                    mensagens::kDiarioDeOutraIso,
                    {diario::caminhoDo(nome_), std::string(mensagens::kOutroConteudo)}));
            postos = poeDeVolta(conteudo.trechos);
            // The sectors that a pass appended go with it.
            if (conteudo.tamanhoOriginal >= 0 && tamanho_ > conteudo.tamanhoOriginal) {
                cortaPara(conteudo.tamanhoOriginal);
                ++postos;
            }
        }
        diario::remove(nome_);
        ::flock(fd_, LOCK_UN);
        // Nothing to say when the image held what was kept already: the pass wrote nothing,
        // or its rollback had ended all but the journal's removal.
        if (postos > 0)
            throw Erro(
                mensagens::formata(mensagens::kIsoRecuperada, {nome_, std::to_string(postos)}));
    } catch (...) {
        fechaDescritor();
        throw;
    }
}

std::size_t ArquivoIso::poeDeVolta(const std::vector<diario::Trecho>& trechos) {
    janela_.clear();
    std::size_t diferentes = 0;
    std::string agora;
    for (const diario::Trecho& t : trechos) {
        const auto n = static_cast<std::int64_t>(t.bytes.size());
        agora.resize(t.bytes.size());
        leDireto(t.posicao, agora.data(), n);
        bool diferente = false;
        for (std::int64_t de = t.posicao; de < t.posicao + n;) {
            const std::int64_t ate =
                std::min(t.posicao + n, (de / kBlocoDeVolta + 1) * kBlocoDeVolta);
            const auto k = static_cast<std::size_t>(de - t.posicao);
            const auto m = static_cast<std::size_t>(ate - de);
            if (std::memcmp(agora.data() + k, t.bytes.data() + k, m) != 0) {
                escreveDireto(de, t.bytes.data() + k, ate - de);
                diferente = true;
            }
            de = ate;
        }
        if (diferente) ++diferentes;
    }
    if (diferentes > 0 && chamadas::fsync(Alvo::Imagem, fd_) != 0) falhaDoSistema(errno);
    return diferentes;
}

void ArquivoIso::cortaPara(std::int64_t tamanho) {
    janela_.clear();
    while (::ftruncate(fd_, tamanho) != 0)
        if (errno != EINTR) falhaDoSistema(errno);
    if (chamadas::fsync(Alvo::Imagem, fd_) != 0) falhaDoSistema(errno);
    tamanho_ = tamanho;
}

void ArquivoIso::encolhe(std::int64_t novoTamanho) {
    exigeAberto();
    if (novoTamanho >= tamanho_) return;
    if (passagens_ > 0) throw Erro(std::string(mensagens::kEncolherForaDaPassagem));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw Erro(std::string(mensagens::kIsoOcupada));
        falhaDoSistema(errno);
    }
    try {
        cortaPara(novoTamanho);
    } catch (...) {
        ::flock(fd_, LOCK_UN);
        throw;
    }
    ::flock(fd_, LOCK_UN);
}

void ArquivoIso::cresce(std::int64_t novoTamanho) {
    exigeAberto();
    if (passagens_ == 0 || simulando_) throw Erro(std::string(mensagens::kCrescerSoNaPassagem));
    if (novoTamanho <= tamanho_) return;
    naPassagem([&] {
        diario_->permiteCrescer(novoTamanho);
        if (tamanhoAntes_ < 0) tamanhoAntes_ = tamanho_;
        // From here a rollback cuts the image back, whatever part of it the system took.
        tamanho_ = novoTamanho;
        while (::ftruncate(fd_, novoTamanho) != 0)
            if (errno != EINTR) falhaDoSistema(errno);
    });
}

std::int64_t ArquivoIso::tamanho() const {
    exigeAberto();
    return tamanho_;
}

void ArquivoIso::fecha() {
    if (passagens_ > 0) {
        fechaAoFim_ = true;
        return;
    }
    fechaDescritor();
}

void ArquivoIso::fechaDescritor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    janela_.clear();
}

void ArquivoIso::iniciaPassagem() {
    if (passagens_ > 0) {
        ++passagens_;
        return;
    }
    fechaAoFim_ = !aberto();
    abre();
    if (simulando_) {  // nothing reaches the file: no journal, no lock
        guardados_.limpa();
        passagens_ = 1;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        if (fechaAoFim_) fechaDescritor();
        if (erro == EWOULDBLOCK) throw Erro(std::string(mensagens::kIsoOcupada));
        falhaDoSistema(erro);
    }
    try {
        diario_ = std::make_unique<diario::Escritor>(nome_, identidade());
    } catch (...) {
        ::flock(fd_, LOCK_UN);
        if (fechaAoFim_) fechaDescritor();
        throw;
    }
    guardados_.limpa();
    anunciadas_.limpa();
    unidadesSobrepostas_.clear();
    anunciados_.clear();
    passagens_ = 1;
}

template <typename Trabalho>
void ArquivoIso::naPassagem(Trabalho&& trabalho) {
    if (passagens_ == 0 || simulando_) return trabalho();
    try {
        trabalho();
    } catch (...) {
        falhaNaPassagem(std::current_exception());
    }
}

void ArquivoIso::falhaNaPassagem(std::exception_ptr falha) {
    if (passagens_ == 0 || simulando_) std::rethrow_exception(falha);
    std::string mensagem;
    try {
        std::rethrow_exception(falha);
    } catch (const std::exception& e) {
        mensagem = e.what();
    } catch (...) {
        desfaz();
        throw;
    }
    const std::string diario = diario::caminhoDo(nome_);
    switch (desfaz()) {
        case Desfecho::NadaGravado:
        case Desfecho::Desfeita:
            throw Erro(mensagem + std::string(mensagens::kIsoComoEstava));
        case Desfecho::DiarioFicou:
            break;
    }
    throw Erro(mensagem + mensagens::formata(mensagens::kIsoFicaComODiario, {diario}));
}

ArquivoIso::Desfecho ArquivoIso::desfaz() noexcept {
    Desfecho desfecho = Desfecho::NadaGravado;
    if (!diario_->temLotes() && tamanhoAntes_ < 0) {
        // No batch reached the disk, so no byte of the image was written.
        diario_->descarta();
    } else {
        try {
            if (diario_->temLotes()) poeDeVolta(diario_->guardados());
            if (tamanhoAntes_ >= 0) cortaPara(tamanhoAntes_);
            diario_->conclui();
            desfecho = Desfecho::Desfeita;
        } catch (...) {
            desfecho = Desfecho::DiarioFicou;  // the next opening finishes it, as after a kill
        }
    }
    terminaPassagem();
    return desfecho;
}

void ArquivoIso::guarda(std::int64_t posicao, std::int64_t n) {
    if (passagens_ == 0 || n <= 0 || simulando_ || posicao >= limiteGuardado()) return;
    naPassagem([&] { guardaSemAnuncio(posicao, n); });
}

void ArquivoIso::guarda(std::int64_t posicao, std::string_view novos) {
    if (passagens_ == 0 || novos.empty() || simulando_) return;
    if (posicao >= limiteGuardado()) return;  // appended: the rollback cuts it off
    naPassagem([&] {
        const auto n = static_cast<std::int64_t>(novos.size());
        guardaSemAnuncio(posicao, n);
        diario_->anuncia(posicao, novos);
        // Its units, when it goes over another write, are said when it is made: what the
        // file holds then is what they hold before it, whatever was said ahead with it.
        anunciados_.emplace(std::tuple{posicao, n, diario::crc(novos)}, sobrepoe(posicao, n));
    });
}

bool ArquivoIso::sobrepoe(std::int64_t posicao, std::int64_t n) {
    std::int64_t fora = 0;
    anunciadas_.foraDelas(posicao, posicao + n,
                          [&](std::int64_t de, std::int64_t ate) { fora += ate - de; });
    const bool sobre = fora < n || tocaSobrepostas(posicao, n);
    anunciadas_.acrescenta(posicao, posicao + n);
    if (sobre)
        for (std::int64_t u = posicao / diario::kBlocoInteiro;
             u <= (posicao + n - 1) / diario::kBlocoInteiro; ++u)
            unidadesSobrepostas_.insert(u);
    return sobre;
}

bool ArquivoIso::tocaSobrepostas(std::int64_t posicao, std::int64_t n) const {
    const auto u = unidadesSobrepostas_.lower_bound(posicao / diario::kBlocoInteiro);
    return u != unidadesSobrepostas_.end() && *u <= (posicao + n - 1) / diario::kBlocoInteiro;
}

template <typename Unidade>
void ArquivoIso::anunciaUnidades(std::int64_t posicao, std::int64_t n, Unidade&& unidade) {
    constexpr std::int64_t k = diario::kBlocoInteiro;
    const std::int64_t limite = limiteGuardado();
    std::string bytes;
    for (std::int64_t inicio = posicao / k * k; inicio < posicao + n; inicio += k) {
        const std::int64_t m = std::min(k, limite - inicio);
        if (m <= 0) break;  // past the size before the pass grew the image: cut off, not kept
        bytes.resize(static_cast<std::size_t>(m));
        unidade(inicio, m, bytes.data());
        diario_->anuncia(inicio, bytes);
    }
}

namespace {

// Copies over [inicio, inicio + n) of `destino` what `novos`, written at `posicao`, puts there.
void copiaSobre(std::int64_t inicio, std::int64_t n, char* destino, std::int64_t posicao,
                std::string_view novos) {
    const std::int64_t de = std::max(inicio, posicao);
    const std::int64_t ate =
        std::min(inicio + n, posicao + static_cast<std::int64_t>(novos.size()));
    if (de < ate)
        std::memcpy(destino + (de - inicio), novos.data() + (de - posicao),
                    static_cast<std::size_t>(ate - de));
}

}  // namespace

void ArquivoIso::anunciaUnidadesSobreOArquivo(std::int64_t posicao, std::string_view novos) {
    anunciaUnidades(posicao, static_cast<std::int64_t>(novos.size()),
                    [&](std::int64_t inicio, std::int64_t m, char* destino) {
                        leDireto(inicio, destino, m);
                        copiaSobre(inicio, m, destino, posicao, novos);
                    });
}

void ArquivoIso::reescreve(const std::vector<Reescrita>& reescritas) {
    exigeAberto();
    const auto tamanhoDe = [](const Reescrita& r) {
        return static_cast<std::int64_t>(r.novos.size());
    };
    if (passagens_ == 0 || simulando_) {
        for (const Reescrita& r : reescritas)
            escreve(r.posicao, r.novos.data(), tamanhoDe(r));
        return;
    }
    naPassagem([&] {
        const std::int64_t limite = limiteGuardado();
        // The changes that go over bytes an earlier write changed: (rewrite, start, length).
        std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t>> sobrepostas;
        for (std::size_t i = 0; i < reescritas.size(); ++i) {
            const Reescrita& r = reescritas[i];
            for (const diario::Trecho& m : r.mudancas) {
                // What lies past the size before the pass grew the image: the rollback cuts it.
                const std::int64_t n =
                    std::min(static_cast<std::int64_t>(m.bytes.size()), limite - m.posicao);
                if (n <= 0) continue;
                guardaSemAnuncio(m.posicao, n, m.bytes.data());
                diario_->anuncia(m.posicao,
                                 r.novos.substr(static_cast<std::size_t>(m.posicao - r.posicao),
                                                static_cast<std::size_t>(n)));
                if (sobrepoe(m.posicao, n)) sobrepostas.emplace_back(i, m.posicao, n);
            }
        }
        if (!sobrepostas.empty()) anunciaUnidadesDe(reescritas, sobrepostas);
        diario_->sincroniza();
        for (const Reescrita& r : reescritas)
            escreveSemPassagem(r.posicao, r.novos.data(), tamanhoDe(r));
    });
}

void ArquivoIso::anunciaUnidadesDe(
    const std::vector<Reescrita>& reescritas,
    const std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t>>& sobrepostas) {
    constexpr std::int64_t k = diario::kBlocoInteiro;
    const std::int64_t limite = limiteGuardado();
    // Every unit the rewrites touch, as each leaves it: none of them is in the file yet.
    std::map<std::int64_t, std::string> unidades;
    auto proxima = sobrepostas.begin();
    for (std::size_t i = 0; i < reescritas.size(); ++i) {
        const Reescrita& r = reescritas[i];
        const auto fim = std::min(limite, r.posicao + static_cast<std::int64_t>(r.novos.size()));
        for (std::int64_t inicio = r.posicao / k * k; inicio < fim; inicio += k) {
            const std::int64_t m = std::min(k, limite - inicio);
            auto [u, nova] = unidades.try_emplace(inicio, static_cast<std::size_t>(m), '\0');
            if (nova) leDireto(inicio, u->second.data(), m);
            copiaSobre(inicio, m, u->second.data(), r.posicao, r.novos);
        }
        for (; proxima != sobrepostas.end() && std::get<0>(*proxima) == i; ++proxima)
            anunciaUnidades(std::get<1>(*proxima), std::get<2>(*proxima),
                            [&](std::int64_t inicio, std::int64_t m, char* destino) {
                                std::memcpy(destino, unidades.at(inicio).data(),
                                            static_cast<std::size_t>(m));
                            });
    }
}

void ArquivoIso::guardaSemAnuncio(std::int64_t posicao, std::int64_t n, const char* atuais) {
    const std::int64_t pedido = posicao;
    std::int64_t fim = posicao + n;
    const std::int64_t limite = limiteGuardado();
    if (registrando_) {  // the sectors' error correction will be rewritten too
        posicao = posicao / kTamanhoSetor * kTamanhoSetor;
        fim = std::min(limite, (fim + kTamanhoSetor - 1) / kTamanhoSetor * kTamanhoSetor);
    }
    fim = std::min(fim, limite);
    // The bytes a run holds now.
    std::string bytes;
    const auto mantem = [&](std::int64_t de, std::int64_t ate) {
        if (atuais && de >= pedido && ate <= pedido + n)
            return diario_->acrescenta(
                de, std::string_view(atuais + (de - pedido), static_cast<std::size_t>(ate - de)));
        bytes.resize(static_cast<std::size_t>(ate - de));
        leEmOrdem(de, bytes.data(), ate - de);
        diario_->acrescenta(de, bytes);
    };
    if (posicao >= fim) return;
    guardados_.foraDelas(posicao, fim, mantem);
    guardados_.acrescenta(posicao, fim);
}

void ArquivoIso::sincronizaDiario() {
    if (passagens_ > 0 && diario_) naPassagem([&] { diario_->sincroniza(); });
}

void ArquivoIso::terminaPassagem() {
    diario_.reset();
    tamanhoAntes_ = -1;
    guardados_.limpa();
    anunciadas_.limpa();
    unidadesSobrepostas_.clear();
    anunciados_.clear();
    passagens_ = 0;
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
    if (fechaAoFim_) fechaDescritor();
}

void ArquivoIso::concluiPassagem() {
    if (passagens_ > 1) {
        --passagens_;
        return;
    }
    if (passagens_ == 0) return;  // ended already, by a failure
    if (simulando_) return terminaPassagem();
    naPassagem([&] {
        // Every write of a pass follows a synced batch (or grows the image): without either,
        // nothing was written and there is nothing to make durable.
        if (!diario_->temLotes() && tamanhoAntes_ < 0) return diario_->descarta();
        if (chamadas::fdatasync(Alvo::Imagem, fd_) != 0) falhaDoSistema(errno);
        diario_->conclui();
    });
    terminaPassagem();
}

void ArquivoIso::abandonaPassagem() noexcept {
    if (passagens_ > 1) {
        --passagens_;
        return;
    }
    if (passagens_ == 0) return;
    if (simulando_) return terminaPassagem();
    desfaz();
}

void ArquivoIso::exigeAberto() const {
    if (fd_ < 0) throw Erro(std::string(mensagens::kArquivoFechado));
}

void ArquivoIso::le(std::int64_t posicao, char* destino, std::int64_t n) const {
    exigeAberto();
    leDireto(posicao, destino, n);
    sobrepoeSimulados(posicao, destino, n);
}

void ArquivoIso::leEmOrdem(std::int64_t posicao, char* destino, std::int64_t n) {
    exigeAberto();
    const bool pequena = n <= kJanelaDeLeitura / 8 && posicao >= 0 && posicao < tamanho_;
    // Reading ahead pays in a walk in order, where the next runs lie close after this one;
    // reads that jump about (slots chosen one by one, a walk out of order) go straight to the
    // file. A walk shows itself by a few reads in a row, each close after the last.
    const bool seguida =
        posicao >= fimDaAnterior_ && posicao - fimDaAnterior_ <= kJanelaDeLeitura / 4;
    seguidas_ = seguida ? seguidas_ + 1 : 0;
    fimDaAnterior_ = posicao + n;
    if (pequena && seguidas_ >= kLeiturasDeUmPercurso && !naJanela(posicao, n)) {
        janela_.clear();  // a failed read leaves no window
        std::string bytes(static_cast<std::size_t>(std::min(kJanelaDeLeitura, tamanho_ - posicao)),
                          '\0');
        leDireto(posicao, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        janela_ = std::move(bytes);
        janelaInicio_ = posicao;
    }
    if (pequena && naJanela(posicao, n))
        std::memcpy(destino, janela_.data() + (posicao - janelaInicio_),
                    static_cast<std::size_t>(n));
    else
        leDireto(posicao, destino, n);
    sobrepoeSimulados(posicao, destino, n);
}

void ArquivoIso::sobrepoeSimulados(std::int64_t posicao, char* destino, std::int64_t n) const {
    for (auto s = simulados_.lower_bound(posicao / kTamanhoSetor);
         s != simulados_.end() && s->first * kTamanhoSetor < posicao + n; ++s) {
        const std::int64_t inicio = std::max(posicao, s->first * kTamanhoSetor);
        const std::int64_t fim = std::min(
            posicao + n, s->first * kTamanhoSetor + static_cast<std::int64_t>(s->second.size()));
        if (inicio < fim)
            std::memcpy(destino + (inicio - posicao),
                        s->second.data() + (inicio - s->first * kTamanhoSetor),
                        static_cast<std::size_t>(fim - inicio));
    }
}

void ArquivoIso::leDireto(std::int64_t posicao, char* destino, std::int64_t n) const {
    while (n > 0) {
        const ssize_t lidos = ::pread(fd_, destino, static_cast<std::size_t>(n), posicao);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) falhaDoSistema(errno);
        if (lidos == 0) throw Erro(std::string(mensagens::kLeituraAlemDoFim));
        destino += lidos;
        posicao += lidos;
        n -= lidos;
    }
}

void ArquivoIso::escreve(std::int64_t posicao, const char* origem, std::int64_t n) {
    exigeAberto();
    if (passagens_ > 0 && !simulando_)
        return naPassagem([&] { escreveNaPassagem(posicao, origem, n); });
    escreveSemPassagem(posicao, origem, n);
}

void ArquivoIso::escreveNaPassagem(std::int64_t posicao, const char* origem, std::int64_t n) {
    if (n <= 0) return;
    // What lies past the size the image had before the pass grew it has nothing to keep: the
    // rollback cuts it off.
    const std::int64_t limite = limiteGuardado();
    if (posicao + n > limite) {
        const std::int64_t antes = std::max<std::int64_t>(0, limite - posicao);
        escreveNaPassagem(posicao, origem, antes);
        return escreveSemPassagem(posicao + antes, origem + antes, n - antes);
    }
    const std::string_view novos(origem, static_cast<std::size_t>(n));
    // A run not kept ahead is kept now; a write not said ahead says itself; and both reach the
    // disk before the image changes.
    if (!guardados_.cobrem(posicao, posicao + n)) guardaSemAnuncio(posicao, n);
    const auto anunciado = anunciados_.find({posicao, n, diario::crc(novos)});
    bool sobre = false;
    if (anunciado != anunciados_.end()) {
        // Made in another order than said, it may come into a unit over-written since.
        sobre = anunciado->second || tocaSobrepostas(posicao, n);
        anunciados_.erase(anunciado);
    } else {
        diario_->anuncia(posicao, novos);
        sobre = sobrepoe(posicao, n);
    }
    if (sobre) anunciaUnidadesSobreOArquivo(posicao, novos);
    diario_->sincroniza();
    escreveSemPassagem(posicao, origem, n);
}

void ArquivoIso::escreveSemPassagem(std::int64_t posicao, const char* origem, std::int64_t n) {
    for (std::int64_t setor = posicao / kTamanhoSetor;
         registrando_ && n > 0 && setor <= (posicao + n - 1) / kTamanhoSetor; ++setor)
        setoresGravados_.insert(setor);
    if (simulando_) return simulaEscrita(posicao, origem, n);
    // Until the write is whole, the window may hold bytes the file no longer has.
    std::string antes = std::exchange(janela_, {});
    escreveDireto(posicao, origem, n);
    janela_ = std::move(antes);
    atualizaJanela(posicao, origem, n);
}

void ArquivoIso::escreveDireto(std::int64_t posicao, const char* origem, std::int64_t n) {
    while (n > 0) {
        const ssize_t gravados =
            chamadas::pwrite(Alvo::Imagem, fd_, origem, static_cast<std::size_t>(n), posicao);
        if (gravados < 0 && errno == EINTR) continue;
        if (gravados < 0) falhaDoSistema(errno);
        if (gravados == 0) falhaDoSistema(ENOSPC);
        origem += gravados;
        posicao += gravados;
        n -= gravados;
    }
}

void ArquivoIso::atualizaJanela(std::int64_t posicao, const char* origem, std::int64_t n) {
    const std::int64_t de = std::max(posicao, janelaInicio_);
    const std::int64_t ate =
        std::min(posicao + n, janelaInicio_ + static_cast<std::int64_t>(janela_.size()));
    if (de < ate)
        std::memcpy(janela_.data() + (de - janelaInicio_), origem + (de - posicao),
                    static_cast<std::size_t>(ate - de));
}

void ArquivoIso::simulaEscrita(std::int64_t posicao, const char* origem, std::int64_t n) {
    if (posicao + n > tamanho_) throw Erro(std::string(mensagens::kLeituraAlemDoFim));
    for (std::int64_t p = posicao; p < posicao + n;) {
        const std::int64_t setor = p / kTamanhoSetor;
        auto s = simulados_.find(setor);
        if (s == simulados_.end()) {
            std::string bytes(
                static_cast<std::size_t>(std::min(kTamanhoSetor, tamanho_ - setor * kTamanhoSetor)),
                '\0');
            leDireto(setor * kTamanhoSetor, bytes.data(), static_cast<std::int64_t>(bytes.size()));
            s = simulados_.emplace(setor, std::move(bytes)).first;
        }
        const std::int64_t fim = std::min(posicao + n, (setor + 1) * kTamanhoSetor);
        std::memcpy(s->second.data() + (p - setor * kTamanhoSetor), origem + (p - posicao),
                    static_cast<std::size_t>(fim - p));
        p = fim;
    }
}

void guardaIso(std::int32_t inicio, std::int64_t quantidade) {
    paraCadaTrecho(inicio, quantidade, [](std::int64_t p, std::int64_t n) { arqiso.guarda(p, n); });
}

void guardaIso(std::int32_t inicio, const std::string& hex) {
    std::string bytes;
    const std::size_t bons = converteHex(hex, bytes);
    const char* origem = bytes.data();
    paraCadaTrecho(inicio, static_cast<std::int64_t>(bons), [&](std::int64_t p, std::int64_t n) {
        arqiso.guarda(p, std::string_view(origem, static_cast<std::size_t>(n)));
        origem += n;
    });
}

void leiso(std::int32_t inicio, std::int32_t quantidade, std::string& bytes) {
    leiso(arqiso, inicio, quantidade, bytes);
}

void leiso(ArquivoIso& imagem, std::int32_t inicio, std::int32_t quantidade, std::string& bytes) {
    bytes.clear();
    if (quantidade <= 0) return;
    std::string lidos(static_cast<std::size_t>(quantidade), '\0');
    char* destino = lidos.data();
    paraCadaTrecho(inicio, quantidade, [&](std::int64_t p, std::int64_t n) {
        imagem.leEmOrdem(p, destino, n);
        destino += n;
    });
    bytes = std::move(lidos);
}

void gravaiso(std::int32_t inicio, const std::string& hex) {
    const std::size_t pares = hex.size() / 2;
    if (pares < 1) return;
    exigeGravavel(inicio, static_cast<std::int64_t>(pares));
    std::string bytes;
    const std::size_t bons = converteHex(hex, bytes);
    escreveTrechos(inicio, bytes);
    if (bons < pares)
        throw Erro(mensagens::formata(mensagens::kValorInteiroInvalido,
                                      {cp1252::paraUtf8("$" + hex.substr(2 * bons, 2))}));
}

namespace {

// A piece of a write in the raw image, and a span of pieces that go to it in one call.
struct Peca {
    std::int64_t posicao, n;
    const char* bytes;
};
struct Juntada {
    std::int64_t inicio, fim;
    std::size_t primeira, fimDasPecas;  // its pieces in the list of all
};

// The pieces of the writes of `lote`, in order, into `pecas`, and the spans that take them. A
// piece joins the span before it only in the same sector's data area, close to it and past the
// end of every span so far: the bytes between them are then ones that no write of the batch
// changes.
void junta(const std::vector<GravacaoDeDados>& lote, std::vector<Peca>& pecas,
           std::vector<Juntada>& juntadas) {
    std::int64_t maiorFim = -1;
    for (const GravacaoDeDados& g : lote) {
        const char* origem = g.bytes.data();
        paraCadaTrecho(g.inicio, static_cast<std::int64_t>(g.bytes.size()),
                       [&](std::int64_t p, std::int64_t n) {
                           pecas.push_back({p, n, origem});
                           origem += n;
                           Juntada* ultima = juntadas.empty() ? nullptr : &juntadas.back();
                           if (ultima && ultima->fim == maiorFim && p >= maiorFim &&
                               p - maiorFim <= kEntreJuntadas &&
                               p / kTamanhoSetor == ultima->inicio / kTamanhoSetor) {
                               ultima->fim = p + n;
                               ultima->fimDasPecas = pecas.size();
                           } else {
                               juntadas.push_back({p, p + n, pecas.size() - 1, pecas.size()});
                           }
                           maiorFim = std::max(maiorFim, p + n);
                       });
    }
}

// The rewrite of each span: the bytes the image holds there with its pieces over them (kept in
// `novos`), and its pieces with the bytes they overwrite.
std::vector<ArquivoIso::Reescrita> reescritasDas(const std::vector<Peca>& pecas,
                                                 const std::vector<Juntada>& juntadas,
                                                 std::string& novos) {
    std::size_t total = 0;
    for (const Juntada& j : juntadas)
        total += static_cast<std::size_t>(j.fim - j.inicio);
    novos.assign(total, '\0');
    std::vector<ArquivoIso::Reescrita> reescritas;
    reescritas.reserve(juntadas.size());
    char* span = novos.data();
    for (const Juntada& j : juntadas) {
        const std::int64_t n = j.fim - j.inicio;
        arqiso.leEmOrdem(j.inicio, span, n);
        ArquivoIso::Reescrita r{j.inicio, std::string_view(span, static_cast<std::size_t>(n)), {}};
        for (std::size_t i = j.primeira; i < j.fimDasPecas; ++i) {
            const Peca& peca = pecas[i];
            char* destino = span + (peca.posicao - j.inicio);
            r.mudancas.push_back(
                {peca.posicao, std::string(destino, static_cast<std::size_t>(peca.n))});
            std::memcpy(destino, peca.bytes, static_cast<std::size_t>(peca.n));
        }
        reescritas.push_back(std::move(r));
        span += n;
    }
    return reescritas;
}

}  // namespace

void gravaLoteIso(const std::vector<GravacaoDeDados>& lote) {
    for (const GravacaoDeDados& g : lote)
        if (!g.bytes.empty()) exigeGravavel(g.inicio, static_cast<std::int64_t>(g.bytes.size()));
    std::vector<Peca> pecas;
    std::vector<Juntada> juntadas;
    junta(lote, pecas, juntadas);
    std::string novos;
    arqiso.reescreve(reescritasDas(pecas, juntadas, novos));
}

}  // namespace funcoes
