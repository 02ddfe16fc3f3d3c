// remendo-cli through the real binary, on demo workspaces in temporary folders.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

#include "catalogo_teste.h"
#include "temporario.h"

namespace {

struct Resultado {
    int codigo;
    std::string saida;
    std::string erros;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(executa("demo .").codigo, 0); }

    // Runs remendo-cli with `argumentos` in the workspace.
    Resultado executa(const std::string& argumentos) {
        const std::string errosEm = (pasta_ / "erros.txt").string();
        const std::string comando = "cd '" + pasta_.caminho().string() + "' && '" REMENDO_CLI "' " +
                                    argumentos + " 2>'" + errosEm + "'";
        FILE* canal = ::popen(comando.c_str(), "r");
        std::string saida;
        char bloco[4096];
        for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, canal)) > 0;)
            saida.append(bloco, n);
        const int estado = ::pclose(canal);
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, saida, teste::leArquivo(errosEm)};
    }

    std::vector<std::string> linhas(const std::string& texto) {
        std::vector<std::string> saida;
        std::istringstream entrada(texto);
        for (std::string l; std::getline(entrada, l);)
            saida.push_back(l);
        return saida;
    }

    std::string imagem() { return teste::leArquivo(pasta_ / "demo.bin"); }
    std::string valor(const std::string& sql) {
        return teste::BancoDeTeste(pasta_ / "traduz.dat", false).valor(sql);
    }
    void executaSql(const std::string& sql) {
        teste::BancoDeTeste(pasta_ / "traduz.dat", false).executa(sql);
    }

    teste::PastaTemporaria pasta_;
};

const std::string kNovoJogoKana = "ニュ-ゲ-ム" + std::string(12, ' ');

TEST_F(CliTest, ListarPrintsEveryEntryInListOrder) {
    const Resultado r = executa("listar demo.bin");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], "0\t47064\t1\t24\tƀƛ-ŧ-Ɩ" + std::string(12, ' '));
    EXPECT_EQ(l[7], "7\t51896\t0\t24\tPRESS START BUTTON\\x00\\x00\\x00\\x00\\x00\\x00");

    EXPECT_EQ(linhas(executa("listar demo.bin --kana").saida)[0],
              "0\t47064\t1\t24\t" + kNovoJogoKana);

    const auto json = linhas(executa("listar demo.bin --json --kana --tabela esp").saida);
    ASSERT_EQ(json.size(), 10u);
    const auto primeira = nlohmann::json::parse(json[0]);
    EXPECT_EQ(primeira, (nlohmann::json{{"linha", 0},
                                        {"offset", 47064},
                                        {"tipo", "1"},
                                        {"tamanho", 24},
                                        {"texto", kNovoJogoKana}}));
    EXPECT_EQ(nlohmann::json::parse(json[7])["texto"],
              std::string("PRESS START BUTTON") + std::string(6, '\0'));

    EXPECT_EQ(linhas(executa("listar demo.bin --tabela orig").saida).size(), 10u);
}

TEST_F(CliTest, ErrorsAndUsage) {
    const std::tuple<std::string, int, std::string> casos[] = {
        {"listar falta.bin", 1, "Arquivo não encontrado\n"},
        {"--catalogo falta.dat listar demo.bin", 1,
         "ADOQuery2: o catálogo falta.dat não foi encontrado\n"},
        {"", 2, "Uso incorreto"},
        {"listar", 2, "Uso incorreto"},
        {"listar demo.bin --tabela fra", 2, "Uso incorreto"},
        {"gravar demo.bin --linha 99 --sim", 1, "A lista não tem a linha 99; nada foi gravado\n"},
        {"novo traduz.dat", 1, "já existe"},
    };
    for (const auto& [argumentos, codigo, mensagem] : casos) {
        const Resultado r = executa(argumentos);
        EXPECT_EQ(r.codigo, codigo) << argumentos;
        EXPECT_NE(r.erros.find(mensagem), std::string::npos) << argumentos << ": " << r.erros;
    }
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "falta.dat"));
    EXPECT_EQ(executa("gravar --help").codigo, 0);
}

