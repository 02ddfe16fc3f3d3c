/*
 * Gives the patch formats their common ground: images read in blocks with running sums, new files
 * built through a buffer, and a made target put in place. A format's maker reads an Imagem and
 * appends to an ArquivoNovo; aplicaComAlvo then publishes the result as a new file, or compares it
 * with the image and writes just the differing runs. Sums depend on order: a block counts when it
 * starts where the summed part ends, and it is handed over by the next leBloco or by fimDosBlocos.
 * Failures found here are thrown as funcoes::Erro.
 */
#include "remendos/comum.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/chamadas.h"

namespace remendos {

using mensagens::formata;

// Does not return: leNumero in the BPS format ends with this call and has no return after it.
void corrompido(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kRemendoCorrompido, {remendo, porque}));
}
void baseErrada(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kBaseErrada, {remendo, porque}));
}

// Least significant byte first: 34 12 with n = 2 gives 0x12, then 0x1234. The cast to unsigned
// char keeps bytes from 0x80 up from filling the higher bits with ones. `bytes` must hold at least
// n, and n is at most 8.
std::uint64_t lePequeno(std::string_view bytes, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t k = n; k-- > 0;)
        v = v << 8 | static_cast<unsigned char>(bytes[k]);
    return v;
}
void escrevePequeno(std::string& saida, std::uint64_t v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k, v >>= 8)
        saida += static_cast<char>(v & 0xFF);
}

std::string_view Cursor::bytes(std::size_t n, std::string_view oque) {
    // Compared with what is left before p_ moves, so a huge length from a damaged patch cannot
    // wrap p_ + n. The view returned points into the patch's own bytes and lasts as long as they
    // do.
    if (n > resta()) corrompido(nome_, formata(mensagens::kAcabaAntes, {std::string(oque)}));
    const std::string_view v = bytes_.substr(p_, n);
    p_ += n;
    return v;
}

namespace {

// An image opened for reading, as every command opens one (a journal left beside it first).
std::unique_ptr<funcoes::ArquivoIso> abreParaLer(const std::string& nome) {
    auto arquivo = std::make_unique<funcoes::ArquivoIso>();
    arquivo->atribui(nome);
    arquivo->abreParaLer();
    return arquivo;
}

}  // namespace

// arquivo_ refers to the object that proprio_ owns, so proprio_ must be declared first in the
// class.
Imagem::Imagem(const std::string& nome) : proprio_(abreParaLer(nome)), arquivo_(*proprio_) {}

Imagem::~Imagem() = default;

void Imagem::calculaSomas() const {
    if (!somas_) somas_ = std::make_unique<somas::SomasEmParalelo>();
}

// The pointer holds until the next leBloco or fimDosBlocos, and n may not exceed kBloco. A block
// away from somadas_ is still read, but into a separate buffer and outside the sums, so rereading
// counts nothing twice.
const char* Imagem::leBloco(std::int64_t posicao, std::int64_t n) const {
    fimDosBlocos();
    if (progresso_) progresso_(posicao + n, tamanho());
    char* destino;
    if (somas_ && posicao == somadas_) {
        destino = somas_->bloco();
        if (n > 0) arquivo_.le(posicao, destino, n);
        // Handed over later, not here, because the caller has yet to use the bytes in this buffer.
        pendentes_ = n;
        return destino;
    }
    if (!bloco_) bloco_ = funcoes::bufferAlinhado(static_cast<std::size_t>(kBloco));
    destino = reinterpret_cast<char*>(bloco_.get());
    if (n > 0) arquivo_.le(posicao, destino, n);
    return destino;
}

void Imagem::fimDosBlocos() const {
    if (pendentes_ > 0) somas_->entrega(static_cast<std::size_t>(pendentes_));
    somadas_ += pendentes_;
    pendentes_ = 0;
}

// Reads what the format skipped, since the sums cover the whole image. If a block is still
// pending, the loop reads it again, but leBloco hands it over first and then finds somadas_ past
// it.
void Imagem::completaSomas() const {
    if (!somas_) return;
    for (std::int64_t p = somadas_; p < tamanho(); p += kBloco)
        leBloco(p, std::min(kBloco, tamanho() - p));
    fimDosBlocos();
}

