// The pointers of the texts: how well the search finds them on a generated PlayStation disc,
// each form and kind of base on a file of its own, the words that only look like pointers,
// pointers given by hand, and the catalogue's optional table.
#include "trabalho/ponteiros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "catalogo/ponteiros.h"
#include "catalogo_teste.h"
#include "erros.h"
#include "iso_teste.h"
#include "temporario.h"
#include "trabalho/ponteiros_caminhos.h"

namespace {

using ponteiros::Forma;

void poe(std::string& s, std::int64_t f, Forma forma, std::uint32_t v) {
    const int n = ponteiros::largura(forma);
    const bool grande = forma == Forma::Be32 || forma == Forma::Be16;
    if (static_cast<std::int64_t>(s.size()) < f + n) s.resize(static_cast<std::size_t>(f + n), '\0');
    for (int k = 0; k < n; ++k)
        s[static_cast<std::size_t>(f + (grande ? n - 1 - k : k))] = static_cast<char>(v >> (8 * k));
}

// A file being made: its bytes, its texts (file offset, size) and the pointers put in it.
struct Conteudo {
    std::string bytes;
    std::vector<std::pair<std::int64_t, std::int64_t>> textos;
    struct Posto {
        std::int64_t deslocamento;
        std::size_t texto;
    };
    std::vector<Posto> ponteiros;

    // A zero-ended text at the next multiple of 4.
    void texto(const std::string& t) {
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        textos.emplace_back(static_cast<std::int64_t>(bytes.size()),
                            static_cast<std::int64_t>(t.size() + 1));
        bytes += t, bytes += '\0';
    }
    void alinha(std::size_t n) { bytes.resize((bytes.size() + n - 1) / n * n, '\0'); }
    std::int64_t fim() const { return static_cast<std::int64_t>(bytes.size()); }
    // A pointer to text `k` at the end, of value `base + its offset`.
    void ponteiro(Forma forma, std::int64_t base, std::size_t k) {
        const std::int64_t f = fim();
        ponteiros.push_back({f, k});
        poe(bytes, f, forma, static_cast<std::uint32_t>(base + textos[k].first));
    }
    void palavra(std::uint32_t v) { poe(bytes, fim(), Forma::Le32, v); }
};

std::string textoDeJogo(std::mt19937& gerador, int k) {
    static const char* const kPalavras[] = {"Espada", "de", "fogo", "Abrir", "o", "portao",
                                            "Salvar", "jogo?", "Sim", "Nao", "Poção", "ouro"};
    std::string t = "Texto " + std::to_string(k);
    const int n = std::uniform_int_distribution<int>(1, 6)(gerador);
    for (int w = 0; w < n; ++w)
        t += std::string(" ") + kPalavras[gerador() % 12];
    return t;
}

// Machine code as far as a search can tell: random words, some of them addresses inside the
// code itself (calls and jumps), none at a text.
void codigo(Conteudo& c, std::mt19937& gerador, int palavras, std::uint32_t baseDoCodigo) {
    const std::int64_t inicio = c.fim();
    for (int k = 0; k < palavras; ++k) {
        const std::uint32_t r = static_cast<std::uint32_t>(gerador());
        if (k % 7 == 3)
            c.palavra(baseDoCodigo + static_cast<std::uint32_t>(inicio) + (r % palavras) * 4);
        else if (k % 5 == 1)
            c.palavra(r % 256);  // small constants
        else
            c.palavra(r);
    }
}

// The generated disc: SYSTEM.CNF naming a PS-X EXE with a text table and a table of 32-bit
// pointers to it, an overlay loaded where the disc does not say with absolute pointers to its
// texts, and a data file with 16-bit offsets from the start of its table; code and data words
// around them, some equal to a text's address by chance. Its catalogue lists every text.
struct DiscoGerado {
    static constexpr std::uint32_t kEnderecoDoExe = 0x80010000;  // t_addr
    static constexpr std::int64_t kBaseDoExe = std::int64_t{kEnderecoDoExe} - 0x800;
    static constexpr std::int64_t kBaseDoOverlay = 0x80180000;
    static constexpr std::int64_t kInicioDaTabela = 16;

    std::filesystem::path imagem, catalogo;
    std::vector<disco::Arquivo> arquivos;
    std::vector<ponteiros::Espaco> espacos;
    struct Verdade {
        std::int64_t base;
        Forma forma;
    };
    std::map<std::pair<std::int64_t, std::int64_t>, Verdade> verdade;  // (slot, position)
    std::map<std::string, std::vector<std::int64_t>> textos;  // each file's slots
    // Pointers in one file to a text of another.
    static constexpr std::array<std::size_t, 6> kDoExeAoOverlay = {32, 33, 34, 35, 36, 37};
    static constexpr std::array<std::size_t, 4> kDoOverlayAoExe = {50, 51, 52, 53};
    struct Cruzado {
        std::string de;
        std::int64_t deslocamento;
        std::string para;
        std::size_t texto;
        std::int64_t base;
    };
    std::vector<Cruzado> cruzados;

