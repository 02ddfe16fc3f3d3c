// The image file and the byte runs over its data areas.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cp1252.h"
#include "funcoes.h"
#include "mensagens.h"

namespace funcoes {

ArquivoIso arqiso;

namespace {

[[noreturn]] void falhaDoSistema(int erro) {
    throw Erro(mensagemDoSistema(erro));
}

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Converts the pairs of `hex` into bytes, stopping before the first pair that is not two
// hexadecimal digits; returns that pair's index, or the number of pairs when all are good.
std::size_t converteHex(const std::string& hex, std::string& bytes) {
    // An odd last digit falls out of the division: "41F" has one pair.
    const std::size_t pares = hex.size() / 2;
    bytes.resize(pares);
    for (std::size_t k = 0; k < pares; ++k) {
        const int alto = valorHex(hex[2 * k]);
        const int baixo = valorHex(hex[2 * k + 1]);
        if (alto < 0 || baixo < 0) {
            // Cuts the output to the good pairs, so its length equals the returned index.
            bytes.resize(k);
            return k;
        }
        // For example, "4A" gives 4 * 16 + 10 = 74.
        bytes[k] = static_cast<char>(alto * 16 + baixo);
    }
    return pares;
}

// The raw position just past the last byte that a run touches.
std::int64_t fimDoTrecho(std::int64_t inicio, std::int64_t quantidade) {
    // The end cannot be had by adding the quantity to the start, since gaps count too: 4 bytes
    // from 2070 go to 2070..2071 and 2376..2377, so the end is 2378, not 2074.
    std::int64_t fim = 0;
    paraCadaTrecho(inicio, quantidade, [&](std::int64_t p, std::int64_t n) { fim = p + n; });
    return fim;
}

// Runs before gravaiso writes anything, so a refusal here leaves the image untouched.
void exigeGravavel(std::int32_t inicio, std::int64_t quantidade) {
    // These are the two kinds of start that paraCadaTrecho shifts into a data area: 10 becomes 24
    // and 2072 becomes 2376. Other starts outside a data area would be used unchanged and
    // overwrite header or error correction bytes, so they are refused.
    const bool moveParaDados = inicio < kInicioDados || inicio % kTamanhoSetor == kFimDados;
    if (!moveParaDados && !posicaoDeDados(inicio))
        throw Erro(mensagens::formata(mensagens::kForaDaAreaDeDados, {std::to_string(inicio)}));
    const std::int64_t tamanho = arqiso.tamanho();
    if (fimDoTrecho(inicio, quantidade) > tamanho)
        throw Erro(mensagens::formata(
            mensagens::kGravacaoAlemDoFim,
            {std::to_string(inicio), std::to_string(quantidade), std::to_string(tamanho)}));
}

}  // namespace

// Errors that mean the same to the user share one message; the rest keep their number in the text.
std::string mensagemDoSistema(int erro) {
    switch (erro) {
        case ENOENT:
            return std::string(mensagens::kArquivoNaoEncontrado);
        case ENAMETOOLONG:
            return std::string(mensagens::kNomeInvalido);
        case EMFILE:
        case ENFILE:
            return std::string(mensagens::kMuitosArquivos);
        case EACCES:
        case EPERM:
        case EROFS:
            return std::string(mensagens::kAcessoNegado);
        case ENOSPC:
        case EDQUOT:
            return std::string(mensagens::kDiscoCheio);
        default:
            return mensagens::formata(mensagens::kErroDeIo, {std::to_string(erro)});
    }
}

ArquivoIso::~ArquivoIso() {
    fecha();
}

void ArquivoIso::atribui(const std::string& nome) {
    nome_ = nome;
}

void ArquivoIso::abre() {
    fecha();
    // A zero byte inside the name would end it early at c_str(), and a different file would be
    // opened.
    if (nome_.empty() || nome_.find('\0') != std::string::npos)
        throw Erro(std::string(mensagens::kNomeInvalido));
    // POSIX takes no share locks, so other programs keep their access to the file.
    const int fd = ::open(nome_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) falhaDoSistema(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first because close may change errno.
        const int erro = errno;
        ::close(fd);
        falhaDoSistema(erro);
    }
    // Set only once the size is known too, so a failed opening leaves the object closed.
    fd_ = fd;
    tamanho_ = info.st_size;
}

std::int64_t ArquivoIso::tamanho() const {
    exigeAberto();
    return tamanho_;
}

void ArquivoIso::fecha() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the file as closed, which makes a second call harmless and lets exigeAberto refuse
    // later reads and writes.
    fd_ = -1;
}

