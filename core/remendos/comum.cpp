#include "remendos/comum.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "base/erro.h"
#include "base/mensagens.h"

namespace remendos {

using mensagens::formata;

void corrompido(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kRemendoCorrompido, {remendo, porque}));
}
void baseErrada(const std::string& remendo, const std::string& porque) {
    throw funcoes::Erro(formata(mensagens::kBaseErrada, {remendo, porque}));
}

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

Imagem::Imagem(const std::string& nome) : proprio_(abreParaLer(nome)), arquivo_(*proprio_) {}

ArquivoNovo::ArquivoNovo(const std::string& caminho)
    : fd_(::open(caminho.c_str(), O_RDWR)), nome_(caminho) {
    if (fd_ < 0) throw funcoes::Erro(formata(mensagens::kArquivoNaoGravado, {nome_}));
}

ArquivoNovo::~ArquivoNovo() {
    ::close(fd_);
}

void ArquivoNovo::acrescenta(std::string_view bytes) {
    crc_ = somas::crc32(crc_, bytes.data(), bytes.size());
    buffer_ += bytes;
    if (buffer_.size() >= kBloco) esvazia();
}

void ArquivoNovo::copiaDeSi(std::int64_t de, std::int64_t n) {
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

void ArquivoNovo::esvazia() {
    if (buffer_.empty()) return;
    if (::pwrite(fd_, buffer_.data(), buffer_.size(), escritos_) !=
        static_cast<ssize_t>(buffer_.size()))
        throw funcoes::Erro(formata(mensagens::kArquivoNaoGravadoPorque,
                                    {nome_, funcoes::mensagemDoSistema(errno)}));
    escritos_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
}

void ArquivoNovo::reescreve(std::int64_t posicao, const std::string& bytes) {
    esvazia();
    if (::pwrite(fd_, bytes.data(), bytes.size(), posicao) != static_cast<ssize_t>(bytes.size()))
        throw funcoes::Erro(formata(mensagens::kArquivoNaoGravadoPorque,
                                    {nome_, funcoes::mensagemDoSistema(errno)}));
}

namespace {

funcoes::ArquivoIso& atribuido(funcoes::ArquivoIso& arquivo, const std::string& nome) {
    arquivo.atribui(nome);
    return arquivo;
}

}  // namespace

NoLugar::NoLugar(const std::string& imagem)
    : passagem_(atribuido(arquivo_, imagem)), imagem_(arquivo_) {}

void aplicaComAlvo(const std::string& imagem, const std::optional<arquivo::Destino>& saida,
                   const FazAlvo& fazAlvo) {
    if (saida) {
        arquivo::Provisorio provisorio(*saida);
        fazAlvo(Imagem(imagem), provisorio.caminho());
        provisorio.publica();
        return;
    }
    NoLugar passagem(imagem);
    const Imagem& base = passagem.imagem();
    const arquivo::Temporario alvo(imagem + ".remendo-alvo");
    fazAlvo(base, alvo.caminho());
    const Imagem feito(alvo.caminho());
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

}  // namespace remendos
