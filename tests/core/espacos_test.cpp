// Slots added and removed by hand or from a scan, over a small raw image and a real catalogue:
// what lands in port, Esp and Orig, what is refused, and that a refusal or a failure leaves the
// three tables as they were.
#include "trabalho/espacos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogo_teste.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "erros.h"
#include "iso_teste.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

// The data bytes of the image: three sectors of '.', with a few runs to find again.
std::string dadosDaImagem() {
    std::string dados(3 * funcoes::kTamanhoDados, '.');
    const auto poe = [&](std::size_t dado, std::string_view bytes) {
        dados.replace(dado, bytes.size(), bytes);
    };
    poe(0, "DISCO");                                    // raw 24, the first data byte
    poe(100, "HELLO WORLD");                            // raw 124
    poe(200, std::string_view("\x00\xFF\x7F\x80", 4));  // raw 224
    poe(2040, "ABCDEFGHIJKLMNOP");  // raw 2064: the last 8 of sector 0, the first 8 of sector 1
    poe(4096, "MENU");              // raw 4728, the first data byte of sector 2
    poe(6140, "FIM!");              // raw 6772, the last data bytes of the image
    return dados;
}

// A workspace: the image (three raw Mode 2 sectors), open, and a catalogue with two slots in
// each of port, Esp and Orig: A at Offset 524 (data bytes 500..509) and B at 2384 (data bytes
// 2056..2061, in sector 1).
class Ambiente {
public:
    Ambiente() {
        teste::gravaArquivo(caminhoDaImagem(), teste::imagemBruta(dadosDaImagem()));
        teste::BancoDeTeste banco(catalogo());
        for (auto [tabela, a, b] :
             {std::tuple{"port", "TRADUZIDO", "FIM"}, std::tuple{"Esp", "TRADUCIDO", "FIN"},
              std::tuple{"Orig", "2E2E2E2E2E2E2E2E2E2E", "2E2E2E2E2E2E"}}) {
            banco.entrada(tabela, 524, "0", 10, a);
            banco.entrada(tabela, 2384, "1", 6, b);
        }
        abreImagem();
    }
    ~Ambiente() { imagem().fecha(); }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

    // The image that adding one slot reads its bytes from, and that call: the one place that
    // says how the image reaches it.
    funcoes::ArquivoIso& imagem() { return imagem_; }
    void abreImagem() {
        imagem().atribui(caminhoDaImagem().string());
        imagem().abreParaLer();
    }
    void acrescentaUm(const espacos::Novo& novo, bool sobrepor = false) {
        acrescentaUmEm(catalogo(), novo, sobrepor);
    }
    void acrescentaUmEm(const std::string& arquivoCatalogo, const espacos::Novo& novo,
                        bool sobrepor = false) {
        espacos::acrescenta(arquivoCatalogo, imagem(), novo, sobrepor);
    }

    std::filesystem::path caminhoDaImagem() const { return pasta_ / "jogo.bin"; }
    std::string catalogo() const { return (pasta_ / "traduz.dat").string(); }

    // Runs SQL on the catalogue around the code under test.
    void sql(const std::string& instrucoes) const {
        teste::BancoDeTeste(catalogo(), false).executa(instrucoes);
    }
    // The rows of the three text tables that match `onde`, table by table, in their order, each
    // as its rowid and its fields with their types: "port: 1 524 '0' 10 'TRADUZIDO' | ...".
    std::string tabelas(const std::string& onde = "1") const {
        teste::BancoDeTeste banco(catalogo(), false);
        std::string todas;
        for (const std::string tabela : {"port", "Esp", "Orig"})
            todas += tabela + ": " +
                     banco.valor(
                         "select group_concat(linha, ' | ') from (select rowid || ' ' || "
                         "quote(Offset) || ' ' || quote(Tipo) || ' ' || quote(Tamanho) || "
                         "' ' || quote(Texto) as linha from " +
                         tabela + " where " + onde + " order by rowid)") +
                     "\n";
        return todas;
    }
    // The rows at `offset`, table by table, without their rowids, the Offset by its type.
    std::string entradasEm(std::int64_t offset) const {
        teste::BancoDeTeste banco(catalogo(), false);
        std::string todas;
        for (const std::string tabela : {"port", "Esp", "Orig"})
            todas +=
                tabela + ": " +
                banco.valor(
                    "select group_concat(linha, ' | ') from (select typeof(Offset) "
                    "|| ' ' || quote(Tipo) || ' ' || quote(Tamanho) || ' ' || "
                    "quote(Texto) as linha from " +
                    tabela + " where Offset = " + std::to_string(offset) + " order by rowid)") +
                "\n";
        return todas;
    }

private:
    teste::PastaTemporaria pasta_;
    funcoes::ArquivoIso imagem_;
};

