// BPS ("BPS1"): variable-length numbers for the source size, the target size and the metadata,
// the four actions, then the CRC32s of source, target and patch. It can change an image's size
// (into a copy only); the result is made whole, checked against its CRC32, then written.
#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

#include "base/erro.h"
#include "base/mensagens.h"
#include "remendos/comum.h"
#include "remendos/formato.h"

namespace remendos {
namespace {

using mensagens::formata;

constexpr std::string_view kBps = "BPS1";
constexpr std::string_view kNome = "BPS";
enum Acao { kSourceRead, kTargetRead, kSourceCopy, kTargetCopy };

// BPS's variable-length numbers: seven bits a byte, the last one marked, each step past the
// first counting one more so that every number has one spelling.
void escreveNumero(std::string& saida, std::uint64_t n) {
    for (;;) {
        const auto x = static_cast<char>(n & 0x7F);
        n >>= 7;
        if (n == 0) {
            saida += static_cast<char>(0x80 | x);
            return;
        }
        saida += x;
        --n;
    }
}
std::uint64_t leNumero(Cursor& c, std::string_view oque) {
    std::uint64_t dado = 0, deslocamento = 1;
    for (int k = 0; k < 10; ++k) {
        const auto x = static_cast<unsigned char>(c.bytes(1, oque)[0]);
        dado += (x & 0x7F) * deslocamento;
        if (x & 0x80) return dado;
        deslocamento <<= 7;
        dado += deslocamento;
    }
    corrompido(c.nome(), formata(mensagens::kNumeroInvalido, {std::string(oque)}));
}

// Writes BPS actions run by run: the bytes between runs are read from the source.
class EscritorBps {
public:
    EscritorBps(ArquivoNovo& saida, Resumo& resumo) : saida_(saida), resumo_(resumo) {}
    void operator()(std::int64_t posicao, const std::string& novos, const std::string&) {
        copiaDaOrigem(posicao);
        std::string acao;
        escreveNumero(acao, (novos.size() - 1) << 2 | kTargetRead);
        saida_.acrescenta(acao);
        saida_.acrescenta(novos);
        ++resumo_.registros;
        resumo_.bytes += static_cast<std::int64_t>(novos.size());
        cursor_ = posicao + static_cast<std::int64_t>(novos.size());
    }
    void copiaDaOrigem(std::int64_t ate) {
        if (ate <= cursor_) return;
        std::string acao;
        escreveNumero(acao, static_cast<std::uint64_t>(ate - cursor_ - 1) << 2 | kSourceRead);
        saida_.acrescenta(acao);
        ++resumo_.registros;
        cursor_ = ate;
    }

private:
    ArquivoNovo& saida_;
    Resumo& resumo_;
    std::int64_t cursor_ = 0;
};

struct Bps {
    Resumo resumo;
    std::string bytes;
    std::size_t acoes;  // where the actions begin
};

Bps leBps(const std::string& nome) {
    Bps bps{{}, arquivo::conteudo(nome), 0};
    Resumo& r = bps.resumo;
    const std::string& b = bps.bytes;
    if (b.size() < kBps.size() || b.compare(0, kBps.size(), kBps) != 0)
        throw funcoes::Erro(formata(mensagens::kNaoEhRemendo, {nome, std::string(kNome)}));
    if (b.size() < kBps.size() + 3 + 12)
        corrompido(nome, formata(mensagens::kAcabaAntes, {std::string(mensagens::kOqueSomas)}));
    const std::string_view rodape = std::string_view(b).substr(b.size() - 12);
    const auto crcDoRemendo = static_cast<std::uint32_t>(lePequeno(rodape.substr(8), 4));
    if (somas::crc32(0, b.data(), b.size() - 4) != crcDoRemendo)
        corrompido(nome, std::string(mensagens::kCrcDoRemendo));
    r.crcOrigem = static_cast<std::uint32_t>(lePequeno(rodape, 4));
    r.crcDestino = static_cast<std::uint32_t>(lePequeno(rodape.substr(4), 4));
    Cursor c(std::string_view(b).substr(0, b.size() - 12), nome);
    c.bytes(kBps.size(), "");
    r.tamanhoOrigem = static_cast<std::int64_t>(leNumero(c, mensagens::kOqueCabecalho));
    r.tamanhoDestino = static_cast<std::int64_t>(leNumero(c, mensagens::kOqueCabecalho));
    r.descricao = c.bytes(leNumero(c, mensagens::kOqueCabecalho), mensagens::kOqueCabecalho);
    bps.acoes = c.posicao();
    return bps;
}

// Runs the actions of `bps`, calling fonte(posicao, n) for bytes of the source, alvo(posicao, n)
// for bytes of the target already made, and literal(bytes) for bytes of the patch, each giving
// or taking the target's next bytes in order. Every action is checked against the sizes.
template <typename Origem, typename Copia, typename Literal>
void percorreBps(const Bps& bps, const std::string& nome, Origem&& origem, Copia&& doAlvo,
                 Literal&& literal) {
    const Resumo& r = bps.resumo;
    Cursor c(std::string_view(bps.bytes).substr(0, bps.bytes.size() - 12), nome);
    c.bytes(bps.acoes, "");
    std::int64_t saida = 0, relativoOrigem = 0, relativoAlvo = 0;
    const auto desloca = [&](std::int64_t& relativo) {
        const std::uint64_t d = leNumero(c, mensagens::kOqueAcao);
        relativo +=
            (d & 1) ? -static_cast<std::int64_t>(d >> 1) : static_cast<std::int64_t>(d >> 1);
    };
    const auto falha = [&] { corrompido(nome, std::string(mensagens::kAcaoForaDoLugar)); };
    while (c.resta() > 0) {
        const std::uint64_t dado = leNumero(c, mensagens::kOqueAcao);
        const auto n = static_cast<std::int64_t>((dado >> 2) + 1);
        if (saida + n > r.tamanhoDestino) falha();
        switch (dado & 3) {
            case kSourceRead:
                if (saida + n > r.tamanhoOrigem) falha();
                origem(saida, n);
                break;
            case kTargetRead:
                literal(c.bytes(static_cast<std::size_t>(n), mensagens::kOqueAcao));
                break;
            case kSourceCopy:
                desloca(relativoOrigem);
                if (relativoOrigem < 0 || relativoOrigem + n > r.tamanhoOrigem) falha();
                origem(relativoOrigem, n);
                relativoOrigem += n;
                break;
            default:
                desloca(relativoAlvo);
                if (relativoAlvo < 0 || relativoAlvo >= saida) falha();
                doAlvo(relativoAlvo, n);
                relativoAlvo += n;
                break;
        }
        saida += n;
    }
    if (saida != r.tamanhoDestino) corrompido(nome, std::string(mensagens::kAlvoIncompleto));
}

// What `bps` holds, its actions counted: the whole patch is checked on the way.
Resumo resumoDoBps(const Bps& bps, const std::string& nome) {
    Resumo r = bps.resumo;
    percorreBps(
        bps, nome, [&](std::int64_t, std::int64_t) { ++r.registros; },
        [&](std::int64_t, std::int64_t) { ++r.registros; },
        [&](std::string_view bytes) {
            ++r.registros, r.bytes += static_cast<std::int64_t>(bytes.size());
        });
    return r;
}

// The target of `bps` (the patch `nome`) made from `base` into the new file `caminho`, its
// CRC32 checked; a failed write names `nomeDoAlvo`. `progresso` hears of the read of the base,
// then of the target's bytes as they are made; `somasDoAlvo`, when given, of those bytes.
void fazAlvo(const Bps& bps, const Imagem& base, const std::string& nome,
             const std::string& caminho, const std::string& nomeDoAlvo, const Progresso& progresso,
             somas::SomasEmParalelo* somasDoAlvo) {
    const Progresso lida = funcoes::etapa(progresso, 0, 2);
    const Progresso feita = funcoes::etapa(progresso, 1, 2);
    const Resumo& r = bps.resumo;
    if (base.tamanho() != r.tamanhoOrigem)
        baseErrada(nome, formata(mensagens::kTamanhoDaOrigem, {std::to_string(r.tamanhoOrigem),
                                                               std::to_string(base.tamanho())}));
    std::uint32_t crc = 0;
    if (lida) lida(0, base.tamanho());  // the line is there from the start
    for (std::int64_t p = 0; p < base.tamanho(); p += kBloco) {
        const std::int64_t n = std::min(kBloco, base.tamanho() - p);
        crc = somas::crc32(crc, base.leBloco(p, n), static_cast<std::size_t>(n));
        if (lida) lida(p + n, base.tamanho());
    }
    base.fimDosBlocos();
    if (crc != r.crcOrigem)
        baseErrada(
            nome, formata(mensagens::kCrcDaOrigem, {somas::hex32(crc), somas::hex32(r.crcOrigem)}));
    ArquivoNovo alvo(caminho, nomeDoAlvo);
    if (somasDoAlvo) alvo.soma(*somasDoAlvo);
    const auto conta = [&] {
        if (feita) feita(alvo.feito(), r.tamanhoDestino);
    };
    conta();
    percorreBps(
        bps, nome,
        [&](std::int64_t p, std::int64_t n) {
            for (std::int64_t k = 0; k < n; k += kBloco) {
                alvo.acrescenta(base.le(p + k, std::min(kBloco, n - k)));
                conta();
            }
        },
        [&](std::int64_t p, std::int64_t n) { alvo.copiaDeSi(p, n), conta(); },
        [&](std::string_view bytes) { alvo.acrescenta(bytes), conta(); });
    alvo.esvazia();
    if (alvo.crc() != r.crcDestino)
        corrompido(nome, formata(mensagens::kCrcDoAlvo,
                                 {somas::hex32(alvo.crc()), somas::hex32(r.crcDestino)}));
}

class FormatoBps final : public FormatoDeRemendo {
public:
    FormatoBps() : FormatoDeRemendo({kNome, kNome, "bps", {".bps"}, kBps}) {}

