/*
 * Builds a small PlayStation disc and its catalogue from a fixed random seed, then reads the
 * written image back as the game would. The constructor lays out the EXE and the optional menu in
 * memory, saves them to a folder, packs the folder into an image, and only then turns file offsets
 * into raw positions for the catalogue. The pointers come from the real search over that image,
 * and the block is made from them last. The reading methods go to the image again on each call, so
 * they see what a write has changed. The session joins catalogue, settings and operations over the
 * image through the shared funcoes::arqiso.
 */
#include "bloco_teste.h"

#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "base/hex.h"
#include "catalogo/blocos.h"
#include "catalogo/ponteiros.h"
#include "catalogo_teste.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "iso_teste.h"
#include "temporario.h"
#include "trabalho/blocos.h"
#include "trabalho/ponteiros.h"

namespace teste {
namespace {

// Stores `v` at `f` with the low byte first, growing the string with zeros when needed. With `f`
// equal to the size it appends: 0x80010000 becomes the bytes 00 00 01 80.
void poe32(std::string& s, std::size_t f, std::uint32_t v) {
    if (s.size() < f + 4) s.resize(f + 4, '\0');
    for (int k = 0; k < 4; ++k)
        s[f + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
}

std::string palavras(std::mt19937& gerador, int n) {
    static const char* const kPalavras[] = {"Espada", "de",   "fogo", "Abrir", "o",    "portao",
                                            "Salvar", "jogo", "Sim",  "Nao",   "ouro", "mapa"};
    // The 12 in the modulus is the length of kPalavras; the two must change together.
    std::string t;
    for (int w = 0; w < n; ++w)
        t += std::string(t.empty() ? "" : " ") + kPalavras[gerador() % 12];
    return t;
}

// Words of code: never an address in main memory.
std::uint32_t palavraDeCodigo(std::mt19937& gerador) {
    // Clearing the top bit and setting bit 24 keeps each word between 0x01000000 and 0x7FFFFFFF,
    // so the pointer search has no chance match among the code.
    return (static_cast<std::uint32_t>(gerador()) & 0x7FFFFFFFu) | 0x01000000u;
}

// The bytes of `a` in the raw image `bruto`, sector by sector.
std::string bytesDoArquivo(const std::string& bruto, const disco::Arquivo& a) {
    // Only the data part of each raw sector is taken, so offsets in the result are file offsets.
    // Whole sectors are added until the size is reached, and the resize then cuts the tail of the
    // last one.
    std::string arquivo;
    for (std::int64_t s = 0; static_cast<std::int64_t>(arquivo.size()) < a.tamanho; ++s)
        arquivo += bruto.substr(
            static_cast<std::size_t>((a.lba + s) * funcoes::kTamanhoSetor + funcoes::kInicioDados),
            funcoes::kTamanhoDados);
    arquivo.resize(static_cast<std::size_t>(a.tamanho));
    return arquivo;
}

// Reads what poe32 writes, from the highest byte down; an offset past the end throws through at().
std::uint32_t palavraEm(const std::string& bytes, std::size_t f) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(bytes.at(f + static_cast<std::size_t>(k)));
    return v;
}

}  // namespace

DiscoComBloco::DiscoComBloco(const std::filesystem::path& pasta, bool comBloco, bool comMenu) {
    // The constant seed gives the same texts and code words on every run, so the layout is
    // repeatable.
    std::mt19937 gerador(2024);
    // What to add to a file offset to get its address in memory, as the 0x800 bytes of header are
    // not loaded: 0x8000F800 + 0x800 = 0x80010000.
    const std::int64_t base = std::int64_t{kEnderecoDoExe} - 0x800;
    std::string bytesDoExe = "PS-X EXE";
    bytesDoExe.resize(0x800, '\0');
    poe32(bytesDoExe, 0x10, kEnderecoDoExe);
    poe32(bytesDoExe, 0x18, kEnderecoDoExe);
    // Code: words that are not addresses of texts, up to near a sector's end.
    while (bytesDoExe.size() < 4096 - 200)
        poe32(bytesDoExe, bytesDoExe.size(), palavraDeCodigo(gerador));
    // A text that no pointer reaches, then the table's texts, each at a multiple of 4.
    const std::size_t avulso = bytesDoExe.size();
    bytesDoExe += "Continuar";
    // Rounds up to a multiple of 4 after leaving room for one terminating zero: 9 letters take 12
    // bytes, 11 take 12, and 12 take 16. The slot sizes and the count of needed bytes below depend
    // on this same rule.
    bytesDoExe.resize((bytesDoExe.size() + 1 + 3) / 4 * 4, '\0');
    std::vector<std::size_t> inicios;
    for (int k = 0; k < kTextos; ++k) {
        inicios.push_back(bytesDoExe.size());
        originais.push_back("Texto " + std::to_string(k) + " " +
                            palavras(gerador, 1 + static_cast<int>(gerador() % 4)));
        bytesDoExe += originais.back();
        bytesDoExe.resize((bytesDoExe.size() + 1 + 3) / 4 * 4, '\0');
    }
    const std::size_t fimDosTextos = bytesDoExe.size();
    // The table follows the order of the texts, so tabela[k], inicios[k] and originais[k] all
    // speak of text k.
    for (int k = 0; k < kTextos; ++k) {
        tabela.push_back(static_cast<std::int64_t>(bytesDoExe.size()));
        poe32(bytesDoExe, bytesDoExe.size(),
              static_cast<std::uint32_t>(base + std::int64_t(inicios[k])));
    }
    // These words keep the second pointer apart from the table, so it stands alone among code.
    for (int k = 0; k < 40; ++k)
        poe32(bytesDoExe, bytesDoExe.size(), palavraDeCodigo(gerador));
    segundoPonteiro = static_cast<std::int64_t>(bytesDoExe.size());
    poe32(bytesDoExe, bytesDoExe.size(),
          static_cast<std::uint32_t>(base + std::int64_t(inicios[7])));
    for (int k = 0; k < 40; ++k)
        poe32(bytesDoExe, bytesDoExe.size(), palavraDeCodigo(gerador));

    bytesDoExe.resize(bytesDoExe.size() + 256, '\0');  // free room at the end
    const std::size_t livre = bytesDoExe.size() - 256;
    const std::filesystem::path raiz = pasta / "raiz";
    std::filesystem::create_directories(raiz);
    gravaArquivo(raiz / "SYSTEM.CNF", "BOOT = cdrom:\\SLUS_123.45;1\r\nTCB = 4\r\n");
    // The leading slash has to go: joining an absolute path to `raiz` would discard `raiz` and
    // write at the root of the file system.
    gravaArquivo(raiz / std::string(kCaminhoDoExe).substr(1), bytesDoExe);
    // The menu: code, its texts, their pointers, more code, free bytes across its first
    // sector's end.
    std::vector<std::size_t> iniciosDoMenu;
    std::size_t fimDoMenu = 0;
    if (comMenu) {
        std::string menu;
        while (menu.size() < 1024)
            poe32(menu, menu.size(), palavraDeCodigo(gerador));
        for (int k = 0; k < kTextosDoMenu; ++k) {
            iniciosDoMenu.push_back(menu.size());
            originaisDoMenu.push_back("Menu " + std::to_string(k) + " " + palavras(gerador, 2));
            menu += originaisDoMenu.back();
            menu.resize((menu.size() + 1 + 3) / 4 * 4, '\0');
        }
        fimDoMenu = menu.size();
        for (int k = 0; k < kTextosDoMenu; ++k) {
            tabelaDoMenu.push_back(static_cast<std::int64_t>(menu.size()));
            poe32(menu, menu.size(), kBaseDoMenu + static_cast<std::uint32_t>(iniciosDoMenu[k]));
        }
        // The code ends at exactly 1800, so the 512 free bytes run to 2312 and pass the sector's
        // end at 2048.
        while (menu.size() < 1800)
            poe32(menu, menu.size(), palavraDeCodigo(gerador));
        livreNoMenu = static_cast<std::int64_t>(menu.size());
        menu.resize(menu.size() + kLivresNoMenu, '\0');
        gravaArquivo(raiz / std::string(kCaminhoDoMenu).substr(1), menu);
        gravaArquivo(raiz / std::string(kCaminhoDosDados).substr(1), std::string(4096, '\0'));
    }
    imagem = pasta / "jogo.bin";
    // The image is made from the folder as it stands, so every file must be saved by now.
    criaImagemComVolume(raiz, imagem);

    // Translations: the even texts 40% longer, the odd ones cut to half.
    for (int k = 0; k < kTextos; ++k) {
        const std::string& o = originais[static_cast<std::size_t>(k)];
        std::string t = "Tr" + std::to_string(k) + " ";
        // A 20-letter original gets a target of 28 when k is even and of 10 when it is odd.
        const std::size_t alvo = k % 2 == 0 ? o.size() * 14 / 10 : o.size() / 2;
        while (t.size() < alvo)
            t += static_cast<char>('a' + t.size() % 26);
        traducoes.push_back(t.substr(0, std::max<std::size_t>(alvo, 4)));
    }
    // The odd ones shorter still, until the block's texts fit together.
    const auto necessario = [&] {
        std::size_t n = 0;
        for (const std::string& t : traducoes)
            n += (t.size() + 1 + 3) / 4 * 4;
        return n;
    };
    // Takes one letter at a time from texts 1, 3, up to 19, then 1 again, so the cuts are shared
    // out. The step stays on odd texts only because kTextos is even. The room is that of the
    // table's texts; the loose text before them is not counted.
    for (std::size_t k = 1; necessario() > fimDosTextos - inicios[0]; k = (k + 2) % kTextos)
        if (traducoes[k].size() > 2) traducoes[k].pop_back();

    const disco::Arquivo a = exe();
    areaLivre = disco::posicaoBruta(a, static_cast<std::int64_t>(livre));
    catalogo = pasta / "traduz.dat";
    {
        // This scope closes the test's own connection and the image before the search below opens
        // both again.
        BancoDeTeste banco(catalogo);
        banco.config(1, 0, 0, 0, 0, 1, 1);  // Portuguese, padding with zeros
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abreParaLer();
        // Records one slot under the same raw offset in both tables: the translation in "port",
        // and in "Orig" the hex of the bytes read from the finished image. The slot runs up to the
        // next text, so its size includes the terminating zero and the padding: "Continuar" has 12
        // bytes, not 9.
        const auto entrada = [&](std::size_t inicio, std::size_t fim, const std::string& texto) {
            const std::int64_t offset = disco::posicaoBruta(a, static_cast<std::int64_t>(inicio));
            const auto tamanho = static_cast<int>(fim - inicio);
            std::string bytes;
            funcoes::leiso(iso, static_cast<std::int32_t>(offset), tamanho, bytes);
            banco.entrada("port", static_cast<long>(offset), "0", tamanho, texto);
            banco.entrada("Orig", static_cast<long>(offset), "0", tamanho,
                          funcoes::hexDosBytes(bytes));
            return offset;
        };
        offsetAvulso = entrada(avulso, inicios[0], "Seguir");
        for (int k = 0; k < kTextos; ++k)
            offsets.push_back(
                entrada(inicios[static_cast<std::size_t>(k)],
                        k + 1 < kTextos ? inicios[static_cast<std::size_t>(k + 1)] : fimDosTextos,
                        traducoes[static_cast<std::size_t>(k)]));
        if (comMenu) {
            const disco::Arquivo menu = arquivo(kCaminhoDoMenu);
            for (std::size_t k = 0; k < iniciosDoMenu.size(); ++k) {
                const std::int64_t offset = disco::posicaoBruta(menu, iniciosDoMenu[k]);
                const auto tamanho = static_cast<int>(
                    (k + 1 < iniciosDoMenu.size() ? iniciosDoMenu[k + 1] : fimDoMenu) -
                    iniciosDoMenu[k]);
                std::string bytes;
                funcoes::leiso(iso, static_cast<std::int32_t>(offset), tamanho, bytes);
                banco.entrada("port", static_cast<long>(offset), "0", tamanho, originaisDoMenu[k]);
                banco.entrada("Orig", static_cast<long>(offset), "0", tamanho,
                              funcoes::hexDosBytes(bytes));
                offsetsDoMenu.push_back(offset);
            }
        }
    }

    // The pointers, as the search finds them, and the table made a block.
    std::vector<ponteiros::Espaco> espacos;
    {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abreParaLer();
        // The spaces come from the catalogue's entries, so this must follow the inserts above.
        espacos = ponteiros::espacosDoCatalogo(catalogo.string(), 0);
        std::vector<ponteiros::Registro> registros;
        const std::vector<disco::Arquivo> arquivos = *disco::arquivos(imagem.string());
        for (const ponteiros::Ponteiro& p : ponteiros::procura(iso, arquivos, espacos, {}))
            registros.push_back({p.offset, p.posicao, std::string(ponteiros::nome(p.forma)), p.base,
                                 funcoes::hexDosBytes(ponteiros::bytes(p))});
        // Expects 20 table pointers and the second one to text 7, so 21, or 25 with the menu; the
        // loose text adds none. Any other number means the disc is not the one the tests describe,
        // and construction stops here.
        if (registros.size() != kTextos + 1 + (comMenu ? kTextosDoMenu : 0))
            throw std::runtime_error("the search found " + std::to_string(registros.size()) +
                                     " pointers");
        ponteiros::grava(catalogo.string(), registros);
    }
    if (!comBloco) return;
    // Every text of the table counts as pointed at. The block spans the first to the last of them,
    // which leaves the loose text outside.
    std::set<std::int64_t> apontados(offsets.begin(), offsets.end());
    blocos::cria(catalogo.string(), {blocos::confere(espacos, apontados, offsets.front(),
                                                     offsets.back(), std::nullopt, 0)});
}

disco::Arquivo DiscoComBloco::exe() const {
    return arquivo(kCaminhoDoExe);
}

// Lists the image's volume anew on each call and matches the full path, leading slash included. An
// image with no volume throws from value(), and an absent path throws below.
disco::Arquivo DiscoComBloco::arquivo(const std::string& caminho) const {
    const std::optional<std::vector<disco::Arquivo>> arquivos = disco::arquivos(imagem.string());
    for (const disco::Arquivo& a : arquivos.value())
        if (a.caminho == caminho) return a;
    throw std::runtime_error("no " + caminho + " in the image");
}

std::string DiscoComBloco::textoPeloPonteiro(std::int64_t deslocamento) const {
    return textoPeloPonteiro(kCaminhoDoExe, deslocamento);
}

std::string DiscoComBloco::textoPeloPonteiro(const std::string& caminho,
                                             std::int64_t deslocamento) const {
    const std::string bruto = leArquivo(imagem);
    // What is in memory: the EXE from its byte 0x800 at t_addr, the menu at its base.
    const std::string doExe = bytesDoArquivo(bruto, exe());
    // The EXE's load address is read from its header in the image, not taken from the constant.
    std::map<std::uint32_t, std::string> memoria = {{palavraEm(doExe, 0x18), doExe.substr(0x800)}};
    if (!offsetsDoMenu.empty())
        memoria.emplace(kBaseDoMenu, bytesDoArquivo(bruto, arquivo(kCaminhoDoMenu)));
    // Example: the table's first text is at file offset 0xF44, so its pointer holds 0x80010744,
    // which is byte 0x744 of the loaded EXE.
    const std::uint32_t endereco =
        palavraEm(bytesDoArquivo(bruto, arquivo(caminho)), static_cast<std::size_t>(deslocamento));
    for (const auto& [carga, bytes] : memoria) {
        // The lower bound is tested first because the subtraction is unsigned and would wrap for
        // an address below `carga`.
        if (endereco < carga || endereco - carga >= bytes.size()) continue;
        const std::size_t inicio = endereco - carga;
        const std::size_t fim = bytes.find('\0', inicio);
        return bytes.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    }
    // An address outside both files gives this marker instead of an exception, so a comparison of
    // texts shows it.
    return "[fora da memória]";
}

SessaoDoDisco::SessaoDoDisco(const DiscoComBloco& disco) : catalogo(disco.catalogo.string()) {
    catalogo.abreTextos();
    configuracoes.defineIdioma(0);
    configuracoes.definePreencheZeros(true);
    catalogo.selecionatabela(0);
    // arqiso is shared by the whole program, so only one session should be alive at a time; the
    // destructor closes it.
    funcoes::arqiso.atribui(disco.imagem.string());
}

SessaoDoDisco::~SessaoDoDisco() {
    funcoes::arqiso.fecha();
}

operacoes::Gravadas SessaoDoDisco::gravaTodas() {
    // The answers are set again before each operation, so nothing left from an earlier one decides
    // it.
    janela.respostas = {true};
    return operacoes.gravaTodas();
}

void SessaoDoDisco::restaura() {
    janela.respostas = {true};
    operacoes.restauraOriginais();
}

}  // namespace teste