    explicit DiscoGerado(const teste::PastaTemporaria& pasta) {
        std::mt19937 gerador(1997);
        std::map<std::string, Conteudo> conteudos;
        std::map<std::string, std::pair<std::int64_t, Forma>> bases;

        Conteudo& exe = conteudos["/SLUS_012.34"];
        exe.bytes = "PS-X EXE";
        exe.bytes.resize(0x800, '\0');
        poe(exe.bytes, 0x10, Forma::Le32, kEnderecoDoExe);  // pc0
        poe(exe.bytes, 0x18, Forma::Le32, kEnderecoDoExe);  // t_addr
        codigo(exe, gerador, 1200, static_cast<std::uint32_t>(kBaseDoExe));
        for (int k = 0; k < 60; ++k)
            exe.texto(textoDeJogo(gerador, k));
        exe.alinha(4);
        for (std::size_t k = 0; k < 60; ++k)
            exe.ponteiro(Forma::Le32, kBaseDoExe, k);
        codigo(exe, gerador, 300, static_cast<std::uint32_t>(kBaseDoExe));
        for (std::size_t k : {3u, 17u, 17u, 42u})  // the same text from several places
            exe.ponteiro(Forma::Le32, kBaseDoExe, k);
        // Data that happens to hold a text's address: the game never reads it as one.
        exe.palavra(static_cast<std::uint32_t>(kBaseDoExe + exe.textos[25].first));
        exe.palavra(static_cast<std::uint32_t>(exe.textos[30].first));  // base 0, one slot
        codigo(exe, gerador, 400, static_cast<std::uint32_t>(kBaseDoExe));
        // Room for a table of addresses of the overlay's texts, filled once it is made.
        const std::int64_t paraOOverlay = exe.fim();
        for (std::size_t k = 0; k < kDoExeAoOverlay.size(); ++k)
            exe.palavra(0);
        codigo(exe, gerador, 50, static_cast<std::uint32_t>(kBaseDoExe));
        bases["/SLUS_012.34"] = {kBaseDoExe, Forma::Le32};

        Conteudo& overlay = conteudos["/OVL/BATALHA.BIN"];
        codigo(overlay, gerador, 900, static_cast<std::uint32_t>(kBaseDoOverlay));
        for (int k = 0; k < 40; ++k)
            overlay.texto(textoDeJogo(gerador, 100 + k));
        overlay.alinha(4);
        for (std::size_t k = 0; k < 32; ++k)  // 8 texts with no pointer
            overlay.ponteiro(Forma::Le32, kBaseDoOverlay, k);
        codigo(overlay, gerador, 200, static_cast<std::uint32_t>(kBaseDoOverlay));
        overlay.ponteiro(Forma::Le32, kBaseDoOverlay, 5);
        overlay.palavra(static_cast<std::uint32_t>(0x801A0000 + overlay.textos[9].first));
        codigo(overlay, gerador, 300, static_cast<std::uint32_t>(kBaseDoOverlay));
        // The overlay shows some of the executable's texts; the executable, texts of the
        // overlay that no pointer of its own names.
        for (const std::size_t k : kDoOverlayAoExe) {
            cruzados.push_back({"/OVL/BATALHA.BIN", overlay.fim(), "/SLUS_012.34", k, kBaseDoExe});
            overlay.palavra(static_cast<std::uint32_t>(kBaseDoExe + exe.textos[k].first));
        }
        codigo(overlay, gerador, 100, static_cast<std::uint32_t>(kBaseDoOverlay));
        for (std::size_t j = 0; j < kDoExeAoOverlay.size(); ++j) {
            const std::int64_t f = paraOOverlay + 4 * static_cast<std::int64_t>(j);
            const std::size_t k = kDoExeAoOverlay[j];
            cruzados.push_back({"/SLUS_012.34", f, "/OVL/BATALHA.BIN", k, kBaseDoOverlay});
            poe(exe.bytes, f, Forma::Le32,
                static_cast<std::uint32_t>(kBaseDoOverlay + overlay.textos[k].first));
        }
        bases["/OVL/BATALHA.BIN"] = {kBaseDoOverlay, Forma::Le32};

        Conteudo& dados = conteudos["/DADOS/MENSAGEM.DAT"];
        dados.bytes = "MSG1";
        poe(dados.bytes, 4, Forma::Le32, 30);
        poe(dados.bytes, 8, Forma::Le32, static_cast<std::uint32_t>(gerador()));
        poe(dados.bytes, 12, Forma::Le32, static_cast<std::uint32_t>(gerador()));
        dados.bytes.resize(kInicioDaTabela + 30 * 2, '\0');
        for (int k = 0; k < 30; ++k)
            dados.texto(textoDeJogo(gerador, 200 + k));
        for (std::size_t k = 0; k < 30; ++k) {
            const std::int64_t f = kInicioDaTabela + 2 * static_cast<std::int64_t>(k);
            dados.ponteiros.push_back({f, k});
            poe(dados.bytes, f, Forma::Le16,
                static_cast<std::uint32_t>(dados.textos[k].first - kInicioDaTabela));
        }
        // A halfword of the header whose value, counted from where it stands, is a text's
        // offset: a table of one entry.
        poe(dados.bytes, 8, Forma::Le16,
            static_cast<std::uint32_t>(dados.textos[12].first - 8));
        dados.alinha(4);
        codigo(dados, gerador, 100, 0);
        bases["/DADOS/MENSAGEM.DAT"] = {-kInicioDaTabela, Forma::Le16};

        const std::filesystem::path raiz = pasta / "raiz";
        std::filesystem::create_directories(raiz / "OVL");
        std::filesystem::create_directories(raiz / "DADOS");
        teste::gravaArquivo(raiz / "SYSTEM.CNF",
                            "BOOT = cdrom:\\SLUS_012.34;1\r\nTCB = 4\r\nEVENT = 10\r\n"
                            "STACK = 801FFFF0\r\n");
        for (const auto& [caminho, c] : conteudos)
            teste::gravaArquivo(raiz / caminho.substr(1), c.bytes);
        imagem = pasta / "jogo.bin";
        teste::criaImagemComVolume(raiz, imagem);
        arquivos = *disco::arquivos(imagem.string());

        catalogo = pasta / "traduz.dat";
        teste::BancoDeTeste banco(catalogo);
        for (const auto& [caminho, c] : conteudos) {
            const disco::Arquivo& a = arquivo(caminho);
            for (const auto& [o, tamanho] : c.textos) {
                const std::int64_t offset = disco::posicaoBruta(a, o);
                textos[caminho].push_back(offset);
                espacos.push_back({offset, tamanho});
                banco.entrada("port", static_cast<long>(offset), "0", static_cast<int>(tamanho),
                              "x");
            }
            for (const Conteudo::Posto& p : c.ponteiros)
                verdade[{disco::posicaoBruta(a, c.textos[p.texto].first),
                         disco::posicaoBruta(a, p.deslocamento)}] = {bases[caminho].first,
                                                                     bases[caminho].second};
        }
        for (const Cruzado& c : cruzados)
            verdade[{disco::posicaoBruta(arquivo(c.para), conteudos[c.para].textos[c.texto].first),
                     disco::posicaoBruta(arquivo(c.de), c.deslocamento)}] = {c.base, Forma::Le32};
    }

