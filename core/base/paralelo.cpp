/*
 * Counts the cores open to the process and runs rounds of numbered parts on a fixed set of threads
 * plus the caller. A round is published under trava_ by raising rodada_; the workers run their
 * parts and count faltam_ down, while the caller runs part 0 and then waits for zero before
 * raising a stored error.
 */
#include "base/paralelo.h"

#include <sched.h>

#include <algorithm>
#include <stdexcept>

namespace paralelo {

std::size_t nucleos() {
    cpu_set_t permitidos;
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&permitidos)));
    return std::max(1u, std::thread::hardware_concurrency());
}

Equipe::Equipe(std::size_t tamanho) : falhas_(std::max<std::size_t>(tamanho, 1)) {
    // Part 0 belongs to the caller, so a size of 4 starts three threads and a size of 1 starts
    // none.
    for (std::size_t k = 1; k < falhas_.size(); ++k)
        threads_.emplace_back([this, k] { trabalha(k); });
}

Equipe::~Equipe() {
    {
        std::lock_guard trava(trava_);
        encerrando_ = true;
    }
    haRodada_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void Equipe::rodaParte(std::size_t parte) {
    try {
        (*parte_)(parte);
    } catch (...) {
        falhas_[parte] = std::current_exception();
    }
}

void Equipe::trabalha(std::size_t parte) {
    unsigned long vista = 0;
    for (;;) {
        {
            std::unique_lock trava(trava_);
            // Comparing round numbers lets a thread that was not yet waiting at notify_all still
            // find the new round.
            haRodada_.wait(trava, [&] { return encerrando_ || rodada_ != vista; });
            if (encerrando_) return;
            vista = rodada_;
        }
        rodaParte(parte);
        std::lock_guard trava(trava_);
        if (--faltam_ == 0) rodadaAcabou_.notify_one();
        // Read under the lock that guarded the countdown, so the caller cannot have begun another
        // round in between.
        if (ultima_) return;
    }
}

void Equipe::executa(const std::function<void(std::size_t)>& parte) {
    executa(parte, false);
}
void Equipe::executaPorUltimo(const std::function<void(std::size_t)>& parte) {
    executa(parte, true);
}

void Equipe::executa(const std::function<void(std::size_t)>& parte, bool ultima) {
    std::fill(falhas_.begin(), falhas_.end(), nullptr);
    {
        std::lock_guard trava(trava_);
        if (ultima_) throw std::logic_error("a equipe já fez sua última rodada");
        parte_ = &parte;
        faltam_ = threads_.size();
        ultima_ = ultima;
        ++rodada_;
    }
    haRodada_.notify_all();
    rodaParte(0);
    {
        std::unique_lock trava(trava_);
        rodadaAcabou_.wait(trava, [&] { return faltam_ == 0; });
    }
    for (const std::exception_ptr& falha : falhas_)
        if (falha) std::rethrow_exception(falha);
}

}  // namespace paralelo