// What a slot added leaves at its Offset: an empty translation in port and Esp, the game's
// bytes as hex in Orig.
// A slot just added: not translated yet (NULL) in port and Esp, the image's bytes in Orig.
std::string acrescentado(const espacos::Novo& novo, const std::string& hex) {
    const std::string campos = "integer '" + novo.tipo + "' " + std::to_string(novo.tamanho) + " ";
    return "port: " + campos + "NULL\nEsp: " + campos + "NULL\nOrig: " + campos + "'" + hex +
           "'\n";
}

std::string foraDasOutras(std::int64_t offset) {
    return "Offset <> " + std::to_string(offset);
}

const std::string kNenhuma = "port: NULL\nEsp: NULL\nOrig: NULL\n";

// The other slot, by its Offset and its last byte in the image.
std::string sobrepoe(int offset, int ultimo) {
    return "O espaço se sobrepõe ao de Offset " + std::to_string(offset) + ", que vai até o byte " +
           std::to_string(ultimo) +
           "; nada foi acrescentado (use --sobrepor para acrescentá-lo assim mesmo)";
}

std::string jaExiste(int offset) {
    return "O catálogo já tem um espaço de Offset " + std::to_string(offset) +
           "; nada foi acrescentado";
}

TEST(Espacos, ASlotAddedLandsInTheThreeTablesWithTheImagesBytesInOrig) {
    struct Caso {
        espacos::Novo novo;
        bool sobrepor;
        std::string hex;
    };
    const Caso casos[] = {
        {{124, "0", 11}, false, "48454C4C4F20574F524C44"},  // HELLO WORLD
        {{224, "1", 4}, false, "00FF7F80"},                 // any byte, as two digits
        {{10, "0", 5}, false, "444953434F"},  // a start below 24 reads from the first data byte
        {{2064, "0", 16}, false, "4142434445464748494A4B4C4D4E4F50"},  // over the gap; up to B
        {{4424, "0", 4}, false, "4D454E55"},   // in-sector 2072: the next sector's first bytes
        {{6772, "0", 4}, false, "46494D21"},   // up to the image's last data byte
        {{534, "0", 4}, false, "2E2E2E2E"},    // right after A
        {{519, "0", 5}, false, "2E2E2E2E2E"},  // right before A
        {{530, "0", 3}, true, "2E2E2E"},       // inside A, overlapping allowed
    };
    Ambiente a;
    const std::string imagem = teste::leArquivo(a.caminhoDaImagem());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.novo.offset);
        const std::string antes = a.tabelas();
        ASSERT_EQ(mensagemDe([&] { a.acrescentaUm(c.novo, c.sobrepor); }), "sem erro");
        EXPECT_EQ(a.entradasEm(c.novo.offset), acrescentado(c.novo, c.hex));
        EXPECT_EQ(a.tabelas(foraDasOutras(c.novo.offset)), antes);
    }
    EXPECT_EQ(teste::leArquivo(a.caminhoDaImagem()), imagem) << "adding reads the image only";
}

