#include "disco/iso9660.h"

#include <cdio/bytesex.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cdio/xa.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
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

// How deep the folders may go: ISO 9660 itself allows 8 levels, and no disc needs this many.
constexpr int kMaisNiveis = 64;
// How many entries the whole tree may hold: far more than the files of any disc.
constexpr std::size_t kMaisEntradas = 200000;

// A walk of the tree: each folder is read once, by the first sector of its records, so that a
// folder whose record points back at itself or at another folder ends the walk, not the
// program. The first problem found is kept in `problema`, and ends the walk.
struct Percurso {
    iso9660_t* volume;
    std::int64_t setores;                        // of the image's data, 2048 bytes each
    std::map<std::int64_t, std::string> vistas;  // a folder's first sector, and its path
    std::size_t entradas = 0;
    std::vector<Arquivo>& saida;
    std::string problema;
};

// Whether `pasta` ("/A/") holds `caminho` ("/A/B/").
bool contem(const std::string& pasta, const std::string& caminho) {
    return caminho.size() > pasta.size() && caminho.compare(0, pasta.size(), pasta) == 0;
}

// The folder `pasta`, whose records start at sector `lba`, is one not seen before; otherwise
// the walk's problem says which one it repeats.
bool ehNova(Percurso& p, const std::string& pasta, std::int64_t lba) {
    const auto [vista, nova] = p.vistas.try_emplace(lba, pasta);
    if (nova) return true;
    const std::string& antes = vista->second;
    p.problema = mensagens::formata(
        contem(antes, pasta) ? mensagens::kLacoNaArvore : mensagens::kPastaRepetida,
        {funcoes::legivelUtf8(pasta), funcoes::legivelUtf8(antes)});
    return false;
}

// One directory record (ISO 9660, 9.1), as far as the walk needs it.
struct Registro {
    std::string nome;  // as the disc spells it, "\0" for the folder itself, "\1" for its parent
    std::int64_t lba;
    std::int64_t tamanho;
    bool pasta;
    bool form2;
};

std::uint32_t le733(const unsigned char* bytes) {  // its little-endian half
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
           std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}

// The record at `bytes`, of `comprimento` bytes that lie in its sector; nothing for one too
// short for its name.
std::optional<Registro> registro(const unsigned char* bytes, std::size_t comprimento) {
    constexpr std::size_t kCabecalho = 33;  // the fixed part, up to the name
    if (comprimento < kCabecalho + 1) return std::nullopt;
    const std::size_t letras = bytes[32];
    if (letras == 0 || kCabecalho + letras > comprimento) return std::nullopt;
    Registro r;
    r.nome.assign(reinterpret_cast<const char*>(bytes + kCabecalho), letras);
    r.lba = le733(bytes + 2);
    r.tamanho = le733(bytes + 10);
    r.pasta = (bytes[25] & ISO_DIRECTORY) != 0;
    // The XA attributes are the first 14 bytes of the system use area, after the name and its
    // padding to an even length, and end with the signature "XA".
    const std::size_t xa = kCabecalho + letras + (letras % 2 == 0 ? 1 : 0);
    r.form2 = xa + 14 <= comprimento && bytes[xa + 6] == 'X' && bytes[xa + 7] == 'A' &&
              (uint16_t(bytes[xa + 4] << 8 | bytes[xa + 5]) & XA_ATTR_MODE2FORM2);
    return r;
}

// The records of the folder whose `setores` start at `lba`, in the order they stand, read a
// sector at a time (libiso9660 reads a folder of several sectors of a raw image as one run
// of bytes, taking their headers and error correction for records). A record never crosses
// the end of its sector: a zero length ends the sector's records, and so does a record that
// does not fit in it or is too short for its name. A sector that cannot be read ends them all.
std::vector<Registro> registros(const Percurso& p, std::int64_t lba, std::int64_t setores) {
    std::vector<Registro> saida;
    std::array<unsigned char, ISO_BLOCKSIZE> setor;
    for (std::int64_t k = 0; k < setores; ++k) {
        if (iso9660_iso_seek_read(p.volume, setor.data(), static_cast<lsn_t>(lba + k), 1) !=
            ISO_BLOCKSIZE)
            break;
        for (std::size_t d = 0; d < setor.size();) {
            const std::size_t comprimento = setor[d];
            if (comprimento == 0 || d + comprimento > setor.size()) break;
            const auto r = registro(setor.data() + d, comprimento);
            if (!r) break;
            saida.push_back(*r);
            d += comprimento;
        }
    }
    return saida;
}

// The sectors of a folder of `tamanho` bytes at `lba`, when they all lie in the image; nothing
// otherwise, for a folder that cannot be read.
std::optional<std::int64_t> setoresNaImagem(const Percurso& p, std::int64_t lba,
                                            std::int64_t tamanho) {
    const std::int64_t setores = (tamanho + ISO_BLOCKSIZE - 1) / ISO_BLOCKSIZE;
    if (lba < 0 || lba + setores > p.setores) return std::nullopt;
    return setores;
}

