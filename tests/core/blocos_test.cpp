// Blocks of texts: on a generated disc, a block whose translations outgrow their slots but fit
// together is written by moving its texts and rewriting their pointers, as the game reads them;
// write one rewrites the whole block; a text not translated yet moves with its own bytes; a
// block that does not fit is refused with nothing written; restore gives the image back byte
// for byte, also with an area given to the block.
#include "trabalho/blocos.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "base/cp1252.h"
#include "base/hex.h"
#include "bloco_teste.h"
#include "catalogo/blocos.h"
#include "catalogo/catalogue.h"
#include "catalogo/ponteiros.h"
#include "catalogo_teste.h"
#include "disco/diario.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "disco/setores.h"
#include "erros.h"
#include "janela_teste.h"
#include "temporario.h"
#include "trabalho/intercambio.h"
#include "trabalho/operations.h"
#include "trabalho/ponteiros.h"
#include "trabalho/verificacao.h"

namespace {

using teste::mensagemDe;

using Sessao = teste::SessaoDoDisco;

class BlocosTest : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta_;
    teste::DiscoComBloco disco_{pasta_.caminho()};

    void sql(const std::string& comando) const {
        teste::BancoDeTeste(disco_.catalogo, false).executa(comando);
    }
    // Each text of the table as the game reads it, through its pointer.
    std::vector<std::string> textosDoJogo() const {
        std::vector<std::string> textos;
        for (const std::int64_t deslocamento : disco_.tabela)
            textos.push_back(disco_.textoPeloPonteiro(deslocamento));
        return textos;
    }
    std::int64_t capacidade() const {
        return blocos::capacidade(blocos::lista(disco_.catalogo.string()).at(0));
    }
};

std::int64_t alinhado(std::size_t n) {
    return static_cast<std::int64_t>((n + 3) / 4 * 4);
}

TEST_F(BlocosTest, WriteAllMovesTheTextsAndEveryPointerLeadsToItsTranslation) {
    // The disc is what the test needs: translations longer than their slots, fitting together.
    std::int64_t necessario = 0;
    int maiores = 0;
    for (std::size_t k = 0; k < disco_.traducoes.size(); ++k) {
        necessario += alinhado(disco_.traducoes[k].size() + 1);
        maiores +=
            alinhado(disco_.traducoes[k].size() + 1) > alinhado(disco_.originais[k].size() + 1);
    }
    ASSERT_LE(necessario, capacidade());
    ASSERT_GE(maiores, 8);
    ASSERT_EQ(textosDoJogo(), disco_.originais);

    const std::string antes = teste::leArquivo(disco_.imagem);
    Sessao sessao(disco_);
    const operacoes::Gravadas gravadas = sessao.gravaTodas();
    EXPECT_EQ(gravadas.gravados, disco_.traducoes.size() + 1);
    EXPECT_EQ(gravadas.semTraducao, 0u);

    EXPECT_EQ(textosDoJogo(), disco_.traducoes);
    EXPECT_EQ(disco_.textoPeloPonteiro(disco_.segundoPonteiro), disco_.traducoes[7]);
    // Each stored pointer, read back from the image, holds the address of the first byte of its
    // translation followed by the terminator.
    const std::string depois = teste::leArquivo(disco_.imagem);
    const disco::Arquivo exe = disco_.exe();
    const std::int64_t base = std::int64_t{teste::DiscoComBloco::kEnderecoDoExe} - 0x800;
    for (const ponteiros::Registro& p : ponteiros::lista(disco_.catalogo.string())) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 |
                static_cast<unsigned char>(depois[static_cast<std::size_t>(p.posicao + k)]);
        const std::size_t k = static_cast<std::size_t>(
            std::find(disco_.offsets.begin(), disco_.offsets.end(), p.offset) -
            disco_.offsets.begin());
        ASSERT_LT(k, disco_.traducoes.size());
        std::string lidos;
        funcoes::ArquivoIso iso;
        iso.atribui(disco_.imagem.string());
        iso.abreParaLer();
        funcoes::leiso(iso, static_cast<std::int32_t>(disco::posicaoBruta(exe, v - base)),
                       static_cast<std::int32_t>(disco_.traducoes[k].size() + 1), lidos);
        EXPECT_EQ(lidos, disco_.traducoes[k] + '\0') << "pointer at " << p.posicao;
    }
    // The slot outside the block is written as any slot, padded to its size.
    std::string avulso;
    funcoes::arqiso.abreParaLer();
    funcoes::leiso(static_cast<std::int32_t>(disco_.offsetAvulso), 12, avulso);
    funcoes::arqiso.fecha();
    EXPECT_EQ(avulso, std::string("Seguir") + std::string(6, '\0'));

    // Nothing was written outside the block, its pointers and that slot.
    const std::int64_t inicio = disco_.offsets.front();
    const std::int64_t fim = funcoes::fimDoTrecho(inicio, capacidade());
    for (std::size_t b = 0; b < antes.size(); ++b) {
        if (antes[b] == depois[b]) continue;
        const auto p = static_cast<std::int64_t>(b);
        bool permitido = (p >= inicio && p < fim) || (p >= disco_.offsetAvulso && p < inicio);
        for (const ponteiros::Registro& r : ponteiros::lista(disco_.catalogo.string()))
            permitido = permitido || (p >= r.posicao && p < r.posicao + 4);
        ASSERT_TRUE(permitido) << "byte " << b << " changed";
    }

    sessao.restaura();
    EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes) << "restore left the image changed";
    EXPECT_EQ(textosDoJogo(), disco_.originais);
}

