// Writes into the image, checked and waiting for their pass: each one's raw position and bytes,
// in the order they came. Past a few hundred KB they go on in an unnamed temporary file, so that
// the check of a million slots holds no more memory than the check of a thousand; they are read
// back a batch at a time.
//
// On failure (the temporary file cannot be made, written or read): funcoes::Erro with the
// system's message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "disco/imagem.h"

namespace operacoes {

class GravacoesEmEspera {
public:
    using Lote = std::vector<funcoes::GravacaoDeDados>;

    void acrescenta(std::int32_t posicao, std::string_view bytes);
    std::size_t quantas() const { return quantas_; }
    bool vazia() const { return quantas_ == 0; }
    // Hands them to `cada`, in order, at most `porLote` at a time; a batch's bytes last until
    // `cada` returns.
    void emLotes(std::size_t porLote, const std::function<void(const Lote&)>& cada);

private:
    struct Fecha {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void despeja();  // what is waiting in memory, into the file

    std::string memoria_;  // those not in the file (all, while they are few)
    std::unique_ptr<std::FILE, Fecha> arquivo_;
    std::size_t quantas_ = 0;
};

}  // namespace operacoes
