#include "remendos/remendos.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "disco/somas.h"

namespace remendos {
namespace {

using mensagens::formata;

constexpr std::int64_t kBloco = 1 << 20;  // bytes read or written at a time

// ---- Bytes of a patch file ---------------------------------------------------------------

[[noreturn]] void corrompido(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kRemendoCorrompido, {remendo, porque}));
}
[[noreturn]] void baseErrada(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kBaseErrada, {remendo, porque}));
}

std::uint64_t lePequeno(std::string_view bytes, std::size_t n) {  // little-endian
    std::uint64_t v = 0;
    for (std::size_t k = n; k-- > 0;)
        v = v << 8 | static_cast<unsigned char>(bytes[k]);
    return v;
}
void escrevePequeno(std::string& saida, std::uint64_t v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k, v >>= 8)
        saida += static_cast<char>(v & 0xFF);
}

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

// A reader of a patch held in memory that refuses to read past its end.
class Cursor {
public:
    Cursor(std::string_view bytes, const std::string& nome) : bytes_(bytes), nome_(nome) {}
    std::size_t posicao() const { return p_; }
    std::size_t resta() const { return bytes_.size() - p_; }
    std::string_view bytes(std::size_t n, std::string_view oque) {
        if (n > resta()) corrompido(nome_, formata(mensagens::kAcabaAntes, {std::string(oque)}));
        const std::string_view v = bytes_.substr(p_, n);
        p_ += n;
        return v;
    }
    std::uint64_t numero(std::string_view oque) {
        std::uint64_t dado = 0, deslocamento = 1;
        for (int k = 0; k < 10; ++k) {
            const auto x = static_cast<unsigned char>(bytes(1, oque)[0]);
            dado += (x & 0x7F) * deslocamento;
            if (x & 0x80) return dado;
            deslocamento <<= 7;
            dado += deslocamento;
        }
        corrompido(nome_, formata(mensagens::kNumeroInvalido, {std::string(oque)}));
    }

private:
    std::string_view bytes_;
    const std::string& nome_;
    std::size_t p_ = 0;
};

// ---- Images ------------------------------------------------------------------------------

// An image opened for reading, as every command opens one (a journal left beside it first).
struct Imagem {
    funcoes::ArquivoIso arquivo;
    explicit Imagem(const std::string& nome) {
        arquivo.atribui(nome);
        arquivo.abreParaLer();
    }
    std::int64_t tamanho() const { return arquivo.tamanho(); }
    std::string le(std::int64_t posicao, std::int64_t n) const {
        std::string bytes;
        le(posicao, n, bytes);
        return bytes;
    }
    // The same into `bytes`, whose room is kept from one call to the next.
    void le(std::int64_t posicao, std::int64_t n, std::string& bytes) const {
        bytes.resize(static_cast<std::size_t>(n));
        arquivo.le(posicao, bytes.data(), n);
    }
};

// Gathers runs of changed bytes, handed byte by byte in order of position, into pieces of at
// most kBloco bytes for trecho(posicao, novos, antigos).
template <typename Trecho>
class Trechos {
public:
    explicit Trechos(Trecho& trecho) : trecho_(trecho) {}
    ~Trechos() = default;
    // A changed byte at `posicao` (without an old one past the end of the original).
    void muda(std::int64_t posicao, char novo, const char* antigo) {
        if (inicio_ >= 0 && posicao != inicio_ + static_cast<std::int64_t>(novos_.size()))
            entrega();
        if (inicio_ < 0) inicio_ = posicao;
        novos_ += novo;
        if (antigo) antigos_ += *antigo;
        if (static_cast<std::int64_t>(novos_.size()) == kBloco) entrega();
    }
    void entrega() {
        if (inicio_ >= 0) trecho_(inicio_, novos_, antigos_);
        novos_.clear(), antigos_.clear(), inicio_ = -1;
    }

private:
    Trecho& trecho_;
    std::string novos_, antigos_;
    std::int64_t inicio_ = -1;
};

