// How well the scan finds: images of known slots, in tables as games keep them, between
// stretches of random bytes, zero fill, machine code and pointer tables; and game-like volumes
// besides: a script of Shift-JIS text with kanji and punctuation, a script of lines between
// control bytes (short ones among them), tables of fixed-width fields,
// records of a name and its binary fields (prices, stats), long zero runs after a file's last
// text, images of 4, 8 and 16-bit pixels, code with the developer's messages (formats, paths,
// file names) and a licence text in the system area. Each find is scored against the slots put
// there: the share of the slots of four characters or more found at their exact place and kind
// (and with their exact budget), the share of finds that are slots, the share of found slots
// whose budget is their text and its padding, and the finds on a slot whose budget covers a
// byte of the game's data. Finds marked unlikely (what --gravar leaves out) are counted apart
// and are no finds for the rest. The figures are printed for the default minimum and its
// neighbours.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>

#include "iso_teste.h"
#include "temporario.h"
#include "texto/descoberta.h"
#include "texto/descoberta_caminhos.h"

namespace {

// A slot put into the data: its data-byte position, kind, characters and budget.
struct Real {
    int tipo;
    int caracteres;
    std::int32_t tamanho;
};

const char* const kPalavras[] = {
    "Press",  "START",  "Save",   "Load",   "game",    "Memory",   "card",      "slot",
    "Are",    "you",    "sure",   "Yes",    "No",      "Continue", "Options",   "Sound",
    "Stereo", "Mono",   "Attack", "Defend", "Item",    "Magic",    "Potion",    "Ether",
    "HP",     "MP",     "Level",  "Lv",     "EXP",     "Gold",     "Equip",     "Status",
    "Quit",   "Return", "to",     "the",    "title",   "screen",   "Data",      "saved",
    "not",    "found",  "Insert", "a",      "Please",  "wait",     "Loading",   "Now",
    "of",     "and",    "Hero",   "King",   "Castle",  "Sword",    "Shield",    "is",
    "in",     "your",   "party",  "joined", "learned", "obtained", "Vibration", "On",
    "Off",    "Back",   "Select", "file",   "New",     "Game",     "over",      "Try",
    "again",  "Poison", "Sleep"};
const char kFinais[] = {'.', '!', '?', ':', '\0', '\0', '\0'};

// What a byte of a generated image is: free (zero fill), of a slot (its budget), or of
// something else that no budget may cover (noise, code, a record's values, a terminator).
enum Papel : std::uint8_t { kLivre, kDoEspaco, kDado };

class Gerador {
public:
    explicit Gerador(std::uint32_t semente) : g_(semente) {}

    // About `tamanho` data bytes as a game's volume holds them, the stretches in a random order.
    void preencheComoJogo(std::size_t tamanho) {
        licenca();
        bool grande = false;  // one zero run of a megabyte, past what a catalogue holds
        while (dados_.size() < tamanho) {
            switch (ate(15)) {
                case 0:
                    ruido(ate(4096) + 16);
                    break;
                case 1:
                case 2:
                    codigo(ate(1024) + 16);
                    break;
                case 3:
                    ponteiros(ate(256) + 4);
                    break;
                case 4:
                case 5:
                case 6:
                    roteiro(ate(24) + 4);
                    break;
                case 7:
                case 8:
                    campos(ate(29) + 4);
                    break;
                case 9:
                    registros(ate(21) + 4);
                    break;
                case 10:
                    pixels(ate(8192) + 256);
                    break;
                case 11:
                    depuracao(ate(6) + 1);
                    break;
                case 12:
                    entreCodigos(ate(24) + 4);
                    break;
                default:
                    tabela(ate(12) + 1);
                    break;
            }
            // The end of a file: its last text, then zeros up to the next one.
            if (ate(6) == 0) {
                alinha();
                zeros(!grande && dados_.size() > tamanho / 2 ? (grande = true, 1 << 20)
                                                             : ate(16384) + 64);
            }
        }
    }