    const disco::Arquivo& arquivo(const std::string& caminho) const {
        for (const disco::Arquivo& a : arquivos)
            if (a.caminho == caminho) return a;
        throw std::runtime_error("sem " + caminho);
    }

    std::vector<ponteiros::Ponteiro> procura(const ponteiros::Opcoes& opcoes = {}) const {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abreParaLer();
        return ponteiros::procura(iso, arquivos, espacos, opcoes);
    }
};

class PonteirosTest : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta_;
};

// With the defaults: at least 95% of the pointers put on the disc found, at least 95% of the
// proposals real, and every real one with its file's base and form.
TEST_F(PonteirosTest, FindsThePointersOfAGeneratedDisc) {
    const DiscoGerado disco(pasta_);
    const std::vector<ponteiros::Ponteiro> achados = disco.procura();
    std::size_t reais = 0;
    std::map<std::pair<std::int64_t, std::int64_t>, int> vistos;
    for (const ponteiros::Ponteiro& p : achados) {
        ++vistos[{p.offset, p.posicao}];
        const auto verdade = disco.verdade.find({p.offset, p.posicao});
        if (verdade == disco.verdade.end()) continue;
        ++reais;
        EXPECT_EQ(p.base, verdade->second.base) << p.arquivo->caminho << " " << p.deslocamento;
        EXPECT_EQ(p.forma, verdade->second.forma) << p.arquivo->caminho << " " << p.deslocamento;
        // Its file is one of those the search was given, not a copy of it.
        EXPECT_EQ(p.arquivo, &disco.arquivo(p.arquivo->caminho));
        EXPECT_EQ(disco::posicaoBruta(*p.arquivo, p.deslocamento), p.posicao);
    }
    for (const auto& [par, vezes] : vistos)
        EXPECT_EQ(vezes, 1) << "proposed twice: slot " << par.first << ", at " << par.second;
    const double recall = static_cast<double>(reais) / static_cast<double>(disco.verdade.size());
    const double precisao = static_cast<double>(reais) / static_cast<double>(achados.size());
    RecordProperty("recall", std::to_string(recall));
    RecordProperty("precisao", std::to_string(precisao));
    std::cout << "pointers put: " << disco.verdade.size() << ", proposed: " << achados.size()
              << ", real: " << reais << " (recall " << recall << ", precision " << precisao
              << ")\n";
    EXPECT_GE(recall, 0.95);
    EXPECT_GE(precisao, 0.95);

    // A slot with several pointers has them all, each with the confidence of its base: the
    // EXE's base explains its 60 texts.
    const std::int64_t texto17 = disco.textos.at("/SLUS_012.34")[17];
    std::set<std::int64_t> deTexto17;
    for (const ponteiros::Ponteiro& p : achados)
        if (p.offset == texto17) {
            deTexto17.insert(p.posicao);
            EXPECT_EQ(p.confianca, 60);
        }
    std::set<std::int64_t> postos;
    for (const auto& [par, v] : disco.verdade)
        if (par.first == texto17) postos.insert(par.second);
    EXPECT_EQ(postos.size(), 3u);
    EXPECT_EQ(deTexto17, postos);

    // Pointers in one file to texts of another: each found, in the file that holds it, with the
    // other file's base and as confidence the texts of it that the file points at.
    for (const DiscoGerado::Cruzado& c : disco.cruzados) {
        const std::int64_t texto = disco.textos.at(c.para)[c.texto];
        const std::int64_t posicao = disco::posicaoBruta(disco.arquivo(c.de), c.deslocamento);
        const auto achado = std::find_if(achados.begin(), achados.end(), [&](const auto& p) {
            return p.offset == texto && p.posicao == posicao;
        });
        ASSERT_NE(achado, achados.end()) << c.de << " -> " << c.para << " " << c.texto;
        EXPECT_EQ(achado->arquivo->caminho, c.de);
        EXPECT_EQ(achado->deslocamento, c.deslocamento);
        EXPECT_EQ(achado->base, c.base);
        EXPECT_EQ(achado->confianca, c.para == "/SLUS_012.34" ? 4 : 6);
    }
}