// Calls trecho(posicao, novos, antigos) for each run of bytes where `b` differs from `a`, in
// order, in pieces of at most kBloco bytes; the bytes of `b` past the end of `a` are one
// such run with no old bytes. Both images are read once, in order; returns their CRC32s when
// asked for (zeros otherwise). For images of one size, the second's comes from the first's
// and the bytes that differ, so only one is summed whole. (Reading them on other threads
// measured slower: the buffers then leave the comparing core's cache.)
enum class Crc { Com, Sem };
template <typename Trecho>
std::pair<std::uint32_t, std::uint32_t> compara(const Imagem& a, const Imagem& b, Trecho&& trecho,
                                                Crc crc = Crc::Sem) {
    const bool mesmoTamanho = a.tamanho() == b.tamanho();
    std::uint32_t crcA = 0, crcB = 0;
    somas::Crc32DaDiferenca diferenca;
    Trechos trechos(trecho);
    std::string deA, deB;
    for (std::int64_t p = 0; p < std::max(a.tamanho(), b.tamanho()); p += kBloco) {
        a.le(p, std::clamp<std::int64_t>(a.tamanho() - p, 0, kBloco), deA);
        b.le(p, std::clamp<std::int64_t>(b.tamanho() - p, 0, kBloco), deB);
        if (crc == Crc::Com) {
            crcA = somas::crc32(crcA, deA.data(), deA.size());
            if (!mesmoTamanho) crcB = somas::crc32(crcB, deB.data(), deB.size());
        }
        // Equal stretches pass a page, then 64 bytes, at a time; only those that differ are
        // looked into byte by byte.
        constexpr std::size_t kPagina = 4096, kPasso = 64;
        const std::size_t comum = std::min(deA.size(), deB.size());
        for (std::size_t pagina = 0; pagina < comum; pagina += kPagina) {
            const std::size_t fimDaPagina = std::min(comum, pagina + kPagina);
            if (std::memcmp(deA.data() + pagina, deB.data() + pagina, fimDaPagina - pagina) == 0)
                continue;
            for (std::size_t k = pagina; k < fimDaPagina; k += kPasso) {
                const std::size_t m = std::min(kPasso, fimDaPagina - k);
                if (std::memcmp(deA.data() + k, deB.data() + k, m) == 0) continue;
                for (std::size_t j = k; j < k + m; ++j) {
                    if (deA[j] == deB[j]) continue;
                    const std::int64_t posicao = p + static_cast<std::int64_t>(j);
                    trechos.muda(posicao, deB[j], &deA[j]);
                    if (crc == Crc::Com && mesmoTamanho)
                        diferenca.difere(posicao, static_cast<unsigned char>(deA[j] ^ deB[j]));
                }
            }
        }
        for (std::size_t k = comum; k < deB.size(); ++k)  // past the end of `a`
            trechos.muda(p + static_cast<std::int64_t>(k), deB[k], nullptr);
    }
    trechos.entrega();
    if (crc == Crc::Com && mesmoTamanho) crcB = diferenca.daSegunda(crcA, a.tamanho());
    return {crcA, crcB};
}

// ---- Files made -------------------------------------------------------------------------

// A new file made bit by bit (a patch, or an image a patch makes): written in blocks, with the
// CRC32 of what was written, and read back where a patch copies from what it already made.
class ArquivoNovo {
public:
    explicit ArquivoNovo(const std::string& caminho)
        : fd_(::open(caminho.c_str(), O_RDWR)), nome_(caminho) {
        if (fd_ < 0) throw funcoes::Erro(formata(mensagens::kArquivoNaoGravado, {nome_}));
    }
    ~ArquivoNovo() { ::close(fd_); }
    ArquivoNovo(const ArquivoNovo&) = delete;
    ArquivoNovo& operator=(const ArquivoNovo&) = delete;