TEST_F(CliTest, GravarAsksForSimThenWritesWhatListarShows) {
    const std::string antes = imagem();
    Resultado r = executa("gravar demo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(linhas(r.saida)[0], "gravaria em 47064 (24 bytes): NOVO JOGO");
    EXPECT_NE(r.erros.find("use --sim"), std::string::npos);
    EXPECT_EQ(imagem(), antes);

    r = executa("gravar demo.bin --sim");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(linhas(executa("listar demo.bin").saida)[0],
              "0\t47064\t1\t24\tNOVO JOGO" + std::string(7, ' '));

    executaSql("update port set Texto = 'OI' where Offset = 51896");
    r = executa("gravar demo.bin --linha 7 --preencher zero");  // confirm one is off in the demo
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida,
              "7\tOI\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x0"
              "0\\x00\\x00\\x00\\x00\\x00\\x00\n");

    r = executa("restaurar demo.bin");
    EXPECT_EQ(r.codigo, 1);
    r = executa("restaurar demo.bin --sim --preencher zero");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(imagem(), antes);
}

// Each kind of problem is tested in the core; here, what the command prints and returns.
TEST_F(CliTest, VerificarPrintsEachProblemAndACount) {
    Resultado r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida, "Nenhum problema encontrado.\n");

    executaSql(
        "update port set Texto = 'UM TEXTO LONGO DEMAIS' where Offset = 47064;"
        "update port set Tipo = '2' where Offset = 47128;");
    r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida,
              "Offset 47064: a tradução tem 39 bytes, 15 a mais que os 24 do espaço\n"
              "Offset 47128: Tipo '2' não é \"0\" nem \"1\"\n"
              "2 problema(s) encontrado(s).\n");
}

TEST_F(CliTest, ExportEditImportRoundTrips) {
    const std::tuple<std::string, std::string, std::string> casos[] = {
        {"csv", "NOVO JOGO", "47064"}, {"po", "Continuar", "47096"}};
    for (const auto& [formato, antigo, offset] : casos) {
        const std::string arquivo = "traducoes." + formato;
        ASSERT_EQ(executa("exportar --tabela esp --formato " + formato + " " + arquivo).codigo, 0);
        ASSERT_EQ(executa("exportar --tabela port --formato " + formato + " " + arquivo).codigo, 0);
        std::string texto = teste::leArquivo(pasta_ / arquivo);
        const auto lugar = texto.find("\"" + antigo + "\"");
        ASSERT_NE(lugar, std::string::npos) << texto;
        texto.replace(lugar, antigo.size() + 2, "\"Ação Ç " + formato + "\"");
        EXPECT_NE(texto.find("ニュ-ゲ-ム"), std::string::npos);  // the original, with real kana
        teste::gravaArquivo(pasta_ / arquivo, texto);
        const Resultado r = executa("importar --tabela port " + arquivo);
        EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
        EXPECT_EQ(valor("select Texto from port where Offset = " + offset), "Ação Ç " + formato);
        EXPECT_EQ(valor("select Texto from port where Offset = 47128"), "NV.99 PV:120/120");
        EXPECT_EQ(valor("select Texto from Esp where Offset = " + offset),
                  antigo == "NOVO JOGO" ? "NUEVO JUEGO" : antigo);
    }
}

