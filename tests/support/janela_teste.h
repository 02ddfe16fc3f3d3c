// The main window as the operations see it, for core tests: file choices and yes/no answers are
// queued by the test, and every question, status text and notice is recorded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "trabalho/operations.h"

namespace teste {

struct PerguntaFeita {
    std::string titulo;
    std::string texto;
    bool operator==(const PerguntaFeita&) const = default;
};

class JanelaDeTeste : public operacoes::Janela {
public:
    std::deque<std::optional<std::string>> arquivos;  // the next file choices; nothing = cancel
    std::deque<bool> respostas;                       // the next yes/no answers
    std::vector<PerguntaFeita> perguntas;             // every question asked
    std::vector<PerguntaFeita> avisos;                // every warning shown
    std::vector<std::u16string> linhas;               // the entry list's rows
    std::string edicao;                               // the edit field, Windows-1252
    std::string status;
    int selecionada = -1;
    int conclusoes = 0;  // completion notices shown
    int ocupado = 0;     // busy cursors taken minus given back
    bool gravacaoHabilitada = false;

    int linhaSelecionada() const override { return selecionada; }
    void mostraTraducao(const std::string& texto) override { edicao = texto; }
    void limpaLista() override { linhas.clear(), selecionada = -1; }
    void acrescentaLinhas(std::vector<std::u16string> novas) override {
        linhas.insert(linhas.end(), novas.begin(), novas.end());
    }
    void trocaLinha(int linha, const std::u16string& texto) override {
        linhas.at(static_cast<std::size_t>(linha)) = texto;
    }
    void selecionaLinha(int linha) override { selecionada = linha; }
    void preparaLista() override {}
    std::string textoDaEdicao() const override { return edicao; }
    void defineStatus(const std::string& texto) override { status = texto; }
    void habilitaGravacao() override { gravacaoHabilitada = true; }
    void mostraConclusao() override { ++conclusoes; }
    void cursorOcupado(bool sim) override { ocupado += sim ? 1 : -1; }

    // An unexpected question or file choice is answered "no" / "cancel" and still recorded.
    std::optional<std::string> escolheImagem(const std::string&) override {
        if (arquivos.empty()) return std::nullopt;
        auto escolha = arquivos.front();
        arquivos.pop_front();
        return escolha;
    }
    bool confirma(const std::string& titulo, const std::string& texto) override {
        perguntas.push_back({titulo, texto});
        if (respostas.empty()) return false;
        const bool resposta = respostas.front();
        respostas.pop_front();
        return resposta;
    }
    void avisa(const std::string& titulo, const std::string& texto) override {
        avisos.push_back({titulo, texto});
    }
};

}  // namespace teste