    void acrescenta(std::string_view bytes) {
        crc_ = somas::crc32(crc_, bytes.data(), bytes.size());
        buffer_ += bytes;
        if (buffer_.size() >= kBloco) esvazia();
    }
    // `n` bytes from position `de` of what is made so far, one by one as the format reads them
    // (a copy that overlaps its own end repeats bytes).
    void copiaDeSi(std::int64_t de, std::int64_t n) {
        while (n > 0) {
            esvazia();
            const std::int64_t parte = std::min({n, escritos_ - de, kBloco});
            std::string bytes(static_cast<std::size_t>(parte), '\0');
            if (::pread(fd_, bytes.data(), bytes.size(), de) != parte)
                throw funcoes::Erro(formata(mensagens::kArquivoNaoLido, {nome_}));
            acrescenta(bytes);
            de += parte;
            n -= parte;
        }
    }
    void esvazia() {
        if (buffer_.empty()) return;
        if (::pwrite(fd_, buffer_.data(), buffer_.size(), escritos_) !=
            static_cast<ssize_t>(buffer_.size()))
            throw funcoes::Erro(formata(mensagens::kArquivoNaoGravadoPorque,
                                        {nome_, funcoes::mensagemDoSistema(errno)}));
        escritos_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }
    // Writes `bytes` over what is made, at `posicao`.
    void reescreve(std::int64_t posicao, const std::string& bytes) {
        esvazia();
        if (::pwrite(fd_, bytes.data(), bytes.size(), posicao) !=
            static_cast<ssize_t>(bytes.size()))
            throw funcoes::Erro(formata(mensagens::kArquivoNaoGravadoPorque,
                                        {nome_, funcoes::mensagemDoSistema(errno)}));
    }
    std::uint32_t crc() const { return crc_; }

private:
    int fd_;
    std::string nome_;
    std::string buffer_;
    std::int64_t escritos_ = 0;
    std::uint32_t crc_ = 0;
};

// ---- PPF ---------------------------------------------------------------------------------

constexpr std::string_view kPpf = "PPF30";
constexpr std::int64_t kCabecalhoPpf = 60;
constexpr std::int64_t kPosicaoDoBloco = 0x9320;
constexpr std::int64_t kTamanhoDoBloco = 1024;
constexpr std::int64_t kMaiorRegistro = 255;
constexpr std::string_view kInicioDiz = "@BEGIN_FILE_ID.DIZ";
constexpr std::string_view kFimDiz = "@END_FILE_ID.DIZ";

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
    // Cut at 50 bytes, but never inside a UTF-8 character.
    std::size_t corte = std::min<std::size_t>(descricao.size(), 50);
    while (corte < descricao.size() && corte > 0 &&
           (static_cast<unsigned char>(descricao[corte]) & 0xC0) == 0x80)
        --corte;
    std::string d = descricao.substr(0, corte);
    d.resize(50, ' ');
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
    ppf.resumo.formato = Formato::Ppf;
    if (bytes.size() < kCabecalhoPpf || bytes.compare(0, kPpf.size(), kPpf) != 0 || bytes[5] != 2)
        throw funcoes::Erro(formata(mensagens::kNaoEhPpf, {nome}));
    std::string descricao = bytes.substr(6, 50);
    while (!descricao.empty() && (descricao.back() == ' ' || descricao.back() == '\0'))
        descricao.pop_back();
    ppf.resumo.descricao = descricao;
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
        const std::size_t inicio = fim - final - texto - kInicioDiz.size();
        if (texto > fim || inicio < kCabecalhoPpf ||
            bytes.compare(inicio, kInicioDiz.size(), kInicioDiz) != 0)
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

// ---- BPS ---------------------------------------------------------------------------------

