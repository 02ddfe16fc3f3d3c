// The window's part for the command line: it shows no list (the commands read the image
// themselves), the image is the one named on the command line, and questions are answered by
// the --sim flag.
#pragma once

#include <string>
#include <vector>

#include "trabalho/operations.h"

class JanelaDeConsole : public operacoes::Janela {
public:
    JanelaDeConsole(std::string imagem, bool sim) : imagem_(std::move(imagem)), sim_(sim) {}

    int linhaSelecionada() const override { return selecionada_; }
    void mostraTraducao(const std::string& texto) override { texto_ = texto; }
    void limpaLista() override { selecionada_ = -1; }
    void acrescentaLinhas(std::vector<std::u16string>) override {}
    void trocaLinha(int, const std::u16string&) override {}
    void selecionaLinha(int linha) override { selecionada_ = linha; }
    void preparaLista() override {}
    std::string textoDaEdicao() const override { return texto_; }
    void defineStatus(const std::string&) override {}
    void habilitaGravacao() override {}
    void mostraConclusao() override {}
    void cursorOcupado(bool) override {}
    std::optional<std::string> escolheImagem(const std::string&) override { return imagem_; }
    bool confirma(const std::string& titulo, const std::string& texto) override;
    // On stderr, as every warning of the command line.
    void avisa(const std::string& titulo, const std::string& texto) override;

private:
    std::string imagem_;
    bool sim_;
    int selecionada_ = -1;
    std::string texto_;
};
