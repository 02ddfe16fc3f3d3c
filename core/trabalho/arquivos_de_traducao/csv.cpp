// CSV (RFC 4180) through libcsv: a header row offset,tipo,tamanho,original,traducao, UTF-8,
// CRLF after every record. The reader takes any other columns too, and any order, so long as
// offset and traducao are there; CRLF and LF both end a record.
#include <csv.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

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

// The records as the reader finishes each, and the line of the file where each starts: the
// reader is handed the file a line at a time, so the line where a record ends is known, and its
// fields say how many lines it took. The first record names the columns; each other becomes a
// translation as soon as it ends. The first record refused is kept, and the rest are not
// looked at: a malformed file's other faults come first (see Csv::le).
struct Leitura {
    explicit Leitura(const Formato::Recebe& receptor) : cada(receptor) {}
    const Formato::Recebe& cada;
    std::vector<std::string> campos;  // of the record being read
    std::vector<std::string> colunas;
    bool temCabecalho = false;
    std::size_t colunaOffset = 0, colunaTraducao = 0;
    std::optional<std::size_t> colunaOriginal, colunaExportacao;
    std::optional<std::string> recusa;
    std::size_t linha = 1;    // of the piece being read
    std::size_t quebras = 0;  // line breaks inside the fields of the record so far

    void registro(std::size_t linhaDoRegistro);
    void cabecalho();
};

void campo(void* dados, std::size_t tamanho, void* leitura) {
    auto& l = *static_cast<Leitura*>(leitura);
    const auto texto = static_cast<const char*>(dados);
    l.quebras += static_cast<std::size_t>(std::count(texto, texto + tamanho, '\n'));
    l.campos.emplace_back(texto, tamanho);
}

void fimDeRegistro(int, void* leitura) {
    auto& l = *static_cast<Leitura*>(leitura);
    if (!l.recusa) l.registro(l.linha - l.quebras);
    l.quebras = 0;
    l.campos.clear();
}

void Leitura::cabecalho() {
    temCabecalho = true;
    colunas = campos;
    const auto coluna = [&](const char* nome) -> std::optional<std::size_t> {
        const auto achada = std::find(colunas.begin(), colunas.end(), nome);
        if (achada == colunas.end()) return std::nullopt;
        return static_cast<std::size_t>(achada - colunas.begin());
    };
    for (const char* nome : {"offset", "traducao"})
        if (!coluna(nome) && !recusa) recusa = mensagens::formata(mensagens::kFaltaColuna, {nome});
    colunaOffset = coluna("offset").value_or(0);
    colunaTraducao = coluna("traducao").value_or(0);
    colunaOriginal = coluna("original");
    colunaExportacao = coluna(kColunaExportacao);
}

void Leitura::registro(std::size_t linhaDoRegistro) {
    if (!temCabecalho) return cabecalho();
    if (campos.size() != colunas.size()) {
        recusa = mensagens::formata(mensagens::kCamposDoRegistro,
                                    {std::to_string(linhaDoRegistro), std::to_string(campos.size()),
                                     std::to_string(colunas.size())});
        return;
    }
    const auto offset = comum::inteiro(campos[colunaOffset]);
    if (!offset) {
        recusa =
            mensagens::formata(mensagens::kRegistroSemOffset, {std::to_string(linhaDoRegistro)});
        return;
    }
    const std::string& texto = campos[colunaTraducao];
    intercambio::Traducao t{*offset, cp1252::deUtf8(texto), linhaDoRegistro,
                            cp1252::semByte(texto)};
    if (colunaExportacao) t.exportacao = campos[*colunaExportacao];
    // A file with the column of originals but not this program's id is checked by them; one
    // with only offsets and translations names its key column "offset".
    if (colunaOriginal) t.fonte = campos[*colunaOriginal];
    t.marcada = !t.exportacao.empty() || !colunaOriginal;
    cada(t);
}