    Resumo cria(const Imagem& a, const Imagem& b, const arquivo::Destino& saida,
                const OpcoesDeCriacao& opcoes) const override {
        arquivo::Provisorio provisorio(saida);
        Resumo resumo;
        resumo.descricao = opcoes.descricao;
        resumo.tamanhoOrigem = a.tamanho();
        resumo.tamanhoDestino = b.tamanho();
        {
            ArquivoNovo arquivo(provisorio.caminho(), saida.caminho());
            std::string cabecalho(kBps);
            escreveNumero(cabecalho, static_cast<std::uint64_t>(a.tamanho()));
            escreveNumero(cabecalho, static_cast<std::uint64_t>(b.tamanho()));
            escreveNumero(cabecalho, opcoes.descricao.size());
            arquivo.acrescenta(cabecalho + opcoes.descricao);
            EscritorBps escritor(arquivo, resumo);
            std::tie(resumo.crcOrigem, resumo.crcDestino) =
                compara(a, b, std::ref(escritor), Crc::Com);
            escritor.copiaDaOrigem(b.tamanho());
            std::string fim;
            escrevePequeno(fim, resumo.crcOrigem, 4);
            escrevePequeno(fim, resumo.crcDestino, 4);
            arquivo.acrescenta(fim);
            fim.clear();
            escrevePequeno(fim, arquivo.crc(), 4);  // of the whole patch before it
            arquivo.acrescenta(fim);
            arquivo.esvazia();
        }
        provisorio.publica();
        return resumo;
    }

