// How well the scan finds: images of known slots, in tables as games keep them, between
// stretches of random bytes, zero fill, machine code and pointer tables. Each find is scored
// against the slots put there: the share of the slots of four characters or more found at their
// exact place and kind, the share of finds that are slots, and the share of found slots whose
// budget is their text and its padding. The figures are printed for the default minimum and
// its neighbours.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>

#include "iso_teste.h"
#include "temporario.h"
#include "texto/descoberta.h"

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

class Gerador {
public:
    explicit Gerador(std::uint32_t semente) : g_(semente) {}

    // About `tamanho` data bytes of stretches of each sort, in a random order.
    void preenche(std::size_t tamanho) {
        while (dados_.size() < tamanho) {
            switch (ate(9)) {
                case 0:
                case 1:
                    ruido(ate(4096) + 16);
                    break;
                case 2:
                    dados_.append(ate(2048) + 4, '\0');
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

private:
    std::uint32_t ate(std::uint32_t n) { return g_() % n; }

    void ruido(std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            dados_ += static_cast<char>(g_());
    }
    void palavra(std::uint32_t w) {
        for (int b = 0; b < 4; ++b)
            dados_ += static_cast<char>(w >> (8 * b));
    }
    // Little-endian MIPS: stack frames, loads and stores, calls, immediates, branches.
    void codigo(std::size_t palavras) {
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
    void ponteiros(std::size_t n) {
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
        dados_.append((4 - dados_.size() % 4) % 4, '\0');  // the table itself is aligned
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
            reais_[static_cast<std::int64_t>(dados_.size())] = {
                tipo, caracteres, static_cast<std::int32_t>(texto.size() + preenchimento - 1)};
            dados_ += texto;
            dados_.append(preenchimento, '\0');
        }
    }

    std::mt19937 g_;
    std::string dados_;
    std::map<std::int64_t, Real> reais_;
};

struct Medida {
    int reais = 0, achadosReais = 0;  // slots of four characters or more, and those found
    int achados = 0, certos = 0;      // finds, and those that are slots
    int orcamentos = 0;               // found slots whose budget is right
    double cobertura() const { return double(achadosReais) / reais; }
    double precisao() const { return double(certos) / achados; }
    double orcamento() const { return double(orcamentos) / certos; }
    Medida& operator+=(const Medida& m) {
        reais += m.reais, achadosReais += m.achadosReais, achados += m.achados;
        certos += m.certos, orcamentos += m.orcamentos;
        return *this;
    }
};

class DescobertaMedidaTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSementes[] = {1, 2, 3};

    static void SetUpTestSuite() {
        for (std::uint32_t semente : kSementes) {
            Gerador gerador(semente);
            gerador.preenche(4 << 20);
            imagens_.push_back({gerador.reais(), teste::imagemBruta(gerador.dados())});
        }
    }

    Medida mede(const descoberta::Opcoes& opcoes, int tipo) {
        Medida total;
        for (const auto& [reais, bruto] : imagens_) {
            teste::gravaArquivo(pasta_ / "medida.bin", bruto);
            funcoes::ArquivoIso iso;
            iso.atribui((pasta_ / "medida.bin").string());
            iso.abreParaLer();
            Medida m;
            for (const auto& [dado, real] : reais)
                if (real.tipo == tipo && real.caracteres >= 4) ++m.reais;
            descoberta::procura(iso, std::nullopt, opcoes, [&](const descoberta::Achado& a) {
                if (a.tipo != tipo) return;
                ++m.achados;
                const auto real = reais.find(funcoes::posicaoNosDados(a.offset));
                if (real == reais.end() || real->second.tipo != a.tipo) return;
                ++m.certos;
                if (real->second.caracteres >= 4) ++m.achadosReais;
                if (real->second.tamanho == a.tamanho) ++m.orcamentos;
            });
            total += m;
        }
        return total;
    }

    inline static std::vector<std::pair<std::map<std::int64_t, Real>, std::string>> imagens_;
    teste::PastaTemporaria pasta_;
};

TEST_F(DescobertaMedidaTest, MostSlotsAreFoundAndMostFindsAreSlots) {
    for (int tipo : {0, 1}) {
        const int padrao =
            tipo == 0 ? descoberta::kMinimoByteSimples : descoberta::kMinimoDuploByte;
        for (int minimo : {padrao - 1, padrao, padrao + 1}) {
            descoberta::Opcoes opcoes;
            opcoes.minimo = minimo;
            const Medida m = mede(opcoes, tipo);
            std::printf(
                "tipo %d, minimo %d: %d de %d espacos de 4+ caracteres achados (%.1f%%); "
                "%d de %d achados sao espacos (%.1f%%); orcamento certo em %.1f%%\n",
                tipo, minimo, m.achadosReais, m.reais, 100 * m.cobertura(), m.certos, m.achados,
                100 * m.precisao(), 100 * m.orcamento());
            if (minimo != padrao) continue;
            EXPECT_GE(m.cobertura(), 0.95) << "tipo " << tipo;
            EXPECT_GE(m.precisao(), 0.90) << "tipo " << tipo;
            EXPECT_GE(m.orcamento(), 0.90) << "tipo " << tipo;
        }
    }
}

}  // namespace