// The slots of a scan, with the bytes it found: those that collide with a slot of the
// catalogue or with one before them in the list are left out and counted.
TEST(Espacos, AScansSlotsAreAddedWithTheirOwnBytesAndTheCollidingOnesLeftOut) {
    const std::vector<espacos::Acrescimo> achados = {
        {{1024, "0", 3}, "abc"},
        {{524, "1", 2}, "xy"},       // A's Offset
        {{2380, "0", 6}, "sobreB"},  // over B's first two bytes
        {{1124, "1", 2}, std::string("\0\xFF", 2)},
        {{1024, "0", 1}, "a"},     // the first one's Offset
        {{1026, "0", 4}, "cdef"},  // over the first one's last byte
    };
    const std::string hexDe[] = {"616263", "", "736F62726542", "00FF", "", "63646566"};
    struct Caso {
        bool sobrepor;
        std::size_t acrescentados, ignorados;
        std::vector<std::size_t> quais;  // places in the list
    };
    const Caso casos[] = {
        {false, 2, 4, {0, 3}},
        {true, 4, 2, {0, 2, 3, 5}},  // a slot of an Offset already taken is left out all the same
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sobrepor ? "overlapping allowed" : "no overlapping");
        Ambiente a;
        std::string outras = "Offset not in (";
        for (std::size_t k : c.quais)
            outras += std::to_string(achados[k].espaco.offset) + (k == c.quais.back() ? ")" : ",");
        const std::string antes = a.tabelas(outras);

        const espacos::Resultado r = espacos::acrescenta(a.catalogo(), achados, true, c.sobrepor);
        EXPECT_EQ(r.acrescentados, c.acrescentados);
        EXPECT_EQ(r.ignorados, c.ignorados);
        for (std::size_t k : c.quais)
            EXPECT_EQ(a.entradasEm(achados[k].espaco.offset),
                      acrescentado(achados[k].espaco, hexDe[k]));
        EXPECT_EQ(a.tabelas(outras), antes);
    }

    Ambiente a;
    const std::string antes = a.tabelas();
    const espacos::Resultado r =
        espacos::acrescenta(a.catalogo(), std::vector<espacos::Acrescimo>{}, false);
    EXPECT_EQ(r.acrescentados, 0u);
    EXPECT_EQ(r.ignorados, 0u);
    EXPECT_EQ(a.tabelas(), antes);
}

// Each refusal, with its message; none changes a table, also when slots before the refused one
// in a scan's list were already inserted.
TEST(Espacos, EachRefusalSaysWhyAndLeavesTheCatalogueAsItWas) {
    const std::string foraDosDados =
        "O espaço começa fora da área de dados de um setor; nada foi acrescentado";
    // The image has 7.056 bytes: three sectors.
    const auto foraDaImagem = [](int ultimo) {
        return "O espaço vai até o byte " + std::to_string(ultimo) +
               ", fora da imagem (7.056 bytes); nada foi acrescentado";
    };
    const std::string tamanho =
        "O tamanho do espaço deve ser de 1 byte ou mais; nada foi acrescentado";
    const auto um = [](espacos::Novo novo, bool sobrepor = false) {
        return [=](Ambiente& a) { a.acrescentaUm(novo, sobrepor); };
    };
    const auto lista = [](std::vector<espacos::Acrescimo> novos) {
        return [=](Ambiente& a) { espacos::acrescenta(a.catalogo(), novos, false); };
    };
    struct Caso {
        const char* nome;
        std::function<void(Ambiente&)> acao;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"no bytes", um({124, "0", 0}), tamanho},
        {"fewer than none", um({124, "0", -4}), tamanho},
        {"in sector 0's error correction", um({2080, "0", 4}), foraDosDados},
        {"in sector 1's sync pattern", um({2352, "0", 4}), foraDosDados},
        {"in sector 1's header", um({2367, "0", 4}), foraDosDados},
        {"one byte past the image's last data byte", um({6772, "0", 5}), foraDaImagem(7080)},
        {"past the end of the file", um({8024, "0", 1}), foraDaImagem(8024)},
        {"A's Offset", um({524, "0", 2}), jaExiste(524)},
        {"A's Offset, overlapping allowed", um({524, "0", 2}, true), jaExiste(524)},
        {"into A", um({530, "0", 10}), sobrepoe(524, 533)},
        {"up to A's first byte", um({520, "0", 5}), sobrepoe(524, 533)},
        {"around A", um({520, "0", 20}), sobrepoe(524, 533)},
        {"onto B from sector 0's end", um({2072, "0", 10}), sobrepoe(2384, 2389)},
        {"a scan's slot at A's Offset after a good one",
         lista({{{1024, "0", 3}, "abc"}, {{524, "1", 2}, "xy"}}), jaExiste(524)},
        {"a scan's slot over one before it in the list",
         lista({{{1024, "0", 3}, "abc"}, {{1124, "0", 1}, "x"}, {{1026, "0", 4}, "cdef"}}),
         sobrepoe(1024, 1026)},
        {"removing an Offset the catalogue lacks",
         [](Ambiente& a) { espacos::remove(a.catalogo(), 1024); },
         "O catálogo não tem espaço de Offset 1024; nada foi removido"},
    };
    Ambiente a;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string antes = a.tabelas();
        EXPECT_EQ(mensagemDe([&] { c.acao(a); }), c.mensagem);
        EXPECT_EQ(a.tabelas(), antes);
    }
}

