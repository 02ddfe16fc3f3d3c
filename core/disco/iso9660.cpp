#include "disco/iso9660.h"

#include <cdio/bytesex.h>
#include <cdio/iso9660.h>
#include <cdio/xa.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>

#include "disco/setores.h"

namespace disco {
namespace {

constexpr std::int64_t kDadosForma2 = 2324;
// How far into the image the volume descriptor may be looked for, in sectors.
constexpr uint16_t kTolerancia = 20;

struct FechaVolume {
    void operator()(iso9660_t* volume) const { iso9660_close(volume); }
};
using Volume = std::unique_ptr<iso9660_t, FechaVolume>;

std::int64_t dadosPorSetor(bool form2) {
    return form2 ? kDadosForma2 : funcoes::kTamanhoDados;
}

// A file's name as the disc spells it, without its version (";1") and an empty extension's dot.
std::string nomeNoDisco(std::string nome) {
    nome = nome.substr(0, nome.find(';'));
    if (!nome.empty() && nome.back() == '.') nome.pop_back();
    return nome;
}

// The files below `pasta`, and those of its folders, into `saida`.
void percorre(iso9660_t* volume, const std::string& pasta, std::vector<Arquivo>& saida) {
    CdioISO9660FileList_t* entradas = iso9660_ifs_readdir(volume, pasta.c_str());
    if (!entradas) return;
    std::vector<std::string> pastas;
    CdioListNode_t* no;
    _CDIO_LIST_FOREACH(no, entradas) {
        const auto* estado = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(no));
        const std::string nome = estado->filename;
        if (nome == "." || nome == "..") continue;
        const std::string caminho = pasta + nomeNoDisco(nome);
        if (estado->type == iso9660_stat_s::_STAT_DIR) {
            pastas.push_back(caminho + "/");
            continue;
        }
        Arquivo a;
        a.caminho = caminho;
        a.lba = estado->lsn;
        a.tamanho = estado->size;
        a.form2 = estado->b_xa && (uint16_from_be(estado->xa.attributes) & XA_ATTR_MODE2FORM2);
        a.inicio = posicaoBruta(a, 0);
        a.fim = a.tamanho > 0 ? posicaoBruta(a, a.tamanho - 1) : a.inicio - 1;
        saida.push_back(std::move(a));
    }
    iso9660_filelist_free(entradas);
    for (const std::string& sub : pastas)
        percorre(volume, sub, saida);
}

// Whether the volume descriptor stands where a raw image of Mode 2 sectors holds it: in the data
// area of sector 16. A plain 2048-byte image, or a Mode 1 one, is not the program's kind.
bool ehImagemBruta(const std::string& imagem) {
    std::ifstream entrada(imagem, std::ios::binary);
    char descritor[6] = {};
    entrada.seekg(16 * funcoes::kTamanhoSetor + funcoes::kInicioDados);
    return entrada.read(descritor, sizeof descritor) &&
           std::string_view(descritor, sizeof descritor) == std::string_view(
                                                                "\x01"
                                                                "CD001",
                                                                6);
}

}  // namespace

std::int64_t posicaoBruta(const Arquivo& arquivo, std::int64_t deslocamento) {
    const std::int64_t porSetor = dadosPorSetor(arquivo.form2);
    return (arquivo.lba + deslocamento / porSetor) * funcoes::kTamanhoSetor +
           funcoes::kInicioDados + deslocamento % porSetor;
}

std::optional<std::vector<Arquivo>> arquivos(const std::string& imagem) {
    if (!ehImagemBruta(imagem)) return std::nullopt;
    Volume volume(iso9660_open_fuzzy_ext(imagem.c_str(), ISO_EXTENSION_NONE, kTolerancia));
    if (!volume) return std::nullopt;
    std::vector<Arquivo> saida;
    percorre(volume.get(), "/", saida);
    std::stable_sort(saida.begin(), saida.end(),
                     [](const Arquivo& a, const Arquivo& b) { return a.lba < b.lba; });
    return saida;
}

Mapa::Mapa(std::vector<Arquivo> arquivos) : arquivos_(std::move(arquivos)) {
    std::stable_sort(arquivos_.begin(), arquivos_.end(),
                     [](const Arquivo& a, const Arquivo& b) { return a.inicio < b.inicio; });
}

Mapa::Lugar Mapa::de(std::int64_t posicao) const {
    auto depois = std::upper_bound(arquivos_.begin(), arquivos_.end(), posicao,
                                   [](std::int64_t p, const Arquivo& a) { return p < a.inicio; });
    // Files never overlap on a disc: only the last one that starts before can hold it.
    if (depois == arquivos_.begin()) return {nullptr, 0};
    const Arquivo& a = *std::prev(depois);
    if (posicao > a.fim) return {nullptr, 0};
    const std::int64_t setor = posicao / funcoes::kTamanhoSetor - a.lba;
    const std::int64_t dentro = posicao % funcoes::kTamanhoSetor - funcoes::kInicioDados;
    if (dentro < 0 || dentro >= dadosPorSetor(a.form2)) return {nullptr, 0};
    return {&a, setor * dadosPorSetor(a.form2) + dentro};
}

Mapa::Lugar Mapa::doEspaco(std::int64_t offset) const {
    std::int64_t primeiro = -1;
    funcoes::paraCadaTrecho(offset, 1, [&](std::int64_t p, std::int64_t) { primeiro = p; });
    return de(primeiro);
}

std::optional<Mapa> mapaDe(const std::string& imagem) {
    auto lista = arquivos(imagem);
    if (!lista) return std::nullopt;
    return Mapa(std::move(*lista));
}

}  // namespace disco