// A pointer given by hand whose bytes run over a sector gap (the last two of the EXE's first
// sector and the first two of the next) is rewritten across it, as the table's pointer to the
// same text is.
TEST_F(BlocosTest, APointerAcrossASectorGapIsRewrittenAcrossIt) {
    const disco::Arquivo exe = disco_.exe();
    const std::int64_t posicao = disco::posicaoBruta(exe, 2046);
    ASSERT_EQ(posicao % funcoes::kTamanhoSetor, funcoes::kFimDados - 2);
    const std::int64_t daTabela = disco::posicaoBruta(exe, disco_.tabela[7]);
    const std::int64_t base = std::int64_t{teste::DiscoComBloco::kEnderecoDoExe} - 0x800;
    funcoes::ArquivoIso iso;
    iso.atribui(disco_.imagem.string());
    iso.abre();
    const std::string antes = ponteiros::bytesEm(iso, daTabela, ponteiros::Forma::Le32);
    iso.escreve(posicao, antes.data(), 2);
    iso.escreve(posicao + 2 + funcoes::kLacuna, antes.data() + 2, 2);
    iso.fecha();
    ponteiros::acrescenta(disco_.catalogo.string(),
                          {disco_.offsets[7], posicao, "le32", base, funcoes::hexDosBytes(antes)});

    Sessao sessao(disco_);
    sessao.gravaTodas();
    iso.abreParaLer();
    const std::string depois = ponteiros::bytesEm(iso, daTabela, ponteiros::Forma::Le32);
    EXPECT_NE(depois, antes);  // the text moved
    EXPECT_EQ(ponteiros::bytesEm(iso, posicao, ponteiros::Forma::Le32), depois);
    iso.fecha();
    EXPECT_EQ(disco_.textoPeloPonteiro(disco_.tabela[7]), disco_.traducoes[7]);
}

TEST_F(BlocosTest, AnUntranslatedTextMovesWithItsOwnBytes) {
    sql("update port set Texto = NULL where Offset = " + std::to_string(disco_.offsets[4]));
    Sessao sessao(disco_);
    const operacoes::Gravadas gravadas = sessao.gravaTodas();
    EXPECT_EQ(gravadas.semTraducao, 1u);
    std::vector<std::string> esperados = disco_.traducoes;
    esperados[4] = disco_.originais[4];
    EXPECT_EQ(textosDoJogo(), esperados);
}

// The rows of the block's slots, as the list shows them (the first row is the slot outside it).
std::vector<std::u16string> linhasDoBloco(const Sessao& sessao) {
    return {sessao.janela.linhas.begin() + 1, sessao.janela.linhas.end()};
}
std::vector<std::u16string> comoLinhas(const std::vector<std::string>& textos) {
    std::vector<std::u16string> linhas;
    for (const std::string& t : textos) linhas.push_back(cp1252::paraUtf16(t));
    return linhas;
}

// The list shows each text of a block where the game finds it, not the bytes now at its old
// place: after a write that moved them, and again after a restore put them back.
TEST_F(BlocosTest, TheListShowsEachTextOfABlockWhereItIsNow) {
    Sessao sessao(disco_);
    sessao.janela.arquivos.push_back(disco_.imagem.string());
    sessao.operacoes.abreIso();
    ASSERT_EQ(sessao.janela.linhas.size(), disco_.offsets.size() + 1);
    EXPECT_EQ(linhasDoBloco(sessao), comoLinhas(disco_.originais));

    sessao.janela.respostas = {true};
    sessao.operacoes.traduzTudo();
    EXPECT_EQ(linhasDoBloco(sessao), comoLinhas(disco_.traducoes));
    // The slot outside the block is read at its Offset, its padding and all, as before.
    EXPECT_TRUE(sessao.janela.linhas.front().starts_with(u"Seguir\0"));

    sessao.janela.respostas = {true};
    sessao.operacoes.voltaOriginal();
    EXPECT_EQ(linhasDoBloco(sessao), comoLinhas(disco_.originais));
}