// One file alone, as the first file of a raw image without a volume: its bytes from data byte 0.
struct ArquivoSo {
    std::filesystem::path imagem;
    std::vector<disco::Arquivo> arquivos;
    ArquivoSo(const teste::PastaTemporaria& pasta, const std::string& bytes) {
        imagem = pasta / "so.bin";
        teste::gravaArquivo(imagem, teste::imagemBruta(bytes));
        disco::Arquivo a{"/A.BIN", 0, static_cast<std::int64_t>(bytes.size()), 0, 0, false};
        a.inicio = disco::posicaoBruta(a, 0);
        a.fim = disco::posicaoBruta(a, a.tamanho - 1);
        arquivos = {a};
    }
    std::int64_t posicao(std::int64_t deslocamento) const {
        return disco::posicaoBruta(arquivos[0], deslocamento);
    }
    std::vector<ponteiros::Ponteiro> procura(const std::vector<ponteiros::Espaco>& espacos,
                                             const ponteiros::Opcoes& opcoes) const {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abreParaLer();
        return ponteiros::procura(iso, arquivos, espacos, opcoes);
    }
};

// Six texts after a table of six pointers at file offset 64, filler before it.
struct Tabela {
    Conteudo c;
    std::vector<ponteiros::Espaco> espacos;
    Tabela(Forma forma, std::int64_t base) {
        c.bytes.assign(64, '\xEE');
        const int n = ponteiros::largura(forma);
        c.bytes.resize(static_cast<std::size_t>(64 + 6 * n), '\0');
        for (int k = 0; k < 6; ++k)
            c.texto("Mensagem numero " + std::to_string(k));
        for (std::size_t k = 0; k < 6; ++k) {
            const std::int64_t f = 64 + static_cast<std::int64_t>(k) * n;
            c.ponteiros.push_back({f, k});
            poe(c.bytes, f, forma, static_cast<std::uint32_t>(base + c.textos[k].first));
        }
        c.bytes += std::string(64, '\xEE');
    }
};