    // About `tamanho` data bytes of stretches of each sort, in a random order.
    void preenche(std::size_t tamanho) {
        while (dados_.size() < tamanho) {
            switch (ate(9)) {
                case 0:
                case 1:
                    ruido(ate(4096) + 16);
                    break;
                case 2:
                    zeros(ate(2048) + 4);
                    break;
                case 3:
                case 4:
                    codigo(ate(1024) + 16);
                    break;
                case 5:
                    ponteiros(ate(256) + 4);
                    break;
                default:
                    tabela(ate(12) + 1);
                    break;
            }
        }
    }

    const std::string& dados() const { return dados_; }
    const std::map<std::int64_t, Real>& reais() const { return reais_; }
    const std::vector<Papel>& papeis() const { return papeis_; }

private:
    std::uint32_t ate(std::uint32_t n) { return g_() % n; }

    // Appends `bytes` of the role `papel`.
    void poe(const std::string& bytes, Papel papel) {
        dados_ += bytes;
        papeis_.resize(dados_.size(), papel);
    }
    void zeros(std::size_t n) { poe(std::string(n, '\0'), kLivre); }
    void alinha() { zeros((4 - dados_.size() % 4) % 4); }
    // A slot: `texto` with `caracteres`, its budget `tamanho`, then its terminator.
    void espaco(int tipo, const std::string& texto, int caracteres, std::size_t tamanho) {
        reais_[static_cast<std::int64_t>(dados_.size())] = {tipo, caracteres,
                                                            static_cast<std::int32_t>(tamanho)};
        std::string bytes = texto;
        bytes.resize(tamanho + 1, '\0');
        dados_ += bytes;
        papeis_.resize(dados_.size() - 1, kDoEspaco);
        papeis_.push_back(kLivre);
    }

