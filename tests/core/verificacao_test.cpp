// The checks of a catalogue against an image, over the demo workspace.
#include "trabalho/verificacao.h"

#include <gtest/gtest.h>

#include "base/hex.h"
#include "catalogo/codigos.h"
#include "catalogo/ponteiros.h"
#include "disco/imagem.h"
#include "sessao_demo.h"
#include "temporario.h"

namespace {

using Tipo = verificacao::Problema::Tipo;

class VerificacaoTest : public ::testing::Test {
protected:
    verificacao::Relatorio relatorio() {
        sessao_.catalogo.selecionatabela(0);
        funcoes::arqiso.atribui(sessao_.imagem().string());
        funcoes::arqiso.abre();
        auto relatorio = verificacao::verifica(sessao_.catalogo, funcoes::arqiso);
        funcoes::arqiso.fecha();
        return relatorio;
    }
    std::vector<verificacao::Problema> verifica() { return relatorio().problemas; }
    teste::SessaoDemo sessao_;
};

TEST_F(VerificacaoTest, EachSlotIsOriginalTranslatedOrChangedByAnother) {
    const auto contagem = [&] {
        const verificacao::Relatorio r = relatorio();
        return std::tuple(r.entradas, r.originais, r.traduzidos, r.alterados, r.problemas.size());
    };
    EXPECT_EQ(contagem(), std::tuple(10u, 10u, 0u, 0u, 0u));

    sessao_.janela.respostas = {true};
    sessao_.abreIso();
    sessao_.operacoes.traduzTudo();
    EXPECT_EQ(contagem(), std::tuple(10u, 0u, 10u, 0u, 0u));

    // One slot written with zeros after the text, as `--preencher zero` does: still the
    // translation. Another changed by someone else: a problem.
    sessao_.configuracoes.definePreencheZeros(true);
    sessao_.janela.selecionaLinha(7);
    sessao_.operacoes.escolheLinha();
    sessao_.operacoes.traduzEste();
    std::string bruto = sessao_.bytesDaImagem();
    bruto[47064 + 2] = 'X';
    teste::gravaArquivo(sessao_.imagem(), bruto);
    EXPECT_EQ(contagem(), std::tuple(10u, 0u, 9u, 1u, 1u));
}

// A slot not translated yet is never its translation, however blank the image holds it; an
// erased translation is, once padding stands there. Both are counted apart.
TEST_F(VerificacaoTest, UntranslatedAndErasedEntriesAreCountedApart) {
    sessao_.executaSql(
        "update port set Texto = null where Offset = 47064;"
        "update port set Texto = '' where Offset = 47096;");
    std::string bruto = sessao_.bytesDaImagem();
    bruto.replace(47064, 24, std::string(24, ' '));
    bruto.replace(47096, 20, std::string(20, ' '));
    teste::gravaArquivo(sessao_.imagem(), bruto);
    const verificacao::Relatorio r = relatorio();
    EXPECT_EQ(std::tuple(r.semTraducao, r.apagados), std::tuple(1u, 1u));
    EXPECT_EQ(std::tuple(r.originais, r.traduzidos, r.alterados), std::tuple(8u, 1u, 1u));
}

// With the catalogue's control codes, a translation must keep its original's codes, in any
// order, however it writes them; the padding at the end of either is no code of its text.
TEST_F(VerificacaoTest, ATranslationThatLosesOrAddsACodeIsWarnedAbout) {
    codigos::define(sessao_.arquivoCatalogo().string(), "espera", "FF01", 1);
    codigos::define(sessao_.arquivoCatalogo().string(), "nome", "FF02", 1);
    codigos::define(sessao_.arquivoCatalogo().string(), "fim", "00", 1);
    sessao_.catalogo.carregaConfiguracoes(sessao_.configuracoes);
    sessao_.executaSql("update Orig set Texto = '826E8268FF01FF02' || replace(hex(zeroblob(16)), "
                       "'', '') where Offset = 47064");
    const std::pair<const char*, const char*> casos[] = {
        {"{nome} OI {espera}", ""},
        {"OI{espera}{fim}", "falta {nome}"},
        {"OI{espera}{nome}{fim}", ""},
        {"OI{espera}{fim}{nome}", "sobra {fim}"},  // a zero inside the text is the code
        {"OI", "falta {espera}, falta {nome}"},
        {"OI{espera}{nome}{FF02}", "sobra {nome}"},  // a code's bytes in hex are that code
    };
    const auto aviso = [&](const std::string& traducao) {
        sessao_.executaSql("update port set Texto = '" + traducao + "' where Offset = 47064");
        std::string valor;
        for (const auto& a : relatorio().avisos)
            if (a.tipo == Tipo::CodigosDiferentes) valor = a.valor;
        return valor;
    };
    for (const auto& [traducao, diferenca] : casos)
        EXPECT_EQ(aviso(traducao), diferenca) << traducao;

    // A line-break code: `#` writes its byte, so it is the code.
    codigos::define(sessao_.arquivoCatalogo().string(), "linha", "0A", 1);
    sessao_.catalogo.carregaConfiguracoes(sessao_.configuracoes);
    sessao_.executaSql(
        "update Orig set Texto = '826E0A8268' || hex(zeroblob(19)) "
        "where Offset = 47064");
    EXPECT_EQ(aviso("O#I"), "");
    EXPECT_EQ(aviso("O{linha}I"), "");
    EXPECT_EQ(aviso("OI"), "falta {linha}");
}

// Each stored pointer still holds its original value; one that does not, or that lies outside
// the data areas, is a problem.
TEST_F(VerificacaoTest, EachStoredPointerHoldsItsOriginalValue) {
    const std::string catalogo = sessao_.arquivoCatalogo().string();
    const std::string agora = funcoes::hexDosBytes(sessao_.bytesDaImagem().substr(47200, 4));
    ponteiros::acrescenta(catalogo, {47064, 47200, "le32", 0, agora});
    ponteiros::acrescenta(catalogo, {47096, 47204, "le32", 0, "DEADBEEF"});
    ponteiros::acrescenta(catalogo, {47128, 2100, "le32", 0, "00000000"});
    std::vector<std::string> vistos;
    for (const auto& p : verifica())
        vistos.push_back(verificacao::descreve(p));
    EXPECT_EQ(vistos,
              (std::vector<std::string>{
                  "Offset 47096: o ponteiro em 47204 não tem mais o seu valor original",
                  "Offset 47128: o ponteiro em 2100 está fora das áreas de dados da imagem"}));
}

// A pointer whose bytes run over a sector gap is read across it: its original value there is
// no problem, a change to its bytes past the gap is.
TEST_F(VerificacaoTest, APointerAcrossASectorGapIsReadAcrossIt) {
    const std::string catalogo = sessao_.arquivoCatalogo().string();
    constexpr std::int64_t kPosicao = 20 * 2352 + 2070;  // 2 bytes in sector 20, 2 in sector 21
    constexpr std::int64_t kDepois = 21 * 2352 + 24;
    std::string bruto = sessao_.bytesDaImagem();
    const std::string original = bruto.substr(kPosicao, 2) + bruto.substr(kDepois, 2);
    ponteiros::acrescenta(catalogo, {47064, kPosicao, "le32", 0, funcoes::hexDosBytes(original)});
    EXPECT_TRUE(verifica().empty());

    bruto[kDepois + 1] = static_cast<char>(~bruto[kDepois + 1]);
    teste::gravaArquivo(sessao_.imagem(), bruto);
    std::vector<std::string> vistos;
    for (const auto& p : verifica())
        vistos.push_back(verificacao::descreve(p));
    EXPECT_EQ(vistos, std::vector<std::string>{"Offset 47064: o ponteiro em " +
                                               std::to_string(kPosicao) +
                                               " não tem mais o seu valor original"});
}

TEST_F(VerificacaoTest, EachKindOfProblemIsFoundAtItsEntry) {
    sessao_.executaSql(
        "update port set Texto = 'UM TEXTO LONGO DEMAIS' where Offset = 47064;"
        "update port set Texto = 'Olá \"você\"' where Offset = 47096;"
        "update port set Tipo = '2' where Offset = 47128;"
        "update Orig set Texto = '41G1' where Offset = 47176;"
        "update Orig set Texto = '414' where Offset = 47224;"
        "update Orig set Texto = '4142434445464748494A4B4C4D4E4F50515253545556575859' "
        "  where Offset = 51832;"
        "delete from Orig where Offset = 51446;"
        "insert into port values (2100, '0', 4, 'x');"
        "insert into port values (70000, '0', 600, '');"
        "insert into port values (51900, '0', 4, 'sobre');"
        "insert into port values (90000, '0', 'grande', '');"
        "update port set Texto = cast(x'41E3' as text) where Offset = 51832;");
    // A slot already changed in the image.
    std::string bruto = sessao_.bytesDaImagem();
    bruto[56156] = 'X';
    teste::gravaArquivo(sessao_.imagem(), bruto);

    // Every problem in the table's order, then the overlaps.
    const std::pair<Tipo, std::string> esperados[] = {
        {Tipo::ForaDosDados, "Offset 2100: o espaço começa fora da área de dados de um setor"},
        {Tipo::SemOriginal, "Offset 2100: não há texto original em Orig"},
        {Tipo::TraducaoLonga,
         "Offset 47064: a tradução tem 39 bytes, 15 a mais que os 24 do espaço"},
        {Tipo::CaracteresDescartados,
         "Offset 47096: caracteres que o tipo de byte duplo não grava (sumiriam do jogo): á\"ê"},
        {Tipo::TipoDesconhecido, "Offset 47128: Tipo '2' não é \"0\" nem \"1\""},
        {Tipo::ParNaoHexadecimal,
         "Offset 47176: o texto original tem o par 'G1', que não é hexadecimal"},
        {Tipo::DigitosImpares, "Offset 47224: o texto original tem um número ímpar de dígitos"},
        {Tipo::SemOriginal, "Offset 51446: não há texto original em Orig"},
        {Tipo::TextoInvalido,
         "Offset 51832: a tradução guardada não é UTF-8 válido (iria para a imagem com '?')"},
        {Tipo::OriginalLongo,
         "Offset 51832: o texto original tem 25 bytes, mais que os 24 do espaço"},
        {Tipo::TraducaoLonga, "Offset 51900: a tradução tem 5 bytes, 1 a mais que os 4 do espaço"},
        {Tipo::SemOriginal, "Offset 51900: não há texto original em Orig"},
        {Tipo::JaAlterado,
         "Offset 56156: os bytes na imagem não são o texto original nem a tradução (alterados por "
         "outro)"},
        {Tipo::AlemDoFimDaIso,
         "Offset 70000: o espaço vai até o byte 70903, fora da imagem (70.560 bytes)"},
        {Tipo::SemOriginal, "Offset 70000: não há texto original em Orig"},
        {Tipo::CampoInvalido, "Offset 90000: Tamanho inválido ('grande')"},
        {Tipo::Sobreposto, "Offset 51900: o espaço se sobrepõe ao de Offset 51896"},
    };
    std::vector<std::pair<Tipo, std::string>> achados;
    for (const auto& p : verifica())
        achados.emplace_back(p.tipo, verificacao::descreve(p));
    EXPECT_EQ(achados, std::vector(std::begin(esperados), std::end(esperados)));
}

TEST(DefeitoDoHexTest, APairThatIsNotHexIsQuotedInUtf8) {
    const auto defeito = verificacao::defeitoDoHex(
        "41\xC7"
        "1");
    ASSERT_TRUE(defeito);
    EXPECT_EQ(verificacao::oque(*defeito),
              "o texto original tem o par 'Ç1', que não é hexadecimal");
}

TEST_F(VerificacaoTest, AnEntryWhoseOffsetCannotBeReadIsNamedByItsPlace) {
    sessao_.executaSql("update port set Offset = 'longe' where Offset = 47064");
    const auto problemas = verifica();
    ASSERT_EQ(problemas.size(), 1u);
    EXPECT_EQ(problemas[0].entrada, 9u);
    EXPECT_EQ(verificacao::descreve(problemas[0]), "Linha 9: Offset inválido ('longe')");
}

}  // namespace
