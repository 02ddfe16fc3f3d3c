// A large workspace for benchmarks: a sparse raw image and a catalogue whose port, Esp and
// Orig tables list the same espacos, spread over the whole image in Offset order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "pico.h"
#include "trabalho/operations.h"

namespace bancada {

struct Slot {
    std::int32_t offset;
    std::int32_t tamanho;
    std::int64_t fimBruto;  // one past the last raw byte the slot's run touches
};

class AreaGrande {
public:
    AreaGrande(int entradas, std::int64_t tamanhoDaImagem);
    ~AreaGrande();
    AreaGrande(const AreaGrande&) = delete;
    AreaGrande& operator=(const AreaGrande&) = delete;

    std::filesystem::path pasta;
    std::filesystem::path imagem;
    std::filesystem::path catalogo;
    std::vector<Slot> espacos;
};

// The peak resident memory of this process so far, in MB.
double picoDeMemoriaMB();

// A floor's part: every row of `sql` over the area's catalogue read, and for each row one
// system call over its slot's raw span (a read, a write, or none); writes end with the image
// synced, as every pass that writes must.
// `lido`, when given, gets each row's slot (by its index) and the bytes read from it.
enum class Toque { Le, Grava, Nada };
using Lido = std::function<void(std::size_t linha, const Slot& slot, std::string_view bytes)>;
void percorre(const AreaGrande& area, const char* sql, Toque toque, const Lido& lido = {});

// A run of remendo-cli in the area's folder, its output thrown away (pico.h).
Execucao executaCli(const std::filesystem::path& pasta, const std::vector<std::string>& argumentos);
inline Execucao executaCli(const AreaGrande& area, const std::vector<std::string>& argumentos) {
    return executaCli(area.pasta, argumentos);
}

// The peak memory of remendo-cli run with `grande` (over a large image) against the same run
// with `pequena` (over a small one), both in `pasta`, as the counters pico_MB and
// pico_relativo; the benchmark misses its target when the ratio is above `limite`.
void comparaPicos(benchmark::State& state, const std::filesystem::path& pasta,
                  const std::vector<std::string>& grande, const std::vector<std::string>& pequena,
                  double limite);

// A window that only keeps what the operations hand it: the rows, and "yes" to every question.
class JanelaMuda : public operacoes::Janela {
public:
    std::vector<std::u16string> linhas;
    std::string imagem;

    int linhaSelecionada() const override { return selecionada_; }
    void mostraTraducao(const std::string&) override {}
    void limpaLista() override { linhas.clear(), selecionada_ = -1; }
    void acrescentaLinhas(std::vector<std::u16string> novas) override;
    void trocaLinha(int linha, const std::u16string& texto) override {
        linhas[static_cast<std::size_t>(linha)] = texto;
    }
    void selecionaLinha(int linha) override { selecionada_ = linha; }
    void preparaLista() override {}
    std::string textoDaEdicao() const override { return {}; }
    void defineStatus(const std::string&) override {}
    void habilitaGravacao() override {}
    void mostraConclusao() override {}
    void cursorOcupado(bool) override {}
    std::optional<std::string> escolheImagem(const std::string&) override { return imagem; }
    bool confirma(const std::string&, const std::string&) override { return true; }
    void avisa(const std::string&, const std::string&) override {}

private:
    int selecionada_ = -1;
};

}  // namespace bancada