TEST_F(BlocosTest, WriteOneRewritesTheWholeBlock) {
    Sessao sessao(disco_);
    sessao.janela.arquivos.push_back(disco_.imagem.string());
    sessao.operacoes.abreIso();
    const int linha = 3;              // the first row is the slot outside the block
    const std::string novo = "Nova";  // shorter: the texts after it move back
    sessao.janela.selecionaLinha(linha);
    sessao.operacoes.escolheLinha();
    sessao.janela.edicao = novo;
    sessao.janela.respostas = {true};
    sessao.operacoes.traduzEste();
    std::vector<std::string> esperados = disco_.traducoes;
    esperados[linha - 1] = novo;
    EXPECT_EQ(textosDoJogo(), esperados);
    // Every row of the block is refreshed from where its text went.
    EXPECT_EQ(linhasDoBloco(sessao), comoLinhas(esperados));
}

TEST_F(BlocosTest, ABlockThatCannotBeWrittenIsRefusedAndNothingIsWritten) {
    const std::int64_t capacidadeDoBloco = capacidade();
    struct Caso {
        const char* nome;
        std::string sql;
        std::string dito;
    };
    // The second text grown by exactly what leaves the block 8 bytes over.
    std::int64_t necessario = 0;
    for (std::size_t k = 0; k < disco_.traducoes.size(); ++k)
        if (k != 1) necessario += alinhado(disco_.traducoes[k].size() + 1);
    const std::int64_t sobra = capacidadeDoBloco - necessario;  // for the second text
    const std::string longo(static_cast<std::size_t>(sobra + 7), 'x');
    // A text that a write moves.
    const blocos::Disposicao d =
        blocos::dispoeDoCatalogo(disco_.catalogo.string(), "port", {}).at(1);
    std::size_t movido = 0;
    while (movido < disco_.offsets.size() && d.posicoes[movido] == disco_.offsets[movido])
        ++movido;
    const std::string offsetMovido = std::to_string(disco_.offsets.at(movido));
    const Caso casos[] = {
        {"too long",
         "update port set Texto = '" + longo +
             "' where Offset = " + std::to_string(disco_.offsets[1]),
         "Bloco 1: os seus textos passam 8 byte(s) dos " + std::to_string(capacidadeDoBloco) +
             " do bloco"},
        {"a text that would move without a pointer",
         "delete from ponteiros where Offset = " + offsetMovido,
         "Bloco 1: o texto do espaço de Offset " + offsetMovido +
             " mudaria de lugar, mas não tem ponteiro"},
        {"a pointer whose form cannot hold the new address",
         "update ponteiros set Forma = 'le16', Original = '" +
             std::string(d.posicoes[movido] > disco_.offsets[movido] ? "FFFF" : "0000") +
             "' where Offset = " + offsetMovido,
         "Bloco 1: o ponteiro em " +
             teste::BancoDeTeste(disco_.catalogo, false)
                 .valor("select Posicao from ponteiros where Offset = " + offsetMovido) +
             " não pode guardar o novo endereço do texto do espaço de Offset " + offsetMovido},
    };
    const std::string antes = teste::leArquivo(disco_.imagem);
    ASSERT_NE(movido, disco_.offsets.size());
    for (const Caso& caso : casos) {
        teste::PastaTemporaria outra;
        std::filesystem::copy_file(disco_.catalogo, outra / "traduz.dat");
        teste::BancoDeTeste(disco_.catalogo, false).executa(caso.sql);
        {
            Sessao sessao(disco_);
            const std::string dito = mensagemDe([&] { sessao.gravaTodas(); });
            EXPECT_NE(dito.find(caso.dito), std::string::npos) << caso.nome << ": " << dito;
        }
        EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes) << caso.nome;
        EXPECT_FALSE(std::filesystem::exists(diario::caminhoDo(disco_.imagem.string())));
        std::filesystem::copy_file(outra / "traduz.dat", disco_.catalogo,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(BlocosTest, AnAreaGivenToTheBlockTakesWhatTheRunCannot) {
    // Every translation 40% longer than its original: more than the run holds.
    std::int64_t necessario = 0;
    for (std::size_t k = 0; k < disco_.originais.size(); ++k) {
        const std::string t =
            disco_.originais[k] + std::string(disco_.originais[k].size() * 4 / 10, '+');
        necessario += alinhado(t.size() + 1);
        sql("update port set Texto = '" + t +
            "' where Offset = " + std::to_string(disco_.offsets[k]));
    }
    ASSERT_GT(necessario, capacidade());
    ASSERT_LE(necessario, capacidade() + 256);
    const std::string antes = teste::leArquivo(disco_.imagem);
    {
        Sessao sessao(disco_);
        EXPECT_NE(mensagemDe([&] { sessao.gravaTodas(); }).find("Bloco 1"), std::string::npos);
    }
    ASSERT_TRUE(teste::leArquivo(disco_.imagem) == antes);

    blocos::estende(disco_.catalogo.string(), 1, {disco_.areaLivre, 256}, std::string(512, '0'));
    Sessao sessao(disco_);
    sessao.gravaTodas();
    for (std::size_t k = 0; k < disco_.originais.size(); ++k)
        EXPECT_EQ(disco_.textoPeloPonteiro(disco_.tabela[k]),
                  disco_.originais[k] + std::string(disco_.originais[k].size() * 4 / 10, '+'))
            << k;
    sessao.restaura();
    EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes);
}

// verificar: a written block is translated, not changed by another; a pointer that leads
// nowhere and a block that no longer fits are problems, in words.
TEST_F(BlocosTest, VerificarFollowsThePointersOfABlock) {
    Sessao sessao(disco_);
    const auto verifica = [&] {
        funcoes::arqiso.abreParaLer();
        verificacao::Relatorio r = verificacao::verifica(sessao.catalogo, funcoes::arqiso, nullptr);
        funcoes::arqiso.fecha();
        std::vector<std::string> problemas;
        for (const verificacao::Problema& p : r.problemas)
            problemas.push_back(verificacao::descreve(p));
        return std::make_tuple(r.originais, r.traduzidos, problemas);
    };
    using Esperado = std::tuple<std::size_t, std::size_t, std::vector<std::string>>;
    EXPECT_EQ(verifica(), (Esperado{21, 0, {}}));
    sessao.gravaTodas();
    EXPECT_EQ(verifica(), (Esperado{0, 21, {}}));

    // A pointer of the table made to point a word further on.
    const std::int64_t posicao = disco::posicaoBruta(disco_.exe(), disco_.tabela[3]);
    std::string imagem = teste::leArquivo(disco_.imagem);
    imagem[static_cast<std::size_t>(posicao)] += 4;
    teste::gravaArquivo(disco_.imagem, imagem);
    const std::string offset3 = std::to_string(disco_.offsets[3]);
    EXPECT_EQ(verifica(),
              (Esperado{0,
                        20,
                        {"Offset " + offset3 +
                             ": os bytes na imagem não são o texto original nem a tradução "
                             "(alterados por outro)",
                         "Offset " + offset3 + ": o ponteiro em " + std::to_string(posicao) +
                             " não aponta nem para o texto original nem para o texto gravado"}}));

    sql("update port set Texto = '" + std::string(500, 'x') +
        "' where Offset = " + std::to_string(disco_.offsets[0]));
    sessao.catalogo.selecionatabela(0);
    const auto [originais, traduzidos, problemas] = verifica();
    const std::string esperado =
        "Offset " + std::to_string(disco_.offsets[0]) + ": os textos do bloco 1 passam ";
    EXPECT_TRUE(std::any_of(problemas.begin(), problemas.end(), [&](const std::string& p) {
        return p.rfind(esperado, 0) == 0;
    })) << testing::PrintToString(problemas);
}

// An import judges a longer translation of a block's slot by the block's room: it warns only
// when the block's texts, as the import leaves them, would not fit together; a slot outside a
// block is judged by its own size as before. Every translation is stored.
TEST_F(BlocosTest, AnImportWarnsOnlyWhenTheBlockWouldNotFit) {
    const std::int64_t capacidadeDoBloco = capacidade();
    // The second text grown by exactly what leaves the block 8 bytes over.
    std::int64_t outros = 0;
    for (std::size_t k = 0; k < disco_.traducoes.size(); ++k)
        if (k != 1) outros += alinhado(disco_.traducoes[k].size() + 1);
    const std::string longo(static_cast<std::size_t>(capacidadeDoBloco - outros + 7), 'x');
    std::vector<intercambio::Traducao> doBloco;
    for (std::size_t k = 0; k < disco_.traducoes.size(); ++k)
        doBloco.push_back({disco_.offsets[k], disco_.traducoes[k], k + 1});
    std::vector<intercambio::Traducao> excede = doBloco;
    excede[1].texto = longo;
    // Over the block, each text longer than its own slot is named with the block's bytes over.
    std::vector<std::string> avisos;
    for (std::size_t k = 0; k < excede.size(); ++k) {
        const std::int64_t tamanho =
            std::stoll(teste::BancoDeTeste(disco_.catalogo, false)
                           .valor("select Tamanho from port where Offset = " +
                                  std::to_string(disco_.offsets[k])));
        const auto bytes = static_cast<std::int64_t>(excede[k].texto.size());
        if (bytes <= tamanho) continue;
        avisos.push_back("linha " + std::to_string(k + 1) + " (Offset " +
                         std::to_string(disco_.offsets[k]) + "): a tradução conta " +
                         std::to_string(bytes) + " bytes, " + std::to_string(bytes - tamanho) +
                         " a mais que os " + std::to_string(tamanho) +
                         " do espaço, e com ela os textos do bloco 1 passam 8 byte(s) dos " +
                         std::to_string(capacidadeDoBloco) + " do bloco; gravada mesmo assim");
    }
    // The longer translations of the disc that fit together are several.
    ASSERT_GE(avisos.size(), 5u);
    struct Caso {
        const char* nome;
        std::vector<intercambio::Traducao> traducoes;
        std::vector<std::string> ditos;
    };
    const Caso casos[] = {
        {"longer texts that fit the block together", doBloco, {}},
        {"one text that leaves the block over", excede, avisos},
        {"a slot outside the block, by its own size",
         {{disco_.offsetAvulso, "Seguir adiante", 1}},
         {"linha 1 (Offset " + std::to_string(disco_.offsetAvulso) +
          "): a tradução conta 14 bytes, 2 a mais que os 12 do espaço; gravada mesmo assim"}},
    };
    for (const Caso& caso : casos) {
        teste::PastaTemporaria outra;
        const std::filesystem::path catalogo = outra / "traduz.dat";
        std::filesystem::copy_file(disco_.catalogo, catalogo);
        teste::BancoDeTeste(catalogo, false).executa("update port set Texto = NULL");
        const intercambio::Importacao importacao =
            intercambio::importa(catalogo.string(), 0, caso.traducoes);
        std::vector<std::string> ditos;
        for (const intercambio::Problema& p : importacao.problemas)
            ditos.push_back(intercambio::descreve(p, false));
        EXPECT_EQ(ditos, caso.ditos) << caso.nome;
        EXPECT_EQ(importacao.gravadas, caso.traducoes.size()) << caso.nome;
    }
}

// A block over its room before an import, where every imported text fits its own slot, is
// named once among the import's warnings with its bytes over; an import that brings it back
// within its room says nothing.
TEST_F(BlocosTest, AnImportWarnsOfABlockThatWasOverBefore) {
    const std::size_t n = disco_.traducoes.size();
    const std::string curto = "ok";
    // Slot 1 as long as leaves the block 8 bytes over, with every other slot holding `curto`.
    const std::int64_t outros = static_cast<std::int64_t>(n - 1) * alinhado(curto.size() + 1);
    const std::string longo(static_cast<std::size_t>(capacidade() - outros + 7), 'x');
    std::vector<intercambio::Traducao> outrosCurtos, todosCurtos;
    for (std::size_t k = 0; k < n; ++k) {
        todosCurtos.push_back({disco_.offsets[k], curto, k + 1});
        if (k != 1) outrosCurtos.push_back({disco_.offsets[k], curto, k + 1});
    }
    struct Caso {
        const char* nome;
        std::vector<intercambio::Traducao> traducoes;
        std::vector<std::string> avisos;
    };
    const Caso casos[] = {
        {"the long text left as it was",
         outrosCurtos,
         {"os textos do bloco 1 passam 8 byte(s) dos " + std::to_string(capacidade()) +
          " do bloco; a gravação recusa o bloco enquanto eles não couberem"}},
        {"the long text made short", todosCurtos, {}},
    };
    for (const Caso& caso : casos) {
        teste::PastaTemporaria outra;
        const std::filesystem::path catalogo = outra / "traduz.dat";
        std::filesystem::copy_file(disco_.catalogo, catalogo);
        teste::BancoDeTeste banco(catalogo, false);
        banco.executa("update port set Texto = NULL");
        banco.executa("update port set Texto = '" + longo +
                      "' where Offset = " + std::to_string(disco_.offsets[1]));
        const intercambio::Importacao importacao =
            intercambio::importa(catalogo.string(), 0, caso.traducoes);
        std::vector<std::string> avisos;
        for (const std::string& a : importacao.avisos)
            if (a.find("bloco") != std::string::npos) avisos.push_back(a);
        EXPECT_EQ(avisos, caso.avisos) << caso.nome;
        EXPECT_TRUE(importacao.problemas.empty()) << caso.nome;
        EXPECT_EQ(importacao.gravadas, caso.traducoes.size()) << caso.nome;
    }
}

// A block given an area in another file of the disc: the file's load address comes from its
// header (a PS-X EXE), from the stored pointers to its own texts (the menu's, which the search
// inferred), or from the user; the pointers of the texts written there hold that file's
// addresses.
class BlocosNoutroArquivoTest : public ::testing::Test {
protected:
    using Disco = teste::DiscoComBloco;
    teste::PastaTemporaria pasta_;
    Disco disco_{pasta_.caminho(), true, true};

    void sql(const std::string& comando) const {
        teste::BancoDeTeste(disco_.catalogo, false).executa(comando);
    }
    blocos::Bloco bloco(std::int64_t numero) const {
        for (const blocos::Bloco& b : blocos::lista(disco_.catalogo.string()))
            if (b.numero == numero) return b;
        throw std::runtime_error("no block " + std::to_string(numero));
    }
    // The area of block `numero` at byte `deslocamento` of `caminho`, as estender gets it.
    blocos::Area area(std::int64_t numero, const std::string& caminho, std::int64_t deslocamento,
                      std::int64_t tamanho, std::optional<std::int64_t> base = std::nullopt) const {
        funcoes::ArquivoIso iso;
        iso.atribui(disco_.imagem.string());
        iso.abreParaLer();
        const disco::Mapa mapa(*disco::arquivos(disco_.imagem.string()));
        return blocos::areaNoArquivo(iso, mapa, bloco(numero), caminho, deslocamento, tamanho, base,
                                     ponteiros::lista(disco_.catalogo.string()));
    }
    // Gives block `numero` the area, its bytes as the image has them now.
    void estende(std::int64_t numero, const blocos::Area& a) const {
        funcoes::ArquivoIso iso;
        iso.atribui(disco_.imagem.string());
        iso.abreParaLer();
        std::string bytes;
        funcoes::leiso(iso, static_cast<std::int32_t>(a.offset),
                       static_cast<std::int32_t>(a.tamanho), bytes);
        blocos::estende(disco_.catalogo.string(), numero, a, funcoes::hexDosBytes(bytes));
    }
    // Every text of the EXE's block 40% longer than its original: more than the run holds.
    std::vector<std::string> alongaOBloco() const {
        std::vector<std::string> textos;
        for (std::size_t k = 0; k < disco_.originais.size(); ++k) {
            textos.push_back(disco_.originais[k] +
                             std::string(disco_.originais[k].size() * 4 / 10, '+'));
            sql("update port set Texto = '" + textos.back() +
                "' where Offset = " + std::to_string(disco_.offsets[k]));
        }
        return textos;
    }
    // The menu's texts made a block of their own (block 2), to be given room in the EXE.
    void criaOBlocoDoMenu() const {
        std::set<std::int64_t> apontados(disco_.offsetsDoMenu.begin(), disco_.offsetsDoMenu.end());
        blocos::cria(disco_.catalogo.string(),
                     {blocos::confere(ponteiros::espacosDoCatalogo(disco_.catalogo.string(), 0),
                                      apontados, disco_.offsetsDoMenu.front(),
                                      disco_.offsetsDoMenu.back(), std::nullopt, 0)});
    }
    std::int64_t deslocamentoNoExe(std::int64_t posicao) const {
        return disco::Mapa(*disco::arquivos(disco_.imagem.string())).de(posicao).deslocamento;
    }
};

TEST_F(BlocosNoutroArquivoTest, TheAreasAddressComesFromTheDiscTheCatalogueOrTheUser) {
    criaOBlocoDoMenu();
    const std::int64_t baseDoExe = std::int64_t{Disco::kEnderecoDoExe} - 0x800;
    const std::int64_t livreNoExe = deslocamentoNoExe(disco_.areaLivre);
    const auto posicao = [&](const char* caminho, std::int64_t d) {
        return disco::posicaoBruta(disco_.arquivo(caminho), d);
    };
    struct Caso {
        const char* nome;
        std::int64_t bloco;
        std::string caminho;
        std::int64_t deslocamento, tamanho;
        std::optional<std::int64_t> base;
        std::optional<blocos::Area> area;  // or the refusal
        std::string dito;
    };
    const Caso casos[] = {
        {"the menu's base, inferred from its pointers", 1, "menu.bin;1", disco_.livreNoMenu, 256,
         std::nullopt,
         blocos::Area{posicao(Disco::kCaminhoDoMenu, disco_.livreNoMenu), 256,
                      Disco::kBaseDoMenu + disco_.livreNoMenu},
         ""},
        {"the boot EXE's, from its header", 2, Disco::kCaminhoDoExe, livreNoExe, 200, std::nullopt,
         blocos::Area{disco_.areaLivre, 200, baseDoExe + livreNoExe}, ""},
        {"the block's own file: no address needed", 1, Disco::kCaminhoDoExe, livreNoExe, 200,
         std::nullopt, blocos::Area{disco_.areaLivre, 200, std::nullopt}, ""},
        {"a base given by the user", 1, Disco::kCaminhoDosDados, 100, 64, 0x80180000,
         blocos::Area{posicao(Disco::kCaminhoDosDados, 100), 64, 0x80180000 + 100}, ""},
        {"a file whose base nothing tells", 1, Disco::kCaminhoDosDados, 100, 64, std::nullopt,
         std::nullopt,
         "Não se sabe onde o arquivo /DADOS.BIN é carregado na memória (não é um PS-X EXE, e "
         "nenhum ponteiro guardado dá a sua base): diga-o com --base; nada foi alterado"},
        {"a base that the pointers contradict", 1, Disco::kCaminhoDoMenu, disco_.livreNoMenu, 64,
         0x80120000, std::nullopt,
         "O arquivo /MENU.BIN é carregado com a base 80100000, não 80120000; nada foi alterado"},
        {"a base that the EXE's header contradicts", 2, Disco::kCaminhoDoExe, livreNoExe, 64,
         0x80000000, std::nullopt,
         "O arquivo /SLUS_123.45 é carregado com a base 8000F800, não 80000000; nada foi "
         "alterado"},
        {"addresses on the block's own file", 1, Disco::kCaminhoDosDados, 0, 64, baseDoExe + 0x1000,
         std::nullopt,
         "Na memória, a área (em 80010800) cairia sobre o arquivo /SLUS_123.45, o do bloco, "
         "carregado com a base 8000F800; nada foi alterado"},
        {"past the file's end", 1, Disco::kCaminhoDoMenu, disco_.livreNoMenu,
         Disco::kLivresNoMenu + 4, std::nullopt, std::nullopt,
         "A área de 516 bytes a partir do byte " + std::to_string(disco_.livreNoMenu) +
             " passa do fim do arquivo /MENU.BIN (" +
             std::to_string(disco_.livreNoMenu + Disco::kLivresNoMenu) +
             " bytes); nada foi alterado"},
        {"no such file", 1, "/NADA.BIN", 0, 4, std::nullopt, std::nullopt,
         "O disco não tem o arquivo /NADA.BIN; nada foi alterado"},
    };
    for (const Caso& c : casos) {
        if (c.area) {
            EXPECT_EQ(area(c.bloco, c.caminho, c.deslocamento, c.tamanho, c.base), *c.area)
                << c.nome;
        } else {
            EXPECT_EQ(
                mensagemDe([&] { area(c.bloco, c.caminho, c.deslocamento, c.tamanho, c.base); }),
                c.dito)
                << c.nome;
        }
    }
}

TEST_F(BlocosNoutroArquivoTest, TextsWrittenInAnotherFilesAreaAreFoundThroughThatFilesAddresses) {
    const std::vector<std::string> textos = alongaOBloco();
    const std::string antes = teste::leArquivo(disco_.imagem);
    const blocos::Area noMenu = area(1, Disco::kCaminhoDoMenu, disco_.livreNoMenu, 256);
    estende(1, noMenu);
    // Stored and read back with the address.
    EXPECT_EQ(bloco(1).areas.at(1), noMenu);

    Sessao sessao(disco_);
    sessao.gravaTodas();
    for (std::size_t k = 0; k < textos.size(); ++k)
        EXPECT_EQ(disco_.textoPeloPonteiro(disco_.tabela[k]), textos[k]) << k;
    EXPECT_EQ(disco_.textoPeloPonteiro(disco_.segundoPonteiro), textos[7]);
    for (int k = 0; k < Disco::kTextosDoMenu; ++k)
        EXPECT_EQ(disco_.textoPeloPonteiro(Disco::kCaminhoDoMenu, disco_.tabelaDoMenu[k]),
                  disco_.originaisDoMenu[k]);
    // The last text went to the menu: its pointer holds an address of the menu's.
    const std::string depois = teste::leArquivo(disco_.imagem);
    const auto ultimo =
        static_cast<std::size_t>(disco::posicaoBruta(disco_.exe(), disco_.tabela.back()));
    std::uint32_t valor = 0;
    for (int k = 3; k >= 0; --k)
        valor =
            valor << 8 | static_cast<unsigned char>(depois[ultimo + static_cast<std::size_t>(k)]);
    EXPECT_GE(valor, Disco::kBaseDoMenu + disco_.livreNoMenu);
    EXPECT_LT(valor, Disco::kBaseDoMenu + disco_.livreNoMenu + 256);

    // verificar and the list follow those pointers too.
    funcoes::arqiso.abreParaLer();
    const verificacao::Relatorio r =
        verificacao::verifica(sessao.catalogo, funcoes::arqiso, nullptr);
    const blocos::Plano plano(disco_.catalogo.string());
    std::string lido;
    plano.leEspaco(funcoes::arqiso, static_cast<std::int32_t>(disco_.offsets.back()), 8, lido);
    funcoes::arqiso.fecha();
    EXPECT_TRUE(r.problemas.empty()) << verificacao::descreve(r.problemas.front());
    EXPECT_EQ(r.traduzidos, disco_.offsets.size() + 1);
    EXPECT_EQ(lido, textos.back());

    sessao.restaura();
    EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes) << "restore left the image changed";
}