void ArquivoIso::exigeAberto() const {
    if (fd_ < 0) throw Erro(std::string(mensagens::kArquivoFechado));
}

void ArquivoIso::le(std::int64_t posicao, char* destino, std::int64_t n) const {
    exigeAberto();
    while (n > 0) {
        // pread takes the position as an argument and leaves the shared file offset alone. It may
        // return fewer bytes than asked, hence the loop.
        const ssize_t lidos = ::pread(fd_, destino, static_cast<std::size_t>(n), posicao);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) falhaDoSistema(errno);
        // Zero means the end of the file. Bytes read before it are already in `destino`.
        if (lidos == 0) throw Erro(std::string(mensagens::kLeituraAlemDoFim));
        destino += lidos;
        posicao += lidos;
        n -= lidos;
    }
}

void ArquivoIso::escreve(std::int64_t posicao, const char* origem, std::int64_t n) {
    exigeAberto();
    // Noted before writing, so that a write failing halfway still has its sectors listed. The last
    // sector comes from the last byte: 4 bytes at 2350 end at 2353 and touch sectors 0 and 1.
    // Without the test of n, an empty write could list a sector.
    for (std::int64_t setor = posicao / kTamanhoSetor;
         registrando_ && n > 0 && setor <= (posicao + n - 1) / kTamanhoSetor; ++setor)
        setoresGravados_.insert(setor);
    while (n > 0) {
        const ssize_t gravados = ::pwrite(fd_, origem, static_cast<std::size_t>(n), posicao);
        if (gravados < 0 && errno == EINTR) continue;
        if (gravados < 0) falhaDoSistema(errno);
        // No progress is reported as a full disk; trying again could loop forever.
        if (gravados == 0) falhaDoSistema(ENOSPC);
        origem += gravados;
        posicao += gravados;
        n -= gravados;
    }
}

std::optional<std::string> bytesDoHex(const std::string& hex) {
    std::string bytes;
    // An empty string has no pairs to fail, so it gives empty bytes rather than nothing.
    if (converteHex(hex, bytes) < hex.size() / 2) return std::nullopt;
    return bytes;
}

void leiso(std::int32_t inicio, std::int32_t quantidade, std::string& bytes) {
    bytes.clear();
    if (quantidade <= 0) return;
    // Filled apart from `bytes`, which is replaced only after every piece has been read.
    std::string lidos(static_cast<std::size_t>(quantidade), '\0');
    char* destino = lidos.data();
    paraCadaTrecho(inicio, quantidade, [&](std::int64_t p, std::int64_t n) {
        arqiso.le(p, destino, n);
        destino += n;
    });
    bytes = std::move(lidos);
}

void gravaiso(std::int32_t inicio, const std::string& hex) {
    const std::size_t pares = hex.size() / 2;
    if (pares < 1) return;
    // Checks the length of all pairs, including any from a bad one on, so a run too long is
    // refused even if it would have stopped earlier.
    exigeGravavel(inicio, static_cast<std::int64_t>(pares));
    std::string bytes;
    const std::size_t bons = converteHex(hex, bytes);
    const char* origem = bytes.data();
    paraCadaTrecho(inicio, static_cast<std::int64_t>(bons), [&](std::int64_t p, std::int64_t n) {
        arqiso.escreve(p, origem, n);
        origem += n;
    });
    // Raised after the good pairs are written: "41G0" writes the byte 41 and then reports "$G0".
    if (bons < pares)
        throw Erro(mensagens::formata(mensagens::kValorInteiroInvalido,
                                      {cp1252::paraUtf8("$" + hex.substr(2 * bons, 2))}));
}

}  // namespace funcoes