// A failure after the checks passed: of the image before the catalogue is touched, or of the
// catalogue after some rows went in or out. The three tables are as they were.
TEST(Espacos, AFailureMidwayLeavesTheCatalogueAsItWas) {
    // A trigger that refuses the change of `tabela` (those at `condicao`).
    const auto recusa = [](const std::string& tabela, const std::string& mudanca,
                           const std::string& condicao = "1") {
        return "create trigger recusa before " + mudanca + " on " + tabela + " when " + condicao +
               " begin select raise(abort, '" + tabela + " recusa'); end";
    };
    struct Caso {
        const char* nome;
        std::function<void(Ambiente&)> preparo;
        std::function<void(Ambiente&)> acao;
        std::string mensagem;  // after "O catálogo ... não foi alterado: " for the catalogue's
        bool doCatalogo;
    };
    const Caso casos[] = {
        {"the image not open", [](Ambiente& a) { a.imagem().fecha(); },
         [](Ambiente& a) {
             a.acrescentaUm({124, "0", 11});
         },
         "Nenhuma imagem aberta", false},
        {"the image cut short after it was opened",
         [](Ambiente& a) {
             std::filesystem::resize_file(a.caminhoDaImagem(), 2 * funcoes::kTamanhoSetor);
         },
         [](Ambiente& a) {
             a.acrescentaUm({4728, "0", 4});
         },
         "Leitura além do fim do arquivo", false},
        {"Orig refusing the one slot, after port and Esp took it",
         [&](Ambiente& a) { a.sql(recusa("Orig", "insert")); },
         [](Ambiente& a) {
             a.acrescentaUm({124, "0", 11});
         },
         "o banco de dados recusou a alteração (Orig recusa)", true},
        {"Orig refusing a scan's second slot",
         [&](Ambiente& a) { a.sql(recusa("Orig", "insert", "new.Offset = 1124")); },
         [](Ambiente& a) {
             espacos::acrescenta(a.catalogo(), {{{1024, "0", 3}, "abc"}, {{1124, "0", 1}, "x"}},
                                 true);
         },
         "o banco de dados recusou a alteração (Orig recusa)", true},
        {"Orig refusing a removal that port and Esp made",
         [&](Ambiente& a) { a.sql(recusa("Orig", "delete")); },
         [](Ambiente& a) { espacos::remove(a.catalogo(), 524); },
         "o banco de dados recusou a alteração (Orig recusa)", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        c.preparo(a);
        const std::string antes = a.tabelas();
        EXPECT_EQ(mensagemDe([&] { c.acao(a); }),
                  (c.doCatalogo ? "O catálogo " + a.catalogo() + " não foi alterado: " : "") +
                      c.mensagem);
        EXPECT_EQ(a.tabelas(), antes);
    }
}

// Without the catalogue file nothing is done, and no file is made.
TEST(Espacos, AMissingCatalogueIsNeverCreated) {
    struct Caso {
        const char* nome;
        std::function<void(Ambiente&, const std::string&)> acao;
    };
    const Caso casos[] = {
        {"a scan's slots",
         [](Ambiente&, const std::string& c) {
             espacos::acrescenta(c, {{{1024, "0", 3}, "abc"}}, true);
         }},
        {"one slot",
         [](Ambiente& a, const std::string& c) {
             a.acrescentaUmEm(c, {124, "0", 11});
         }},
        {"a removal", [](Ambiente&, const std::string& c) { espacos::remove(c, 524); }},
        {"the occupation",
         [](Ambiente&, const std::string& c) { espacos::Ocupacao::doCatalogo(c); }},
    };
    Ambiente a;
    const std::string ausente =
        (std::filesystem::path(a.catalogo()).parent_path() / "nada.dat").string();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(mensagemDe([&] { c.acao(a, ausente); }),
                  "O catálogo " + ausente + " não foi alterado: o arquivo não pôde ser aberto");
        EXPECT_FALSE(std::filesystem::exists(ausente));
    }
}