TEST_F(BlocosNoutroArquivoTest, TheMenusBlockGrowsIntoTheBootExecutable) {
    criaOBlocoDoMenu();
    std::vector<std::string> textos;
    for (std::size_t k = 0; k < disco_.offsetsDoMenu.size(); ++k) {
        textos.push_back(disco_.originaisDoMenu[k] + " " + disco_.originaisDoMenu[k]);
        sql("update port set Texto = '" + textos.back() +
            "' where Offset = " + std::to_string(disco_.offsetsDoMenu[k]));
    }
    const std::string antes = teste::leArquivo(disco_.imagem);
    estende(2, area(2, Disco::kCaminhoDoExe, deslocamentoNoExe(disco_.areaLivre), 256));
    Sessao sessao(disco_);
    sessao.gravaTodas();
    for (std::size_t k = 0; k < textos.size(); ++k)
        EXPECT_EQ(disco_.textoPeloPonteiro(Disco::kCaminhoDoMenu, disco_.tabelaDoMenu[k]),
                  textos[k])
            << k;
    EXPECT_EQ(disco_.textoPeloPonteiro(disco_.tabela.front()), disco_.traducoes.front());
    sessao.restaura();
    EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes) << "restore left the image changed";
}

// A table of blocks made before areas could lie in other files has no column for their
// addresses: it is read as it is, and gets the column when such an area is first stored.
TEST_F(BlocosNoutroArquivoTest, AnOlderTableGetsTheAddressColumnWhenFirstNeeded) {
    const blocos::Bloco antes = bloco(1);
    sql("create table velha as select Bloco, Area, Offset, Tamanho, Alinhamento, Terminador "
        "from blocos");
    sql("drop table blocos");
    sql("create table blocos (\"Bloco\" INTEGER NOT NULL, \"Area\" INTEGER NOT NULL, "
        "\"Offset\" INTEGER NOT NULL, \"Tamanho\" INTEGER NOT NULL, \"Alinhamento\" INTEGER "
        "NOT NULL, \"Terminador\" INTEGER NOT NULL, PRIMARY KEY (\"Bloco\", \"Area\"))");
    sql("insert into blocos select * from velha");
    EXPECT_EQ(bloco(1), antes);
    const blocos::Area mesmoArquivo{disco_.areaLivre, 64};
    estende(1, mesmoArquivo);
    EXPECT_EQ(teste::BancoDeTeste(disco_.catalogo, false)
                  .valor("select count(*) from pragma_table_info('blocos')"),
              "6");
    const blocos::Area noMenu = area(1, Disco::kCaminhoDoMenu, disco_.livreNoMenu, 256);
    estende(1, noMenu);
    EXPECT_EQ(bloco(1).areas, (std::vector<blocos::Area>{antes.areas[0], mesmoArquivo, noMenu}));
}