    void ruido(std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k)
            s += static_cast<char>(g_());
        poe(s, kDado);
    }
    void palavra(std::uint32_t w) {
        std::string s;
        for (int b = 0; b < 4; ++b)
            s += static_cast<char>(w >> (8 * b));
        poe(s, kDado);
    }
    // Little-endian MIPS: stack frames, loads and stores, calls, immediates, branches.
    void codigo(std::size_t palavras) {
        alinha();
        while (palavras--) {
            const auto r = static_cast<std::uint32_t>(g_()), rs = r >> 27, rt = (r >> 22) & 31,
                       imm = static_cast<std::uint32_t>(g_()) & 0xFFFF;
            const auto alvo = static_cast<std::uint32_t>(g_()) & 0x3FFFFFF;
            const std::array<std::uint32_t, 10> modelos = {
                0x27BD0000 | imm,                               // addiu sp
                0xAFA00000 | rt << 16 | (imm & 0xFC),           // sw to the stack
                0x8FA00000 | rt << 16 | (imm & 0xFC),           // lw from the stack
                0x03E00008,                                     // jr ra
                0x00000000,                                     // nop
                0x0C000000 | alvo,                              // jal
                0x3C000000 | rt << 16 | 0x8000 | (imm & 0xFF),  // lui of an address
                0x24000000 | rs << 21 | rt << 16 | imm,         // addiu
                rs << 21 | rt << 16 | (r & 31) << 11 | 0x21,    // addu
                0x14000000 | rs << 21 | rt << 16 | imm,         // bne
            };
            palavra(modelos[ate(modelos.size())]);
        }
    }
    // The system area of a disc: zeros, and the licence text in its fifth sector.
    void licenca() {
        zeros(4 * 2048);
        poe("          Licensed  by          Remendo Entertainment Inc.  for Europe", kDado);
        zeros(16 * 2048 - dados_.size());
    }
    // An image of `n` pixels of 4, 8 or 16 bits: rows of runs of a few colours of its palette,
    // the first of them (the transparent one) zero now and then.
    void pixels(std::size_t n) {
        const std::uint32_t bits = std::array<std::uint32_t, 3>{4, 8, 16}[ate(3)];
        std::vector<std::uint32_t> paleta(ate(6) + 2);
        for (std::uint32_t& cor : paleta)
            cor = static_cast<std::uint32_t>(g_()) & ((1u << bits) - 1);
        if (ate(2)) paleta[0] = 0;
        std::vector<std::uint32_t> pontos;
        while (pontos.size() < n)
            pontos.resize(std::min<std::size_t>(n, pontos.size() + ate(24) + 1),
                          paleta[ate(static_cast<std::uint32_t>(paleta.size()))]);
        std::string s;
        for (std::size_t k = 0; k < pontos.size(); ++k)
            if (bits == 4 && k % 2 == 1)
                s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) | pontos[k] << 4);
            else if (bits == 16)
                s += static_cast<char>(pontos[k]), s += static_cast<char>(pontos[k] >> 8);
            else
                s += static_cast<char>(pontos[k]);
        alinha();
        poe(s, kDado);
    }
    // Code with the strings of its messages to the developer: formats, paths, file names.
    void depuracao(std::uint32_t n) {
        static const char* const kMensagens[] = {
            "%s(%d): assertion failed: %s",
            "C:\\PSX\\SRC\\BATTLE.C",
            "D:\\WORK\\MENU\\main.c",
            "/home/dev/game/src/field.c",
            "sound.c",
            "memcard.cpp",
            "__main",
            "Error in %s at line %d",
            "addr=%08X size=%x",
            "ptr 0x%p",
            "DrawSync timeout (%d)",
            "LoadImage[%d] failed",
            "%s: out of memory",
        };
        while (n--) {
            codigo(ate(256) + 16);
            std::string m = kMensagens[ate(std::size(kMensagens))];
            m.resize((m.size() | 3) + 1, '\0');
            poe(m, kDado);
        }
    }
    void ponteiros(std::size_t n) {
        alinha();
        while (n--)
            palavra(0x80010000 | (g_() & 0xFFFFC));
    }

    std::string textoSimples() {
        std::string s;
        const bool maiusculas = ate(3) == 0;
        const std::uint32_t frases = ate(5) == 0 ? 2 : 1;
        for (std::uint32_t f = 0; f < frases; ++f) {
            if (f) s += '\n';
            const std::uint32_t palavras = ate(6) + 1;
            for (std::uint32_t k = 0; k < palavras; ++k) {
                if (k) s += ' ';
                std::string p = kPalavras[ate(std::size(kPalavras))];
                if (maiusculas)
                    for (char& c : p)
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                s += p;
            }
            if (ate(6) == 0) s += " " + std::to_string(ate(1000));
            if (const char fim = kFinais[ate(std::size(kFinais))]) s += fim;
        }
        return s;
    }
    // Kana mostly, with full-width letters and digits, punctuation and line breaks.
    std::pair<std::string, int> textoDuplo() {
        std::string s;
        const std::uint32_t n = ate(16) + 1;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t sorte = ate(20);
            if (sorte < 9) {
                s += '\x82', s += static_cast<char>(0xA0 + ate(0x52));  // hiragana
            } else if (sorte < 15) {
                s += '\x83', s += static_cast<char>(0x40 + ate(0x57));  // katakana
            } else if (sorte < 17) {
                s += '\x82', s += static_cast<char>(0x60 + ate(26));  // capitals
            } else if (sorte < 18) {
                s += '\x82', s += static_cast<char>(0x4F + ate(10));  // digits
            } else if (sorte < 19 || k == 0 || k + 1 == n) {
                const char pontuacao[] = {'\x42', '\x48', '\x49', '\x5B', '\x46', '\x69', '\x6A'};
                s += '\x81', s += pontuacao[ate(std::size(pontuacao))];
            } else {
                s += '\n';
            }
        }
        return {s, static_cast<int>(n)};
    }

    // Texts one after the other, each ending in zeros up to a multiple of four bytes, as a
    // compiler lays out its strings.
    void tabela(std::uint32_t textos) {
        const int tipo = static_cast<int>(ate(2));
        alinha();  // the table itself is aligned
        while (textos--) {
            std::string texto;
            int caracteres;
            if (tipo == 0) {
                texto = textoSimples();
                caracteres = static_cast<int>(texto.size());
            } else {
                std::tie(texto, caracteres) = textoDuplo();
            }
            const std::size_t preenchimento = 4 - texto.size() % 4;
            espaco(tipo, texto, caracteres, texto.size() + preenchimento - 1);
        }
    }

    // A pair of Shift-JIS: a kanji of the first or second level.
    std::string kanji() {
        const auto lider = static_cast<char>(ate(2) ? 0x89 + ate(0x17) : 0xE0 + ate(0x0B));
        auto segundo = static_cast<char>(0x40 + ate(0xBC));
        if (segundo == '\x7F') segundo = '\x80';
        return {lider, segundo};
    }
    // A line of dialogue: kana and kanji, the punctuation of Japanese text (、。「」…！？ー),
    // line breaks; some lines start with kanji or a quote.
    std::pair<std::string, int> falaDupla() {
        std::string s;
        const std::uint32_t n = ate(36) + 4;
        const std::uint32_t inicio = ate(4);
        if (inicio == 0) s += "\x81\x75";  // 「
        for (std::uint32_t k = s.empty() ? 0 : 1; k < n; ++k) {
            const std::uint32_t sorte = k == 0 && inicio == 1 ? 0 : ate(40);
            if (sorte < 10) {
                s += kanji();
            } else if (sorte < 30) {
                s += '\x82', s += static_cast<char>(0x9F + ate(0x53));  // hiragana
            } else if (sorte < 34) {
                s += '\x83', s += static_cast<char>(0x40 + ate(0x56));  // katakana
            } else if (sorte < 39 && k + 1 < n) {
                const char marcas[] = {'\x41', '\x42', '\x63', '\x5B', '\x45', '\x48', '\x49'};
                s += '\x81', s += marcas[ate(std::size(marcas))];
            } else if (k > 0 && k + 1 < n && s.back() != '\n') {
                s += '\n';
            } else {
                s += '\x82', s += static_cast<char>(0xA0 + ate(0x50));
            }
        }
        const char finais[] = {'\x42', '\x49', '\x48', '\x76'};  // 。！？」
        s += '\x81', s += finais[ate(std::size(finais))];
        return {s, static_cast<int>(n) + 1};
    }
    // The script of a scene: lines of one kind, each ending in its terminator; a compiler's
    // strings, aligned to 4 bytes, or packed one after the other.
    void roteiro(std::uint32_t falas) {
        const int tipo = static_cast<int>(ate(3) != 0);
        const bool alinhado = ate(2);
        alinha();
        while (falas--) {
            std::string texto;
            int caracteres;
            if (tipo == 0) {
                texto = textoSimples();
                caracteres = static_cast<int>(texto.size());
            } else {
                std::tie(texto, caracteres) = falaDupla();
            }
            if (alinhado)
                espaco(tipo, texto, caracteres, texto.size() + 3 - texto.size() % 4);
            else
                espaco(tipo, texto, caracteres, texto.size());
        }
        // The scene ends aligned: the last line has that padding too.
        const std::size_t antes = dados_.size();
        alinha();
        std::prev(reais_.end())->second.tamanho += static_cast<std::int32_t>(dados_.size() - antes);
    }

    // A script whose lines each start and end with a control byte of its own, one after the
    // other, with no terminator: long lines, and short ones of a word or two ("a Tent").
    void entreCodigos(std::uint32_t falas) {
        const auto abre = static_cast<char>(1 + ate(9));
        const auto fecha = ate(4) == 0 ? abre : static_cast<char>(0x0C + ate(20));
        const std::string a(1, abre), f(1, fecha);
        poe(a, kDado);
        while (falas--) {
            std::string texto;
            if (ate(3) == 0) {
                texto = textoSimples();
            } else {
                do
                    texto = kPalavras[ate(std::size(kPalavras))];
                while (texto.size() < 3 || texto.size() > 6);
                if (ate(2)) texto = "a " + texto;
            }
            reais_[static_cast<std::int64_t>(dados_.size())] = {
                0, static_cast<int>(texto.size()), static_cast<std::int32_t>(texto.size())};
            poe(texto, kDoEspaco);
            poe(falas && abre != fecha ? f + a : f, kDado);
        }
    }

    // A name for a table: single-byte words, or katakana with a kanji now and then.
    std::pair<std::string, int> nome(int tipo, std::size_t largura) {
        std::string s;
        int caracteres = 0;
        if (tipo == 0) {
            const std::uint32_t palavras = ate(2) + 1;
            for (std::uint32_t k = 0; k < palavras; ++k) {
                std::string p = kPalavras[ate(std::size(kPalavras))];
                p[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
                if (s.size() + p.size() + 1 > largura - 1) break;
                s += (k ? " " : "") + p;
            }
            if (s.empty()) s = std::string("Slime").substr(0, largura - 1);
            return {s, static_cast<int>(s.size())};
        }
        const std::size_t n = std::max<std::size_t>(2, ate(static_cast<std::uint32_t>(largura / 2)));
        for (std::size_t k = 0; k < n && s.size() + 2 <= largura - 1; ++k, ++caracteres) {
            if (ate(6) == 0)
                s += kanji();
            else
                s += '\x83', s += static_cast<char>(0x40 + ate(0x56));
        }
        return {s, caracteres};
    }
    // A table of fixed-width fields: names padded with spaces, zeros or wide spaces to the
    // field's width.
    void campos(std::uint32_t n) {
        const int tipo = static_cast<int>(ate(2));
        const std::size_t larguras[] = {8, 10, 12, 16, 20, 24};
        const std::size_t largura = larguras[ate(std::size(larguras))];
        const std::string preenchimentos[] = {" ", std::string(1, '\0'), "\x81\x40"};
        const std::string& preenche = preenchimentos[ate(tipo == 1 ? 3 : 2)];
        alinha();
        while (n--) {
            auto [texto, caracteres] = nome(tipo, largura);
            while (texto.size() + preenche.size() <= largura)
                texto += preenche;
            texto.resize(largura, preenche[0] == '\0' ? '\0' : ' ');
            reais_[static_cast<std::int64_t>(dados_.size())] = {
                tipo, caracteres, static_cast<std::int32_t>(largura)};
            poe(texto, kDoEspaco);
        }
    }
    // Records of a name in a field of its own, then the values a game keeps with it: a price
    // (zero now and then, or a multiple of 256) and two stats.
    void registros(std::uint32_t n) {
        const int tipo = static_cast<int>(ate(2));
        const std::size_t larguras[] = {12, 16, 20};
        const std::size_t largura = larguras[ate(std::size(larguras))];
        alinha();
        while (n--) {
            const auto [texto, caracteres] = nome(tipo, largura);
            espaco(tipo, texto, caracteres, largura - 1);
            const std::uint32_t sorte = ate(10);
            const std::uint32_t preco = sorte == 0 ? 0 : sorte < 3 ? (ate(200) + 1) << 8 : ate(9999);
            palavra(preco);
            palavra(ate(1000) | ate(1000) << 16);
        }
    }

    std::mt19937 g_;
    std::string dados_;
    std::vector<Papel> papeis_;
    std::map<std::int64_t, Real> reais_;
};

