// PPF 3.0, the disc patchers' and emulators' format: a 60-byte header ("PPF30", method 2, a
// 50-byte description, image type 0 = BIN, the block-check flag, the undo flag, a zero byte),
// then, with the block check, the 1024 bytes of the base at 0x9320; then records of a
// little-endian 64-bit offset, a length of 1..255 and the new bytes (and as many original bytes
// with undo data); and optionally a FILE_ID.DIZ trailer. It never changes an image's size; it is
// the one format made from a pass's sectors, and the one that can be taken back off.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/setores.h"
#include "remendos/comum.h"
#include "remendos/formato.h"

namespace remendos {
namespace {

using mensagens::formata;

constexpr std::string_view kPpf = "PPF30";
constexpr std::int64_t kCabecalhoPpf = 60;
constexpr std::int64_t kPosicaoDoBloco = 0x9320;
constexpr std::int64_t kTamanhoDoBloco = 1024;
constexpr std::int64_t kMaiorRegistro = 255;
constexpr std::string_view kInicioDiz = "@BEGIN_FILE_ID.DIZ";
constexpr std::string_view kFimDiz = "@END_FILE_ID.DIZ";
constexpr std::string_view kNome = "PPF 3.0";

struct Registro {
    std::int64_t posicao;
    std::string novos;
    std::string antigos;  // empty without undo data
};

struct Ppf {
    Resumo resumo;
    std::string bloco;  // the base's bytes at 0x9320, with the block check
    std::vector<Registro> registros;
};

std::string cabecalhoPpf(const std::string& descricao, bool comBloco, bool desfazer) {
    std::string s(kPpf);
    s += '\x02';  // method 2: PPF 3.0
    // In Windows-1252, as the patchers that show the description read it; one byte a letter.
    std::string d = cp1252::deUtf8(descricao).substr(0, kDescricaoDoPpf);
    d.resize(kDescricaoDoPpf, ' ');
    s += d;
    s += '\0';  // image type: BIN
    s += comBloco ? '\x01' : '\0';
    s += desfazer ? '\x01' : '\0';
    s += '\0';
    return s;
}

Ppf lePpf(const std::string& nome) {
    const std::string bytes = arquivo::conteudo(nome);
    Ppf ppf;
    if (bytes.size() < kCabecalhoPpf || bytes.compare(0, kPpf.size(), kPpf) != 0 || bytes[5] != 2)
        throw funcoes::Erro(formata(mensagens::kNaoEhRemendo, {nome, std::string(kNome)}));
    std::string descricao = bytes.substr(6, kDescricaoDoPpf);
    while (!descricao.empty() && (descricao.back() == ' ' || descricao.back() == '\0'))
        descricao.pop_back();
    ppf.resumo.descricao = cp1252::paraUtf8(descricao);
    if (bytes[56] != 0) throw funcoes::Erro(formata(mensagens::kPpfNaoBin, {nome}));
    ppf.resumo.verificacaoDeBloco = bytes[57] != 0;
    ppf.resumo.desfazer = bytes[58] != 0;
    // The records end where a FILE_ID.DIZ trailer begins, if there is one.
    std::size_t fim = bytes.size();
    const std::size_t final = kFimDiz.size() + 2;
    if (fim >= kCabecalhoPpf + kInicioDiz.size() + final &&
        bytes.compare(fim - final, kFimDiz.size(), kFimDiz) == 0) {
        const auto texto =
            static_cast<std::size_t>(lePequeno(std::string_view(bytes).substr(fim - 2), 2));
        // A length that leaves no room for the header and the trailer's start is a damaged
        // patch, checked before any subtraction can wrap.
        if (kCabecalhoPpf + kInicioDiz.size() + texto + final > fim)
            corrompido(nome, std::string(mensagens::kDizQuebrado));
        const std::size_t inicio = fim - final - texto - kInicioDiz.size();
        if (bytes.compare(inicio, kInicioDiz.size(), kInicioDiz) != 0)
            corrompido(nome, std::string(mensagens::kDizQuebrado));
        ppf.resumo.diz = bytes.substr(inicio + kInicioDiz.size(), texto);
        fim = inicio;
    }
    Cursor c(std::string_view(bytes).substr(0, fim), nome);
    c.bytes(kCabecalhoPpf, "");
    if (ppf.resumo.verificacaoDeBloco) ppf.bloco = c.bytes(kTamanhoDoBloco, mensagens::kOqueBloco);
    while (c.resta() > 0) {
        const std::size_t onde = c.posicao();
        const std::string oque = formata(mensagens::kOqueRegistro, {std::to_string(onde)});
        const auto posicao = static_cast<std::int64_t>(lePequeno(c.bytes(8, oque), 8));
        const auto n = static_cast<unsigned char>(c.bytes(1, oque)[0]);
        if (n == 0 || posicao < 0)
            corrompido(nome, formata(mensagens::kRegistroVazio, {std::to_string(onde)}));
        Registro r{posicao, std::string(c.bytes(n, oque)), {}};
        if (ppf.resumo.desfazer) r.antigos = c.bytes(n, oque);
        ppf.resumo.bytes += n;
        ppf.registros.push_back(std::move(r));
    }
    ppf.resumo.registros = static_cast<std::int64_t>(ppf.registros.size());
    return ppf;
}

// Writes PPF records run by run.
class EscritorPpf {
public:
    EscritorPpf(ArquivoNovo& saida, bool desfazer, Resumo& resumo)
        : saida_(saida), desfazer_(desfazer), resumo_(resumo) {}
    void operator()(std::int64_t posicao, const std::string& novos, const std::string& antigos) {
        std::string registro;
        for (std::size_t k = 0; k < novos.size(); k += kMaiorRegistro) {
            const std::size_t n = std::min<std::size_t>(kMaiorRegistro, novos.size() - k);
            registro.clear();
            escrevePequeno(registro, static_cast<std::uint64_t>(posicao) + k, 8);
            registro += static_cast<char>(n);
            registro.append(novos, k, n);
            if (desfazer_) registro.append(antigos, k, n);
            saida_.acrescenta(registro);
            ++resumo_.registros;
            resumo_.bytes += static_cast<std::int64_t>(n);
        }
    }

private:
    ArquivoNovo& saida_;
    bool desfazer_;
    Resumo& resumo_;
};

// The PPF of the changes that muda(escritor) hands over, against `base`, into `saida`.
template <typename Muda>
Resumo escrevePpf(const Imagem& base, const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes,
                  Muda&& muda) {
    if (opcoes.diz.size() > 0xFFFF)
        throw funcoes::Erro(
            formata(mensagens::kDizGrandeDemais, {std::to_string(opcoes.diz.size())}));
    Resumo resumo;
    resumo.descricao = opcoes.descricao;
    resumo.verificacaoDeBloco = base.tamanho() >= kPosicaoDoBloco + kTamanhoDoBloco;
    resumo.desfazer = opcoes.desfazer;
    arquivo::Provisorio provisorio(saida);
    {
        ArquivoNovo arquivo(provisorio.caminho(), saida.caminho());
        arquivo.acrescenta(
            cabecalhoPpf(opcoes.descricao, resumo.verificacaoDeBloco, opcoes.desfazer));
        if (resumo.verificacaoDeBloco)
            arquivo.acrescenta(base.le(kPosicaoDoBloco, kTamanhoDoBloco));
        EscritorPpf escritor(arquivo, opcoes.desfazer, resumo);
        muda(escritor);
        if (!opcoes.diz.empty()) {
            std::string trailer = std::string(kInicioDiz) + opcoes.diz + std::string(kFimDiz);
            escrevePequeno(trailer, opcoes.diz.size(), 2);
            arquivo.acrescenta(trailer);
            resumo.diz = opcoes.diz;
        }
        arquivo.esvazia();
    }
    provisorio.publica();
    return resumo;
}

// Whether every byte `ppf` writes is in `imagem` already, as after it was applied.
bool jaAplicado(const Ppf& ppf, const Imagem& imagem) {
    for (const Registro& r : ppf.registros) {
        const auto n = static_cast<std::int64_t>(r.novos.size());
        if (r.posicao > imagem.tamanho() - n || imagem.le(r.posicao, n) != r.novos) return false;
    }
    return !ppf.registros.empty();
}

// Checks that `imagem` is the base of `ppf` (or, `aplicado`, that the patch is on it). A base
// that holds the patch's bytes already is told as such: the patch was applied to it before.
void verificaPpf(const Ppf& ppf, const Imagem& imagem, const std::string& nome, bool aplicado) {
    const auto recusa = [&](const std::string& porque) {
        if (!aplicado && jaAplicado(ppf, imagem))
            throw funcoes::Erro(formata(mensagens::kPpfJaAplicado, {nome}));
        baseErrada(nome, porque);
    };
    if (ppf.resumo.verificacaoDeBloco && !aplicado) {
        if (imagem.tamanho() < kPosicaoDoBloco + kTamanhoDoBloco ||
            imagem.le(kPosicaoDoBloco, kTamanhoDoBloco) != ppf.bloco)
            recusa(std::string(mensagens::kBlocoDifere));
    }
    for (const Registro& r : ppf.registros) {
        const auto n = static_cast<std::int64_t>(r.novos.size());
        if (r.posicao > imagem.tamanho() - n)  // never r.posicao + n: it may not fit 64 bits
            recusa(formata(mensagens::kRegistroAlemDaImagem,
                           {std::to_string(r.posicao), std::to_string(imagem.tamanho())}));
        // With undo data, the bytes each record replaces are known: the base must have them
        // (or, to take it off, the patch's own).
        const std::string& esperados = aplicado ? r.novos : r.antigos;
        if (!esperados.empty() && imagem.le(r.posicao, n) != esperados)
            recusa(formata(aplicado ? mensagens::kNaoAplicado : mensagens::kBytesDiferem,
                           {std::to_string(r.posicao)}));
    }
}

// The records as the bytes they write (to take the patch off, the bytes they replaced).
std::vector<Trecho> trechosDe(const Ppf& ppf, bool desfazendo) {
    std::vector<Trecho> trechos;
    for (const Registro& r : ppf.registros)
        trechos.push_back({r.posicao, desfazendo ? r.antigos : r.novos});
    return trechos;
}

SomasDaAplicacao aplicaPpf(const Ppf& ppf, const std::string& imagem, const std::string& nome,
                           const std::optional<arquivo::Destino>& saida, bool desfazendo,
                           bool somas, const Progresso& progresso) {
    const std::vector<Trecho> trechos = trechosDe(ppf, desfazendo);
    SomasDaAplicacao resultado;
    if (!saida) {
        NoLugar passagem(imagem);
        passagem.acompanha(progresso);
        verificaPpf(ppf, passagem.imagem(), nome, desfazendo);
        // Before it is written: the image as it is and as it will be, in one read.
        if (somas) resultado = somasComTrechos(passagem.imagem(), trechos);
        passagem.grava([&](auto&& grava) {
            for (const Trecho& t : trechos)
                grava(t.posicao, std::string(t.bytes));
        });
        return resultado;
    }
    Imagem base(imagem);
    base.acompanha(progresso);
    verificaPpf(ppf, base, nome, desfazendo);
    arquivo::Provisorio provisorio(*saida);
    {
        // The copy made with the records in it, in one read of the base (its sums on the way).
        if (somas) base.calculaSomas();
        std::optional<somas::SomasEmParalelo> depois;
        if (somas) depois.emplace();
        ArquivoNovo alvo(provisorio.caminho(), saida->caminho());
        comTrechos(base, trechos, [&](const char* bytes, std::size_t n) {
            alvo.acrescenta(std::string_view(bytes, n));
            if (depois) {
                std::memcpy(depois->bloco(), bytes, n);
                depois->entrega(n);
            }
        });
        alvo.esvazia();
        if (somas) resultado = {base.somas(), depois->conclui()};
    }
    provisorio.publica();
    return resultado;
}

class FormatoPpf final : public FormatoDeRemendo, public FeitoDeSetores, public Desfazivel {
public:
    FormatoPpf() : FormatoDeRemendo({kNome, kNome, "ppf", {".ppf"}, kPpf}) {}