// A pointer that counts from its file's start cannot lead into another file: the pass is
// refused, in words, and nothing is written.
TEST_F(BlocosNoutroArquivoTest, APointerWithoutAnAddressCannotTakeItsTextToAnotherFile) {
    alongaOBloco();
    estende(1, area(1, Disco::kCaminhoDoMenu, disco_.livreNoMenu, 256));
    const std::string offset = std::to_string(disco_.offsets.back());
    const std::int64_t deslocamento = disco::Mapa(*disco::arquivos(disco_.imagem.string()))
                                          .doEspaco(disco_.offsets.back())
                                          .deslocamento;
    std::string original;
    for (int k = 0; k < 4; ++k)
        funcoes::acrescentaHex(original, static_cast<unsigned char>(deslocamento >> (8 * k)));
    sql("update ponteiros set Base = 0, Original = '" + original + "' where Offset = " + offset);
    const std::string posicao =
        teste::BancoDeTeste(disco_.catalogo, false)
            .valor("select Posicao from ponteiros where Offset = " + offset);
    const std::string antes = teste::leArquivo(disco_.imagem);
    Sessao sessao(disco_);
    const std::string dito = mensagemDe([&] { sessao.gravaTodas(); });
    EXPECT_NE(dito.find("Bloco 1: o ponteiro em " + posicao +
                        " conta a partir do seu arquivo, não guarda um endereço da memória, e "
                        "não pode levar o texto do espaço de Offset " +
                        offset + " a uma área de outro arquivo"),
              std::string::npos)
        << dito;
    EXPECT_TRUE(teste::leArquivo(disco_.imagem) == antes);
}