struct Medida {
    int reais = 0, achadosReais = 0;  // slots of four characters or more, and those found
    int exatos = 0;                   // of those, found with their exact budget
    int achados = 0, certos = 0;      // finds, and those that are slots
    int orcamentos = 0;               // found slots whose budget is right
    int nocivos = 0;                  // finds on a slot whose budget covers a byte of data
    int improvaveis = 0;              // finds marked as unlikely text, left out of the rest
    double cobertura() const { return double(achadosReais) / reais; }
    double exatidao() const { return double(exatos) / reais; }
    double precisao() const { return double(certos) / achados; }
    double orcamento() const { return double(orcamentos) / certos; }
    Medida& operator+=(const Medida& m) {
        reais += m.reais, achadosReais += m.achadosReais, exatos += m.exatos;
        achados += m.achados, certos += m.certos, orcamentos += m.orcamentos;
        nocivos += m.nocivos, improvaveis += m.improvaveis;
        return *this;
    }
};

// A generated image: its slots, the role of each of its data bytes, and its raw sectors.
struct Imagem {
    std::map<std::int64_t, Real> reais;
    std::vector<Papel> papeis;
    std::string bruto;
};

class DescobertaMedidaTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSementes[] = {1, 2, 3};

    static void SetUpTestSuite() {
        for (std::uint32_t semente : kSementes) {
            Gerador gerador(semente);
            gerador.preenche(4 << 20);
            imagens_.push_back(
                {gerador.reais(), gerador.papeis(), teste::imagemBruta(gerador.dados())});
            Gerador jogo(100 + semente);
            jogo.preencheComoJogo(6 << 20);
            volumes_.push_back({jogo.reais(), jogo.papeis(), teste::imagemBruta(jogo.dados())});
        }
    }

    Medida mede(const std::vector<Imagem>& lista, const descoberta::Opcoes& opcoes, int tipo) {
        Medida total;
        for (const Imagem& imagem : lista) {
            const auto& reais = imagem.reais;
            teste::gravaArquivo(pasta_ / "medida.bin", imagem.bruto);
            funcoes::ArquivoIso iso;
            iso.atribui((pasta_ / "medida.bin").string());
            iso.abreParaLer();
            Medida m;
            for (const auto& [dado, real] : reais)
                if (real.tipo == tipo && real.caracteres >= 4) ++m.reais;
            descoberta::procura(iso, std::nullopt, opcoes, [&](const descoberta::Achado& a) {
                if (a.tipo != tipo) return;
                if (!a.provavel) {  // what a catalogue is not given unless asked
                    ++m.improvaveis;
                    return;
                }
                ++m.achados;
                const std::int64_t inicio = funcoes::posicaoNosDados(a.offset);
                bool noEspaco = false, noDado = false;
                for (std::int64_t d = inicio; d < inicio + a.tamanho; ++d) {
                    const Papel p = d < static_cast<std::int64_t>(imagem.papeis.size())
                                        ? imagem.papeis[static_cast<std::size_t>(d)]
                                        : kLivre;
                    noEspaco = noEspaco || p == kDoEspaco;
                    noDado = noDado || p == kDado;
                }
                if (noEspaco && noDado) ++m.nocivos;
                const auto real = reais.find(inicio);
                if (real == reais.end() || real->second.tipo != a.tipo) return;
                ++m.certos;
                const bool exato = real->second.tamanho == a.tamanho;
                if (real->second.caracteres >= 4) ++m.achadosReais, m.exatos += exato;
                if (exato) ++m.orcamentos;
            });
            total += m;
        }
        return total;
    }

    // The figures of both kinds for the default minimum and its neighbours, printed; the aims
    // asserted at the default, with at most one find in `umEm` whose budget covers a byte of
    // data (none when 0).
    void medeEConfere(const std::vector<Imagem>& lista, const char* nome, int umEm) {
        for (int tipo : {0, 1}) {
            const int padrao =
                tipo == 0 ? descoberta::kMinimoByteSimples : descoberta::kMinimoDuploByte;
            for (int minimo : {padrao - 1, padrao, padrao + 1}) {
                descoberta::Opcoes opcoes;
                opcoes.minimo = minimo;
                const Medida m = mede(lista, opcoes, tipo);
                std::printf(
                    "%s, tipo %d, minimo %d: %d de %d espacos de 4+ caracteres achados (%.1f%%), "
                    "%d com o orcamento exato (%.1f%%); %d de %d achados sao espacos (%.1f%%); "
                    "orcamento certo em %.1f%%; %d orcamento(s) sobre dados; %d improvavel(is)\n",
                    nome, tipo, minimo, m.achadosReais, m.reais, 100 * m.cobertura(), m.exatos,
                    100 * m.exatidao(), m.certos, m.achados, 100 * m.precisao(),
                    100 * m.orcamento(), m.nocivos, m.improvaveis);
                if (minimo != padrao) continue;
                EXPECT_GE(m.cobertura(), 0.95) << nome << ", tipo " << tipo;
                EXPECT_GE(m.exatidao(), 0.95) << nome << ", tipo " << tipo;
                EXPECT_GE(m.precisao(), 0.90) << nome << ", tipo " << tipo;
                EXPECT_GE(m.orcamento(), 0.90) << nome << ", tipo " << tipo;
                if (umEm == 0)
                    EXPECT_EQ(m.nocivos, 0) << nome << ", tipo " << tipo;
                else
                    EXPECT_LE(m.nocivos * umEm, m.achados) << nome << ", tipo " << tipo;
            }
        }
    }

    inline static std::vector<Imagem> imagens_, volumes_;
    teste::PastaTemporaria pasta_;
};

