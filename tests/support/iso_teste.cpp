#include "iso_teste.h"

#include <cstdlib>
#include <stdexcept>

#include "disco/edc.h"
#include "disco/setores.h"
#include "temporario.h"

namespace teste {
namespace {

unsigned char bcd(int n) {
    return static_cast<unsigned char>(n / 10 * 16 + n % 10);
}

}  // namespace

std::string imagemBruta(const std::string& dados, const std::set<std::int64_t>& forma2) {
    std::string bruto;
    for (std::int64_t k = 0; k * 2048 < static_cast<std::int64_t>(dados.size()); ++k) {
        std::string s(funcoes::kTamanhoSetor, '\0');
        for (int b = 1; b <= 10; ++b)
            s[static_cast<std::size_t>(b)] = '\xFF';
        const int endereco = static_cast<int>(k) + 150;  // the two seconds before the data
        s[12] = static_cast<char>(bcd(endereco / (60 * 75)));
        s[13] = static_cast<char>(bcd(endereco / 75 % 60));
        s[14] = static_cast<char>(bcd(endereco % 75));
        s[15] = 2;                                      // Mode 2
        s[18] = s[22] = forma2.count(k) ? 0x28 : 0x08;  // data, Form 2 or Form 1
        const std::string setor = dados.substr(static_cast<std::size_t>(k) * 2048, 2048);
        s.replace(24, setor.size(), setor);
        edc::recalcula(reinterpret_cast<unsigned char*>(s.data()));
        bruto += s;
    }
    return bruto;
}

void criaImagemComVolume(const std::filesystem::path& pasta, const std::filesystem::path& imagem) {
    const std::filesystem::path iso = imagem.string() + ".iso";
    const std::string comando =
        "genisoimage -quiet -V REMENDO -o '" + iso.string() + "' '" + pasta.string() + "'";
    if (std::system(comando.c_str()) != 0) throw std::runtime_error("genisoimage falhou");
    const std::string dados = leArquivo(iso);
    std::filesystem::remove(iso);
    gravaArquivo(imagem, imagemBruta(dados));
}

}  // namespace teste