// Where a pass puts each text: one after the other at the alignment, a text that does not fit
// in what is left of an area going whole to the next one, the rest padding.
TEST(DisposicaoTest, TextsGoOneAfterTheOtherAndOnIntoTheAreas) {
    const blocos::Bloco bloco{1, {{24, 12}, {2352 + 24, 8}}, 4, 0};
    struct Caso {
        std::vector<std::string> textos;
        std::vector<std::int64_t> posicoes;
        std::vector<std::string> areas;
        std::int64_t livres;
    };
    const Caso casos[] = {
        {{"ab", "cdefg"}, {24, 28}, {std::string("ab\0\0cdefg\0  ", 12), std::string(8, ' ')}, 8},
        {{"abc", "defghij", "k"},
         {24, 28, 2376},
         {std::string("abc\0defghij\0", 12), std::string("k\0      ", 8)},
         4},
        {{"abcdefgh", "ijklm"},
         {24, 2376},
         {std::string("abcdefgh\0   ", 12), std::string("ijklm\0  ", 8)},
         0},
        {{"abcdefghijkl"}, {}, {}, -1},
    };
    for (const Caso& c : casos) {
        std::vector<blocos::Texto> textos;
        for (const std::string& t : c.textos)
            textos.push_back({0, t});
        const blocos::Disposicao d = blocos::dispoe(bloco, textos, ' ');
        EXPECT_EQ(d.livres, c.livres) << c.textos.front();
        if (!d.cabe()) continue;
        EXPECT_EQ(d.posicoes, c.posicoes) << c.textos.front();
        EXPECT_EQ(d.areas, c.areas) << c.textos.front();
    }
}

}  // namespace
