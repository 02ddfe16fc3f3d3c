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

constexpr const char* kColunaExportacao = "exportacao";

// The records, and the line of the file where each starts: the reader is handed the file a
// line at a time, so the line where a record ends is known, and its fields say how many lines
// it took.
struct Leitura {
    std::vector<std::vector<std::string>> registros{1};
    std::vector<std::size_t> linhas;
    std::size_t linha = 1;    // of the piece being read
    std::size_t quebras = 0;  // line breaks inside the fields of the record so far
};

void campo(void* dados, std::size_t tamanho, void* leitura) {
    auto& l = *static_cast<Leitura*>(leitura);
    const auto texto = static_cast<const char*>(dados);
    l.quebras += static_cast<std::size_t>(std::count(texto, texto + tamanho, '\n'));
    l.registros.back().emplace_back(texto, tamanho);
}

void fimDeRegistro(int, void* leitura) {
    auto& l = *static_cast<Leitura*>(leitura);
    l.linhas.push_back(l.linha - l.quebras);
    l.quebras = 0;
    l.registros.emplace_back();
}

// A UTF-8 byte order mark, which spreadsheets put at the start of a file.
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

int semEspacos(unsigned char) {
    return 0;
}  // blanks belong to the field (RFC 4180)

class Csv final : public Formato {
public:
    std::string_view nome() const override { return "csv"; }
    std::span<const std::string_view> terminacoes() const override { return kTerminacoes; }
    bool leCodificacao() const override { return true; }
    bool usaMapa() const override { return false; }

    std::size_t grava(const arquivo::Destino& destino, const Entradas& entradas, const disco::Mapa*,
                      const Cabecalho& cabecalho) const override {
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
            // The export's id on every record: a spreadsheet that sorts or filters the rows
            // keeps it.
            campos({"offset", "tipo", "tamanho", "original", "traducao", kColunaExportacao});
            escritas = entradas([&](const intercambio::Linha& l) {
                campos({std::to_string(l.offset), cp1252::paraUtf8(l.tipo),
                        std::to_string(l.tamanho), comum::original(l), cp1252::paraUtf8(l.traducao),
                        cabecalho.exportacao});
            });
            saida.escreve(s);
            saida.fecha();
        });
        return escritas;
    }

    void le(const std::string& arquivo, const std::string& codificacao,
            const Recebe& cada) const override {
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

        if (conteudo.starts_with(kMarcaUtf8)) conteudo.erase(0, kMarcaUtf8.size());
        csv_parser leitor{};
        csv_init(&leitor, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_space_func(&leitor, semEspacos);
        // A spreadsheet in Portuguese or Spanish separates the fields with ';': so does a file
        // whose header row has a ';' and no ','.
        const std::string_view cabecalho =
            std::string_view(conteudo).substr(0, conteudo.find('\n'));
        if (cabecalho.find(',') == std::string_view::npos &&
            cabecalho.find(';') != std::string_view::npos)
            csv_set_delim(&leitor, ';');
        Leitura leitura;
        bool lido = true;
        for (std::size_t de = 0; lido && de < conteudo.size(); ++leitura.linha) {
            const std::size_t fim = std::min(conteudo.find('\n', de), conteudo.size() - 1) + 1;
            lido = csv_parse(&leitor, conteudo.data() + de, fim - de, campo, fimDeRegistro,
                             &leitura) == fim - de;
            de = fim;
        }
        if (leitura.linha > 1) --leitura.linha;  // a record that ends with the file ends there
        lido = lido && csv_fini(&leitor, campo, fimDeRegistro, &leitura) == 0;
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
        const auto colunaOpcional = [&](const char* nome) -> std::optional<std::size_t> {
            const auto achada = std::find(registros[0].begin(), registros[0].end(), nome);
            if (achada == registros[0].end()) return std::nullopt;
            return static_cast<std::size_t>(achada - registros[0].begin());
        };
        const auto colunaOriginal = colunaOpcional("original");
        const auto colunaExportacao = colunaOpcional(kColunaExportacao);
        for (std::size_t r = 1; r < registros.size(); ++r) {
            const auto& campos = registros[r];
            const std::size_t linha = leitura.linhas[r];
            if (campos.size() != registros[0].size())
                malformado(arquivo,
                           mensagens::formata(mensagens::kCamposDoRegistro,
                                              {std::to_string(linha), std::to_string(campos.size()),
                                               std::to_string(registros[0].size())}));
            const auto offset = comum::inteiro(campos[colunaOffset]);
            if (!offset)
                malformado(arquivo, mensagens::formata(mensagens::kRegistroSemOffset,
                                                       {std::to_string(linha)}));
            const std::string& texto = campos[colunaTraducao];
            intercambio::Traducao t{*offset, cp1252::deUtf8(texto), linha, cp1252::semByte(texto)};
            if (colunaExportacao) t.exportacao = campos[*colunaExportacao];
            // A file with the column of originals but not this program's id is checked by
            // them; one with only offsets and translations names its key column "offset".
            if (colunaOriginal) t.fonte = campos[*colunaOriginal];
            t.marcada = !t.exportacao.empty() || !colunaOriginal;
            cada(t);
        }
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