    Resumo cria(const Imagem& a, const Imagem& b, const arquivo::Destino& saida,
                const OpcoesDeCriacao& opcoes) const override {
        if (a.tamanho() != b.tamanho())
            throw funcoes::Erro(formata(
                mensagens::kPpfDeTamanhosDiferentes,
                {a.nome(), std::to_string(a.tamanho()), b.nome(), std::to_string(b.tamanho())}));
        return escrevePpf(a, saida, opcoes, [&](EscritorPpf& e) { compara(a, b, e); });
    }

    Resumo criaDeSetores(const Imagem& base, const std::map<std::int64_t, std::string>& setores,
                         const arquivo::Destino& saida,
                         const OpcoesDeCriacao& opcoes) const override {
        return escrevePpf(base, saida, opcoes, [&](EscritorPpf& e) {
            Trechos trechos(e);
            for (const auto& [setor, novo] : setores) {
                const std::int64_t inicio = setor * funcoes::kTamanhoSetor;
                const std::string antigo = base.le(inicio, static_cast<std::int64_t>(novo.size()));
                for (std::size_t k = 0; k < novo.size(); ++k)
                    if (novo[k] != antigo[k])
                        trechos.muda(inicio + static_cast<std::int64_t>(k), novo[k], &antigo[k]);
            }
            trechos.entrega();
        });
    }

