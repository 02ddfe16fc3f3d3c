// The ways (paths) of a piece of work that the processor's vector units speed up: the list of
// those the processor running the program can take, the plain one first and the fastest last,
// and the one taken, the fastest unless the tests chose another to compare them.
#pragma once

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

namespace escolha {

// `Caminho`: a struct whose `nome` (a C string) names it.
template <typename Caminho>
class Caminhos {
public:
    explicit Caminhos(std::vector<Caminho> lista)
        : lista_(std::move(lista)), escolhido_(&lista_.back()) {}

    const std::vector<Caminho>& disponiveis() const { return lista_; }
    const Caminho& atual() const { return *escolhido_.load(std::memory_order_relaxed); }
    // The available path of the same name as `caminho` (none: the one taken stays).
    void usa(const Caminho& caminho) {
        for (const Caminho& c : lista_)
            if (std::string_view(c.nome) == caminho.nome)
                escolhido_.store(&c, std::memory_order_relaxed);
    }

private:
    const std::vector<Caminho> lista_;
    std::atomic<const Caminho*> escolhido_;
};

}  // namespace escolha
