// CSV (RFC 4180) through libcsv: a header row offset,tipo,tamanho,original,traducao, UTF-8,
// CRLF after every record. The reader takes any other columns too, and any order, so long as
// offset and traducao are there; CRLF and LF both end a record.
#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "trabalho/arquivos_de_traducao/comum.h"

namespace arquivos_de_traducao {
namespace {

using comum::malformado;

// The CSV reader's failure in Portuguese.
std::string motivo(int erro) {
    switch (erro) {
        case CSV_EPARSE:
            return std::string(mensagens::kCsvMalformado);
        case CSV_ETOOBIG:
            return std::string(mensagens::kCsvGrandeDemais);
        case CSV_ENOMEM:
            return std::string(mensagens::kMotorSemMemoria);
        default:
            return std::string(mensagens::kCsvInvalido);
    }
}

struct Leitura {
    std::vector<std::vector<std::string>> registros{1};
};

void campo(void* dados, std::size_t tamanho, void* leitura) {
    static_cast<Leitura*>(leitura)->registros.back().emplace_back(static_cast<const char*>(dados),
                                                                  tamanho);
}

void fimDeRegistro(int, void* leitura) {
    static_cast<Leitura*>(leitura)->registros.emplace_back();
}

int semEspacos(unsigned char) {
    return 0;
}  // blanks belong to the field (RFC 4180)

class Csv final : public Formato {
public:
    std::string_view nome() const override { return "csv"; }
    std::span<const std::string_view> terminacoes() const override { return kTerminacoes; }
    bool leCodificacao() const override { return true; }
    bool usaMapa() const override { return false; }

    std::size_t grava(const arquivo::Destino& destino, const Entradas& entradas,
                      const disco::Mapa*) const override {
        const std::string& arquivo = destino.caminho();
        std::size_t escritas = 0;
        arquivo::gravaInteiro(destino, [&](const std::string& nome) {
            arquivo::Escrita saida(nome, arquivo);
            std::string s;
            const auto campos = [&](std::initializer_list<std::string> valores) {
                bool primeiro = true;
                for (const std::string& v : valores) {
                    if (!primeiro) s += ',';
                    // Quoted, each quote doubled: at most twice its size and two more.
                    const std::size_t antes = s.size();
                    s.resize(antes + 2 * v.size() + 2);
                    s.resize(antes + csv_write(s.data() + antes, s.size() - antes, v.data(),
                                               v.size()));
                    primeiro = false;
                }
                s += "\r\n";
                if (s.size() > (1 << 20)) {
                    saida.escreve(s);
                    s.clear();
                }
            };
            campos({"offset", "tipo", "tamanho", "original", "traducao"});
            escritas = entradas([&](const intercambio::Linha& l) {
                campos({std::to_string(l.offset), cp1252::paraUtf8(l.tipo),
                        std::to_string(l.tamanho), comum::original(l),
                        cp1252::paraUtf8(l.traducao)});
            });
            saida.escreve(s);
            saida.fecha();
        });
        return escritas;
    }

    std::vector<intercambio::Traducao> le(const std::string& arquivo,
                                          const std::string& codificacao) const override {
        std::ifstream entrada(arquivo, std::ios::binary);
        if (!entrada)
            throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {arquivo}));
        std::string conteudo{std::istreambuf_iterator<char>(entrada),
                             std::istreambuf_iterator<char>()};
        if (!comum::ehUtf8(codificacao)) conteudo = comum::emUtf8(arquivo, conteudo, codificacao);
        if (const auto ruim = cp1252::primeiroMalformado(conteudo)) {
            const auto linha =
                std::count(conteudo.begin(), conteudo.begin() + static_cast<long>(*ruim), '\n') + 1;
            malformado(arquivo, mensagens::formata(mensagens::kNaoUtf8, {std::to_string(linha)}));
        }

        csv_parser leitor{};
        csv_init(&leitor, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_space_func(&leitor, semEspacos);
        Leitura leitura;
        const bool lido = csv_parse(&leitor, conteudo.data(), conteudo.size(), campo, fimDeRegistro,
                                    &leitura) == conteudo.size() &&
                          csv_fini(&leitor, campo, fimDeRegistro, &leitura) == 0;
        const std::string erro = motivo(csv_error(&leitor));
        csv_free(&leitor);
        if (!lido) malformado(arquivo, erro);
        auto& registros = leitura.registros;
        if (registros.back().empty()) registros.pop_back();
        if (registros.empty()) malformado(arquivo, std::string(mensagens::kSemCabecalho));

        const auto coluna = [&](const char* nome) {
            for (std::size_t c = 0; c < registros[0].size(); ++c)
                if (registros[0][c] == nome) return c;
            malformado(arquivo, mensagens::formata(mensagens::kFaltaColuna, {nome}));
        };
        const std::size_t colunaOffset = coluna("offset");
        const std::size_t colunaTraducao = coluna("traducao");
        std::vector<intercambio::Traducao> traducoes;
        for (std::size_t r = 1; r < registros.size(); ++r) {
            const auto& campos = registros[r];
            if (campos.size() != registros[0].size())
                malformado(arquivo,
                           mensagens::formata(mensagens::kCamposDoRegistro,
                                              {std::to_string(r + 1), std::to_string(campos.size()),
                                               std::to_string(registros[0].size())}));
            const auto offset = comum::inteiro(campos[colunaOffset]);
            if (!offset)
                malformado(arquivo, mensagens::formata(mensagens::kRegistroSemOffset,
                                                       {std::to_string(r + 1)}));
            const std::string& texto = campos[colunaTraducao];
            traducoes.push_back({*offset, cp1252::deUtf8(texto), r + 1, cp1252::semByte(texto)});
        }
        return traducoes;
    }

private:
    static constexpr std::string_view kTerminacoes[] = {".csv"};
};

}  // namespace

const Formato& csv() {
    static const Csv formato;
    return formato;
}

}  // namespace arquivos_de_traducao