// The text of a file in UTF-8, a piece at a time: read, turned from its encoding by iconv when it
// has another, and checked to be UTF-8, a character cut by the end of a piece kept for the next.
// The first fault is kept (not raised), with the line of a byte that is not UTF-8.
class TextoEmPartes {
public:
    TextoEmPartes(const std::string& arquivo, const std::string& codificacao)
        : entrada_(arquivo, std::ios::binary) {
        if (!entrada_)
            throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {arquivo}));
        if (comum::ehUtf8(codificacao)) return;
        conversor_ = ::iconv_open("UTF-8", codificacao.c_str());
        if (conversor_ == reinterpret_cast<iconv_t>(-1))
            malformado(arquivo,
                       mensagens::formata(mensagens::kCodificacaoDesconhecida, {codificacao}));
        codificacao_ = codificacao;
    }
    ~TextoEmPartes() {
        if (conversor_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(conversor_);
    }
    TextoEmPartes(const TextoEmPartes&) = delete;
    TextoEmPartes& operator=(const TextoEmPartes&) = delete;

    // The next piece into `parte`; false at the end of the file.
    bool proxima(std::string& parte) {
        parte.clear();
        if (acabou_) return false;
        bruto_.resize(resto_.size() + kParte);
        entrada_.read(bruto_.data() + resto_.size(), static_cast<std::streamsize>(kParte));
        const auto lidos = static_cast<std::size_t>(entrada_.gcount());
        acabou_ = lidos < kParte;
        std::copy(resto_.begin(), resto_.end(), bruto_.begin());
        bruto_.resize(resto_.size() + lidos);
        resto_.clear();
        if (conversor_ != reinterpret_cast<iconv_t>(-1))
            converte(parte);
        else
            parte.swap(bruto_);
        // A character cut by the end of the piece waits for the rest.
        parte.insert(0, pendente_);
        pendente_.clear();
        if (!acabou_) {
            const std::size_t inteiros = ateOUltimoInteiro(parte);
            pendente_.assign(parte, inteiros);
            parte.resize(inteiros);
        }
        if (!falha_)
            if (const auto ruim = cp1252::primeiroMalformado(parte))
                falha_ = mensagens::formata(
                    mensagens::kNaoUtf8,
                    {std::to_string(
                        linhas_ +
                        static_cast<std::size_t>(std::count(
                            parte.begin(), parte.begin() + static_cast<long>(*ruim), '\n')) +
                        1)});
        linhas_ += static_cast<std::size_t>(std::count(parte.begin(), parte.end(), '\n'));
        return true;
    }
    const std::optional<std::string>& falha() const { return falha_; }

private:
    static constexpr std::size_t kParte = 1 << 20;

    // The bytes of `texto` before a last character that it does not hold whole.
    static std::size_t ateOUltimoInteiro(const std::string& texto) {
        for (std::size_t k = 1; k <= std::min<std::size_t>(4, texto.size()); ++k) {
            const auto c = static_cast<unsigned char>(texto[texto.size() - k]);
            if ((c & 0xC0) == 0x80) continue;  // inside a character
            const std::size_t tamanho = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return tamanho > k ? texto.size() - k : texto.size();
        }
        return texto.size();
    }

    void converte(std::string& parte) {
        parte.resize(bruto_.size() * 4 + 4);
        char* de = bruto_.data();
        char* para = parte.data();
        std::size_t faltam = bruto_.size(), livres = parte.size();
        const std::size_t convertidos = ::iconv(conversor_, &de, &faltam, &para, &livres);
        parte.resize(parte.size() - livres);
        // A character cut by the end of the piece is read with the next; at the end of the
        // file, or any byte not in the encoding, the text is not in it.
        if (convertidos == static_cast<std::size_t>(-1) && (errno != EINVAL || acabou_) &&
            !falhaDeCodificacao_)
            falhaDeCodificacao_ = mensagens::formata(mensagens::kNaoNaCodificacao, {codificacao_});
        resto_.assign(de, faltam);
    }

public:
    // A byte that the named encoding does not have, which comes before every other fault.
    const std::optional<std::string>& falhaDeCodificacao() const { return falhaDeCodificacao_; }

private:
    std::ifstream entrada_;
    iconv_t conversor_ = reinterpret_cast<iconv_t>(-1);
    std::string codificacao_;
    std::string bruto_, resto_;  // the file's bytes, and those left for the next piece
    std::string pendente_;       // UTF-8 of a cut character
    bool acabou_ = false;
    std::size_t linhas_ = 0;
    std::optional<std::string> falha_, falhaDeCodificacao_;
};