    Resumo le(const std::string& remendo) const override { return lePpf(remendo).resumo; }

    Resumo aplica(const std::string& imagem, const std::string& remendo,
                  const std::optional<arquivo::Destino>& saida, bool somas,
                  const Progresso& progresso) const override {
        const Ppf ppf = lePpf(remendo);
        return comSomas(ppf.resumo,
                        aplicaPpf(ppf, imagem, remendo, saida, false, somas, progresso));
    }

    Resumo desfaz(const std::string& imagem, const std::string& remendo, bool somas,
                  const Progresso& progresso) const override {
        const Ppf ppf = lePpf(remendo);
        if (!ppf.resumo.desfazer) throw funcoes::Erro(formata(mensagens::kSemDesfazer, {remendo}));
        return comSomas(ppf.resumo,
                        aplicaPpf(ppf, imagem, remendo, std::nullopt, true, somas, progresso));
    }

    std::string detalhes(const Resumo& r) const override {
        const auto simNao = [](bool v) {
            return std::string(v ? mensagens::kSim : mensagens::kNao);
        };
        std::string s = formata(mensagens::kInfoBloco, {simNao(r.verificacaoDeBloco)}) + '\n' +
                        formata(mensagens::kInfoDesfazer, {simNao(r.desfazer)}) + '\n';
        if (!r.diz.empty()) {
            s += formata(mensagens::kInfoDiz, {std::to_string(r.diz.size())}) + '\n' + r.diz;
            if (r.diz.back() != '\n') s += '\n';
        }
        return s;
    }

    const FeitoDeSetores* deSetores() const override { return this; }
    const Desfazivel* desfazivel() const override { return this; }
};

}  // namespace

const FormatoDeRemendo& ppf() {
    static const FormatoPpf formato;
    return formato;
}

}  // namespace remendos