struct Resumo {
    std::int64_t offset, posicao;
    std::string forma;
    std::int64_t base;
    int confianca;
    bool operator==(const Resumo&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Resumo& r) {
    return o << "{" << r.offset << " <- " << r.posicao << " " << r.forma << " base " << r.base
             << " (" << r.confianca << ")}";
}
std::vector<Resumo> resumo(const std::vector<ponteiros::Ponteiro>& lista) {
    std::vector<Resumo> saida;
    for (const ponteiros::Ponteiro& p : lista)
        saida.push_back({p.offset, p.posicao, std::string(ponteiros::nome(p.forma)), p.base,
                         p.confianca});
    return saida;
}

// The files asked for are the only ones scanned: in the overlay alone, its own pointers are
// found as in the whole disc, and none of those to or from the executable (its base unknown
// now, its words not read).
TEST_F(PonteirosTest, OnlyTheFilesAskedForAreScanned) {
    const DiscoGerado disco(pasta_);
    const std::string overlay = "/OVL/BATALHA.BIN";
    std::vector<Resumo> esperados;
    for (const ponteiros::Ponteiro& p : disco.procura())
        if (p.arquivo->caminho == overlay && p.base == DiscoGerado::kBaseDoOverlay)
            esperados.push_back(resumo({p})[0]);
    ASSERT_GE(esperados.size(), 30u);
    ponteiros::Opcoes so;
    so.arquivos = {overlay};
    const std::vector<ponteiros::Ponteiro> achados = disco.procura(so);
    EXPECT_EQ(resumo(achados), esperados);
    for (const ponteiros::Ponteiro& p : achados)
        EXPECT_EQ(p.arquivo->caminho, overlay);
}

// A pointer names its file as the search was given it, whatever the order of the files given.
TEST_F(PonteirosTest, APointerNamesItsFileAsGiven) {
    DiscoGerado disco(pasta_);
    std::vector<std::pair<Resumo, std::string>> esperados;
    for (const ponteiros::Ponteiro& p : disco.procura())
        esperados.emplace_back(resumo({p})[0], p.arquivo->caminho);
    ASSERT_GE(disco.arquivos.size(), 3u);
    std::reverse(disco.arquivos.begin(), disco.arquivos.end());
    std::vector<std::pair<Resumo, std::string>> achados;
    for (const ponteiros::Ponteiro& p : disco.procura()) {
        achados.emplace_back(resumo({p})[0], p.arquivo->caminho);
        EXPECT_EQ(p.arquivo, &disco.arquivo(p.arquivo->caminho));
    }
    EXPECT_EQ(achados, esperados);
}

// The slots may come in any order, and more than once: the search proposes the same.
TEST_F(PonteirosTest, TheSlotsInAnyOrderGiveTheSamePointers) {
    DiscoGerado disco(pasta_);
    std::sort(disco.espacos.begin(), disco.espacos.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const std::vector<Resumo> emOrdem = resumo(disco.procura());
    ASSERT_GE(emOrdem.size(), 100u);
    std::vector<ponteiros::Espaco> dobrados = disco.espacos;
    dobrados.insert(dobrados.end(), disco.espacos.begin(), disco.espacos.end());
    std::mt19937 gerador(7);
    std::shuffle(dobrados.begin(), dobrados.end(), gerador);
    const std::vector<ponteiros::Espaco> ordens[] = {
        {disco.espacos.rbegin(), disco.espacos.rend()}, dobrados};
    for (const auto& espacos : ordens) {
        disco.espacos = espacos;
        EXPECT_EQ(resumo(disco.procura()), emOrdem);
    }
}

// The first look by every path that the processor has proposes what the plain path proposes:
// on the generated disc with the PlayStation's forms, with every form, and with bases given by
// hand, fewer and more than the first look compares at once.
TEST_F(PonteirosTest, EveryPathOfTheFirstLookProposesTheSame) {
    namespace caminhos = ponteiros::caminhos;
    struct Restaura {
        ~Restaura() { caminhos::usa(caminhos::disponiveis().back()); }
    } restaura;
    const DiscoGerado disco(pasta_);
    ponteiros::Opcoes todas;
    todas.formas.assign(std::begin(ponteiros::kFormas), std::end(ponteiros::kFormas));
    ponteiros::Opcoes algumasBases = todas;
    algumasBases.bases = {DiscoGerado::kBaseDoOverlay, 0x00400000, 0x06004000};
    ponteiros::Opcoes muitasBases;
    for (std::int64_t k = 1; k <= 10; ++k)
        muitasBases.bases.push_back(k * 0x100000);
    muitasBases.bases.push_back(DiscoGerado::kBaseDoOverlay);
    for (const ponteiros::Opcoes& opcoes : {ponteiros::Opcoes{}, todas, algumasBases, muitasBases}) {
        caminhos::usa(caminhos::escalar());
        const std::vector<Resumo> plano = resumo(disco.procura(opcoes));
        ASSERT_GE(plano.size(), 130u);
        for (const caminhos::Caminho& caminho : caminhos::disponiveis()) {
            caminhos::usa(caminho);
            EXPECT_EQ(resumo(disco.procura(opcoes)), plano)
                << caminho.nome << ", " << opcoes.formas.size() << " formas, "
                << opcoes.bases.size() << " bases";
        }
    }
}

// Each form with each kind of base: a table of six pointers is found, with its form and base,
// and nothing else; with the PlayStation's forms alone the big-endian ones are not.
TEST_F(PonteirosTest, EachFormAndKindOfBase) {
    const struct {
        const char* caso;
        Forma forma;
        std::int64_t base;
        std::vector<std::int64_t> dadas;
    } casos[] = {
        {"le32 absolute, its base inferred", Forma::Le32, 0x80123400, {}},
        {"le32 from the file's start", Forma::Le32, 0, {}},
        {"le32 from the table's start", Forma::Le32, -64, {}},
        {"le16 from the table's start", Forma::Le16, -64, {}},
        {"le16 from the file's start", Forma::Le16, 0, {}},
        {"le32 absolute outside main memory, its base given", Forma::Le32, 0x00400000, {0x00400000}},
        {"be32 absolute, its base given", Forma::Be32, 0x06004000, {0x06004000}},
        {"be32 from the table's start", Forma::Be32, -64, {}},
        {"be16 from the table's start", Forma::Be16, -64, {}},
    };
    for (const auto& c : casos) {
        const Tabela t(c.forma, c.base);
        const ArquivoSo arquivo(pasta_, t.c.bytes);
        std::vector<ponteiros::Espaco> espacos;
        for (const auto& [o, tamanho] : t.c.textos)
            espacos.push_back({arquivo.posicao(o), tamanho});
        std::vector<Resumo> esperados;
        for (const Conteudo::Posto& p : t.c.ponteiros)
            esperados.push_back({espacos[p.texto].offset, arquivo.posicao(p.deslocamento),
                                 std::string(ponteiros::nome(c.forma)), c.base, 6});
        ponteiros::Opcoes todas;
        todas.formas.assign(std::begin(ponteiros::kFormas), std::end(ponteiros::kFormas));
        todas.bases = c.dadas;
        EXPECT_EQ(resumo(arquivo.procura(espacos, todas)), esperados) << c.caso;

        ponteiros::Opcoes padrao;
        padrao.bases = c.dadas;
        const bool doPlayStation = c.forma == Forma::Le32 || c.forma == Forma::Le16;
        EXPECT_EQ(resumo(arquivo.procura(espacos, padrao)),
                  doPlayStation ? esperados : std::vector<Resumo>{})
            << c.caso;
    }
}

// More bases given by hand than the first look compares at once: each is still tried, the last
// of them too, on a table in a group of words of its own (nothing else there near a base).
TEST_F(PonteirosTest, EveryBaseGivenIsTriedHoweverMany) {
    constexpr std::int64_t kBase = 0x00A00000;
    Conteudo c;
    c.bytes.assign(64, '\xEE');
    for (int k = 0; k < 6; ++k)
        c.texto("Mensagem numero " + std::to_string(k));
    c.bytes.resize(256, '\xEE');
    for (std::size_t k = 0; k < 6; ++k)
        c.ponteiro(Forma::Le32, kBase, k);
    c.bytes.resize(512, '\xEE');
    const ArquivoSo arquivo(pasta_, c.bytes);
    std::vector<ponteiros::Espaco> espacos;
    for (const auto& [d, tamanho] : c.textos)
        espacos.push_back({arquivo.posicao(d), tamanho});
    ponteiros::Opcoes opcoes;
    for (std::int64_t k = 1; k <= 10; ++k)
        opcoes.bases.push_back(k * 0x100000);
    const std::vector<ponteiros::Ponteiro> achados = arquivo.procura(espacos, opcoes);
    ASSERT_EQ(achados.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(achados[k].deslocamento, c.ponteiros[k].deslocamento);
        EXPECT_EQ(achados[k].base, kBase);
    }
}

// Words that only look like pointers, beside a real table whose base is inferred: none of them
// is proposed.
TEST_F(PonteirosTest, WordsThatMatchByChanceAreNotProposed) {
    constexpr std::int64_t kBase = 0x80123400;
    Tabela t(Forma::Le32, kBase);
    // The first text's slot is larger than its text: a word in its padding is still text.
    const std::int64_t o0 = t.c.textos[0].first;
    const auto o = [&](std::size_t k) { return t.c.textos[k].first; };
    const struct {
        const char* caso;
        std::int64_t deslocamento;
        Forma forma;
        std::int64_t valor;
    } casos[] = {
        {"an address with another base, that explains one slot", 8, Forma::Le32,
         0x801A0000 + o(2)},
        {"an offset from the file's start, one slot", 16, Forma::Le32, o(4)},
        {"a 16-bit offset from where it stands, a table of one", 34, Forma::Le16, o(1) - 34},
        {"an address into a text, not at its start", 40, Forma::Le32, kBase + o(3) + 2},
        {"an address in the bytes of a slot", o0 + 20, Forma::Le32, kBase + o(5)},
    };
    for (const auto& c : casos)
        poe(t.c.bytes, c.deslocamento, c.forma, static_cast<std::uint32_t>(c.valor));
    const ArquivoSo arquivo(pasta_, t.c.bytes);
    std::vector<ponteiros::Espaco> espacos;
    for (const auto& [d, tamanho] : t.c.textos)
        espacos.push_back({arquivo.posicao(d), d == o0 ? 32 : tamanho});
    const std::vector<ponteiros::Ponteiro> achados = arquivo.procura(espacos, {});
    EXPECT_EQ(achados.size(), 6u);
    for (const ponteiros::Ponteiro& p : achados)
        EXPECT_EQ(p.base, kBase);
    for (const auto& c : casos)
        for (const ponteiros::Ponteiro& p : achados)
            EXPECT_NE(p.deslocamento, c.deslocamento) << c.caso;
}

// In a file past 1 MB, offsets a megabyte apart share the first look of the map of slot
// starts: a word that points a megabyte past a text points at nothing.
TEST_F(PonteirosTest, AWordAMegabytePastATextPointsAtNothing) {
    Tabela t(Forma::Le32, 0);
    t.c.bytes.resize((1 << 20) + 4096, '\xEE');
    poe(t.c.bytes, (1 << 20) + 64, Forma::Le32,
        static_cast<std::uint32_t>(t.c.textos[2].first + (1 << 20)));
    const ArquivoSo arquivo(pasta_, t.c.bytes);
    std::vector<ponteiros::Espaco> espacos;
    for (const auto& [d, tamanho] : t.c.textos)
        espacos.push_back({arquivo.posicao(d), tamanho});
    const std::vector<ponteiros::Ponteiro> achados = arquivo.procura(espacos, {});
    ASSERT_EQ(achados.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(achados[k].offset, espacos[k].offset);
        EXPECT_EQ(achados[k].deslocamento, t.c.ponteiros[k].deslocamento);
    }
}

// A pointer given by hand is read across a sector gap as a slot is, and refused when its value
// does not point at its slot or it cannot be read.
TEST_F(PonteirosTest, APointerByHandIsCheckedAgainstItsSlot) {
    constexpr std::int64_t kBase = 0x80100000;
    std::string bytes(2 * 2048, '\x11');
    bytes.replace(100, 6, std::string("HELLO") + '\0');
    poe(bytes, 2046, Forma::Le32, kBase + 100);  // its last two bytes in the next sector
    poe(bytes, 3002, Forma::Be16, 100);
    const ArquivoSo arquivo(pasta_, bytes);
    const disco::Mapa mapa(arquivo.arquivos);
    funcoes::ArquivoIso iso;
    iso.atribui(arquivo.imagem.string());
    iso.abreParaLer();
    const std::int64_t slot = arquivo.posicao(100);
    const std::int64_t noFim = arquivo.posicao(2046);

    const std::string esperados("\x64\x00\x10\x80", 4);
    EXPECT_EQ(ponteiros::bytesEm(iso, noFim, Forma::Le32), std::string(esperados.data(), 4));
    std::string seguidos(4, '\0');
    iso.le(noFim, seguidos.data(), 4);
    EXPECT_NE(seguidos, std::string(esperados.data(), 4));  // the gap lies between them
    EXPECT_EQ(ponteiros::confere(iso, mapa, slot, noFim, Forma::Le32, kBase),
              std::string(esperados.data(), 4));
    EXPECT_EQ(ponteiros::confere(iso, mapa, slot, arquivo.posicao(3002), Forma::Be16, 0),
              std::string("\x00\x64", 2));

    const struct {
        const char* caso;
        std::int64_t offset, posicao;
        Forma forma;
        std::int64_t base;
        std::string mensagem;
    } recusas[] = {
        {"another base", slot, noFim, Forma::Le32, kBase + 4,
         "O valor em " + std::to_string(noFim) +
             ", lido como le32, aponta para o deslocamento 96 de /A.BIN, não para o espaço de "
             "Offset " + std::to_string(slot) + " (deslocamento 100); nada foi acrescentado"},
        {"another form", slot, noFim, Forma::Le16, kBase,
         "O valor em " + std::to_string(noFim) + ", lido como le16, aponta para o deslocamento " +
             std::to_string(100 - kBase) + " de /A.BIN, não para o espaço de Offset " +
             std::to_string(slot) + " (deslocamento 100); nada foi acrescentado"},
        {"in the sector gap", slot, 2072 + 10, Forma::Le32, kBase,
         "A posição 2082 não fica na área de dados de um setor; ali não há ponteiro"},
        {"past the end of the image", slot, 2352 + 2070, Forma::Le32, kBase,
         "Um ponteiro em 4422 passaria do fim da imagem"},
        {"a slot in no file", 5000, noFim, Forma::Le32, kBase,
         "O espaço de Offset 5000 não fica em nenhum arquivo do disco; não há base que o aponte"},
    };
    for (const auto& r : recusas)
        EXPECT_EQ(teste::mensagemDe([&] {
                      ponteiros::confere(iso, mapa, r.offset, r.posicao, r.forma, r.base);
                  }),
                  r.mensagem)
            << r.caso;
}

// The catalogue's table: none until a pointer is stored, a search stored twice adds nothing
// the second time, and a pointer by hand only for a slot the catalogue has.
TEST_F(PonteirosTest, TheTableIsMadeWhenFirstUsed) {
    const std::string catalogo = (pasta_ / "traduz.dat").string();
    {
        teste::BancoDeTeste banco(catalogo);
        banco.entrada("port", 1000, "0", 10, "x");
        banco.entrada("Esp", 1000, "0", 10, "x");
        banco.entrada("Orig", 1000, "0", 10, "00");
    }
    const auto temTabela = [&] {
        return teste::BancoDeTeste(catalogo, false)
                   .valor("select count(*) from sqlite_master where name = 'ponteiros'") == "1";
    };
    EXPECT_TRUE(ponteiros::lista(catalogo).empty());
    EXPECT_EQ(ponteiros::grava(catalogo, {}), 0u);
    EXPECT_EQ(teste::mensagemDe([&] { ponteiros::remove(catalogo, 1000); }),
              "O catálogo não tem ponteiros do espaço de Offset 1000; nada foi removido");
    EXPECT_EQ(teste::mensagemDe([&] { ponteiros::acrescenta(catalogo, {2000, 3000, "le32", 0, "00"}); }),
              "O catálogo não tem espaço de Offset 2000; nada foi acrescentado");
    EXPECT_FALSE(temTabela());

    const std::vector<ponteiros::Registro> achados = {{1000, 5000, "le32", 0x8000F800, "E8030180"},
                                                      {1000, 6000, "le16", -16, "D803"}};
    EXPECT_EQ(ponteiros::grava(catalogo, achados), 2u);
    EXPECT_TRUE(temTabela());
    EXPECT_EQ(ponteiros::grava(catalogo, achados), 0u);
    EXPECT_EQ(ponteiros::lista(catalogo), achados);
    EXPECT_EQ(teste::BancoDeTeste(catalogo, false)
                  .valor("select group_concat(\"Offset\" || ' ' || \"Posicao\" || ' ' || \"Forma\" "
                         "|| ' ' || \"Base\" || ' ' || \"Original\", ';') from ponteiros"),
              "1000 5000 le32 2147547136 E8030180;1000 6000 le16 -16 D803");

    // A search is stored all or nothing: a row the catalogue refuses leaves the others out too.
    teste::BancoDeTeste(catalogo, false)
        .executa("create trigger recusa before insert on ponteiros when new.\"Posicao\" = 9000 "
                 "begin select raise(abort, 'recusado'); end");
    EXPECT_FALSE(teste::mensagemDe([&] {
                     ponteiros::grava(catalogo, {{1000, 8000, "le32", 0, "00"},
                                                 {1000, 9000, "le32", 0, "00"}});
                 }).empty());
    EXPECT_EQ(ponteiros::lista(catalogo), achados);

    // By hand over a stored one: the new form and base replace the old.
    ponteiros::acrescenta(catalogo, {1000, 6000, "be16", 0, "03D8"});
    EXPECT_EQ(ponteiros::lista(catalogo, 1000).back(),
              (ponteiros::Registro{1000, 6000, "be16", 0, "03D8"}));
    EXPECT_TRUE(ponteiros::lista(catalogo, 999).empty());
    EXPECT_EQ(teste::mensagemDe([&] { ponteiros::remove(catalogo, 1000, 7000); }),
              "O catálogo não tem ponteiro do espaço de Offset 1000 em 7000; nada foi removido");
    EXPECT_EQ(ponteiros::remove(catalogo, 1000, 6000), 1u);
    EXPECT_EQ(ponteiros::remove(catalogo, 1000), 1u);
    EXPECT_TRUE(ponteiros::lista(catalogo).empty());
}

}  // namespace