// Removal takes every entry at the Offset out of each of the three tables that has one, and
// leaves every other entry as it was.
TEST(Espacos, RemovalTakesTheSlotOutOfTheThreeTables) {
    struct Caso {
        const char* nome;
        std::string preparo;
        std::int64_t offset;
        std::size_t removidas;
    };
    const Caso casos[] = {
        {"in each table once", "", 524, 3},
        {"twice in port, none in Esp",
         "insert into port values (524, '0', 10, 'DE NOVO'); delete from Esp where Offset = 524",
         524, 3},
        {"only in Orig",
         "delete from port where Offset = 2384; delete from Esp where Offset = 2384", 2384, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        if (!c.preparo.empty()) a.sql(c.preparo);
        const std::string outras = a.tabelas(foraDasOutras(c.offset));
        EXPECT_EQ(espacos::remove(a.catalogo(), c.offset), c.removidas);
        EXPECT_EQ(a.entradasEm(c.offset), kNenhuma);
        EXPECT_EQ(a.tabelas(foraDasOutras(c.offset)), outras);
    }
}

// What a new slot collides with: a slot of port at the same Offset or, unless overlapping is
// allowed, one that shares a data byte with it, however far back it starts.
TEST(Espacos, AnOccupationFindsTheSlotANewOneCollidesWith) {
    Ambiente a;
    // A long slot over data bytes 3000..3999 with two short ones inside it, and an entry whose
    // Offset is not a number, which the occupation leaves out.
    a.sql(
        "insert into port values (3328, '0', 1000, '');"
        "insert into port values (3428, '0', 1, '');"
        "insert into port values (3528, '0', 1, '');"
        "insert into port values ('longe', '0', 50, '');");
    espacos::Ocupacao ocupacao = espacos::Ocupacao::doCatalogo(a.catalogo());
    ocupacao.inclui(1024, 3);  // data bytes 1000..1002

    struct Caso {
        std::int64_t offset, tamanho;
        bool sobrepor;
        std::optional<std::int64_t> conflito;
    };
    const Caso casos[] = {
        {524, 1, false, 524},
        {524, 1, true, 524},
        {530, 10, false, 524},
        {530, 10, true, std::nullopt},
        {520, 5, false, 524},
        {519, 5, false, std::nullopt},
        {534, 4, false, std::nullopt},
        {2072, 10, false, 2384},          // through the gap onto B
        {2064, 16, false, std::nullopt},  // up to B, over the gap
        {3828, 1, false, 3328},           // inside the long slot, past the short ones
        {4327, 1, false, 3328},           // the long slot's last byte
        {4328, 1, false, std::nullopt},   // the byte after it
        {1024, 1, true, 1024},
        {1026, 4, false, 1024},
        {1027, 1, false, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.sobrepor ? ", overlapping allowed" : ""));
        EXPECT_EQ(ocupacao.conflito(c.offset, c.tamanho, c.sobrepor), c.conflito);
    }
}

}  // namespace