// Ends the sums: a second call gives nullopt. somadas_ is not rewound, so an image's sums are
// taken once.
std::optional<somas::Somas> Imagem::somas() const {
    if (!somas_) return std::nullopt;
    completaSomas();
    const somas::Somas s = somas_->conclui();
    somas_.reset();
    return s;
}

void comTrechos(const Imagem& imagem, const std::vector<Trecho>& trechos,
                const std::function<void(const char*, std::size_t)>& bloco) {
    // The pieces by position, to find those over each block; written in their own order.
    std::vector<std::size_t> porPosicao(trechos.size());
    // The longest piece bounds how far before a block a piece can start and still reach into it.
    std::size_t maior = 0;
    for (std::size_t k = 0; k < trechos.size(); ++k)
        porPosicao[k] = k, maior = std::max(maior, trechos[k].bytes.size());
    std::sort(porPosicao.begin(), porPosicao.end(), [&](std::size_t a, std::size_t b) {
        return trechos[a].posicao < trechos[b].posicao;
    });
    const funcoes::BufferAlinhado depois =
        funcoes::bufferAlinhado(static_cast<std::size_t>(kBloco));
    char* d = reinterpret_cast<char*>(depois.get());
    std::vector<std::size_t> sobre;
    for (std::int64_t p = 0; p < imagem.tamanho(); p += kBloco) {
        const std::int64_t n = std::min(kBloco, imagem.tamanho() - p);
        // Copied before the pieces go over it: leBloco's buffer feeds the sums of the image as it
        // is.
        std::memcpy(d, imagem.leBloco(p, n), static_cast<std::size_t>(n));
        // Those that start no earlier than the longest before the block and before its end.
        auto k = std::lower_bound(
            porPosicao.begin(), porPosicao.end(), p - static_cast<std::int64_t>(maior),
            [&](std::size_t i, std::int64_t x) { return trechos[i].posicao < x; });
        sobre.clear();
        for (; k != porPosicao.end() && trechos[*k].posicao < p + n; ++k)
            sobre.push_back(*k);
        // Back to the order of the list, so that where pieces overlap the later one wins, as if
        // written in turn.
        std::sort(sobre.begin(), sobre.end());
        for (const std::size_t i : sobre) {
            const Trecho& t = trechos[i];
            // The part of the piece inside this block. With blocks of 1000, 20 bytes at 990 put 10
            // in the first block and, from their own byte 10, 10 in the second.
            const std::int64_t de = std::max(p, t.posicao);
            const std::int64_t ate =
                std::min(p + n, t.posicao + static_cast<std::int64_t>(t.bytes.size()));
            if (de < ate)
                std::memcpy(d + (de - p), t.bytes.data() + (de - t.posicao),
                            static_cast<std::size_t>(ate - de));
        }
        bloco(d, static_cast<std::size_t>(n));
    }
    imagem.fimDosBlocos();
}

SomasDaAplicacao somasComTrechos(const Imagem& imagem, const std::vector<Trecho>& trechos) {
    imagem.calculaSomas();
    somas::SomasEmParalelo depois;
    comTrechos(imagem, trechos, [&](const char* bytes, std::size_t n) {
        std::memcpy(depois.bloco(), bytes, n);
        depois.entrega(n);
    });
    return {imagem.somas(), depois.conclui()};
}

// Without O_CREAT, so the file must already exist; it is opened for reading too because leFeito
// reads back. `nome` is the name that errors show.
ArquivoNovo::ArquivoNovo(const std::string& caminho, std::string nome)
    : fd_(::open(caminho.c_str(), O_RDWR | O_CLOEXEC)), nome_(std::move(nome)) {
    if (fd_ < 0)
        throw funcoes::Erro(formata(mensagens::kArquivoNaoGravadoPorque,
                                    {nome_, funcoes::mensagemDoSistema(errno)}));
}