// A UTF-8 byte order mark, which spreadsheets put at the start of a file.
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

int semEspacos(unsigned char) {
    return 0;
}  // blanks belong to the field (RFC 4180)

// A spreadsheet in Portuguese or Spanish separates the fields with ';': so does a file whose
// header row has a ';' and no ','.
void separador(csv_parser& leitor, std::string_view cabecalho) {
    if (cabecalho.find(',') == std::string_view::npos &&
        cabecalho.find(';') != std::string_view::npos)
        csv_set_delim(&leitor, ';');
}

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
                    s.resize(antes +
                             csv_write(s.data() + antes, s.size() - antes, v.data(), v.size()));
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

    // Read a piece at a time. The faults of a file come in this order, whatever their places:
    // its encoding, then text that is not UTF-8, its CSV syntax, a missing header or column,
    // and the first record refused; the records before a fault may have been handed out.
    void le(const std::string& arquivo, const std::string& codificacao,
            const Recebe& cada) const override {
        TextoEmPartes texto(arquivo, codificacao);
        csv_parser leitor{};
        csv_init(&leitor, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_space_func(&leitor, semEspacos);
        Leitura leitura(cada);
        bool lido = true, primeira = true, quebraNoFim = false;
        std::string parte, linhaDoCabecalho;
        // Only the header row says the separator: it is read whole first.
        const auto entrega = [&](std::string_view pedaco) {
            for (std::size_t de = 0; lido && de < pedaco.size();) {
                const std::size_t fim = std::min(pedaco.find('\n', de), pedaco.size() - 1) + 1;
                lido = csv_parse(&leitor, pedaco.data() + de, fim - de, campo, fimDeRegistro,
                                 &leitura) == fim - de;
                quebraNoFim = pedaco[fim - 1] == '\n';
                if (quebraNoFim) ++leitura.linha;
                de = fim;
            }
        };
        while (texto.proxima(parte) && !texto.falhaDeCodificacao()) {
            if (!lido || texto.falha()) continue;  // only the faults that come first are looked for
            if (primeira) {
                linhaDoCabecalho += parte;
                const std::size_t fim = linhaDoCabecalho.find('\n');
                if (fim == std::string::npos) continue;
                primeira = false;
                parte.swap(linhaDoCabecalho);
                if (parte.starts_with(kMarcaUtf8)) parte.erase(0, kMarcaUtf8.size());
                separador(leitor, std::string_view(parte).substr(0, parte.find('\n')));
            }
            entrega(parte);
        }
        if (primeira && !texto.falhaDeCodificacao() && !texto.falha()) {  // one line, no break
            if (linhaDoCabecalho.starts_with(kMarcaUtf8))
                linhaDoCabecalho.erase(0, kMarcaUtf8.size());
            separador(leitor, linhaDoCabecalho);
            entrega(linhaDoCabecalho);
        }
        // A record that ends with the file ends on the line of the last break.
        if (leitura.linha > 1 && quebraNoFim) --leitura.linha;
        lido = lido && !texto.falha() && !texto.falhaDeCodificacao() &&
               csv_fini(&leitor, campo, fimDeRegistro, &leitura) == 0;
        const std::string erro = motivo(csv_error(&leitor));
        csv_free(&leitor);
        if (texto.falhaDeCodificacao()) malformado(arquivo, *texto.falhaDeCodificacao());
        if (texto.falha()) malformado(arquivo, *texto.falha());
        if (!lido) malformado(arquivo, erro);
        if (!leitura.temCabecalho) malformado(arquivo, std::string(mensagens::kSemCabecalho));
        if (leitura.recusa) malformado(arquivo, *leitura.recusa);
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
