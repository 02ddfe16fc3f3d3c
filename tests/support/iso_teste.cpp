/*
 * Builds raw disc images for tests and edits the directory records inside them. A folder becomes
 * an ISO file through genisoimage, and each 2048-byte block of it is then framed as a raw sector.
 * Records are found by walking down from the root and can be rewritten in place. Positions are
 * offsets into the raw image, framing included, so a changed sector needs its error correction
 * computed again.
 */
#include "iso_teste.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "disco/edc.h"
#include "disco/setores.h"
#include "temporario.h"

namespace teste {
namespace {

// Tens go in the high half of the byte and units in the low one: 59 becomes 0x59. Holds for 0 to
// 99.
unsigned char bcd(int n) {
    return static_cast<unsigned char>(n / 10 * 16 + n % 10);
}

// The raw position of byte `deslocamento` of a sector's data.
std::size_t dados(std::uint32_t lba, std::size_t deslocamento) {
    return lba * funcoes::kTamanhoSetor + funcoes::kInicioDados + deslocamento;
}

std::uint32_t le32(const std::string& bruto, std::size_t posicao) {  // little-endian half
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = v << 8 | static_cast<unsigned char>(bruto[posicao + static_cast<std::size_t>(b)]);
    return v;
}

// Both halves of an ISO 9660 both-endian number.
void escreve32(std::string& bruto, std::size_t posicao, std::uint32_t v) {
    // The second half mirrors the first, so 0x12345678 is stored as 78 56 34 12 12 34 56 78.
    for (int b = 0; b < 4; ++b) {
        bruto[posicao + static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
        bruto[posicao + 7 - static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
    }
}

// Within a record the extent is at byte 2, the size at 10 and the flags at 25, where bit 1 marks a
// folder.
Registro registroEm(const std::string& bruto, std::size_t posicao) {
    return {posicao, le32(bruto, posicao + 2), le32(bruto, posicao + 10),
            (static_cast<unsigned char>(bruto[posicao + 25]) & 2) != 0};
}

}  // namespace

std::string imagemBruta(const std::string& dados, const std::set<std::int64_t>& forma2) {
    std::string bruto;
    for (std::int64_t k = 0; k * 2048 < static_cast<std::int64_t>(dados.size()); ++k) {
        std::string s(funcoes::kTamanhoSetor, '\0');
        // Bytes 0 and 11 stay zero around these ten, which completes the 12-byte sync pattern.
        for (int b = 1; b <= 10; ++b)
            s[static_cast<std::size_t>(b)] = '\xFF';
        // Block 0 gets address 150, written as 00:02:00; block 4350 gets 4500, written as
        // 01:00:00.
        const int endereco = static_cast<int>(k) + 150;  // the two seconds before the data
        s[12] = static_cast<char>(bcd(endereco / (60 * 75)));
        s[13] = static_cast<char>(bcd(endereco / 75 % 60));
        s[14] = static_cast<char>(bcd(endereco % 75));
        s[15] = 2;                                      // Mode 2
        // The subheader is stored twice, so both copies of this byte must agree.
        s[18] = s[22] = forma2.count(k) ? 0x28 : 0x08;  // data, Form 2 or Form 1
        const std::string setor = dados.substr(static_cast<std::size_t>(k) * 2048, 2048);
        s.replace(24, setor.size(), setor);
        // Comes last because the codes are computed over the bytes filled in above.
        edc::recalcula(reinterpret_cast<unsigned char*>(s.data()));
        bruto += s;
    }
    return bruto;
}

void criaImagemComVolume(const std::filesystem::path& pasta, const std::filesystem::path& imagem,
                         const std::string& opcoes) {
    const std::filesystem::path iso = imagem.string() + ".iso";
    const std::string comando = "genisoimage -quiet " + opcoes + " -V REMENDO -o '" +
                                iso.string() + "' '" + pasta.string() + "'";
    if (std::system(comando.c_str()) != 0) throw std::runtime_error("genisoimage falhou");
    const std::string dados = leArquivo(iso);
    std::filesystem::remove(iso);
    gravaArquivo(imagem, imagemBruta(dados));
}

Registro registroDe(const std::string& bruto, const std::string& caminho) {
    Registro r = registroEm(bruto, dados(16, 156));  // the root's, in the volume descriptor
    // Skips the leading slash. For "/" nothing is left to look up and the root's record is
    // returned; "/A/B" looks up "A", then "B" in the folder just found.
    std::size_t inicio = 1;
    while (inicio < caminho.size()) {
        const std::size_t fim = std::min(caminho.find('/', inicio), caminho.size());
        const std::string nome = caminho.substr(inicio, fim - inicio);
        inicio = fim + 1;
        bool achado = false;
        // A record does not cross a sector, so each sector is walked from its start, and a zero
        // length ends that sector but not the folder.
        for (std::uint32_t k = 0; !achado && k * 2048 < r.tamanho; ++k)
            for (std::size_t d = 0; d < 2048;) {
                const std::size_t posicao = dados(r.lba + k, d);
                const auto comprimento = static_cast<unsigned char>(bruto[posicao]);
                if (comprimento == 0) break;  // the rest of the sector is unused
                const auto letras = static_cast<unsigned char>(bruto[posicao + 32]);
                const std::string noDisco = bruto.substr(posicao + 33, letras);
                // Files carry a version on the disc, so "A.TXT;1" is found both by its full name
                // and as "A.TXT".
                if (noDisco == nome || noDisco.substr(0, noDisco.find(';')) == nome) {
                    r = registroEm(bruto, posicao);
                    // From here `r` describes the child, so the search must stop before the loop
                    // uses its extent and size as if they were still the parent's.
                    achado = true;
                    break;
                }
                d += comprimento;
            }
        if (!achado) throw std::runtime_error("não há registro de " + caminho);
    }
    return r;
}

void mudaRegistro(std::string& bruto, const Registro& registro) {
    escreve32(bruto, registro.posicao + 2, registro.lba);
    escreve32(bruto, registro.posicao + 10, registro.tamanho);
    char& marcas = bruto[registro.posicao + 25];
    // Only the folder bit changes; the record's other flags are kept.
    marcas = static_cast<char>(registro.pasta ? (marcas | 2) : (marcas & ~2));
    const std::size_t setor = registro.posicao / funcoes::kTamanhoSetor;
    edc::recalcula(reinterpret_cast<unsigned char*>(bruto.data()) +
                   setor * funcoes::kTamanhoSetor);
}

}  // namespace teste