    Resumo le(const std::string& remendo) const override {
        return resumoDoBps(leBps(remendo), remendo);
    }

    Resumo aplica(const std::string& imagem, const std::string& remendo,
                  const std::optional<arquivo::Destino>& saida, bool somas,
                  const Progresso& progresso) const override {
        const Bps bps = leBps(remendo);
        const Resumo resumo = resumoDoBps(bps, remendo);  // the whole patch checked first
        if (!saida && resumo.tamanhoDestino != resumo.tamanhoOrigem)
            throw funcoes::Erro(formata(
                mensagens::kTamanhoMuda,
                {std::to_string(resumo.tamanhoOrigem), std::to_string(resumo.tamanhoDestino)}));
        if (resumo.tamanhoDestino > kMaiorAlvo)
            throw funcoes::Erro(formata(
                mensagens::kAlvoGrandeDemais,
                {remendo, std::to_string(resumo.tamanhoDestino), std::to_string(kMaiorAlvo)}));
        const SomasDaAplicacao s = aplicaComAlvo(
            imagem, saida,
            [&](const Imagem& base, const std::string& caminho, const std::string& nome,
                const Progresso& feito, somas::SomasEmParalelo* somasDoAlvo) {
                fazAlvo(bps, base, remendo, caminho, nome, feito, somasDoAlvo);
            },
            resumo.tamanhoDestino, somas, progresso);
        return comSomas(resumo, s);
    }

    std::string detalhes(const Resumo& r) const override {
        return formata(mensagens::kInfoOrigem,
                       {std::to_string(r.tamanhoOrigem), somas::hex32(r.crcOrigem)}) +
               '\n' +
               formata(mensagens::kInfoDestino,
                       {std::to_string(r.tamanhoDestino), somas::hex32(r.crcDestino)}) +
               '\n';
    }
};

}  // namespace

const FormatoDeRemendo& bps() {
    static const FormatoBps formato;
    return formato;
}

}  // namespace remendos