// The random bytes before a table may read as the start of its first text, as the same bytes
// would be in a game: an all-capital word with an accented capital glued to a byte of code
// (`\xAF` then `D\xDDK` before `NEW LOAD`, as `M\xDASICA` would be), or a kanji and a katakana
// at a multiple of 4 after a control byte (as a record's name after its stats). Such a start
// keeps its bytes: one find in ten thousand at most.
TEST_F(DescobertaMedidaTest, MostSlotsAreFoundAndMostFindsAreSlots) {
    medeEConfere(imagens_, "imagens", 10000);
}

TEST_F(DescobertaMedidaTest, OnAGameLikeVolumeTooAndNoBudgetCoversItsData) {
    medeEConfere(volumes_, "volume de jogo", 0);
}

// Every path of the processor that runs the tests finds on the generated images what the plain
// path finds, for minimums below, at and above the defaults and with control codes.
TEST_F(DescobertaMedidaTest, EveryVectorPathFindsWhatThePlainPathFinds) {
    namespace caminhos = descoberta::caminhos;
    using Resumo = std::tuple<std::int64_t, int, std::int32_t, std::size_t, bool>;
    const auto achados = [&](const Imagem& imagem, const descoberta::Opcoes& opcoes) {
        teste::gravaArquivo(pasta_ / "caminhos.bin", imagem.bruto);
        funcoes::ArquivoIso iso;
        iso.atribui((pasta_ / "caminhos.bin").string());
        iso.abreParaLer();
        std::vector<Resumo> lista;
        descoberta::procura(iso, std::nullopt, opcoes, [&](const descoberta::Achado& a) {
            lista.emplace_back(a.offset, a.tipo, a.tamanho, a.bytesDoTexto, a.provavel);
        });
        return lista;
    };
    std::vector<descoberta::Opcoes> escolhas(4);
    escolhas[1].minimo = 1;
    escolhas[2].minimo = 6;
    escolhas[3].codigos.marcaAtiva();
    escolhas[3].codigos.define({"espera", "\xFF\x01", true, true});
    escolhas[3].codigos.define({"cor", "\x1B", true, false});
    const auto lista = caminhos::disponiveis();
    // An image of each kind: the others are made alike, and a sanitized build scans slowly.
    for (const Imagem* imagem : {&imagens_.front(), &volumes_.front()})
        for (std::size_t e = 0; e < escolhas.size(); ++e) {
            caminhos::usa(caminhos::escalar());
            const auto plano = achados(*imagem, escolhas[e]);
            ASSERT_GT(plano.size(), 1000u);
            for (std::size_t c = 1; c < lista.size(); ++c) {
                caminhos::usa(lista[c]);
                EXPECT_TRUE(achados(*imagem, escolhas[e]) == plano)
                    << lista[c].nome << (imagem == &volumes_.front() ? ", volume" : ", imagens")
                    << ", escolha " << e;
            }
        }
    caminhos::usa(lista.back());
}

}  // namespace