// Buffered bytes are not written here: the maker calls esvazia before letting go.
ArquivoNovo::~ArquivoNovo() {
    ::close(fd_);
}

// The CRC32 is taken on arrival, so crc() also covers bytes still in the buffer.
void ArquivoNovo::acrescenta(std::string_view bytes) {
    crc_ = somas::crc32(crc_, bytes.data(), bytes.size());
    buffer_ += bytes;
    if (buffer_.size() >= kBloco) esvazia();
}

// Takes bytes from disk up to escritos_ and the rest from the buffer: with 100 written, de = 90
// and n = 30 read 10 from the file and 20 from the buffer. The range must end within feito().
void ArquivoNovo::leFeito(std::int64_t de, std::int64_t n, std::string& bytes) const {
    bytes.resize(static_cast<std::size_t>(n));
    std::int64_t k = 0;
    while (de + k < escritos_ && k < n) {
        const ssize_t lidos =
            ::pread(fd_, bytes.data() + k,
                    static_cast<std::size_t>(std::min(n, escritos_ - de) - k), de + k);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos <= 0)
            throw funcoes::Erro(
                formata(mensagens::kArquivoNaoLidoPorque,
                        {nome_, funcoes::mensagemDoSistema(lidos < 0 ? errno : EIO)}));
        k += lidos;
    }
    if (k < n)
        std::memcpy(bytes.data() + k, buffer_.data() + (de + k - escritos_),
                    static_cast<std::size_t>(n - k));
}

// Source and result may overlap: after "abc", a distance of 3 and n = 8 append "abcabcab".
void ArquivoNovo::copiaDeSi(std::int64_t de, std::int64_t n) {
    const std::int64_t distancia = feito() - de;  // at least 1: the format checks it
    std::string bytes;
    if (distancia >= std::min(n, kBloco)) {
        // Pieces no larger than the distance: each is made before it is read again.
        for (std::int64_t parte; n > 0; de += parte, n -= parte) {
            parte = std::min({n, distancia, kBloco});
            leFeito(de, parte, bytes);
            acrescenta(bytes);
        }
        return;
    }
    // A source a few bytes behind repeats its first `distancia` bytes over and over: a block of
    // whole repetitions is made once and written as often as the copy takes.
    leFeito(de, distancia, bytes);
    std::string bloco;
    // Whole repetitions, so each piece starts at the pattern's beginning: n = 10 at distance 3,
    // both well under kBloco, makes 9 bytes, written as 9 and then 1.
    const std::int64_t vezes = std::max<std::int64_t>(1, std::min(n, kBloco) / distancia);
    for (std::int64_t k = 0; k < vezes; ++k)
        bloco += bytes;
    for (std::int64_t parte; n > 0; n -= parte) {
        parte = std::min(n, static_cast<std::int64_t>(bloco.size()));
        acrescenta(std::string_view(bloco).substr(0, static_cast<std::size_t>(parte)));
    }
}

void ArquivoNovo::grava(const char* bytes, std::size_t n, std::int64_t posicao) {
    while (n > 0) {
        const ssize_t gravados = chamadas::pwrite(chamadas::Alvo::Novo, fd_, bytes, n, posicao);
        if (gravados < 0 && errno == EINTR) continue;
        // A write that takes less than it was given leaves errno as it was: the next one says
        // why, and one that takes nothing means a full disk.
        if (gravados <= 0)
            throw funcoes::Erro(
                formata(mensagens::kArquivoNaoGravadoPorque,
                        {nome_, funcoes::mensagemDoSistema(gravados < 0 ? errno : ENOSPC)}));
        bytes += gravados;
        n -= static_cast<std::size_t>(gravados);
        posicao += gravados;
    }
}

void ArquivoNovo::esvazia() {
    if (buffer_.empty()) return;
    // One append can leave more than kBloco in the buffer, so the sums get it in pieces that fit
    // their block.
    for (std::size_t k = 0; somas_ && k < buffer_.size(); k += kBloco) {
        const std::size_t n = std::min(buffer_.size() - k, static_cast<std::size_t>(kBloco));
        std::memcpy(somas_->bloco(), buffer_.data() + k, n);
        somas_->entrega(n);
    }
    grava(buffer_.data(), buffer_.size(), escritos_);
    escritos_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
}