constexpr std::string_view kBps = "BPS1";
enum Acao { kSourceRead, kTargetRead, kSourceCopy, kTargetCopy };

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
    r.formato = Formato::Bps;
    const std::string& b = bps.bytes;
    if (b.size() < kBps.size() || b.compare(0, kBps.size(), kBps) != 0)
        throw funcoes::Erro(formata(mensagens::kNaoEhBps, {nome}));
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
    r.tamanhoOrigem = static_cast<std::int64_t>(c.numero(mensagens::kOqueCabecalho));
    r.tamanhoDestino = static_cast<std::int64_t>(c.numero(mensagens::kOqueCabecalho));
    r.descricao = c.bytes(c.numero(mensagens::kOqueCabecalho), mensagens::kOqueCabecalho);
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
        const std::uint64_t d = c.numero(mensagens::kOqueAcao);
        relativo +=
            (d & 1) ? -static_cast<std::int64_t>(d >> 1) : static_cast<std::int64_t>(d >> 1);
    };
    const auto falha = [&] { corrompido(nome, std::string(mensagens::kAcaoForaDoLugar)); };
    while (c.resta() > 0) {
        const std::uint64_t dado = c.numero(mensagens::kOqueAcao);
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

// Copies `imagem` into the new file `alvo`.
void copia(const Imagem& imagem, ArquivoNovo& alvo) {
    for (std::int64_t p = 0; p < imagem.tamanho(); p += kBloco)
        alvo.acrescenta(imagem.le(p, std::min(kBloco, imagem.tamanho() - p)));
    alvo.esvazia();
}

// The output of an application is never the image itself.
void exigeSaidaNova(const std::string& imagem, const std::string& saida) {
    if (arquivo::mesmoArquivo(imagem, saida))
        throw funcoes::Erro(std::string(mensagens::kSaidaEhAImagem));
}

// ---- Checks of the base -----------------------------------------------------------------

void verificaPpf(const Ppf& ppf, const Imagem& imagem, const std::string& nome, bool aplicado) {
    if (ppf.resumo.verificacaoDeBloco && !aplicado) {
        if (imagem.tamanho() < kPosicaoDoBloco + kTamanhoDoBloco ||
            imagem.le(kPosicaoDoBloco, kTamanhoDoBloco) != ppf.bloco)
            baseErrada(nome, std::string(mensagens::kBlocoDifere));
    }
    for (const Registro& r : ppf.registros) {
        const auto n = static_cast<std::int64_t>(r.novos.size());
        if (r.posicao + n > imagem.tamanho())
            baseErrada(nome,
                       formata(mensagens::kRegistroAlemDaImagem,
                               {std::to_string(r.posicao), std::to_string(imagem.tamanho())}));
        // With undo data, the bytes each record replaces are known: the base must have them
        // (or, to take it off, the patch's own).
        const std::string& esperados = aplicado ? r.novos : r.antigos;
        if (!esperados.empty() && imagem.le(r.posicao, n) != esperados)
            baseErrada(nome, formata(aplicado ? mensagens::kNaoAplicado : mensagens::kBytesDiferem,
                                     {std::to_string(r.posicao)}));
    }
}

// A pass over an image in place, its lock held from the start, so that the checks made before
// writing see the image that is written.
class NoLugar {
public:
    explicit NoLugar(const std::string& imagem)
        : passagem_((funcoes::arqiso.atribui(imagem), funcoes::arqiso)) {}

    // Writes the runs that `trechos` hands to its callback: all kept in the journal with one
    // sync, then written, then the pass ends.
    template <typename Trechos>
    void grava(Trechos&& trechos) {
        funcoes::ArquivoIso& iso = funcoes::arqiso;
        trechos([&](std::int64_t p, const std::string& bytes) {
            iso.guarda(p, static_cast<std::int64_t>(bytes.size()));
        });
        iso.sincronizaDiario();
        trechos([&](std::int64_t p, const std::string& bytes) {
            iso.escreve(p, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        });
        passagem_.conclui();
    }

private:
    funcoes::Passagem passagem_;
};

void aplicaPpf(const Ppf& ppf, const std::string& imagem, const std::string& nome,
               const std::optional<std::string>& saida, bool desfazendo,
               arquivo::Substituicao substituicao) {
    if (!saida) {
        NoLugar passagem(imagem);
        verificaPpf(ppf, Imagem(imagem), nome, desfazendo);
        passagem.grava([&](auto&& grava) {
            for (const Registro& r : ppf.registros)
                grava(r.posicao, desfazendo ? r.antigos : r.novos);
        });
        return;
    }
    const Imagem base(imagem);
    verificaPpf(ppf, base, nome, desfazendo);
    exigeSaidaNova(imagem, *saida);
    arquivo::Provisorio provisorio(*saida, substituicao);
    {
        ArquivoNovo alvo(provisorio.caminho());
        copia(base, alvo);
        for (const Registro& r : ppf.registros)
            alvo.reescreve(r.posicao, r.novos);
    }
    provisorio.publica();
}

// The target of `bps` made from `base` into the new file `caminho`, its CRC32 checked.
void fazAlvo(const Bps& bps, const Imagem& base, const std::string& nome,
             const std::string& caminho) {
    const Resumo& r = bps.resumo;
    if (base.tamanho() != r.tamanhoOrigem)
        baseErrada(nome, formata(mensagens::kTamanhoDaOrigem, {std::to_string(r.tamanhoOrigem),
                                                               std::to_string(base.tamanho())}));
    std::uint32_t crc = 0;
    for (std::int64_t p = 0; p < base.tamanho(); p += kBloco) {
        const std::string bytes = base.le(p, std::min(kBloco, base.tamanho() - p));
        crc = somas::crc32(crc, bytes.data(), bytes.size());
    }
    if (crc != r.crcOrigem)
        baseErrada(
            nome, formata(mensagens::kCrcDaOrigem, {somas::hex32(crc), somas::hex32(r.crcOrigem)}));
    ArquivoNovo alvo(caminho);
    percorreBps(
        bps, nome,
        [&](std::int64_t p, std::int64_t n) {
            for (std::int64_t k = 0; k < n; k += kBloco)
                alvo.acrescenta(base.le(p + k, std::min(kBloco, n - k)));
        },
        [&](std::int64_t p, std::int64_t n) { alvo.copiaDeSi(p, n); },
        [&](std::string_view bytes) { alvo.acrescenta(bytes); });
    alvo.esvazia();
    if (alvo.crc() != r.crcDestino)
        corrompido(nome, formata(mensagens::kCrcDoAlvo,
                                 {somas::hex32(alvo.crc()), somas::hex32(r.crcDestino)}));
}

// Applies in place what `fazAlvo(caminho)` makes into a new file beside the image: the image
// stays untouched until the whole result is made and checked, then only the bytes that differ
// are written, in one pass.
template <typename FazAlvo>
void aplicaPorAlvo(const std::string& imagem, FazAlvo&& fazAlvo) {
    NoLugar passagem(imagem);
    const Imagem base(imagem);
    arquivo::Provisorio provisorio(imagem + ".remendo-alvo", arquivo::Substituicao::Permitida);
    fazAlvo(base, provisorio.caminho());
    const Imagem feito(provisorio.caminho());
    if (feito.tamanho() != base.tamanho())
        throw funcoes::Erro(formata(mensagens::kTamanhoMuda, {std::to_string(base.tamanho()),
                                                              std::to_string(feito.tamanho())}));
    std::vector<std::pair<std::int64_t, std::string>> trechos;
    compara(base, feito, [&](std::int64_t p, const std::string& novos, const std::string&) {
        trechos.emplace_back(p, novos);
    });
    passagem.grava([&](auto&& grava) {
        for (const auto& [p, bytes] : trechos)
            grava(p, bytes);
    });
}

// Into a new file `saida`, what `fazAlvo(base, caminho)` makes; in place otherwise.
template <typename FazAlvo>
void aplicaComAlvo(const std::string& imagem, const std::optional<std::string>& saida,
                   arquivo::Substituicao substituicao, FazAlvo&& fazAlvo) {
    if (!saida) return aplicaPorAlvo(imagem, fazAlvo);
    exigeSaidaNova(imagem, *saida);
    arquivo::Provisorio provisorio(*saida, substituicao);
    fazAlvo(Imagem(imagem), provisorio.caminho());
    provisorio.publica();
}

void aplicaBps(const Bps& bps, const std::string& imagem, const std::string& nome,
               const std::optional<std::string>& saida, arquivo::Substituicao substituicao) {
    if (!saida && bps.resumo.tamanhoDestino != bps.resumo.tamanhoOrigem)
        throw funcoes::Erro(formata(
            mensagens::kTamanhoMuda,
            {std::to_string(bps.resumo.tamanhoOrigem), std::to_string(bps.resumo.tamanhoDestino)}));
    aplicaComAlvo(imagem, saida, substituicao, [&](const Imagem& base, const std::string& caminho) {
        fazAlvo(bps, base, nome, caminho);
    });
}

// ---- xdelta ------------------------------------------------------------------------------

constexpr std::string_view kVcdiff = "\xD6\xC3\xC4";
constexpr std::int64_t kMenorJanela = 1 << 19, kMaiorJanela = std::int64_t{1} << 31;

// Runs xdelta3 with `argumentos` (no shell between); what it said on failure, or nothing.
std::optional<std::string> xdelta3(std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), "xdelta3");
    std::vector<char*> argv;
    for (std::string& a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int canal[2];
    if (::pipe(canal) != 0) throw funcoes::Erro(funcoes::mensagemDoSistema(errno));
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    pid_t pid;
    const int falha = posix_spawnp(&pid, "xdelta3", &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(canal[1]);
    if (falha != 0) {
        ::close(canal[0]);
        throw funcoes::Erro(std::string(falha == ENOENT ? mensagens::kSemXdelta3
                                                        : funcoes::mensagemDoSistema(falha)));
    }
    std::string dito;
    char bloco[4096];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        dito.append(bloco, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return std::nullopt;
    // Its first line says what went wrong; the rest is advice in its own words.
    dito = dito.substr(0, dito.find('\n'));
    if (dito.rfind("xdelta3: ", 0) == 0) dito.erase(0, 9);
    return dito;
}

Resumo resumoDoXdelta(const std::string& remendo) {
    Resumo r;
    r.formato = Formato::Xdelta;
    r.bytes = static_cast<std::int64_t>(std::filesystem::file_size(remendo));
    return r;
}

void aplicaXdelta(const std::string& imagem, const std::string& remendo,
                  const std::optional<std::string>& saida, arquivo::Substituicao substituicao) {
    aplicaComAlvo(imagem, saida, substituicao, [&](const Imagem&, const std::string& caminho) {
        if (const auto dito = xdelta3({"-d", "-f", "-s", imagem, remendo, caminho}))
            baseErrada(remendo, formata(mensagens::kXdeltaDiz, {*dito}));
    });
}

// The format of a patch file, from its first bytes.
Formato formatoDoConteudo(const std::string& remendo) {
    std::ifstream entrada(remendo, std::ios::binary);
    if (!entrada) throw funcoes::Erro(formata(mensagens::kArquivoNaoLido, {remendo}));
    char inicio[5] = {};
    entrada.read(inicio, sizeof inicio);
    const std::string_view lido(inicio, static_cast<std::size_t>(entrada.gcount()));
    if (lido.substr(0, kBps.size()) == kBps) return Formato::Bps;
    if (lido == kPpf) return Formato::Ppf;
    if (lido.substr(0, kVcdiff.size()) == kVcdiff) return Formato::Xdelta;
    throw funcoes::Erro(formata(mensagens::kNaoEhRemendo, {remendo}));
}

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

}  // namespace

std::optional<Formato> formatoDoNome(const std::string& caminho) {
    std::string nome = caminho;  // the ending in any case
    std::transform(nome.begin(), nome.end(), nome.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto termina = [&](std::string_view fim) { return nome.ends_with(fim); };
    if (termina(".ppf")) return Formato::Ppf;
    if (termina(".bps")) return Formato::Bps;
    if (termina(".xdelta") || termina(".vcdiff")) return Formato::Xdelta;
    return std::nullopt;
}

std::string nomeDoFormato(Formato formato) {
    switch (formato) {
        case Formato::Ppf:
            return "PPF 3.0";
        case Formato::Bps:
            return "BPS";
        default:
            return "xdelta (VCDIFF)";
    }
}

namespace {

arquivo::Substituicao substituicao(bool sobrescreve) {
    return sobrescreve ? arquivo::Substituicao::Permitida : arquivo::Substituicao::Proibida;
}

// The PPF of the changes that muda(escritor) hands over, against `base`, into `saida`.
template <typename Muda>
Resumo escrevePpf(const Imagem& base, const std::string& saida, const OpcoesDeCriacao& opcoes,
                  bool sobrescreve, Muda&& muda) {
    if (opcoes.diz.size() > 0xFFFF)
        throw funcoes::Erro(
            formata(mensagens::kDizGrandeDemais, {std::to_string(opcoes.diz.size())}));
    Resumo resumo;
    resumo.formato = Formato::Ppf;
    resumo.descricao = opcoes.descricao;
    resumo.verificacaoDeBloco = base.tamanho() >= kPosicaoDoBloco + kTamanhoDoBloco;
    resumo.desfazer = opcoes.desfazer;
    arquivo::Provisorio provisorio(saida, substituicao(sobrescreve));
    {
        ArquivoNovo arquivo(provisorio.caminho());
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

}  // namespace

Resumo cria(const std::string& original, const std::string& modificada, const std::string& saida,
            const OpcoesDeCriacao& opcoes, bool sobrescreve) {
    const Imagem a(original), b(modificada);
    for (const std::string& imagem : {original, modificada})
        if (arquivo::mesmoArquivo(imagem, saida))
            throw funcoes::Erro(formata(mensagens::kRemendoSobreImagem, {saida}));
    if (opcoes.formato == Formato::Ppf) {
        if (a.tamanho() != b.tamanho())
            throw funcoes::Erro(formata(
                mensagens::kPpfDeTamanhosDiferentes,
                {original, std::to_string(a.tamanho()), modificada, std::to_string(b.tamanho())}));
        return escrevePpf(a, saida, opcoes, sobrescreve, [&](EscritorPpf& e) { compara(a, b, e); });
    }
    arquivo::Provisorio provisorio(saida, substituicao(sobrescreve));
    if (opcoes.formato == Formato::Xdelta) {
        const std::int64_t janela =
            std::clamp(std::max(a.tamanho(), b.tamanho()), kMenorJanela, kMaiorJanela);
        if (const auto dito = xdelta3({"-e", "-f", "-S", "none", "-A", "-B", std::to_string(janela),
                                       "-s", original, modificada, provisorio.caminho()}))
            throw funcoes::Erro(formata(mensagens::kXdeltaFalhou, {saida, *dito}));
        provisorio.publica();
        return resumoDoXdelta(saida);
    }
    Resumo resumo;
    resumo.formato = Formato::Bps;
    resumo.descricao = opcoes.descricao;
    resumo.tamanhoOrigem = a.tamanho();
    resumo.tamanhoDestino = b.tamanho();
    {
        ArquivoNovo arquivo(provisorio.caminho());
        std::string cabecalho(kBps);
        escreveNumero(cabecalho, static_cast<std::uint64_t>(a.tamanho()));
        escreveNumero(cabecalho, static_cast<std::uint64_t>(b.tamanho()));
        escreveNumero(cabecalho, opcoes.descricao.size());
        arquivo.acrescenta(cabecalho + opcoes.descricao);
        EscritorBps escritor(arquivo, resumo);
        std::tie(resumo.crcOrigem, resumo.crcDestino) = compara(a, b, std::ref(escritor), Crc::Com);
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

Resumo criaDeSetores(const std::string& imagem, const std::map<std::int64_t, std::string>& setores,
                     const std::string& saida, const OpcoesDeCriacao& opcoes, bool sobrescreve) {
    if (opcoes.formato != Formato::Ppf)
        throw funcoes::Erro(formata(mensagens::kRemendoDaPassagemSoPpf, {saida}));
    const Imagem base(imagem);
    return escrevePpf(base, saida, opcoes, sobrescreve, [&](EscritorPpf& e) {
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

Resumo le(const std::string& remendo) {
    switch (formatoDoConteudo(remendo)) {
        case Formato::Bps:
            return resumoDoBps(leBps(remendo), remendo);
        case Formato::Xdelta:
            return resumoDoXdelta(remendo);
        default:
            return lePpf(remendo).resumo;
    }
}

Resumo aplica(const std::string& imagem, const std::string& remendo,
              const std::optional<std::string>& saida, bool sobrescreve) {
    const auto substituicao =
        sobrescreve ? arquivo::Substituicao::Permitida : arquivo::Substituicao::Proibida;
    const Formato formato = formatoDoConteudo(remendo);
    if (formato == Formato::Xdelta) {
        aplicaXdelta(imagem, remendo, saida, substituicao);
        return resumoDoXdelta(remendo);
    }
    if (formato == Formato::Bps) {
        const Bps bps = leBps(remendo);
        const Resumo resumo = resumoDoBps(bps, remendo);  // the whole patch checked first
        aplicaBps(bps, imagem, remendo, saida, substituicao);
        return resumo;
    }
    const Ppf ppf = lePpf(remendo);
    aplicaPpf(ppf, imagem, remendo, saida, false, substituicao);
    return ppf.resumo;
}

Resumo desfaz(const std::string& imagem, const std::string& remendo) {
    const Ppf ppf = lePpf(remendo);
    if (!ppf.resumo.desfazer) throw funcoes::Erro(formata(mensagens::kSemDesfazer, {remendo}));
    aplicaPpf(ppf, imagem, remendo, std::nullopt, true, arquivo::Substituicao::Proibida);
    return ppf.resumo;
}

}  // namespace remendos
