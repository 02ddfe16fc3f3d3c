// How much whole-image work may run at once, and a team of threads to run it on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace paralelo {

// One thread per core that this process may run on (its CPU affinity, as taskset or a
// container sets it), at least one.
std::size_t nucleos();

// Threads kept for the length of a job made of many rounds, so that no round pays for starting
// them: each `executa` runs parte(0), ..., parte(tamanho() - 1) at once, one on the calling
// thread, and returns when all have ended. When parts raise, the lowest one's error is raised,
// after all have ended. One thread at a time may call `executa`.
class Equipe {
public:
    explicit Equipe(std::size_t tamanho = nucleos());
    ~Equipe();
    Equipe(const Equipe&) = delete;
    Equipe& operator=(const Equipe&) = delete;

    std::size_t tamanho() const { return falhas_.size(); }
    void executa(const std::function<void(std::size_t parte)>& parte);
    // The same as the team's last round: each thread ends as soon as its part does, so that
    // the caller's work after it, and the team's end, wait for no thread to wake. No round may
    // follow it (executa raises std::logic_error).
    void executaPorUltimo(const std::function<void(std::size_t parte)>& parte);

private:
    void executa(const std::function<void(std::size_t parte)>& parte, bool ultima);
    void trabalha(std::size_t parte);
    void rodaParte(std::size_t parte);

    std::mutex trava_;
    std::condition_variable haRodada_, rodadaAcabou_;
    const std::function<void(std::size_t)>* parte_ = nullptr;
    unsigned long rodada_ = 0;  // rounds started
    std::size_t faltam_ = 0;    // parts of this round still running on the team
    bool encerrando_ = false;
    bool ultima_ = false;  // this round is the last
    std::vector<std::exception_ptr> falhas_;  // of this round, by part
    std::vector<std::thread> threads_;
};

enum class Rodada { Outra, Ultima };

// Runs pedaco(parte, 0), ..., pedaco(parte, n - 1) on the team (`parte`: the thread's part, for
// what each thread keeps of its own), each piece taken by the first thread free, so that a thread
// the system holds back (a loaded machine) delays the others by one piece at most. After a
// failure no piece is started; of the failed ones, the lowest's error is raised. Rodada::Ultima:
// as the team's last round (Equipe::executaPorUltimo).
template <typename Pedaco>
void repartePedacos(Equipe& equipe, std::size_t n, Pedaco&& pedaco,
                    Rodada rodada = Rodada::Outra) {
    std::atomic<std::size_t> proximo{0};
    std::atomic<bool> falhou{false};
    std::vector<std::exception_ptr> falhas(n);
    const std::function<void(std::size_t)> parte = [&](std::size_t parte) {
        for (std::size_t p; !falhou && (p = proximo.fetch_add(1)) < n;) {
            try {
                pedaco(parte, p);
            } catch (...) {
                falhas[p] = std::current_exception();
                falhou = true;
            }
        }
    };
    if (rodada == Rodada::Ultima)
        equipe.executaPorUltimo(parte);
    else
        equipe.executa(parte);
    for (const std::exception_ptr& falha : falhas)
        if (falha) std::rethrow_exception(falha);
}

}  // namespace paralelo