// Flushed first, or a later esvazia could write old bytes over these. crc_, the sums and escritos_
// stay those of the bytes as appended.
void ArquivoNovo::reescreve(std::int64_t posicao, const std::string& bytes) {
    esvazia();
    grava(bytes.data(), bytes.size(), posicao);
}

namespace {

funcoes::ArquivoIso& atribuido(funcoes::ArquivoIso& arquivo, const std::string& nome) {
    arquivo.atribui(nome);
    return arquivo;
}

// Refuses a result of `tamanho` bytes that the file system of the new file `caminho`, still
// empty, has no room for.
void cabe(const std::string& caminho, std::int64_t tamanho) {
    // When the free space is unknown the work goes on, and a full disk shows up as a failed write.
    const std::optional<std::int64_t> livre = arquivo::espacoLivre(caminho);
    if (livre && *livre < tamanho)
        throw funcoes::Erro(formata(mensagens::kSemEspacoParaAlvo,
                                    {std::to_string(tamanho), std::to_string(*livre),
                                     std::filesystem::path(caminho).parent_path().string()}));
}

}  // namespace

NoLugar::NoLugar(const std::string& imagem)
    : passagem_(atribuido(arquivo_, imagem)), imagem_(arquivo_) {}

SomasDaAplicacao aplicaComAlvo(const std::string& imagem,
                               const std::optional<arquivo::Destino>& saida, const FazAlvo& fazAlvo,
                               std::optional<std::int64_t> tamanhoDoAlvo, bool somas,
                               const Progresso& progresso) {
    if (saida) {
        arquivo::Provisorio provisorio(*saida);
        if (tamanhoDoAlvo) cabe(provisorio.caminho(), *tamanhoDoAlvo);
        Imagem base(imagem);
        if (somas) base.calculaSomas();
        std::optional<somas::SomasEmParalelo> doAlvo;
        if (somas) doAlvo.emplace();
        fazAlvo(base, provisorio.caminho(), saida->caminho(), progresso,
                doAlvo ? &*doAlvo : nullptr);
        SomasDaAplicacao resultado;
        // Taken before publica, as finishing the base's sums may still read the image and fail.
        if (somas) resultado = {base.somas(), doAlvo->conclui()};
        provisorio.publica();
        return resultado;
    }
    NoLugar passagem(imagem);
    const Imagem& base = passagem.imagem();
    const arquivo::Temporario alvo(imagem + ".remendo-alvo");
    // Without a given size the image's own is used, as a result of another size is refused below.
    cabe(alvo.caminho(), tamanhoDoAlvo.value_or(base.tamanho()));
    if (somas) base.calculaSomas();
    fazAlvo(base, alvo.caminho(), imagem, funcoes::etapa(progresso, 0, 2), nullptr);
    // The comparison reads both in step: the image's reads tell the second half.
    passagem.acompanha(funcoes::etapa(progresso, 1, 2));
    const Imagem feito(alvo.caminho());
    if (feito.tamanho() != base.tamanho())
        throw funcoes::Erro(formata(mensagens::kTamanhoMuda, {std::to_string(base.tamanho()),
                                                              std::to_string(feito.tamanho())}));
    // The result is the image as it will be: its sums are those of the image after the pass.
    if (somas) feito.calculaSomas();
    // Runs are gathered first and written after the comparison, which is still reading the image
    // they will change.
    std::vector<std::pair<std::int64_t, std::string>> trechos;
    compara(base, feito, [&](std::int64_t p, const std::string& novos, const std::string&) {
        trechos.emplace_back(p, novos);
    });
    // Must come before the writing: base.somas() may read blocks left over, and these have to be
    // the old bytes.
    const SomasDaAplicacao resultado{base.somas(), feito.somas()};
    passagem.grava([&](auto&& grava) {
        for (const auto& [p, bytes] : trechos)
            grava(p, bytes);
    });
    return resultado;
}

}  // namespace remendos