TEST_F(CliTest, ImportReportsUnknownOffsetsAndTextsOverBudget) {
    teste::gravaArquivo(
        pasta_ / "t.csv",
        "offset,traducao\r\n99,perdido\r\n47064,UM TEXTO LONGO DEMAIS\r\n47096,Seguir\r\n");
    const Resultado r = executa("importar t.csv");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("linha 2 (Offset 99): a tabela não tem esse Offset; não foi importada"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(
        r.saida.find(
            "linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço"),
        std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("2 tradução(ões) importada(s)."), std::string::npos) << r.saida;
    EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Seguir");
}

TEST_F(CliTest, AMalformedFileChangesNothing) {
    const std::pair<std::string, std::string> arquivos[] = {
        {"aspas.csv", "offset,traducao\r\n47064,\"sem fim\r\n"},
        {"coluna.csv", "offset,texto\r\n47064,x\r\n"},
        {"numero.csv", "offset,traducao\r\n47064,ok\r\nquatro,x\r\n"},
        {"campos.csv", "offset,traducao\r\n47064,a,b\r\n"},
        {"quebrado.po", "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"b\nmsgid\n"},
        {"contexto.po",
         "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"ok\"\n\nmsgctxt \"x\"\nmsgid \"b\"\nmsgstr "
         "\"c\"\n"},
    };
    for (const auto& [nome, conteudo] : arquivos) {
        teste::gravaArquivo(pasta_ / nome, conteudo);
        const Resultado r = executa("importar " + nome);
        EXPECT_EQ(r.codigo, 1) << nome;
        EXPECT_NE(r.erros.find("malformado"), std::string::npos) << nome << ": " << r.erros;
        EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "NOVO JOGO") << nome;
    }
}

TEST_F(CliTest, NovoMakesAnEmptyCatalogueWithTheStartingSettings) {
    const Resultado r = executa("novo novo.dat");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    teste::BancoDeTeste novo(pasta_ / "novo.dat", false);
    EXPECT_EQ(novo.valor("select count(*) from port"), "0");
    EXPECT_EQ(
        novo.valor("select Banco1||Banco2||Banco3||Banco4||Preenc1||Preenc2||Geral1 from config"),
        "0010101");
}

TEST_F(CliTest, EdcListsTheFailingSectorsAndFixesThemAsTheReference) {
    const std::filesystem::path fixtures = std::filesystem::path(REMENDO_FIXTURES) / "edc";
    teste::gravaArquivo(pasta_ / "x.bin", teste::leArquivo(fixtures / "patched-stale.bin"));
    Resultado r = executa("edc x.bin --verificar");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida,
              "setor 23: Modo 2 Forma 1: EDC, ECC P, ECC Q\nsetor 24: Modo 2 Forma 1: EDC, ECC P, "
              "ECC Q\n");
    r = executa("edc x.bin --corrigir --setores 23-24");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "x.bin"), teste::leArquivo(fixtures / "patched-fixed.bin"));
    EXPECT_EQ(executa("edc x.bin --verificar").codigo, 0);
    EXPECT_EQ(executa("edc x.bin").codigo, 2);
}

TEST_F(CliTest, GravarCorrigirEdcTouchesOnlyTheWrittenSectors) {
    const std::filesystem::path fixtures = std::filesystem::path(REMENDO_FIXTURES) / "edc";
    const std::string valida = teste::leArquivo(fixtures / "valid.bin");
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    {
        // A slot across the end of sector 23's data area, 8 bytes in each sector.
        teste::BancoDeTeste c(pasta_ / "c.dat", false);
        c.entrada("port", 23 * 2352 + 24 + 2040, "0", 16, "ABCDEFGHIJKLMNOP");
        c.entrada("Orig", 23 * 2352 + 24 + 2040, "0", 16, "NULL");
    }
    for (const bool corrige : {false, true}) {
        teste::gravaArquivo(pasta_ / "v.bin", valida);
        const Resultado r = executa(std::string("--catalogo c.dat gravar v.bin --sim") +
                                    (corrige ? " --corrigir-edc" : ""));
        ASSERT_EQ(r.codigo, 0) << r.erros;
        const std::string gravada = teste::leArquivo(pasta_ / "v.bin");
        ASSERT_EQ(gravada.size(), valida.size());
        bool correcaoMudou = false;
        for (std::size_t k = 0; k < valida.size(); ++k) {
            if (gravada[k] == valida[k]) continue;
            const std::size_t setor = k / 2352, dentro = k % 2352;
            ASSERT_TRUE(setor == 23 || setor == 24) << "byte " << k;
            ASSERT_GE(dentro, 24u) << "byte " << k;  // never the sync, header or subheader
            correcaoMudou = correcaoMudou || dentro >= 2072;
        }
        EXPECT_EQ(correcaoMudou, corrige);
        EXPECT_EQ(executa("edc v.bin --verificar").codigo, corrige ? 0 : 1);
    }
}

}  // namespace