// The files below `pasta`, whose records are the `setores` from `lba`, at depth `nivel` (0 for
// the root), and those of its folders, into the walk's list. A folder whose records lie past the
// end of the image is left out, as one that cannot be read.
void percorre(Percurso& p, const std::string& pasta, std::int64_t lba, std::int64_t setores,
              int nivel) {
    struct Sub {
        std::string caminho;
        std::int64_t lba, setores;
    };
    std::vector<Sub> pastas;
    for (const Registro& r : registros(p, lba, setores)) {
        if (r.nome == std::string(1, '\0') || r.nome == "\1") continue;  // itself, its parent
        if (++p.entradas > kMaisEntradas) {
            p.problema =
                mensagens::formata(mensagens::kEntradasDemais, {std::to_string(kMaisEntradas)});
            return;
        }
        const std::string caminho = pasta + nomeNoDisco(r.nome);
        if (r.pasta) {
            const auto seus = setoresNaImagem(p, r.lba, r.tamanho);
            if (!seus) continue;
            if (!ehNova(p, caminho + "/", r.lba)) return;
            pastas.push_back({caminho + "/", r.lba, *seus});
            continue;
        }
        Arquivo a;
        a.caminho = caminho;
        a.lba = r.lba;
        a.tamanho = r.tamanho;
        a.form2 = r.form2;
        a.inicio = posicaoBruta(a, 0);
        a.fim = a.tamanho > 0 ? posicaoBruta(a, a.tamanho - 1) : a.inicio - 1;
        p.saida.push_back(std::move(a));
    }
    if (!pastas.empty() && nivel + 1 > kMaisNiveis) {
        p.problema = mensagens::formata(
            mensagens::kFundaDemais,
            {std::to_string(kMaisNiveis), funcoes::legivelUtf8(pastas.front().caminho)});
        return;
    }
    for (const Sub& sub : pastas) {
        percorre(p, sub.caminho, sub.lba, sub.setores, nivel + 1);
        if (!p.problema.empty()) return;
    }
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

namespace {

// The files of the image's volume, sorted, or nothing without one; `problema` says why the tree
// cannot be walked, and then there are none.
std::optional<std::vector<Arquivo>> leVolume(const std::string& imagem, std::string& problema) {
    if (!ehImagemBruta(imagem)) return std::nullopt;
    // libcdio's notes on what it reads go to standard output, in the middle of a listing.
    static const bool semNotas = [] {
        cdio_log_set_handler([](cdio_log_level_t, const char*) {});
        return true;
    }();
    (void)semNotas;
    Volume volume(iso9660_open_fuzzy_ext(imagem.c_str(), ISO_EXTENSION_NONE, kTolerancia));
    if (!volume) return std::nullopt;
    std::vector<Arquivo> saida;
    std::error_code erro;
    const auto bytes = std::filesystem::file_size(imagem, erro);
    Percurso percurso{volume.get(),
                      erro ? 0 : static_cast<std::int64_t>(bytes / funcoes::kTamanhoSetor),
                      {}, 0, saida, {}};
    // The root's record, from the volume descriptor.
    std::unique_ptr<iso9660_stat_t, decltype(&iso9660_stat_free)> raiz(
        iso9660_ifs_stat(volume.get(), "/"), &iso9660_stat_free);
    if (raiz)
        if (const auto setores = setoresNaImagem(percurso, raiz->lsn, raiz->size)) {
            ehNova(percurso, "/", raiz->lsn);
            percorre(percurso, "/", raiz->lsn, *setores, 0);
        }
    if (!percurso.problema.empty()) {
        problema = mensagens::formata(mensagens::kArvoreInvalida, {percurso.problema});
        return std::nullopt;
    }
    std::stable_sort(saida.begin(), saida.end(),
                     [](const Arquivo& a, const Arquivo& b) { return a.lba < b.lba; });
    return saida;
}

}  // namespace

std::optional<std::vector<Arquivo>> arquivos(const std::string& imagem) {
    std::string problema;
    auto lista = leVolume(imagem, problema);
    if (!problema.empty())
        throw funcoes::Erro(mensagens::formata(mensagens::kNaImagem, {imagem, problema}));
    return lista;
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

std::optional<Mapa> mapaDe(const std::string& imagem, const Aviso& aviso,
                           std::string_view modelo) {
    std::string problema;
    auto lista = leVolume(imagem, problema);
    if (!problema.empty() && aviso) aviso(mensagens::formata(modelo, {problema}));
    if (!lista) return std::nullopt;
    return Mapa(std::move(*lista));
}

}  // namespace disco
