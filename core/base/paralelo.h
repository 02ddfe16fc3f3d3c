// How much whole-image work may run at once, and a way to run it so.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace paralelo {

// One thread per core that this process may run on (its CPU affinity, as taskset or a
// container sets it), at least one.
std::size_t nucleos();

// Splits [0, n) into contiguous parts, one per core but none of fewer than `minimo` items, and
// runs parte(inicio, fim) on each at once, the first on the calling thread. A part that fails
// does not stop the others; once all have ended, the failure of the lowest part is raised.
template <typename Funcao>
void emPartes(std::int64_t n, std::int64_t minimo, Funcao&& parte) {
    const std::int64_t partes =
        std::clamp<std::int64_t>(n / std::max<std::int64_t>(1, minimo), 1,
                                 static_cast<std::int64_t>(nucleos()));
    std::vector<std::exception_ptr> falhas(static_cast<std::size_t>(partes));
    const auto executa = [&](std::int64_t p) {
        try {
            parte(p * n / partes, (p + 1) * n / partes);
        } catch (...) {
            falhas[static_cast<std::size_t>(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> trabalhadores;
    for (std::int64_t p = 1; p < partes; ++p)
        trabalhadores.emplace_back(executa, p);
    executa(0);
    for (auto& t : trabalhadores)
        t.join();
    for (const auto& falha : falhas)
        if (falha) std::rethrow_exception(falha);
}

}  // namespace paralelo
