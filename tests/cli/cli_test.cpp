// remendo-cli through the real binary, on demo workspaces in temporary folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "base/hex.h"
#include "base/mensagens.h"
#include "bloco_teste.h"
#include "catalogo/blocos.h"
#include "catalogo_teste.h"
#include "contagens.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "disco/somas.h"
#include "edc_conferencia.h"
#include "filho.h"
#include "iso_teste.h"
#include "temporario.h"
#include "usuario.h"
#include "versao.h"

namespace {

struct Resultado {
    int codigo;
    std::string saida;
    std::string erros;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(executa("demo .").codigo, 0); }

    // Runs remendo-cli with `argumentos` in the workspace, after the shell commands `antes`.
    Resultado executa(const std::string& argumentos, const std::string& antes = "") {
        const std::string errosEm = (pasta_ / "erros.txt").string();
        const std::string comando = "cd '" + pasta_.caminho().string() + "' && " + antes + "'" +
                                    programa_ + "' " + argumentos + " 2>'" + errosEm + "'";
        std::string saida;
        const int estado = leDe(comando, saida);
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, saida, teste::leArquivo(errosEm)};
    }

    // Runs the shell `comando`, puts what it writes on standard output in `saida` and gives its
    // wait status.
    static int leDe(const std::string& comando, std::string& saida) {
        FILE* canal = ::popen(comando.c_str(), "r");
        char bloco[4096];
        for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, canal)) > 0;)
            saida.append(bloco, n);
        return ::pclose(canal);
    }

    // Each command of `recusas` (after `prefixo`) fails and says its words on standard error;
    // `depois` checks what else must hold after each.
    template <class Recusas>
    void esperaRecusas(const std::string& prefixo, const Recusas& recusas,
                       const std::function<void(const std::string&)>& depois = {}) {
        for (const auto& [argumentos, dito] : recusas) {
            const Resultado falha = executa(prefixo + argumentos);
            EXPECT_NE(falha.codigo, 0) << argumentos;
            EXPECT_NE(falha.erros.find(dito), std::string::npos)
                << argumentos << ": " << falha.erros;
            if (depois) depois(argumentos);
        }
    }

    // What remendo-cli with `argumentos` shows on a terminal (a pseudo-terminal of script(1)):
    // standard output and standard error as one, with the terminal's line ends.
    std::string noTerminal(const std::string& argumentos) {
        const std::string comando = "cd '" + pasta_.caminho().string() + "' && script -qec \"'" +
                                    programa_ + "' " + argumentos + "\" /dev/null";
        std::string saida;
        leDe(comando, saida);
        return saida;
    }

    // The page `pagina` of the workspace as headless Chromium has it once loaded, its scripts
    // run, in a window of `largura` pixels; empty when the browser fails.
    std::string noNavegador(const std::string& pagina, int largura = 1024) {
        const std::string comando =
            "chromium --headless --no-sandbox --disable-gpu --window-size=" +
            std::to_string(largura) + ",600 --virtual-time-budget=30000 --dump-dom 'file://" +
            (pasta_ / pagina).string() + "' 2>/dev/null";
        std::string dom;
        const int estado = leDe(comando, dom);
        EXPECT_EQ(estado, 0) << comando;
        return estado == 0 ? dom : std::string();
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

    // From now on the commands run a copy of the program in the workspace, which another user
    // can reach whatever the permissions of the folders above the build.
    void copiaOProgramaParaAPasta() {
        const std::filesystem::path copia = pasta_ / "remendo-cli";
        std::filesystem::copy_file(REMENDO_CLI, copia);
        teste::entregaAoUsuarioComum(copia);
        programa_ = copia.string();
    }

    teste::PastaTemporaria pasta_;
    std::string programa_ = REMENDO_CLI;
};

// The warning of an import whose file has nothing to tell its changes from the catalogue's.
std::string prevalece(int entradas) {
    return "o arquivo não traz o registro da sua exportação nem os textos exportados, então "
           "prevalece: " +
           std::to_string(entradas) +
           " tradução(ões) do catálogo substituída(s) sem conferir se mudaram desde então";
}

const std::string kNovoJogoKana = "ニュ-ゲ-ム" + std::string(12, ' ');

// A translation file as a platform that drops what an export keeps would hand it back:
// without the PO's previous texts and header field, the XLIFF's export notes and attribute,
// its import takes every entry.
std::string semExportadas(const std::string& texto) {
    std::istringstream linhas(texto);
    std::string saida;
    for (std::string l; std::getline(linhas, l);)
        if (l.rfind("#| ", 0) != 0 && l.find("from=\"remendo:exportada\"") == std::string::npos &&
            l.find("X-Remendo-Exportacao") == std::string::npos)
            saida += l + "\n";
    return std::regex_replace(
        saida, std::regex(" xmlns:remendo=\"[^\"]*\" remendo:exportacao=\"[^\"]*\""), "");
}

TEST_F(CliTest, ListarPrintsEveryEntryInListOrder) {
    const Resultado r = executa("listar demo.bin");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 10u);
    // Each slot's file and where in it: the demo is a disc with a volume.
    EXPECT_EQ(l[0], "0\t47064\t1\t24\t" + kNovoJogoKana + "\t/MENU.BIN\t0");
    EXPECT_EQ(l[7],
              "7\t51896\t0\t24\tPRESS START BUTTON\\x00\\x00\\x00\\x00\\x00\\x00"
              "\t/MENU.BIN\t4224");

    const auto bruto = linhas(executa("listar demo.bin --bruto").saida);
    ASSERT_EQ(bruto.size(), 10u);
    EXPECT_EQ(bruto[0], "0\t47064\t1\t24\tƀƛ-ŧ-Ɩ" + std::string(12, ' ') + "\t/MENU.BIN\t0");

    const auto json = linhas(executa("listar demo.bin --json --tabela esp").saida);
    ASSERT_EQ(json.size(), 10u);
    const auto primeira = nlohmann::json::parse(json[0]);
    EXPECT_EQ(primeira, (nlohmann::json{{"linha", 0},
                                        {"offset", 47064},
                                        {"tipo", "1"},
                                        {"tamanho", 24},
                                        {"texto", kNovoJogoKana},
                                        {"arquivo", "/MENU.BIN"},
                                        {"deslocamento", 0}}));
    EXPECT_EQ(nlohmann::json::parse(json[7])["texto"],
              std::string("PRESS START BUTTON") + std::string(6, '\0'));

    EXPECT_EQ(linhas(executa("listar demo.bin --tabela orig").saida).size(), 10u);
}

// One entry broken in each way a field can be: every command that reads the table names it
// once, in the same words, goes on with every other entry and exits 1; JSON stays JSON.
TEST_F(CliTest, EveryCommandReportsABrokenEntryOnceInTheSameWordsAndGoesOn) {
    std::vector<std::int64_t> offsets;  // of the demo's port, in list order
    for (const std::string& l : linhas(executa("listar demo.bin --json").saida))
        offsets.push_back(nlohmann::json::parse(l)["offset"].get<std::int64_t>());
    ASSERT_EQ(offsets.size(), 10u);
    const std::string catalogo = teste::leArquivo(pasta_ / "traduz.dat");
    // An entry without a usable Offset is named by its row, the number `listar` shows it at.
    const struct {
        const char* quebra;  // of the entry at Offset 47096
        std::string mensagem;
        int linha;  // where listar shows it
    } casos[] = {
        {"Offset = 'abc'", "Linha 9: Offset inválido ('abc')", 9},  // a text sorts last
        {"Tamanho = 'x'", "Offset 47096: Tamanho inválido ('x')", 1},
        {"Tamanho = 99999", "Offset 47096: Tamanho inválido ('99999')", 1},  // past 16 bits
        {"Offset = null", "Linha 0: Offset inválido (vazio)", 0},           // NULL sorts first
        {"Tipo = '2'", "Offset 47096: Tipo '2' não é \"0\" nem \"1\"", 1},
    };
    const auto vezes = [](const std::string& texto, const std::string& trecho) {
        std::size_t n = 0;
        for (std::size_t p = 0; (p = texto.find(trecho, p)) != std::string::npos;
             p += trecho.size())
            ++n;
        return n;
    };
    int k = 0;
    for (const auto& c : casos) {
        teste::gravaArquivo(pasta_ / "traduz.dat", catalogo);
        executaSql(std::string("update port set ") + c.quebra + " where Offset = 47096");
        const std::string csv = "c" + std::to_string(k++) + ".csv";
        for (const std::string& comando :
             std::vector<std::string>{"listar demo.bin", "listar demo.bin --json", "relatorio",
                                      "verificar demo.bin", "exportar --formato csv " + csv}) {
            const Resultado r = executa(comando);
            const std::string onde = std::string(c.quebra) + ": " + comando;
            EXPECT_EQ(r.codigo, 1) << onde << "\n" << r.saida << r.erros;
            // JSON Lines carry it as a value, escaped: counted below, once parsed.
            const bool json = comando == "listar demo.bin --json";
            EXPECT_EQ(vezes((json ? "" : r.saida) + r.erros, c.mensagem), json ? 0u : 1u)
                << onde << "\n"
                << r.saida << r.erros;
            // Every other entry is still there, as it would be without the broken one.
            std::string todas = r.saida;
            if (comando == "listar demo.bin") {
                const auto l = linhas(r.saida);
                ASSERT_EQ(l.size(), 10u) << onde;
                std::size_t marcadas = 0;
                for (const std::string& linha : l)
                    marcadas += linha.find("[não pôde ser lido: ") != std::string::npos;
                EXPECT_EQ(marcadas, 1u) << onde;
            } else if (json) {
                const auto l = linhas(r.saida);
                ASSERT_EQ(l.size(), 10u) << onde;
                std::size_t comTexto = 0, comErro = 0;
                for (const std::string& linha : l) {
                    nlohmann::json j;
                    ASSERT_NO_THROW(j = nlohmann::json::parse(linha)) << onde << ": " << linha;
                    if (j.contains("erro")) {
                        ++comErro;
                        EXPECT_EQ(j["erro"], c.mensagem) << onde;
                        EXPECT_EQ(j["linha"], c.linha) << onde;
                        EXPECT_FALSE(j.contains("texto")) << onde;
                    } else {
                        comTexto += j["texto"].is_string() && j["offset"].is_number() &&
                                    j["tamanho"].is_number();
                    }
                }
                EXPECT_EQ(comErro, 1u) << onde;
                EXPECT_EQ(comTexto, 9u) << onde;
            } else if (comando == "relatorio") {
                EXPECT_EQ(r.saida.rfind("port: 9 espaço(s): ", 0), 0u) << onde << "\n" << r.saida;
                EXPECT_NE(r.saida.find("\nEsp: 10 espaço(s): "), std::string::npos) << onde;
            } else if (comando == "verificar demo.bin") {
                EXPECT_NE(r.saida.find("10 espaço(s): "), std::string::npos) << onde;
                EXPECT_NE(r.saida.find("; 1 problema(s)"), std::string::npos) << onde << r.saida;
            } else {
                EXPECT_EQ(r.saida, "9 entrada(s) exportada(s) para " + csv + ".\n") << onde;
                todas = teste::leArquivo(pasta_ / csv);
                EXPECT_EQ(linhas(todas).size(), 10u) << onde << "\n" << todas;  // and the header
            }
            if (comando == "relatorio" || comando == "verificar demo.bin") continue;
            for (const std::int64_t offset : offsets) {
                if (offset == 47096) continue;
                EXPECT_NE(todas.find(std::to_string(offset)), std::string::npos)
                    << onde << ": " << offset;
            }
        }
    }
}

// Every usage error in Portuguese, with exit 2; a failed command exits 1.
TEST_F(CliTest, UsageErrorsArePortugueseAndExit2) {
    const std::tuple<std::string, int, std::string> casos[] = {
        {"", 2, "Uso incorreto (falta o comando). Veja remendo-cli --help.\n"},
        {"listar", 2, "Uso incorreto (falta IMAGEM). Veja remendo-cli listar --help.\n"},
        {"exportar x.txt", 1,
         "Não sei o formato de x.txt: use --formato csv, po ou xliff, ou um nome terminado em "
         ".csv, .po, .xliff ou .xlf\n"},
        {"listar demo.bin --tabela fra", 2,
         "Uso incorreto (--tabela: 'fra' não é um valor válido (use port|esp|orig)). Veja "
         "remendo-cli listar --help.\n"},
        {"gravar demo.bin --tabela orig", 2, "'orig' não é um valor válido (use port|esp)"},
        {"gravar demo.bin --linha -1", 2, "--linha: '-1' não é um número inteiro de 0 em diante"},
        {"gravar demo.bin --linha tres", 2,
         "--linha: 'tres' não é um número inteiro de 0 em diante"},
        {"gravar demo.bin --preencher nada", 2, "'nada' não é um valor válido (use espaco|zero)"},
        {"exportar --formato xml x.xml", 2, "'xml' não é um valor válido (use csv|po|xliff)"},
        {"importar falta.csv", 2, "o arquivo falta.csv não existe"},
        {"listar demo.bin extra", 2, "argumento inesperado: extra"},
        {"listar demo.bin --tabela", 2, "--tabela precisa de um valor"},
        {"edc demo.bin", 2, "edc: use --verificar ou --corrigir"},
        {"edc demo.bin --verificar --corrigir", 2, "--verificar não pode ser usado com --corrigir"},
        {"edc demo.bin --setores 1-2", 2, "--setores exige --corrigir"},
        {"edc demo.bin --corrigir --setores 22-20", 2,
         "--setores: Faixa de setores inválida: 22-20 (use A-B)"},
        {"voar", 2, "Comando desconhecido: 'voar'"},
        {"listar falta.bin", 1, "Arquivo não encontrado: falta.bin\n"},
        {"--catalogo falta.dat listar demo.bin", 1,
         "O catálogo falta.dat não foi encontrado na pasta "},
        {"gravar demo.bin --linha 99 --sim", 1,
         "A lista não tem a linha 99 (as linhas vão de 0 a 9); nada foi gravado\n"},
        {"novo traduz.dat", 1, "traduz.dat é o catálogo em uso; nada foi gravado\n"},
        {"demo demo.bin/x", 1, "Não foi possível criar a pasta demo.bin/x: "},
    };
    for (const auto& [argumentos, codigo, mensagem] : casos) {
        const Resultado r = executa(argumentos);
        EXPECT_EQ(r.codigo, codigo) << argumentos;
        EXPECT_NE(r.erros.find(mensagem), std::string::npos) << argumentos << ": " << r.erros;
        for (const char* ingles :
             {"is required", "Could not", "not expected", "FAILED", "does not exist"})
            EXPECT_EQ(r.erros.find(ingles), std::string::npos) << argumentos << ": " << r.erros;
    }
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "falta.dat"));
    EXPECT_NE(executa("--catalogo falta.dat listar demo.bin")
                  .erros.find(pasta_.caminho().string() +
                              "; para criar um, use: remendo-cli novo falta.dat"),
              std::string::npos);

    const Resultado ajuda = executa("gravar --help");
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* parte : {"--tabela port|esp", "--preencher espaco|zero", "--linha N",
                              "padrão: todas)", "Exemplo: remendo-cli gravar"})
        EXPECT_NE(ajuda.saida.find(parte), std::string::npos) << parte << "\n" << ajuda.saida;
    for (const char* comando : {"",
                                "listar",
                                "gravar",
                                "restaurar",
                                "verificar",
                                "edc",
                                "exportar",
                                "importar",
                                "novo",
                                "demo",
                                "arquivos",
                                "acrescentar",
                                "remover",
                                "descobrir",
                                "remendo",
                                "remendo criar",
                                "remendo aplicar",
                                "remendo desfazer",
                                "remendo info",
                                "acentos",
                                "acentos listar",
                                "acentos definir",
                                "acentos remover",
                                "acentos importar",
                                "acentos exportar",
                                "codigos",
                                "codigos listar",
                                "codigos definir",
                                "codigos remover",
                                "codigos importar",
                                "codigos exportar",
                                "ponteiros",
                                "ponteiros procurar",
                                "ponteiros listar",
                                "ponteiros acrescentar",
                                "ponteiros remover",
                                "blocos",
                                "blocos propor",
                                "blocos criar",
                                "blocos listar",
                                "blocos remover",
                                "blocos estender",
                                "relatorio"}) {
        const std::string texto = executa(std::string(comando) + " --help").saida;
        for (const char* ingles : {" TEXT", ":TEXT", " INT", ":INT", "REQUIRED", "NONNEGATIVE",
                                   "Options", "Positionals", "Usage"})
            EXPECT_EQ(texto.find(ingles), std::string::npos) << comando << ": " << ingles << "\n"
                                                             << texto;
        EXPECT_NE(texto.find("Uso: "), std::string::npos) << comando;
    }
}

TEST_F(CliTest, OnlySimWritesWhateverTheSettingsSay) {
    const std::string antes = imagem();
    for (const std::string config :
         {"update config set Banco2 = 0, Banco3 = 0", "update config set Banco2 = 1, Banco3 = 1"}) {
        executaSql(config);
        for (const std::string pedido :
             {"gravar demo.bin", "gravar demo.bin --linha 3", "restaurar demo.bin"}) {
            const Resultado r = executa(pedido);
            EXPECT_EQ(r.codigo, 1) << config << ": " << pedido;
            EXPECT_EQ(r.erros, "Nada foi gravado: use --sim para confirmar.\n") << pedido;
            EXPECT_EQ(imagem(), antes) << config << ": " << pedido;
        }
    }
    EXPECT_EQ(linhas(executa("gravar demo.bin").saida)[0],
              "Gravaria em 47064 (24 bytes): NOVO JOGO");
    EXPECT_EQ(executa("gravar demo.bin --linha 7").saida,
              "Gravaria em 51896 (24 bytes): APERTE START\n");
    EXPECT_EQ(linhas(executa("restaurar demo.bin").saida)[0],
              "Restauraria em 47064 (24 bytes): " + kNovoJogoKana);

    Resultado r = executa("gravar demo.bin --sim");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "10 espaço(s) gravado(s) em demo.bin.\n");
    EXPECT_EQ(linhas(executa("listar demo.bin").saida)[0],
              "0\t47064\t1\t24\tNOVO JOGO" + std::string(7, ' ') + "\t/MENU.BIN\t0");

    executaSql("update port set Texto = 'OI' where Offset = 51896");
    r = executa("gravar demo.bin --linha 7 --preencher zero --sim --verboso");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(
        r.saida, "Gravado em 51896 (24 bytes): OI" + [] {
            std::string zeros;
            for (int k = 0; k < 22; ++k)
                zeros += "\\x00";
            return zeros;
        }() + "\n1 espaço(s) gravado(s) em demo.bin.\n");

    r = executa("restaurar demo.bin --sim --preencher zero");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "10 espaço(s) restaurado(s) em demo.bin.\n");
    EXPECT_EQ(imagem(), antes);
}

TEST_F(CliTest, VerificarTellsTranslatedSlotsFromChangedOnes) {
    Resultado r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida,
              "10 espaço(s): 10 original(is), 0 traduzido(s), 0 alterado(s) por outro; 0 "
              "problema(s).\n");

    ASSERT_EQ(executa("gravar demo.bin --sim").codigo, 0);
    r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida,
              "10 espaço(s): 0 original(is), 10 traduzido(s), 0 alterado(s) por outro; 0 "
              "problema(s).\n");

    // Another translation in the catalogue than in the image, and a problem of the catalogue.
    executaSql(
        "update port set Texto = 'OUTRO' where Offset = 51896;"
        "delete from Orig where Offset = 47128;");
    r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida,
              "Offset 47128: não há texto original em Orig\n"
              "Offset 51896: os bytes na imagem não são o texto original nem a tradução (alterados "
              "por outro)\n"
              "10 espaço(s): 0 original(is), 9 traduzido(s), 1 alterado(s) por outro; 2 "
              "problema(s).\n");
}

TEST_F(CliTest, ExportEditImportRoundTrips) {
    const std::tuple<std::string, std::string, std::string> casos[] = {
        {"csv", "NOVO JOGO", "47064"}, {"po", "Continuar", "47096"}};
    for (const auto& [formato, antigo, offset] : casos) {
        const std::string arquivo = "traducoes." + formato;
        ASSERT_EQ(executa("exportar --tabela esp --formato " + formato + " " + arquivo).codigo, 0);
        ASSERT_EQ(executa("exportar --tabela port --formato " + formato + " " + arquivo +
                          " --sobrescrever")
                      .codigo,
                  0);
        std::string texto = teste::leArquivo(pasta_ / arquivo);
        const std::string antes = formato == "po" ? "msgstr " : "";  // not the previous text
        const auto lugar = texto.find(antes + "\"" + antigo + "\"");
        ASSERT_NE(lugar, std::string::npos) << texto;
        texto.replace(lugar, antes.size() + antigo.size() + 2,
                      antes + "\"Ação Ç " + formato + "\"");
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

// An Offset twice in one file: the later entry is the one stored, the earlier one is a warning
// that names both lines, and the count takes the Offset once.
TEST_F(CliTest, AnOffsetTwiceInOneFileStoresTheLaterEntryOnce) {
    struct Caso {
        const char* arquivo;
        std::string texto;
        int primeira, segunda;
    };
    const Caso casos[] = {
        {"t.csv", "offset,traducao\r\n51896,PRIMEIRO\r\n47064,NOVO\r\n51896,SEGUNDO\r\n", 2, 4},
        {"t.xliff",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
         " <file original=\"demo\" source-language=\"ja\" datatype=\"plaintext\">\n"
         "  <body>\n"
         "   <trans-unit id=\"51896\"><source>PRESS START BUTTON</source>"
         "<target>PRIMEIRO</target></trans-unit>\n"
         "   <trans-unit "
         "id=\"47064\"><source>ニュ-ゲ-ム</source><target>NOVO</target></trans-unit>\n"
         "   <trans-unit id=\"51896\"><source>PRESS START BUTTON</source>"
         "<target>SEGUNDO</target></trans-unit>\n"
         "  </body>\n </file>\n</xliff>\n",
         5, 7},
    };
    for (const Caso& c : casos) {
        executaSql("update port set Texto = 'NOVO JOGO' where Offset = 47064");
        teste::gravaArquivo(pasta_ / c.arquivo, c.texto);
        const std::string aviso = "linha " + std::to_string(c.primeira) +
                                  " (Offset 51896): o arquivo traz esse Offset de novo na linha " +
                                  std::to_string(c.segunda) + ", que vale no lugar desta";
        Resultado r = executa(std::string("importar ") + c.arquivo);
        EXPECT_EQ(r.codigo, 0) << c.arquivo << ": " << r.erros;
        EXPECT_EQ(r.saida, std::string("2 tradução(ões) importada(s) de ") + c.arquivo + ".\n");
        EXPECT_EQ(r.erros, "aviso: " + prevalece(2) + "\naviso: " + aviso + "; não foi importada\n")
            << c.arquivo;
        EXPECT_EQ(valor("select Texto from port where Offset = 51896"), "SEGUNDO") << c.arquivo;
        EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "NOVO") << c.arquivo;

        executaSql("update port set Texto = 'APERTE START' where Offset = 51896");
        r = executa(std::string("importar --estrito ") + c.arquivo);
        EXPECT_EQ(r.codigo, 1) << c.arquivo;
        EXPECT_EQ(r.erros, "O" + prevalece(1).substr(1) + "\nL" + aviso.substr(1) +
                               "\nNada foi importado: 2 aviso(s), tratados como erro por "
                               "--estrito.\n")
            << c.arquivo;
        EXPECT_EQ(valor("select Texto from port where Offset = 51896"), "APERTE START");
    }
}

TEST_F(CliTest, ImportWarnsAndStoresOrWithEstritoStoresNothing) {
    teste::gravaArquivo(pasta_ / "t.csv",
                        "offset,traducao\r\n99,perdido\r\n47064,UM TEXTO LONGO DEMAIS\r\n"
                        "47096,Ol\xC3\xA1\r\n51896,SEGUIR\r\n");
    Resultado r = executa("importar t.csv --estrito");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(
        r.erros,
        "O" + prevalece(3).substr(1) +
            "\n"
            "Linha 2 (Offset 99): a tabela não tem esse Offset\n"
            "Linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço\n"
            "Linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres á (sumiriam "
            "do jogo)\n"
            "Nada foi importado: 4 aviso(s), tratados como erro por --estrito.\n");
    EXPECT_EQ(valor("select Texto from port where Offset = 51896"), "APERTE START");

    // An entry left out makes the exit 1; those stored all the same do not.
    r = executa("importar t.csv");
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.saida, "3 tradução(ões) importada(s) de t.csv. 1 com mais bytes que o espaço.\n");
    EXPECT_EQ(
        r.erros,
        "aviso: " + prevalece(3) +
            "\n"
            "aviso: linha 2 (Offset 99): a tabela não tem esse Offset; não foi importada\n"
            "aviso: linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do "
            "espaço; gravada mesmo assim\n"
            "aviso: linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres á "
            "(sumiriam do jogo); gravada mesmo assim\n"
            "1 entrada(s) do arquivo ficaram de fora.\n");
    EXPECT_EQ(valor("select Texto from port where Offset = 51896"), "SEGUIR");
    EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "UM TEXTO LONGO DEMAIS");
}

TEST_F(CliTest, AnExportIsWholeOrNothingAndNeverOverwritesTheCatalogueOrAnImage) {
    std::filesystem::create_symlink("traduz.dat", pasta_ / "elo.dat");
    teste::gravaArquivo(pasta_ / "velho.csv", "o que havia");
    const std::string catalogo = teste::leArquivo(pasta_ / "traduz.dat");
    const std::string demo = imagem();
    const std::pair<std::string, std::string> recusas[] = {
        {"traduz.dat", "traduz.dat é o catálogo em uso; nada foi gravado"},
        {"elo.dat", "elo.dat é o catálogo em uso; nada foi gravado"},
        {"demo.bin", "demo.bin é uma imagem de CD; nada foi gravado"},
        {"velho.csv",
         "O arquivo velho.csv já existe; use --sobrescrever para gravar por cima dele"},
        {"/dev/full", "/dev/full não é um arquivo comum; nada foi gravado"},
    };
    for (const auto& [destino, mensagem] : recusas)
        for (const std::string formato : {"csv", "po"}) {
            const std::string sobrescrever = destino == "velho.csv" ? "" : " --sobrescrever";
            const Resultado r =
                executa("exportar --formato " + formato + " " + destino + sobrescrever);
            EXPECT_EQ(r.codigo, 1) << destino;
            EXPECT_EQ(r.erros, mensagem + "\n") << destino;
        }
    EXPECT_EQ(teste::leArquivo(pasta_ / "traduz.dat"), catalogo);
    EXPECT_EQ(imagem(), demo);
    EXPECT_EQ(teste::leArquivo(pasta_ / "velho.csv"), "o que havia");

    // A disk that fills up midway (a file size limit of 1 KB here, which the message still
    // fits in) leaves the old file as it was.
    executaSql("update port set Texto = Texto || '" + std::string(200, '.') + "'");
    for (const std::string formato : {"csv", "po"}) {
        const Resultado r = executa("exportar --formato " + formato + " velho.csv --sobrescrever",
                                    "trap '' XFSZ; ulimit -f 1; ");
        EXPECT_EQ(r.codigo, 1) << formato;
        EXPECT_NE(r.erros.find("Não foi possível gravar o arquivo velho.csv"), std::string::npos)
            << r.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / "velho.csv"), "o que havia") << formato;
    }
    for (const auto& entrada : std::filesystem::directory_iterator(pasta_.caminho()))
        EXPECT_EQ(entrada.path().filename().string().find(".remendo-"), std::string::npos)
            << "a temporary file was left: " << entrada.path();
    EXPECT_EQ(executa("exportar --formato csv velho.csv --sobrescrever").codigo, 0);
    EXPECT_NE(teste::leArquivo(pasta_ / "velho.csv").find("\"47064\""), std::string::npos);
}

// A temporary file that a killed command left beside the file written goes, and the command
// says so on standard error, once, and succeeds.
TEST_F(CliTest, AFileLeftByAKilledCommandGoesWithAWarning) {
    teste::gravaArquivo(pasta_ / ".saida.csv.remendo-AbC123", "restos de um comando");
    const Resultado r = executa("exportar --formato csv saida.csv");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros,
              "aviso: removido o arquivo provisório ./.saida.csv.remendo-AbC123, deixado por um "
              "comando interrompido\n");
    EXPECT_FALSE(std::filesystem::exists(pasta_ / ".saida.csv.remendo-AbC123"));
    EXPECT_TRUE(std::filesystem::exists(pasta_ / "saida.csv"));
}

// Every command that writes a file, on a disk with no room left (a small file system of its
// own): it fails naming the file asked for, never the hidden file it writes first, with the
// system's reason, and leaves nothing there.
TEST_F(CliTest, AWriterOnAFullDiskNamesItsFileAndWhy) {
    ASSERT_EQ(executa("gravar demo.bin --remendo p.ppf").codigo, 0);
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    std::filesystem::create_directory(pasta_ / "cheio");
    const struct {
        const char* comando;  // with %s for the file it writes
        const char* arquivo;
        std::string_view modelo = mensagens::kArquivoNaoGravadoPorque;
        const char* motivo = "Disco cheio";
        const char* nomeado = "";  // the file named, inside the one written
    } escritores[] = {
        {"exportar --formato csv %s", "t.csv"},
        {"exportar --formato po %s", "t.po"},
        {"exportar --formato xliff %s", "t.xlf"},
        {"relatorio demo.bin --html %s", "r.html"},
        {"acentos exportar %s", "a.tbl"},
        {"codigos exportar %s", "c.tbl"},
        {"remendo criar copia.bin demo.bin -o %s --formato ppf", "r.ppf"},
        {"remendo criar copia.bin demo.bin -o %s --formato bps", "r.bps"},
        // xdelta3's own words, but of the file asked for.
        {"remendo criar copia.bin demo.bin -o %s --formato xdelta", "r.xdelta",
         mensagens::kXdeltaFalhou, "write failed: cheio/r.xdelta: No space left on device"},
        {"demo %s", "d", mensagens::kCatalogoNaoCriado, "disco cheio", "/traduz.dat"},
        {"remendo aplicar copia.bin p.ppf -o %s", "a.bin"},
        {"gravar demo.bin --remendo %s", "g.ppf"},
        {"novo %s", "n.dat", mensagens::kCatalogoNaoCriado, "disco cheio"},  // SQLite's words
        {"arquivo extrair demo.bin /MENU.BIN %s", "m.bin"},
    };
    const auto resposta = teste::numDiscoPequeno(pasta_ / "cheio", "64k", [&]() -> std::string {
        {
            std::ofstream enche(pasta_ / "cheio" / "enche", std::ios::binary);
            const std::string bloco(4096, 'x');
            while (enche.write(bloco.data(), static_cast<std::streamsize>(bloco.size()))) {
            }
        }
        std::string dito;
        for (const auto& e : escritores) {
            const Resultado r =
                executa(mensagens::formata(e.comando, {std::string("cheio/") + e.arquivo}));
            dito += std::to_string(r.codigo) + " " + r.erros;
        }
        for (const auto& entrada : std::filesystem::recursive_directory_iterator(pasta_ / "cheio"))
            if (entrada.is_regular_file() && entrada.path().filename() != "enche")
                dito += "ficou " + entrada.path().string();
        return dito;
    });
    if (!resposta) GTEST_SKIP() << "this machine mounts no file system for a test";
    std::string esperado;
    for (const auto& e : escritores)
        esperado += "1 " +
                    mensagens::formata(e.modelo,
                                       {std::string("cheio/") + e.arquivo + e.nomeado, e.motivo}) +
                    "\n";
    EXPECT_EQ(*resposta, esperado);
}

// Every command that writes a file, against every destination it must never write over, even
// with --sobrescrever: exit 1 with the rule's message naming the file, which stays byte for byte
// as it was, and nothing else written. Then what each may write: a new file, and an existing
// plain file when --sobrescrever says so.
TEST_F(CliTest, EveryCommandThatWritesAFileKeepsToOneRule) {
    using mensagens::formata;
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("gravar demo.bin --remendo p.ppf").codigo, 0);
    teste::gravaArquivo(pasta_ / "leia.txt", "Tradução de teste\n");
    teste::gravaArquivo(pasta_ / "velho.txt", "o que havia");
    teste::gravaArquivo(pasta_ / "outra.bin", teste::imagemBruta(std::string(20 * 2048, 'x')));
    std::filesystem::create_symlink("traduz.dat", pasta_ / "elo.dat");
    std::filesystem::create_hard_link(pasta_ / "traduz.dat", pasta_ / "duro.dat");
    std::filesystem::create_directory(pasta_ / "pasta");
    ASSERT_EQ(::mkfifo((pasta_ / "fila").c_str(), 0600), 0);

    // The destinations no command may write over, and what the refusal says of each.
    const std::pair<std::string, std::string_view> proibidos[] = {
        {"traduz.dat", mensagens::kEhOCatalogo},   {"elo.dat", mensagens::kEhOCatalogo},
        {"duro.dat", mensagens::kEhOCatalogo},     {"./sub/../traduz.dat", mensagens::kEhOCatalogo},
        {"demo.bin", mensagens::kEhUmaImagem},     {"outra.bin", mensagens::kEhUmaImagem},
        {"pasta", mensagens::kNaoEArquivoComum},   {"fila", mensagens::kNaoEArquivoComum},
        {"velho.txt", mensagens::kNaoSobrescreve},  // the one tried without --sobrescrever
    };
    std::filesystem::create_directory(pasta_ / "sub");

    struct Lido {
        std::string arquivo;
        std::string_view recusa;
    };
    struct Escritor {
        std::string nome;
        std::string comando;      // with %s for the file it writes
        std::vector<Lido> lidos;  // the files it reads besides the catalogue
    };
    const Escritor escritores[] = {
        {"exportar csv", "exportar --formato csv %s", {}},
        {"exportar po",
         "exportar --formato po %s --imagem demo.bin",
         {{"demo.bin", mensagens::kEhUmaImagem}}},
        {"relatorio", "relatorio demo.bin --html %s", {{"demo.bin", mensagens::kEhUmaImagem}}},
        {"acentos exportar", "acentos exportar %s", {}},
        {"codigos exportar", "codigos exportar %s", {}},
        {"remendo criar",
         "remendo criar copia.bin demo.bin -o %s --formato ppf --diz leia.txt",
         {{"copia.bin", mensagens::kRemendoSobreImagem},
          {"demo.bin", mensagens::kRemendoSobreImagem},
          {"leia.txt", mensagens::kEhUmaEntrada}}},
        {"remendo aplicar",
         "remendo aplicar copia.bin p.ppf -o %s",
         {{"copia.bin", mensagens::kSaidaEhAImagem}, {"p.ppf", mensagens::kEhUmaEntrada}}},
        {"gravar", "gravar demo.bin --remendo %s", {{"demo.bin", mensagens::kEhUmaImagem}}},
        {"restaurar", "restaurar demo.bin --remendo %s", {{"demo.bin", mensagens::kEhUmaImagem}}},
        {"novo", "novo %s", {}},
        // The demo writes traduz.dat and demo.bin into a folder: there, traduz.dat leads to the
        // destination.
        {"demo", "demo %s", {}},
    };

    std::map<std::string, std::string> antes;
    for (const std::string nome :
         {"traduz.dat", "demo.bin", "outra.bin", "velho.txt", "copia.bin", "p.ppf", "leia.txt"})
        antes[nome] = teste::leArquivo(pasta_ / nome);
    const auto comoEra = [&](const std::string& contexto) {
        for (const auto& [nome, bytes] : antes)
            EXPECT_EQ(teste::leArquivo(pasta_ / nome), bytes) << contexto << ": " << nome;
        EXPECT_TRUE(std::filesystem::is_empty(pasta_ / "pasta")) << contexto;
        EXPECT_EQ(std::filesystem::status(pasta_ / "fila").type(), std::filesystem::file_type::fifo)
            << contexto;
        for (const auto& e : std::filesystem::recursive_directory_iterator(pasta_.caminho()))
            EXPECT_EQ(e.path().filename().string().find(".remendo-"), std::string::npos)
                << contexto << ": " << e.path();
    };

    int pastas = 0;
    for (const Escritor& e : escritores) {
        std::vector<std::pair<std::string, std::string_view>> destinos(std::begin(proibidos),
                                                                       std::end(proibidos));
        for (const Lido& l : e.lidos)
            destinos.emplace_back(l.arquivo, l.recusa);
        for (const auto& [destino, recusa] : destinos) {
            std::string_view dito = recusa;
            for (const Lido& l : e.lidos)
                if (l.arquivo == destino) dito = l.recusa;
            std::string alvo = destino, nomeado = destino;
            if (e.nome == "demo") {
                alvo = "d" + std::to_string(++pastas);
                nomeado = alvo + "/traduz.dat";
                std::filesystem::create_directory(pasta_ / alvo);
                std::filesystem::create_symlink("../" + destino, pasta_ / nomeado);
            }
            const std::string sobrescrever = destino == "velho.txt" ? "" : " --sobrescrever";
            const Resultado r = executa(formata(e.comando, {alvo}) + sobrescrever);
            const std::string contexto = e.nome + " -> " + destino;
            EXPECT_EQ(r.codigo, 1) << contexto;
            EXPECT_EQ(r.erros, formata(dito, {nomeado}) + "\n") << contexto;
            EXPECT_EQ(r.saida, "") << contexto;
            if (e.nome == "demo") {
                EXPECT_FALSE(std::filesystem::exists(pasta_ / alvo / "demo.bin")) << contexto;
            }
            comoEra(contexto);
        }

        // A new file; then, over a plain file there, a refusal without --sobrescrever and a
        // replacement with it. The demo's files are in a folder, its image checked first.
        const bool demo = e.nome == "demo";
        const std::string alvo = demo ? "nova" : "novo.ppf";
        const std::filesystem::path escrito = pasta_ / (demo ? "nova/traduz.dat" : alvo);
        Resultado r = executa(formata(e.comando, {alvo}));
        EXPECT_EQ(r.codigo, 0) << e.nome << ": " << r.erros;
        ASSERT_TRUE(std::filesystem::is_regular_file(escrito)) << e.nome;
        EXPECT_NE(teste::leArquivo(escrito), "") << e.nome;
        teste::gravaArquivo(escrito, "velho");
        if (demo) teste::gravaArquivo(pasta_ / "nova/demo.bin", "velho");
        r = executa(formata(e.comando, {alvo}));
        EXPECT_EQ(r.codigo, 1) << e.nome;
        EXPECT_EQ(r.erros,
                  formata(mensagens::kNaoSobrescreve, {demo ? "nova/demo.bin" : alvo}) + "\n")
            << e.nome;
        EXPECT_EQ(teste::leArquivo(escrito), "velho") << e.nome;
        r = executa(formata(e.comando, {alvo}) + " --sobrescrever");
        EXPECT_EQ(r.codigo, 0) << e.nome << ": " << r.erros;
        const std::string substituto = teste::leArquivo(escrito);
        EXPECT_NE(substituto, "velho") << e.nome;
        EXPECT_NE(substituto, "") << e.nome;
        std::filesystem::remove_all(pasta_ / alvo);
        // An export that was written is recorded in the catalogue; a refused one never is.
        if (e.nome.starts_with("exportar"))
            antes["traduz.dat"] = teste::leArquivo(pasta_ / "traduz.dat");
        comoEra(e.nome);
    }
}

// What a file holds that the catalogue cannot store as typed is never turned into '?' in
// silence: each case's exit, the text stored at 47064 after it, and what it says.
TEST_F(CliTest, ImportsSayWhatCannotBeStoredAsTyped) {
    const std::string poLatin1 =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
        "\"X-Generator: Remendo\\n\"\n\n"
        "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"A\xE7\xE3o\"\n";
    struct Caso {
        std::string arquivo, conteudo, opcoes;
        int codigo;
        std::string guardado, dito;
    };
    const Caso casos[] = {
        {"ruim.csv", "offset,traducao\r\n47096,ok\r\n47064,A\xE7\xE3o\r\n", "", 1, "NOVO JOGO",
         "malformado (linha 3: o texto não está em UTF-8 (use --codificacao para ler outra "
         "codificação))"},
        {"latin1.csv", "offset,traducao\r\n47064,A\xE7\xE3o\r\n", "--codificacao windows-1252", 0,
         "Ação", ""},
        {"outra.csv", "offset,traducao\r\n47064,x\r\n", "--codificacao klingon", 1, "NOVO JOGO",
         "a codificação klingon não é conhecida"},
        {"kana.csv", "offset,traducao\r\n47064,ニ😀!\r\n", "", 0, "?\?!",
         "aviso: linha 2 (Offset 47064): os caracteres ニ😀 não existem em Windows-1252 e ficaram "
         "como '?'; gravada mesmo assim"},
        {"kana.csv", "offset,traducao\r\n47064,ニ😀!\r\n", "--estrito", 1, "NOVO JOGO",
         "Nada foi importado: 2 aviso(s)"},
        {"latin1.po", poLatin1, "", 0, "Ação", ""},
        {"fuzzy.po", "#, fuzzy\nmsgctxt \"47064\"\nmsgid \"ニュ-ゲ-ム\"\nmsgstr \"Talvez\"\n", "",
         1, "NOVO JOGO",
         "aviso: linha 2 (Offset 47064): a tradução está marcada como provisória (fuzzy) no "
         "arquivo; não foi importada"},
    };
    for (const Caso& c : casos) {
        executaSql("update port set Texto = 'NOVO JOGO' where Offset = 47064");
        teste::gravaArquivo(pasta_ / c.arquivo, c.conteudo);
        const Resultado r = executa("importar " + c.arquivo + " " + c.opcoes);
        EXPECT_EQ(r.codigo, c.codigo) << c.arquivo << " " << c.opcoes << ": " << r.erros;
        EXPECT_EQ(valor("select Texto from port where Offset = 47064"), c.guardado) << c.arquivo;
        EXPECT_NE(r.erros.find(c.dito), std::string::npos) << c.arquivo << ": " << r.erros;
    }
}

TEST_F(CliTest, ReadingCommandsWorkOnAReadOnlyImageAndMarkWhatTheyCannotRead) {
    executaSql("insert into port values (70000, '0', 600, 'x')");  // a slot past the image's end
    std::filesystem::permissions(pasta_ / "demo.bin", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    copiaOProgramaParaAPasta();
    teste::entregaAoUsuarioComum(pasta_.caminho());
    teste::entregaAoUsuarioComum(pasta_ / "erros.txt");
    const std::string visto = teste::comoUsuarioComum([&] {
        std::string resumo;
        for (const std::string comando : {"listar demo.bin", "verificar demo.bin",
                                          "edc demo.bin --verificar", "gravar demo.bin --sim"}) {
            const Resultado r = executa(comando);
            resumo += comando + " -> " + std::to_string(r.codigo) + "\n" +
                      (r.codigo == 0 ? std::string() : linhas(r.saida + r.erros).back() + "\n");
        }
        return resumo;
    });
    EXPECT_EQ(visto,
              "listar demo.bin -> 1\n"
              "10\t70000\t0\t600\t[não pôde ser lido: Leitura além do fim do arquivo]\t-\t-\n"
              "verificar demo.bin -> 1\n"
              "11 espaço(s): 10 original(is), 0 traduzido(s), 0 alterado(s) por outro; 2 "
              "problema(s).\n"
              "edc demo.bin --verificar -> 0\n"
              "gravar demo.bin --sim -> 1\n"
              "Acesso ao arquivo negado: demo.bin\n");
}

TEST_F(CliTest, EveryByteOfATranslationSurvivesAPoRoundTrip) {
    executaSql(
        "update port set Texto = 'A' || char(0) || 'B' || char(4) || 'C\\D\\x41' "
        "where Offset = 47064");
    const std::string antes = valor("select hex(Texto) from port where Offset = 47064");
    ASSERT_EQ(executa("exportar --formato po t.po").codigo, 0);
    teste::gravaArquivo(pasta_ / "t.po", semExportadas(teste::leArquivo(pasta_ / "t.po")));
    executaSql("update port set Texto = 'outro' where Offset = 47064");
    ASSERT_EQ(executa("importar t.po").codigo, 0);
    EXPECT_EQ(valor("select hex(Texto) from port where Offset = 47064"), antes);
}

TEST_F(CliTest, ArquivosListsTheVolumesFiles) {
    std::filesystem::create_directories(pasta_ / "volume/DADOS");
    teste::gravaArquivo(pasta_ / "volume/DADOS/TEXTO.BIN", std::string(3000, 'T'));
    teste::criaImagemComVolume(pasta_ / "volume", pasta_ / "jogo.bin");
    Resultado r = executa("arquivos jogo.bin --json");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 1u);
    const auto arquivo = nlohmann::json::parse(l[0]);
    EXPECT_EQ(arquivo["caminho"], "/DADOS/TEXTO.BIN");
    EXPECT_EQ(arquivo["tamanho"], 3000);
    EXPECT_EQ(arquivo["inicio"], arquivo["lba"].get<int>() * 2352 + 24);
    EXPECT_EQ(arquivo["fim"], (arquivo["lba"].get<int>() + 1) * 2352 + 24 + 3000 - 2048 - 1);
    EXPECT_EQ(arquivo["form2"], false);

    // listar and verificar name each slot's file, and warn about slots outside theirs.
    const int inicio = arquivo["inicio"];
    const int lba = arquivo["lba"];
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    {
        teste::BancoDeTeste c(pasta_ / "c.dat", false);
        c.entrada("port", inicio + 100, "0", 10, "dentro");
        c.entrada("port", 16 * 2352 + 24, "0", 4, "pvd");
        c.entrada("port", (lba + 1) * 2352 + 24 + 3000 - 2048 - 5, "0", 20, "passa");
    }
    r = executa("--catalogo c.dat listar jogo.bin");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto listadas = linhas(r.saida);
    ASSERT_EQ(listadas.size(), 3u);
    EXPECT_EQ(listadas[0].substr(listadas[0].rfind('\t', listadas[0].rfind('\t') - 1)), "\t-\t-");
    EXPECT_NE(listadas[1].find("\t/DADOS/TEXTO.BIN\t100"), std::string::npos) << listadas[1];
    EXPECT_NE(listadas[2].find("\t/DADOS/TEXTO.BIN\t2995"), std::string::npos) << listadas[2];
    const auto json =
        nlohmann::json::parse(linhas(executa("--catalogo c.dat listar jogo.bin --json").saida)[0]);
    EXPECT_TRUE(json["arquivo"].is_null());
    r = executa("--catalogo c.dat verificar jogo.bin");
    EXPECT_NE(r.saida.find("aviso: Offset " + std::to_string(16 * 2352 + 24) +
                           ": o espaço não fica em nenhum arquivo do disco"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("o espaço passa do fim do arquivo /DADOS/TEXTO.BIN"), std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find(", 2 aviso(s)."), std::string::npos) << r.saida;

    // The demo's own disc, and an image without a volume, which the other commands still read.
    EXPECT_EQ(executa("arquivos demo.bin").saida,
              "/MENU.BIN\t20\t4304\t47064\t51975\t1\n/MENSAGEM.BIN\t23\t2208\t54120\t56631\t1\n");
    teste::gravaArquivo(pasta_ / "nu.bin", teste::imagemBruta(std::string(30 * 2048, '\0')));
    r = executa("arquivos nu.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros,
              "A imagem nu.bin não tem um volume ISO 9660; os outros comandos "
              "funcionam nela, sem os nomes dos arquivos.\n");
    EXPECT_EQ(executa("listar nu.bin").codigo, 0);
}

// The demo's disc with the record of MENU.BIN made a folder over the root's own records: the
// commands that read the disc's files end, each saying once why it goes on without their names
// (the pointers' commands find no file), and `arquivos`, which lists nothing else, fails with it.
TEST_F(CliTest, ALoopInTheDiscsFoldersEndsTheCommandsThatReadThem) {
    std::string bruto = imagem();
    teste::Registro menu = teste::registroDe(bruto, "/MENU.BIN");
    const teste::Registro raiz = teste::registroDe(bruto, "/");
    menu.lba = raiz.lba;
    menu.tamanho = raiz.tamanho;
    menu.pasta = true;
    teste::mudaRegistro(bruto, menu);
    teste::gravaArquivo(pasta_ / "demo.bin", bruto);
    const std::string problema =
        "a árvore de diretórios do disco é inválida (um laço em /MENU.BIN/, que volta a /)";
    const std::string aviso =
        "aviso: " + problema + "; o comando segue sem os nomes dos arquivos do disco\n";

    Resultado r = executa("arquivos demo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, "Na imagem demo.bin, " + problema + "\n");

    r = executa("listar demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, aviso);
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], "0\t47064\t1\t24\t" + kNovoJogoKana);  // without a file

    for (const char* comando : {"verificar demo.bin", "relatorio demo.bin",
                                "exportar --formato xliff x.xliff --imagem demo.bin",
                                "descobrir demo.bin"}) {
        SCOPED_TRACE(comando);
        r = executa(comando);
        EXPECT_EQ(r.erros.substr(0, aviso.size()), aviso);
        EXPECT_EQ(r.erros.find(aviso, 1), std::string::npos) << r.erros;  // once
        EXPECT_EQ(r.saida.find("MENU.BIN"), std::string::npos) << r.saida;
    }

    // The pointers live in the disc's files: none is found, nothing is stored, and one given by
    // hand cannot be checked against its slot's file.
    r = executa("ponteiros procurar demo.bin --gravar");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, aviso +
                           "0 ponteiro(s) encontrado(s) para 0 dos 0 espaço(s) que ficam em "
                           "arquivos do disco; 0 acrescentado(s) à tabela ponteiros de "
                           "traduz.dat, os outros já estavam lá.\n");
    EXPECT_EQ(executa("ponteiros listar").saida, "");
    r = executa("ponteiros acrescentar demo.bin --offset 47064 --posicao 47100 --base 0");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros, aviso +
                           "O espaço de Offset 47064 não fica em nenhum arquivo do disco; não há "
                           "base que o aponte\n");
}

// Slots by hand, on a real disc image: by raw position or by file, and the refusals.
TEST_F(CliTest, SlotsAreAddedAndRemovedByHand) {
    teste::gravaArquivo(
        pasta_ / "disco.bin",
        teste::leArquivo(std::filesystem::path(REMENDO_FIXTURES) / "edc/valid.bin"));
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    const std::string c = "--catalogo c.dat ";
    const std::tuple<std::string, int, std::string> casos[] = {
        {"acrescentar disco.bin --arquivo /TEXT.TXT --deslocamento 0 --tamanho 11 --tipo 0", 0,
         "Espaço acrescentado a port, Esp e Orig: Offset 54120, Tipo 0, Tamanho 11 (arquivo "
         "/TEXT.TXT, deslocamento 0).\n"},
        {"acrescentar disco.bin --offset 54120 --tamanho 4 --tipo 0", 1,
         "O catálogo já tem um espaço de Offset 54120; nada foi acrescentado\n"},
        {"acrescentar disco.bin --offset 54125 --tamanho 4 --tipo 0", 1,
         "O espaço se sobrepõe ao de Offset 54120, que vai até o byte 54130; nada foi "
         "acrescentado (use --sobrepor para acrescentá-lo assim mesmo)\n"},
        {"acrescentar disco.bin --offset 53810 --tamanho 12 --tipo 0", 1,
         "O espaço se sobrepõe ao de Offset 54120, que vai até o byte 54130; nada foi "
         "acrescentado (use --sobrepor para acrescentá-lo assim mesmo)\n"},
        // The last sector's data ends at 60871: the slot goes on in the data of a sector after it.
        {"acrescentar disco.bin --offset 60860 --tamanho 20 --tipo 0", 1,
         "O espaço vai até o byte 61183, fora da imagem (61.152 bytes); nada foi acrescentado\n"},
        {"acrescentar disco.bin --offset 0x20000000 --tamanho 4 --tipo 0", 1,
         "O espaço vai até o byte 536870915, fora da imagem (61.152 bytes); nada foi "
         "acrescentado\n"},
        {"acrescentar disco.bin --arquivo /TEXT.TXT --deslocamento 5000 --tamanho 4 --tipo 0", 1,
         "O arquivo /TEXT.TXT tem 4106 bytes; o deslocamento 5000 fica fora dele\n"},
        {"acrescentar disco.bin --arquivo /NADA.TXT --deslocamento 0 --tamanho 4 --tipo 0", 1,
         "A imagem disco.bin não tem o arquivo /NADA.TXT\n"},
        {"acrescentar disco.bin --offset 2080 --tamanho 4 --tipo 0", 1,
         "O espaço começa fora da área de dados de um setor; nada foi acrescentado\n"},
        {"acrescentar disco.bin --offset 54120 --arquivo /TEXT.TXT --deslocamento 0 --tamanho 4 "
         "--tipo 0",
         2, "use --offset, ou --arquivo com --deslocamento"},
        {"acrescentar disco.bin --offset 54133 --tamanho 6 --tipo 2", 2,
         "'2' não é um valor válido (use 0|1)"},
        {"remover --offset 54120 --sim", 0,
         "Espaço de Offset 54120 removido: 3 entrada(s) de port, Esp e Orig.\n"},
        {"remover --offset 54120 --sim", 1,
         "O catálogo não tem espaço de Offset 54120; nada foi removido\n"},
    };
    for (const auto& [argumentos, codigo, dito] : casos) {
        const Resultado r = executa(c + argumentos);
        EXPECT_EQ(r.codigo, codigo) << argumentos << ": " << r.erros;
        EXPECT_NE((r.saida + r.erros).find(dito), std::string::npos)
            << argumentos << ": " << r.saida << r.erros;
    }
    // The first add stored the image's bytes as the original, before it was removed.
    ASSERT_EQ(executa(c + "acrescentar disco.bin --offset 54120 --tamanho 11 --tipo 0").codigo, 0);
    EXPECT_EQ(teste::BancoDeTeste(pasta_ / "c.dat", false).valor("select Texto from Orig"),
              "48454C4C4F20574F524C44");  // HELLO WORLD
    EXPECT_EQ(teste::BancoDeTeste(pasta_ / "c.dat", false).valor("select count(*) from Esp"), "1");
}

// With the catalogue's codes a dialogue is one find, printed with its codes by name; without
// a catalogue, the same image gives only its last piece. Offsets are raw: data byte 100 is 124.
TEST_F(CliTest, DescobrirGoesOnAcrossTheCataloguesCodes) {
    const std::string dialogo = "Hello\xFF\x01world\xFF\x02" "again";
    teste::gravaArquivo(pasta_ / "d.bin", teste::imagemBruta(std::string(100, '\x01') + dialogo +
                                                             std::string(2, '\0') +
                                                             std::string(100, '\x01')));
    EXPECT_EQ(executa("--catalogo nada.dat descobrir d.bin").saida, "138\t0\t5\tagain\n");
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    const std::string c = "--catalogo c.dat ";
    ASSERT_EQ(executa(c + "codigos definir espera FF01").codigo, 0);
    ASSERT_EQ(executa(c + "codigos definir nome FF02").codigo, 0);
    const Resultado r = executa(c + "descobrir d.bin");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "124\t0\t19\tHello{espera}world{nome}again\n");
}

// Unlikely finds (a debug format, the system area's licence) are listed and marked, and added
// only with --tudo.
TEST_F(CliTest, DescobrirAddsUnlikelyFindsOnlyWhenAskedTo) {
    const std::string z(1, '\0');
    std::string dados(4 * 2048, '\x01');
    dados += "Licensed by Company" + z;  // in the system area
    dados.resize(20 * 2048, '\x01');
    dados += "%s(%d): assertion failed" + z + "\x01\x01\x01\x01Press START." + z;
    teste::gravaArquivo(pasta_ / "d.bin", teste::imagemBruta(dados + std::string(100, '\x01')));
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    const std::string c = "--catalogo c.dat ";
    const Resultado lista = executa(c + "descobrir d.bin --json");
    ASSERT_EQ(lista.codigo, 0) << lista.erros;
    std::vector<bool> provaveis;
    for (const std::string& linha : linhas(lista.saida))
        provaveis.push_back(nlohmann::json::parse(linha).at("provavel").get<bool>());
    EXPECT_EQ(provaveis, (std::vector<bool>{false, false, true})) << lista.saida;
    EXPECT_NE(lista.erros.find("2 deles são improváveis"), std::string::npos) << lista.erros;

    const Resultado gravado = executa(c + "descobrir d.bin --gravar");
    EXPECT_NE(gravado.erros.find("1 espaço(s) acrescentado(s)"), std::string::npos)
        << gravado.erros;
    EXPECT_NE(gravado.erros.find("2 texto(s) improvável(is) não acrescentado(s); use --tudo"),
              std::string::npos)
        << gravado.erros;
    const Resultado tudo = executa(c + "descobrir d.bin --gravar --tudo");
    EXPECT_NE(tudo.erros.find("2 espaço(s) acrescentado(s)"), std::string::npos) << tudo.erros;
    EXPECT_EQ(teste::BancoDeTeste(pasta_ / "c.dat", false).valor("select count(*) from Orig"), "3");
}

// The texts of a real disc image proposed as slots, added once, and the options refused.
TEST_F(CliTest, DescobrirProposesSlotsAndGravarAddsThemOnce) {
    teste::gravaArquivo(
        pasta_ / "disco.bin",
        teste::leArquivo(std::filesystem::path(REMENDO_FIXTURES) / "edc/valid.bin"));
    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    const std::string c = "--catalogo c.dat ";

    const Resultado lista = executa(c + "descobrir disco.bin --json");
    ASSERT_EQ(lista.codigo, 0) << lista.erros;
    const auto json = linhas(lista.saida);
    ASSERT_EQ(json.size(), 5u) << lista.saida;
    EXPECT_EQ(nlohmann::json::parse(json[0]),
              nlohmann::json::parse(R"({"offset":54120,"tipo":"0","tamanho":11,
                  "texto":"HELLO WORLD","provavel":true,"arquivo":"/TEXT.TXT",
                  "deslocamento":0})"));
    EXPECT_EQ(nlohmann::json::parse(json[1]).value("offset", 0), 54133);
    EXPECT_EQ(lista.erros,
              "5 texto(s) encontrado(s); 0 ignorado(s) por já estarem no catálogo ou se "
              "sobreporem a um espaço dele.\n");
    EXPECT_EQ(executa(c + "descobrir disco.bin --tipo 1").saida,
              "54133\t1\t6\tABC\t/TEXT.TXT\t13\n");

    // A slot by hand first: the scan leaves its Offset alone, then adds the rest once.
    ASSERT_EQ(executa(c + "acrescentar disco.bin --offset 54120 --tamanho 4 --tipo 0").codigo, 0);
    const Resultado gravado = executa(c + "descobrir disco.bin --gravar");
    EXPECT_EQ(gravado.codigo, 0) << gravado.erros;
    EXPECT_NE(gravado.erros.find("4 espaço(s) acrescentado(s) a port, Esp e Orig em c.dat; 1 "
                                 "ignorado(s)"),
              std::string::npos)
        << gravado.erros;
    teste::BancoDeTeste banco(pasta_ / "c.dat", false);
    EXPECT_EQ(banco.valor("select count(*) from port"), "5");
    EXPECT_EQ(banco.valor("select Tamanho || ' ' || Tipo || ' ' || Texto from Orig where Offset = "
                          "54133"),
              "6 1 826082618262");
    // Found, not translated yet: a pass keeps the game's text there.
    EXPECT_EQ(banco.valor("select count(*) from Esp where Texto is null"), "5");
    EXPECT_EQ(banco.valor("select count(*) from port where Texto is null"), "5");
    const Resultado deNovo = executa(c + "descobrir disco.bin --gravar");
    EXPECT_NE(deNovo.erros.find("0 espaço(s) acrescentado(s) a port, Esp e Orig em c.dat; 5 "
                                "ignorado(s)"),
              std::string::npos)
        << deNovo.erros;
    EXPECT_EQ(banco.valor("select count(*) from Orig"), "5");

    const std::pair<std::string, std::string> recusas[] = {
        {"descobrir disco.bin --tipo 2", "'2' não é um valor válido (use 0|1)"},
        {"descobrir disco.bin --minimo 0", "'0' não é um número inteiro de 1 em diante"},
        {"descobrir disco.bin --arquivo /NADA.TXT",
         "A imagem disco.bin não tem o arquivo /NADA.TXT"},
        {"descobrir falta.bin", "Arquivo não encontrado"},
    };
    esperaRecusas(c, recusas);
}

// A translation shared as a patch: made from the images before and after a pass, applied to
// a player's copy, refused on a wrong base, taken back off.
TEST_F(CliTest, RemendoMakesChecksAppliesAndUndoesAPatch) {
    const std::string original = imagem();
    teste::gravaArquivo(pasta_ / "copia.bin", original);
    ASSERT_EQ(executa("gravar demo.bin --sim --corrigir-edc").codigo, 0);
    const std::string traduzida = imagem();

    Resultado r = executa("remendo criar copia.bin demo.bin -o t.ppf --descricao \"PT-BR 1.0\"");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 3u) << r.saida;
    EXPECT_EQ(l[0].rfind("Remendo PPF 3.0 criado em t.ppf: ", 0), 0u) << l[0];
    const somas::Somas daBase = somas::doArquivo((pasta_ / "copia.bin").string());
    EXPECT_EQ(l[1], "Base (copia.bin): CRC32 " + somas::hex32(daBase.crc32) + ", MD5 " +
                        daBase.md5 + ", SHA-1 " + daBase.sha1);
    const somas::Somas doResultado = somas::doArquivo((pasta_ / "demo.bin").string());
    EXPECT_EQ(l[2], "Resultado (demo.bin): CRC32 " + somas::hex32(doResultado.crc32) + ", MD5 " +
                        doResultado.md5 + ", SHA-1 " + doResultado.sha1);
    EXPECT_NE(executa("remendo info t.ppf").saida.find("Descrição: PT-BR 1.0\n"),
              std::string::npos);

    // A player's copy, then the same copy again: the second time it is told it is on already.
    r = executa("remendo aplicar copia.bin t.ppf --sim");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "copia.bin"), traduzida);
    const auto aplicado = linhas(r.saida);
    ASSERT_EQ(aplicado.size(), 3u) << r.saida;
    EXPECT_EQ(aplicado[1], l[1]);
    EXPECT_EQ(aplicado[2], "Resultado (copia.bin): CRC32 " + somas::hex32(doResultado.crc32) +
                               ", MD5 " + doResultado.md5 + ", SHA-1 " + doResultado.sha1);
    r = executa("remendo aplicar copia.bin t.ppf --sim");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros,
              "O remendo t.ppf parece já ter sido aplicado a esta imagem (os bytes dele já estão "
              "nela); nada foi gravado\n");
    EXPECT_EQ(executa("remendo desfazer copia.bin t.ppf --sim").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "copia.bin"), original);

    // BPS into a new file; the image itself is never the output.
    ASSERT_EQ(executa("remendo criar copia.bin demo.bin -o t.bps").codigo, 0);
    EXPECT_EQ(executa("remendo aplicar copia.bin t.bps -o nova.bin").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "nova.bin"), traduzida);
    EXPECT_EQ(executa("remendo aplicar copia.bin t.bps -o copia.bin").erros,
              "A saída é a própria imagem; para aplicar o remendo nela, não use -o\n");
    EXPECT_EQ(executa("remendo criar copia.bin demo.bin -o t.xd3").erros,
              "Não sei o formato de t.xd3: use --formato ppf, bps ou xdelta, ou um nome terminado "
              "em .ppf, .bps, .xdelta ou .vcdiff\n");
}

// Image names that begin with '-' are file names to xdelta3 too, never its options: the patch
// made from them is one that takes the first image to the second.
TEST_F(CliTest, XdeltaTakesImageNamesThatBeginWithADash) {
    const std::string original = imagem();
    ASSERT_EQ(executa("gravar demo.bin --sim --corrigir-edc").codigo, 0);
    const std::string traduzida = imagem();
    struct Caso {
        const char *original, *modificada;
    };
    const Caso casos[] = {{"copia.bin", "-c"}, {"-s", "demo.bin"}, {"-d", "-e"}};
    for (const Caso& c : casos) {
        teste::gravaArquivo(pasta_ / c.original, original);
        teste::gravaArquivo(pasta_ / c.modificada, traduzida);
        std::filesystem::remove(pasta_ / "t.xdelta");
        std::filesystem::remove(pasta_ / "nova.bin");
        const std::string nomes = std::string(" -- ") + c.original + " " + c.modificada;
        Resultado r = executa("remendo criar -o t.xdelta" + nomes);
        ASSERT_EQ(r.codigo, 0) << nomes << ": " << r.erros;
        r = executa(std::string("remendo aplicar -o nova.bin -- ") + c.original + " t.xdelta");
        ASSERT_EQ(r.codigo, 0) << nomes << ": " << r.erros;
        EXPECT_TRUE(teste::leArquivo(pasta_ / "nova.bin") == traduzida) << nomes;
        teste::gravaArquivo(pasta_ / c.modificada, traduzida);
    }
    // An xdelta3 that says it succeeded and wrote nothing makes no patch.
    std::filesystem::create_directory(pasta_ / "falso");
    teste::gravaArquivo(pasta_ / "falso" / "xdelta3", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(pasta_ / "falso" / "xdelta3", std::filesystem::perms::owner_all);
    std::filesystem::remove(pasta_ / "t.xdelta");
    const Resultado r =
        executa("remendo criar -o t.xdelta -- copia.bin -c", "PATH=\"$PWD/falso:$PATH\" ");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros,
              "O remendo t.xdelta não foi criado: o xdelta3 terminou sem gravar remendo algum\n");
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "t.xdelta"));
}

// Whether process `pid` is gone (or only waits to be reaped).
bool terminou(pid_t pid) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    if (!std::getline(estado, linha)) return true;
    const std::size_t fim = linha.rfind(')');
    return fim != std::string::npos && fim + 2 < linha.size() && linha[fim + 2] == 'Z';
}

// The hidden temporary files of `pasta`.
std::vector<std::string> provisorios(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        const std::string nome = e.path().filename().string();
        if (nome[0] == '.' && nome.find(".remendo-") != std::string::npos) nomes.push_back(nome);
    }
    return nomes;
}

// Remendo killed while xdelta3 makes the result of an application in place (into a pipe that
// Remendo compares with the image as it comes): xdelta3 does not go on, no temporary file is
// left beside the image, and the next application is whole.
TEST_F(CliTest, AKilledApplicationLeavesNoXdelta3RunningAndNothingBehind) {
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("gravar demo.bin --sim --corrigir-edc").codigo, 0);
    const std::string traduzida = imagem();
    ASSERT_EQ(executa("remendo criar copia.bin demo.bin -o t.xdelta").codigo, 0);

    // An xdelta3 that starts its output, says who it is, and takes its time.
    const std::filesystem::path falso = pasta_ / "falso";
    std::filesystem::create_directory(falso);
    teste::gravaArquivo(falso / "xdelta3",
                        "#!/bin/sh\n"
                        "echo em curso\n"
                        "echo $$ > \"$(dirname \"$0\")/pid.tmp\"\n"
                        "mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"\n"
                        "exec sleep 120\n");
    std::filesystem::permissions(falso / "xdelta3", std::filesystem::perms::owner_all);
    const pid_t remendo = ::fork();
    if (remendo == 0) {
        const std::string caminho = falso.string() + ":" + std::getenv("PATH");
        ::setenv("PATH", caminho.c_str(), 1);
        if (::chdir(pasta_.caminho().c_str()) != 0) ::_exit(126);
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, STDOUT_FILENO), ::dup2(nulo, STDERR_FILENO);
        ::execl(programa_.c_str(), programa_.c_str(), "remendo", "aplicar", "copia.bin", "t.xdelta",
                "--sim", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(remendo, 0);
    // Waits, for at most `vezes` tenths of a second, for `pronto`.
    const auto espera = [](const std::function<bool()>& pronto, int vezes) {
        for (int k = 0; k < vezes && !pronto(); ++k)
            ::usleep(100 * 1000);
        return pronto();
    };
    const bool comecou = espera([&] { return std::filesystem::exists(falso / "pid"); }, 600);
    pid_t xdelta = 0;
    if (comecou) std::istringstream(teste::leArquivo(falso / "pid")) >> xdelta;
    EXPECT_EQ(provisorios(pasta_.caminho()), std::vector<std::string>{});
    ::kill(remendo, SIGKILL);
    ::waitpid(remendo, nullptr, 0);
    ASSERT_TRUE(comecou);
    ASSERT_GT(xdelta, 0);
    const bool parou = espera([&] { return terminou(xdelta); }, 100);
    if (!parou) ::kill(xdelta, SIGKILL);
    EXPECT_TRUE(parou) << "xdelta3 went on after Remendo was killed";

    EXPECT_EQ(provisorios(pasta_.caminho()), std::vector<std::string>{});

    const Resultado r = executa("remendo aplicar copia.bin t.xdelta --sim");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_TRUE(teste::leArquivo(pasta_ / "copia.bin") == traduzida);
}

// The patch of a pass, without the pass: the same patch as from the images before and after
// it, the image untouched; a pass that would be refused makes none.
TEST_F(CliTest, APassCanBecomeAPatchInsteadOfWriting) {
    const std::string antes = imagem();
    Resultado r = executa("gravar demo.bin --corrigir-edc --remendo p.ppf");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("a imagem demo.bin não foi alterada."), std::string::npos) << r.saida;
    EXPECT_EQ(imagem(), antes);
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "demo.bin.remendo-diario"));

    teste::gravaArquivo(pasta_ / "antes.bin", antes);
    ASSERT_EQ(executa("gravar demo.bin --sim --corrigir-edc").codigo, 0);
    ASSERT_EQ(executa("remendo criar antes.bin demo.bin -o q.ppf").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "p.ppf"), teste::leArquivo(pasta_ / "q.ppf"));

    // Restoring, as a patch: it takes the translation back off.
    ASSERT_EQ(executa("restaurar demo.bin --corrigir-edc --remendo volta.ppf").codigo, 0);
    ASSERT_EQ(executa("remendo aplicar demo.bin volta.ppf --sim").codigo, 0);
    EXPECT_EQ(imagem(), antes);

    executaSql("update port set Texto = '" + std::string(80, 'X') + "' where Offset = 51896");
    r = executa("gravar demo.bin --remendo longo.ppf");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "longo.ppf"));
    EXPECT_EQ(imagem(), antes);
    EXPECT_NE(executa("gravar demo.bin --remendo p.bps").erros.find("é sempre PPF"),
              std::string::npos);
}

// Accents for the double-byte kind: defined, written, listed back, not reported as dropped.
TEST_F(CliTest, AcentosRemapTheAccentedLettersOfTheDoubleByteKind) {
    executaSql("update port set Texto = 'Olá, você' where Offset = 47064");
    Resultado r = executa("verificar demo.bin");
    EXPECT_NE(r.saida.find("(sumiriam do jogo): áê"), std::string::npos) << r.saida;

    teste::gravaArquivo(pasta_ / "fonte.tbl", "# glifos redesenhados\n8260=A\n8540=á\n8541=ê\n");
    r = executa("acentos importar fonte.tbl");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "2 acento(s) importado(s) de fonte.tbl; 1 entrada(s) deixada(s) de fora.\n");
    EXPECT_EQ(executa("acentos listar").saida, "á\t8540\nê\t8541\n");
    ASSERT_EQ(executa("gravar demo.bin --sim --linha 0").codigo, 0);
    EXPECT_EQ(linhas(executa("listar demo.bin").saida)[0],
              "0\t47064\t1\t24\tOlá, você" + std::string(7, ' ') + "\t/MENU.BIN\t0");
    r = executa("verificar demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.saida;

    const std::pair<std::string, std::string> recusas[] = {
        {"acentos definir é 8540", "é não pode ser remapeado: esse par já é o de á\n"},
        {"acentos definir é 854", "'854' não são dois bytes em hexadecimal (como 8540)\n"},
        {"acentos remover ñ", "A tabela de acentos não tem ñ\n"},
    };
    for (const auto& [argumentos, dito] : recusas) {
        r = executa(argumentos);
        EXPECT_EQ(r.codigo, 1) << argumentos;
        EXPECT_EQ(r.erros, dito) << argumentos;
    }
    ASSERT_EQ(executa("acentos exportar saida.tbl").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "saida.tbl"),
              "# Acentos do tipo 1 (byte duplo): BYTES=caractere, feito pelo remendo-cli\n"
              "8540=á\n8541=ê\n");
}

// A game's control codes: named once, written by name in a translation, listed by name, and
// counted in the budget; without the table, braces stay characters.
TEST_F(CliTest, CodigosNameTheGamesControlCodes) {
    executaSql("update port set Texto = 'OI{espera}' where Offset = 47064");
    ASSERT_EQ(executa("gravar demo.bin --sim --linha 0").codigo, 0);
    EXPECT_EQ(imagem().substr(47064, 4), "\x82\x6E\x82\x68");  // braces: no double-byte code

    ASSERT_EQ(executa("codigos definir espera FF01 --tipo 1").codigo, 0);
    EXPECT_EQ(executa("codigos listar").saida, "espera\tFF01\t1\n");
    ASSERT_EQ(executa("gravar demo.bin --sim --linha 0").codigo, 0);
    EXPECT_EQ(imagem().substr(47064, 8), "\x82\x6E\x82\x68\xFF\x01  ");
    EXPECT_EQ(linhas(executa("listar demo.bin").saida)[0],
              "0\t47064\t1\t24\tOI{espera}" + std::string(18, ' ') + "\t/MENU.BIN\t0");
    EXPECT_EQ(executa("verificar demo.bin").codigo, 0);
    // The game's text there has no wait: written all the same, then warned about.
    const Resultado gravado = executa("gravar demo.bin --sim");
    EXPECT_EQ(gravado.codigo, 0);
    EXPECT_EQ(gravado.erros,
              "aviso: Gravado, mas 1 tradução(ões) não têm os códigos de controle do original; o "
              "jogo pode não mostrá-las direito:\nLinha 0 (Offset 47064): os códigos da tradução "
              "não são os do original: sobra {espera}\n");

    const std::pair<std::string, std::string> recusas[] = {
        {"codigos definir outro FF01 --tipo 1", "os bytes FF01 já são o código espera\n"},
        {"codigos definir x FF0", "'FF0' não são bytes em hexadecimal (como FF01)\n"},
        {"codigos remover nada", "A tabela de códigos não tem nada\n"},
    };
    for (const auto& [argumentos, dito] : recusas) {
        const Resultado r = executa(argumentos);
        EXPECT_EQ(r.codigo, 1) << argumentos;
        EXPECT_EQ(r.erros, dito) << argumentos;
    }
    teste::gravaArquivo(pasta_ / "jogo.tbl", "8260=A\nFF02=<nome>\n*0A\n");
    const Resultado r = executa("codigos importar jogo.tbl");
    EXPECT_EQ(r.saida, "2 código(s) importado(s) de jogo.tbl.\n");
    ASSERT_EQ(executa("codigos exportar saida.tbl").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "saida.tbl"),
              "# Códigos de controle (remendo-cli codigos exportar)\n"
              "FF01=<espera>\n*0A=<linha>\nFF02=<nome>\n");
}

// A PO file for translation platforms: each entry's budget as the flag they check, its original,
// kind and file as notes, in Offset order; the PO library reads it back.
TEST_F(CliTest, APoExportCarriesTheBudgetsThatPlatformsCheck) {
    ASSERT_EQ(executa("exportar --tabela port --formato po t.po --imagem demo.bin").codigo, 0);
    const std::string po = teste::leArquivo(pasta_ / "t.po");
    const std::pair<const char*, std::string> entradas[] = {
        {"47064",
         "#. Original: ニュ-ゲ-ム"  // without the slot's padding
         "\n#. Tipo 1, 24 bytes\n#. cada caractere conta 2 bytes; espaço, # e * contam 1\n"
         "#. Arquivo /MENU.BIN, deslocamento 0\n"
         "#: /MENU.BIN:0\n#, max-length:12\n#| msgctxt \"47064\"\n"
         "#| msgid \"NOVO JOGO\"\nmsgctxt \"47064\"\n"},
        {"51896",
         "#. Tipo 0, 24 bytes\n#. cada caractere conta 1 byte; @ conta 2\n"
         "#. Arquivo /MENU.BIN, deslocamento 4224\n"
         "#: /MENU.BIN:4224\n#, max-length:24\n#| msgctxt \"51896\"\n"},
    };
    for (const auto& [offset, texto] : entradas)
        EXPECT_NE(po.find(texto), std::string::npos) << offset << "\n" << po;
    EXPECT_LT(po.find("msgctxt \"47064\""), po.find("msgctxt \"47096\""));

    // Without the image, no file; and the library reads the flags back without complaint.
    ASSERT_EQ(executa("exportar --tabela port --formato po s.po").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "s.po").find("#: "), std::string::npos);
    const Resultado r = executa("importar --tabela port t.po");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
}

// Spelling: each unknown word of the table's translations with suggestions, the project's words
// known; not a problem of the check.
TEST_F(CliTest, VerificarChecksTheSpellingWhenAsked) {
    executaSql("update port set Texto = 'Obrigadu, Xurumelo!' where Offset = " +
               std::to_string(23 * 2352 + 24 + 2036));
    executaSql("update port set Texto = 'CONTINUAR' where Offset = 47096");
    Resultado r = executa("verificar demo.bin --ortografia");
    EXPECT_EQ(r.codigo, 0) << r.saida;
    EXPECT_NE(r.saida.find("ortografia: Offset 56156: \"Obrigadu\" (sugestões: Obrigado"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("\"Xurumelo\""), std::string::npos);
    EXPECT_EQ(r.saida.find("CONTINUAR"), std::string::npos);
    teste::gravaArquivo(pasta_ / "palavras.txt", "Xurumelo\n");
    r = executa("verificar demo.bin --ortografia");
    EXPECT_EQ(r.saida.find("\"Xurumelo\""), std::string::npos) << r.saida;
    EXPECT_EQ(executa("verificar demo.bin").saida.find("ortografia"), std::string::npos);

    // Á É Ó Ç are letters in the single-byte kind, and buttons in the double-byte kind, where a
    // word that holds one is named, by verificar and by importar alike.
    executaSql(
        "update port set Texto = 'ATENÇÃO, Obrigado!' where Offset = 56156;"
        "update port set Texto = 'Éter' where Offset = 47096");
    r = executa("verificar demo.bin --ortografia");
    EXPECT_EQ(r.saida.find("ATEN"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("ortografia: Offset 47096: 'Éter': É vira o botão ✕ no jogo\n"),
              std::string::npos)
        << r.saida;
    teste::gravaArquivo(pasta_ / "b.csv", "offset,traducao\r\n47128,Água\r\n");
    r = executa("importar b.csv");
    EXPECT_NE(r.erros.find("aviso: linha 2 (Offset 47128): 'Água': Á vira o botão △ no jogo; "
                           "gravada mesmo assim\n"),
              std::string::npos)
        << r.erros;
}

// The progress report as text, and as a page that a real browser renders with its bars.
TEST_F(CliTest, RelatorioShowsTheProgressAndItsPageRendersInABrowser) {
    executaSql("update port set Texto = null where Offset = 47096");
    Resultado r = executa("relatorio demo.bin");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(
        r.saida.rfind("port: 10 espaço(s): 9 traduzido(s), 1 sem tradução, 0 longo(s) demais", 0),
        0u)
        << r.saida;
    EXPECT_NE(r.saida.find("  /MENU.BIN: 9 espaço(s)"), std::string::npos) << r.saida;

    r = executa("relatorio demo.bin --html r.html");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "Relatório gravado em r.html.\n");
    const std::string dom = noNavegador("r.html");
    std::size_t barras = 0;
    for (std::size_t p = 0; (p = dom.find("class=\"barra\"", p)) != std::string::npos; ++p)
        ++barras;
    EXPECT_EQ(barras, 6u) << dom;  // each language: all its slots, and each of the two files
    EXPECT_NE(dom.find("<span class=\"traduzido\" style=\"width:90.000000%\"></span>"),
              std::string::npos);

    EXPECT_EQ(executa("relatorio --html traduz.dat").erros,
              "traduz.dat é o catálogo em uso; nada foi gravado\n");
}

// The page in an 800-pixel window: axe-core, run inside the browser, finds nothing against it;
// nothing makes the page wider than the window (a wide table scrolls in its own box, a long name
// wraps); the bar's three parts, its outline and the page stand 3:1 apart; and the page names
// the catalogue, the image and the day it was made.
TEST_F(CliTest, RelatorioPageIsAccessibleAndFitsAnEightHundredPixelWindow) {
    const std::string longo(150, 'X');
    executaSql(
        "update Orig set Texto = (select Texto from Orig where Offset = 47064) "
        "where Offset in (47096, 47224);"
        "update port set Texto = null where Offset = 47224;"
        "update port set Tamanho = 'x' where Offset = 51446");
    executaSql("update port set Texto = '" + longo + "' where Offset = 47096");
    const std::string catalogo = "catalogo-" + std::string(120, 'c') + ".dat";
    std::filesystem::copy_file(pasta_ / "traduz.dat", pasta_ / catalogo);
    const auto diaDeHoje = [] {
        const std::time_t agora = std::time(nullptr);
        std::tm utc{};
        ::gmtime_r(&agora, &utc);
        char dia[16];
        std::strftime(dia, sizeof dia, "%Y-%m-%d", &utc);
        return std::string(dia);
    };
    const std::string antes = diaDeHoje();
    Resultado r =
        executa("--catalogo " + catalogo + " relatorio demo.bin --html r.html", "TZ=UTC ");
    const std::string depois = diaDeHoje();
    ASSERT_EQ(r.codigo, 1) << r.erros;  // the broken entry
    std::string pagina = teste::leArquivo(pasta_ / "r.html");
    ASSERT_NE(pagina.find(longo), std::string::npos) << "the wide table is on the page";
    const auto fim = pagina.rfind("</body>");
    ASSERT_NE(fim, std::string::npos);
    pagina.insert(fim, std::string("<script src=\"file://") + REMENDO_AXE +
                           "\"></script><script src=\"file://" + REMENDO_VERIFICA_PAGINA +
                           "\"></script>");
    teste::gravaArquivo(pasta_ / "verificada.html", pagina);

    const std::string dom = noNavegador("verificada.html", 800);
    const std::string inicio = "<pre id=\"resultado-da-verificacao\">";
    const auto de = dom.find(inicio);
    ASSERT_NE(de, std::string::npos) << dom;
    const auto ate = dom.find("</pre>", de);
    std::string json = dom.substr(de + inicio.size(), ate - de - inicio.size());
    for (const auto& [entidade, caractere] :
         {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (std::size_t p; (p = json.find(entidade)) != std::string::npos;)
            json.replace(p, std::strlen(entidade), caractere);
    const nlohmann::json achado = nlohmann::json::parse(json);
    ASSERT_FALSE(achado.contains("erro")) << achado.dump(1);
    EXPECT_EQ(achado.at("violacoes").size(), 0u) << achado.at("violacoes").dump(1);
    EXPECT_EQ(achado.at("janela"), 800);
    EXPECT_LE(achado.at("conteudo").get<int>(), 800) << "a horizontal scroll bar";
    ASSERT_EQ(achado.at("contrastes").size(), 6u) << achado.dump(1);
    for (const auto& [par, contraste] : achado.at("contrastes").items())
        EXPECT_GE(contraste.get<double>(), 3.0) << par;

    // The day it was made, for machines and, in the local time, for the reader.
    std::smatch quando;
    ASSERT_TRUE(std::regex_search(
        dom, quando,
        std::regex("Catálogo <b>" + catalogo +
                   "</b> e imagem <b>demo.bin</b>, em <time datetime=\"((\\d{4})-(\\d\\d)-("
                   "\\d\\d))T(\\d\\d):(\\d\\d):\\d\\dZ\">(.*?)</time>")))
        << dom.substr(0, 2000);
    EXPECT_TRUE(quando[1] == antes || quando[1] == depois) << quando[1];
    EXPECT_EQ(quando[7].str(), quando[4].str() + "/" + quando[3].str() + "/" + quando[2].str() +
                                   " " + quando[5].str() + ":" + quando[6].str());
}

// XLIFF for translation platforms: budgets as maxwidth in bytes, notes, and every text kept
// through a round trip, the characters XML cannot hold included.
TEST_F(CliTest, XliffCarriesTheBudgetsAndKeepsEveryText) {
    const std::string dificil = "a&b<c>\"d'\\e\tf\x01g";
    std::string literal;  // as an SQL string
    for (char c : dificil)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    executaSql("update port set Texto = '" + literal + "' where Offset = 47064");
    ASSERT_EQ(executa("exportar --tabela port --formato xliff t.xliff --imagem demo.bin").codigo,
              0);
    const std::string xliff = teste::leArquivo(pasta_ / "t.xliff");
    EXPECT_NE(xliff.find("<file original=\"traduz.dat\" source-language=\"ja\" "
                         "target-language=\"pt-BR\""),
              std::string::npos)
        << xliff;
    EXPECT_NE(xliff.find("<trans-unit id=\"51896\" maxbytes=\"24\" maxwidth=\"24\" "
                         "size-unit=\"char\" xml:space=\"preserve\" approved=\"yes\">\n"
                         "    <source>PRESS START BUTTON</source>\n"
                         "    <target state=\"translated\">APERTE START</target>\n"
                         "    <note>Tipo 0, 24 bytes</note>\n"
                         "    <note>cada caractere conta 1 byte; @ conta 2</note>\n"
                         "    <note>Arquivo /MENU.BIN, deslocamento 4224</note>\n"
                         "    <note from=\"remendo:exportada\">APERTE START</note>"),
              std::string::npos)
        << xliff;

    const std::string antes = valor("select group_concat(Texto, '|') from port");
    executaSql("update port set Texto = 'mudado'");
    teste::gravaArquivo(pasta_ / "t.xliff", semExportadas(xliff));
    const Resultado r = executa("importar --tabela port t.xliff");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(valor("select group_concat(Texto, '|') from port"), antes);
    EXPECT_EQ(valor("select Texto from port where Offset = 47064"), dificil);

    teste::gravaArquivo(pasta_ / "ruim.xliff", "<xliff><file><body><trans-unit id=\"x\">");
    EXPECT_NE(executa("importar --tabela port ruim.xliff").erros.find("malformado"),
              std::string::npos);
}

// An XLIFF export passes xmllint against the XLIFF 1.2 schema (strict), with a schema of the
// one attribute of this program's own namespace (the export's id), which the schema admits from
// other namespaces when it is declared: translated, untranslated and erased units, notes of the
// disc's files, a control code as a placeholder.
TEST_F(CliTest, AnXliffExportIsValidAgainstTheXliff12Schema) {
    const std::string esquemas = "/usr/share/php/Symfony/Component/Translation/Resources/schemas";
    ASSERT_EQ(executa("codigos definir espera FF01").codigo, 0);
    executaSql(
        "update Orig set Texto = '836A8385815B8351815B8380FF01' || substr(Texto, 29) "
        "where Offset = 47064;"
        "update port set Texto = null where Offset = 47096;"
        "update port set Texto = '' where Offset = 47128;"
        "update port set Texto = 'Ol\xC3\xA1{espera}' where Offset = 47064");
    ASSERT_EQ(executa("exportar --tabela port t.xliff --imagem demo.bin").codigo, 0);
    const std::string xliff = teste::leArquivo(pasta_ / "t.xliff");
    for (const char* parte : {"<ph id=", "state=\"needs-translation\"", "Arquivo /MENU.BIN"})
        ASSERT_NE(xliff.find(parte), std::string::npos) << parte << "\n" << xliff;
    teste::gravaArquivo(pasta_ / "catalogo.xml",
                        "<?xml version=\"1.0\"?>\n<catalog "
                        "xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                        "  <system systemId=\"http://www.w3.org/2001/xml.xsd\" uri=\"file://" +
                            esquemas + "/xml.xsd\"/>\n</catalog>\n");
    teste::gravaArquivo(
        pasta_ / "remendo.xsd",
        "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "targetNamespace=\"urn:x-remendo:exportacao\">\n"
        "  <xsd:import namespace=\"urn:oasis:names:tc:xliff:document:1.2\" schemaLocation=\"" +
            esquemas +
            "/xliff-core-1.2-strict.xsd\"/>\n"
            "  <xsd:attribute name=\"exportacao\" type=\"xsd:string\"/>\n</xsd:schema>\n");
    const Resultado r =
        executa("--version",
                "XML_CATALOG_FILES=catalogo.xml xmllint --nonet --noout --schema remendo.xsd "
                "t.xliff 2>&1 >/dev/null | grep -v ' validates$' >&2; ");
    EXPECT_EQ(r.erros, "") << xliff;
}

// Two translators, each with an exported file: an import takes only what its file changed,
// and refuses what changed in the catalogue too since the export.
TEST_F(CliTest, AnImportTakesOnlyWhatChangedSinceTheExport) {
    for (const std::string formato : {"po", "xliff"}) {
        SCOPED_TRACE(formato);
        ASSERT_EQ(executa("demo d-" + formato).codigo, 0);
        const std::string c = "--catalogo d-" + formato + "/traduz.dat ";
        const std::string arquivo = "t." + formato;
        ASSERT_EQ(executa(c + "exportar --tabela port --formato " + formato + " " + arquivo +
                          " --sobrescrever")
                      .codigo,
                  0);
        teste::BancoDeTeste banco(pasta_ / ("d-" + formato) / "traduz.dat", false);
        banco.executa("update port set Texto = 'No catálogo' where Offset in (47096, 47128)");
        std::string texto = teste::leArquivo(pasta_ / arquivo);
        const std::string alvo =
            formato == "po" ? "msgstr \"%s\"" : "<target state=\"translated\">%s</target>";
        const auto troca = [&](const std::string& de, const std::string& para) {
            const std::string a = mensagens::formata(alvo, {de}),
                              b = mensagens::formata(alvo, {para});
            const auto lugar = texto.find(a);
            ASSERT_NE(lugar, std::string::npos) << a;
            texto.replace(lugar, a.size(), b);
        };
        troca("NV.99 PV:120/120", "No arquivo");  // both changed: a conflict
        troca("FIM DE JOGO", "Fim");              // only the file changed
        teste::gravaArquivo(pasta_ / arquivo, texto);
        const Resultado r = executa(c + "importar --tabela port " + arquivo);
        EXPECT_EQ(r.codigo, 1) << r.erros;  // the conflict was left out
        EXPECT_NE(r.saida.find("1 tradução(ões) importada(s)"), std::string::npos) << r.saida;
        EXPECT_NE(r.saida.find(" 1 conflito(s)."), std::string::npos) << r.saida;
        EXPECT_NE(r.erros.find("(Offset 47128): a tradução mudou no catálogo e no arquivo desde a "
                               "exportação (na exportação \"NV.99 PV:120/120\", no catálogo agora "
                               "\"No catálogo\", no arquivo \"No arquivo\"); não foi importada"),
                  std::string::npos)
            << r.erros;
        EXPECT_EQ(banco.valor("select Texto from port where Offset = 47096"), "No catálogo");
        EXPECT_EQ(banco.valor("select Texto from port where Offset = 47128"), "No catálogo");
        EXPECT_EQ(banco.valor("select Texto from port where Offset = " +
                              std::to_string(22 * 2352 + 24 + 64)),
                  "Fim");
    }
}

// Translator A's change reached the catalogue after translator B's export; B's file, in each
// format and after gettext's own tools dropped the texts it was exported with, brings back B's
// one change and undoes none of A's. Importing it again changes nothing.
TEST_F(CliTest, AnotherTranslatorsFileNeverUndoesAChangeMadeSinceItsExport) {
    const std::string fim = std::to_string(22 * 2352 + 24 + 64);
    struct Caso {
        std::string arquivo;
        std::string antes;  // what a tool does to the file on its way back
        std::string de, para;
    };
    const Caso casos[] = {
        {"b.csv", "", "\"FIM DE JOGO\"", "\"Fim\""},
        {"b.po", "msgmerge -q b.po b.po -o b.po && ", "msgstr \"FIM DE JOGO\"", "msgstr \"Fim\""},
        {"b.po", "msgcat b.po -o b.po && ", "msgstr \"FIM DE JOGO\"", "msgstr \"Fim\""},
        {"b.xliff", "", "<target state=\"translated\">FIM DE JOGO</target>",
         "<target state=\"translated\">Fim</target>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo + " " + c.antes);
        executaSql(
            "update port set Texto = 'Continuar' where Offset = 47096;"
            "update port set Texto = 'FIM DE JOGO' where Offset = " +
            fim);
        ASSERT_EQ(executa("exportar --formato " + c.arquivo.substr(2) + " " + c.arquivo +
                          " --sobrescrever")
                      .codigo,
                  0);
        std::string texto = teste::leArquivo(pasta_ / c.arquivo);
        const auto lugar = texto.find(c.de);
        ASSERT_NE(lugar, std::string::npos) << texto;
        texto.replace(lugar, c.de.size(), c.para);
        teste::gravaArquivo(pasta_ / c.arquivo, texto);
        executaSql("update port set Texto = 'Prosseguir' where Offset = 47096");  // A's change

        Resultado r = executa("importar " + c.arquivo, c.antes);
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.erros, "");
        EXPECT_EQ(r.saida, "1 tradução(ões) importada(s) de " + c.arquivo +
                               ". 9 sem mudança desde a exportação.\n");
        EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Prosseguir");
        EXPECT_EQ(valor("select Texto from port where Offset = " + fim), "Fim");

        r = executa("importar " + c.arquivo);
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.erros, "");
        EXPECT_EQ(r.saida, "0 tradução(ões) importada(s) de " + c.arquivo +
                               ". 9 sem mudança desde a exportação. 1 já igual(is) no catálogo.\n");
    }
}

// A conflict names the three texts, and --conflitos chooses what it does; only a conflict left
// out makes the exit 1.
TEST_F(CliTest, ConflitosChoosesWhatAConflictDoes) {
    struct Caso {
        const char* opcao;
        int codigo;
        const char* fica;
        const char* fim;
    };
    const Caso casos[] = {
        {"", 1, "Prosseguir", "não foi importada"},
        {"--conflitos falha", 1, "Prosseguir", "não foi importada"},
        {"--conflitos mantem", 0, "Prosseguir", "ficou a do catálogo"},
        {"--conflitos arquivo", 0, "Seguir", "gravada a do arquivo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcao);
        executaSql("update port set Texto = 'Continuar' where Offset = 47096");
        ASSERT_EQ(executa("exportar --formato csv b.csv --sobrescrever").codigo, 0);
        std::string texto = teste::leArquivo(pasta_ / "b.csv");
        texto.replace(texto.find("\"Continuar\""), 11, "\"Seguir\"");
        teste::gravaArquivo(pasta_ / "b.csv", texto);
        executaSql("update port set Texto = 'Prosseguir' where Offset = 47096");
        const Resultado r = executa(std::string("importar b.csv ") + c.opcao);
        EXPECT_EQ(r.codigo, c.codigo) << r.erros;
        EXPECT_NE(r.saida.find("1 conflito(s)."), std::string::npos) << r.saida;
        EXPECT_NE(r.erros.find("aviso: linha 3 (Offset 47096): a tradução mudou no catálogo e no "
                               "arquivo desde a exportação (na exportação \"Continuar\", no "
                               "catálogo agora \"Prosseguir\", no arquivo \"Seguir\"); " +
                               std::string(c.fim) + "\n"),
                  std::string::npos)
            << r.erros;
        EXPECT_EQ(valor("select Texto from port where Offset = 47096"), c.fica);
    }
    const Resultado r = executa("importar b.csv --conflitos talvez");
    EXPECT_EQ(r.codigo, 2) << r.erros;
}

// A file from another tool, whose keys are its own numbers: an entry is taken only where its key
// is a known Offset whose original is the one the entry translates; the rest is named and left
// out. The original is compared without the slot's padding, which older exports kept.
TEST_F(CliTest, AnotherToolsFileNeverLandsInTheWrongSlots) {
    const std::string xliff =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
        " <file original=\"b.po\" source-language=\"ja\" datatype=\"po\">\n  <body>\n"
        "   <trans-unit id=\"2\"><source>ニュ-ゲ-ム</source><target>JOGO "
        "NOVO</target></trans-unit>\n"
        "   <trans-unit "
        "id=\"47096\"><source>ニュ-ゲ-ム</source><target>NOVO</target></trans-unit>\n"
        "   <trans-unit "
        "id=\"47064\"><source>ニュ-ゲ-ム</source><target>Certo</target></trans-unit>\n"
        "   <trans-unit id=\"51896\"><source>PRESS START BUTTON\\x00\\x00</source>"
        "<target>APERTE</target></trans-unit>\n"
        "  </body>\n </file>\n</xliff>\n";
    struct Caso {
        std::string arquivo, conteudo;
        std::vector<std::string> avisos;
    };
    const Caso casos[] = {
        {"outro.xliff",
         xliff,
         {"linha 5 (Offset 2): a tabela não tem esse Offset; não foi importada",
          "linha 6 (Offset 47096): o original no arquivo (\"ニュ-ゲ-ム\") não é o do espaço desse "
          "Offset (\"つづきから\"): o arquivo não é do Remendo e sua chave não é um Offset; não "
          "foi importada"}},
        {"outro.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"47096\"\nmsgid \"ニュ-ゲ-ム\"\nmsgstr \"NOVO\"\n\n"
         "msgctxt \"47064\"\nmsgid \"ニュ-ゲ-ム            \"\nmsgstr \"Certo\"\n\n"
         "msgctxt \"51896\"\nmsgid \"PRESS START BUTTON\"\nmsgstr \"APERTE\"\n",
         {"linha 4 (Offset 47096): o original no arquivo (\"ニュ-ゲ-ム\") não é o do espaço desse "
          "Offset (\"つづきから\"): o arquivo não é do Remendo e sua chave não é um Offset; não "
          "foi importada"}},
        {"outro.csv",
         "offset,original,traducao\r\n47096,ニュ-ゲ-ム,NOVO\r\n47064,ニュ-ゲ-ム,Certo\r\n"
         "51896,PRESS START BUTTON,APERTE\r\n",
         {"linha 2 (Offset 47096): o original no arquivo (\"ニュ-ゲ-ム\") não é o do espaço desse "
          "Offset (\"つづきから\"): o arquivo não é do Remendo e sua chave não é um Offset; não "
          "foi importada"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        executaSql(
            "update port set Texto = 'NOVO JOGO' where Offset = 47064;"
            "update port set Texto = 'APERTE START' where Offset = 51896");
        teste::gravaArquivo(pasta_ / c.arquivo, c.conteudo);
        const Resultado r = executa("importar " + c.arquivo);
        EXPECT_EQ(r.codigo, 1);
        std::string esperado = "aviso: " + prevalece(2) + "\n";
        for (const std::string& aviso : c.avisos)
            esperado += "aviso: " + aviso + "\n";
        EXPECT_EQ(r.erros, esperado + std::to_string(c.avisos.size()) +
                               " entrada(s) do arquivo ficaram de fora.\n");
        EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Continuar");
        EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "Certo");
        EXPECT_EQ(valor("select Texto from port where Offset = 51896"), "APERTE");
    }
}

// A PO through translate-toolkit's converters, as a platform's XLIFF and back: its XLIFF numbers
// the units itself, and none of them lands in a slot; the PO it converts that XLIFF back into
// has no Offsets (no msgctxt, or one of a reference or empty), and each entry goes to the slot
// of its original, or among slots of the same original to the one its reference names, read
// through the image; without the image such an entry is named and left out. The export's id
// survives both tools, so the merge still knows what changed.
TEST_F(CliTest, AFileThroughTranslateToolkitComesBackToItsOwnSlots) {
    executaSql(
        "insert into Orig select Offset + 1000000, Tipo, Tamanho, Texto from Orig "
        "where Offset = 47096;"
        "insert into port values (1047096, '1', 20, null)");
    ASSERT_EQ(executa("exportar --tabela port t.po --imagem demo.bin").codigo, 0);
    const std::string antes = valor("select group_concat(Texto, '|') from port");
    Resultado r = executa("--version", "po2xliff --progress=none t.po t.xlf && ");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    std::string xliff = teste::leArquivo(pasta_ / "t.xlf");
    for (const auto& [de, para] : {std::pair{">NOVO JOGO</target>", ">JOGO NOVO</target>"},
                                   {">Continuar</target>", ">Prosseguir</target>"}}) {
        const auto lugar = xliff.find(de);
        ASSERT_NE(lugar, std::string::npos) << de << "\n" << xliff;
        xliff.replace(lugar, std::strlen(de), para);
    }
    teste::gravaArquivo(pasta_ / "t.xlf", xliff);

    r = executa("importar --tabela port t.xlf");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("(Offset 3): a tabela não tem esse Offset; não foi importada"),
              std::string::npos)
        << r.erros;
    EXPECT_EQ(valor("select group_concat(Texto, '|') from port"), antes);

    r = executa("--version", "xliff2po --progress=none t.xlf b.po && ");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string po = teste::leArquivo(pasta_ / "b.po");
    ASSERT_FALSE(std::regex_search(po, std::regex("msgctxt \"[0-9]"))) << po;  // no Offsets
    r = executa("importar --tabela port b.po");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida, "1 tradução(ões) importada(s) de b.po. 8 sem mudança desde a exportação.\n");
    // The line where the entry of `msgid` starts: its msgctxt, when it has one.
    const auto linha = [&](const std::string& msgid) {
        std::size_t inicio = po.find(msgid);
        if (const auto anterior = po.rfind('\n', inicio - 2);
            po.compare(anterior + 1, 7, "msgctxt") == 0)
            inicio = anterior + 1;
        return std::to_string(std::count(po.begin(), po.begin() + inicio, '\n') + 1);
    };
    EXPECT_EQ(r.erros, "aviso: linha " + linha("msgid \"つづきから\"") +
                           " (sem Offset): o original \"つづきから\" é o de 2 espaços (Offsets "
                           "47096 ou 1047096); com a imagem (--imagem), as referências (#:) da "
                           "entrada dizem qual; não foi importada\n"
                           "1 entrada(s) do arquivo ficaram de fora.\n");
    EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "JOGO NOVO");
    EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Continuar");

    r = executa("importar --tabela port b.po --imagem demo.bin");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
    EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Prosseguir");
    EXPECT_EQ(valor("select Texto from port where Offset = 1047096"), "NULL");
}

// A team's folder: the template and one PO per language, with the headers editors and
// platforms read, that gettext's own checker passes and its merge fills from the template; an
// import of the folder takes each language's file into its table.
TEST_F(CliTest, AFolderHoldsTheTemplateAndOnePoPerLanguage) {
    Resultado r = executa("exportar --pasta equipe");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida,
              "10 entrada(s) exportada(s) para equipe/remendo.pot.\n"
              "10 entrada(s) exportada(s) para equipe/pt_BR.po.\n"
              "10 entrada(s) exportada(s) para equipe/es.po.\n");
    const std::string modelo = teste::leArquivo(pasta_ / "equipe/remendo.pot");
    EXPECT_EQ(modelo.find("X-Remendo-Exportacao"), std::string::npos);
    EXPECT_EQ(modelo.find("NOVO JOGO"), std::string::npos) << "a template has no translations";
    for (const auto& [arquivo, idioma, plurais, traducao] :
         {std::tuple{"pt_BR.po", "pt_BR", "(n > 1)", "NOVO JOGO"},
          std::tuple{"es.po", "es", "(n != 1)", "NUEVO JUEGO"}}) {
        SCOPED_TRACE(arquivo);
        const std::string po = teste::leArquivo(pasta_ / (std::string("equipe/") + arquivo));
        for (const std::string& campo :
             {std::string("\"Language: ") + idioma + "\\n\"",
              std::string("\"Content-Type: text/plain; charset=UTF-8\\n\""),
              std::string("\"Plural-Forms: nplurals=2; plural=") + plurais + ";\\n\"",
              std::string("\"X-Generator: Remendo\\n\""), std::string("\"X-Remendo-Exportacao: ")})
            EXPECT_NE(po.find(campo), std::string::npos) << campo << "\n" << po.substr(0, 400);
        EXPECT_NE(po.find(std::string("msgstr \"") + traducao + "\""), std::string::npos);
        r = executa(std::string("--version"), std::string("msgfmt -c -o /dev/null equipe/") +
                                                  arquivo + " && msgmerge -q equipe/" + arquivo +
                                                  " equipe/remendo.pot -o equipe/" + arquivo +
                                                  " && ");
        EXPECT_EQ(r.codigo, 0) << r.erros;
    }
    std::string pt = teste::leArquivo(pasta_ / "equipe/pt_BR.po"),
                es = teste::leArquivo(pasta_ / "equipe/es.po");
    pt.replace(pt.find("msgstr \"Continuar\""), 18, "msgstr \"Seguir\"");
    es.replace(es.find("msgstr \"Continuar\""), 18, "msgstr \"Seguir\"");
    es.replace(es.find("msgstr \"NUEVO JUEGO\""), 20, "msgstr \"JUEGO NUEVO\"");
    teste::gravaArquivo(pasta_ / "equipe/pt_BR.po", pt);
    teste::gravaArquivo(pasta_ / "equipe/es.po", es);
    r = executa("importar --pasta equipe");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida,
              "1 tradução(ões) importada(s) de equipe/pt_BR.po. 9 sem mudança desde a exportação.\n"
              "2 tradução(ões) importada(s) de equipe/es.po. 8 sem mudança desde a exportação.\n");
    EXPECT_EQ(valor("select Texto from port where Offset = 47096"), "Seguir");
    EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "NOVO JOGO");
    EXPECT_EQ(valor("select Texto from Esp where Offset = 47096"), "Seguir");
    EXPECT_EQ(valor("select Texto from Esp where Offset = 47064"), "JUEGO NUEVO");

    for (const auto& [comando, dito] :
         {std::pair{"exportar --pasta equipe x.po", "Use ARQUIVO ou --pasta, não os dois"},
          std::pair{"importar --pasta falta", "falta"}}) {
        r = executa(comando);
        EXPECT_EQ(r.codigo, 2) << comando << ": " << r.erros;
        EXPECT_NE(r.erros.find(dito), std::string::npos) << comando << ": " << r.erros;
    }
}

// A slot holds one text: a PO entry with plural forms is refused; and a table with an Offset
// twice gives a file with one entry for it, which gettext's checker passes.
TEST_F(CliTest, OneEntryPerOffsetAndNoPlurals) {
    teste::gravaArquivo(pasta_ / "plural.po",
                        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                        "\"X-Generator: Remendo\\n\"\n\n"
                        "msgctxt \"47064\"\nmsgid \"um\"\nmsgid_plural \"uns\"\n"
                        "msgstr[0] \"Um\"\nmsgstr[1] \"Uns\"\n");
    Resultado r = executa("importar plural.po");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("aviso: linha 5 (Offset 47064): a entrada tem formas de plural "
                           "(msgid_plural), e um espaço guarda um só texto; não foi importada"),
              std::string::npos)
        << r.erros;
    EXPECT_EQ(valor("select Texto from port where Offset = 47064"), "NOVO JOGO");

    executaSql("insert into port values (47096, '1', 20, 'Outra')");
    r = executa("exportar --formato po d.po", "");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida, "10 entrada(s) exportada(s) para d.po.\n");
    EXPECT_EQ(r.erros,
              "aviso: Offset 47096: a tabela tem mais de uma entrada com esse Offset; só "
              "a primeira foi exportada\n");
    EXPECT_EQ(executa("--version", "msgfmt -c -o /dev/null d.po && ").codigo, 0);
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
    r = executa("edc x.bin --corrigir --setores 23-24 --sim");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "x.bin"), teste::leArquivo(fixtures / "patched-fixed.bin"));
    EXPECT_EQ(r.saida, "2 setor(es) com EDC/ECC recalculado(s) em x.bin.\n");
    EXPECT_EQ(executa("edc x.bin --verificar").codigo, 0);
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

// The pointers of a disc's texts: found, shown as JSON Lines, stored once, listed, added by
// hand only where they point at their slot, and removed.
TEST_F(CliTest, PonteirosFindsStoresAndListsThePointers) {
    const auto poe32 = [](std::string& s, std::size_t f, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            s[f + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
    };
    constexpr std::uint32_t kEndereco = 0x80010000;  // t_addr: file offset 0x800 lands there
    std::string exe(0x900, '\0');
    exe.replace(0, 8, "PS-X EXE");
    poe32(exe, 0x18, kEndereco);
    const std::size_t textos[] = {0x800, 0x810, 0x820, 0x830};
    const char* const nomes[] = {"ABRIR", "FECHAR", "SALVAR", "SAIR"};
    for (std::size_t k = 0; k < 4; ++k) {
        exe.replace(textos[k], std::strlen(nomes[k]), nomes[k]);
        poe32(exe, 0x840 + 4 * k, static_cast<std::uint32_t>(kEndereco + textos[k] - 0x800));
    }
    poe32(exe, 0x880, static_cast<std::uint32_t>(kEndereco + textos[1] - 0x800));
    const std::filesystem::path raiz = pasta_ / "raiz";
    std::filesystem::create_directories(raiz);
    teste::gravaArquivo(raiz / "SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\r\n");
    teste::gravaArquivo(raiz / "MAIN.EXE", exe);
    teste::criaImagemComVolume(raiz, pasta_ / "disco.bin");
    const auto mapa = disco::mapaDe((pasta_ / "disco.bin").string());
    ASSERT_TRUE(mapa);
    const disco::Arquivo* principal = nullptr;
    for (const disco::Arquivo& a : mapa->arquivos())
        if (a.caminho == "/MAIN.EXE") principal = &a;
    ASSERT_NE(principal, nullptr);
    const auto bruta = [&](std::size_t f) {
        return disco::posicaoBruta(*principal, static_cast<std::int64_t>(f));
    };

    ASSERT_EQ(executa("novo c.dat").codigo, 0);
    const std::string c = "--catalogo c.dat ";
    {
        teste::BancoDeTeste banco(pasta_ / "c.dat", false);
        for (std::size_t k = 0; k < 4; ++k)
            banco.entrada("port", static_cast<long>(bruta(textos[k])), "0", 16, "x");
    }
    const auto temTabela = [&] {
        return teste::BancoDeTeste(pasta_ / "c.dat", false)
            .valor("select count(*) from sqlite_master where name = 'ponteiros'");
    };

    const Resultado r = executa(c + "ponteiros procurar disco.bin --json");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const auto json = linhas(r.saida);
    ASSERT_EQ(json.size(), 5u) << r.saida;
    EXPECT_EQ(nlohmann::json::parse(json[0]),
              (nlohmann::json{{"offset", bruta(textos[0])},
                              {"posicao", bruta(0x840)},
                              {"arquivo", "/MAIN.EXE"},
                              {"deslocamento", 0x840},
                              {"forma", "le32"},
                              {"base", 0x8000F800},
                              {"confianca", 4}}));
    // The second text from two places, in the order of their positions.
    EXPECT_EQ(nlohmann::json::parse(json[1]).value("posicao", 0), bruta(0x844));
    EXPECT_EQ(nlohmann::json::parse(json[2]).value("posicao", 0), bruta(0x880));
    EXPECT_EQ(nlohmann::json::parse(json[2]).value("offset", 0), bruta(textos[1]));
    EXPECT_EQ(r.erros,
              "5 ponteiro(s) encontrado(s) para 4 dos 4 espaço(s) que ficam em arquivos do "
              "disco.\n");
    EXPECT_EQ(executa(c + "ponteiros procurar disco.bin --forma le16").saida, "");
    EXPECT_EQ(temTabela(), "0");
    EXPECT_EQ(executa(c + "ponteiros listar").saida, "");

    const Resultado gravado = executa(c + "ponteiros procurar disco.bin --gravar");
    EXPECT_EQ(gravado.codigo, 0) << gravado.erros;
    EXPECT_NE(gravado.erros.find("5 acrescentado(s) à tabela ponteiros de c.dat"),
              std::string::npos)
        << gravado.erros;
    const Resultado deNovo = executa(c + "ponteiros procurar disco.bin --gravar");
    EXPECT_NE(deNovo.erros.find("0 acrescentado(s) à tabela ponteiros de c.dat"),
              std::string::npos)
        << deNovo.erros;
    const auto lista = linhas(executa(c + "ponteiros listar").saida);
    ASSERT_EQ(lista.size(), 5u);
    EXPECT_EQ(lista[0], std::to_string(bruta(textos[0])) + "\t" + std::to_string(bruta(0x840)) +
                            "\tle32\t8000F800\t00000180");
    const auto doSegundo =
        linhas(executa(c + "ponteiros listar --json --offset " + std::to_string(bruta(textos[1])))
                   .saida);
    ASSERT_EQ(doSegundo.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(doSegundo[1]),
              (nlohmann::json{{"offset", bruta(textos[1])},
                              {"posicao", bruta(0x880)},
                              {"forma", "le32"},
                              {"base", 0x8000F800},
                              {"original", "10000180"}}));

    // By hand: the first text's pointer refused for the second text, then taken for its own.
    const std::string primeiro = std::to_string(bruta(textos[0]));
    const Resultado recusado =
        executa(c + "ponteiros acrescentar disco.bin --offset " + std::to_string(bruta(textos[1])) +
                " --posicao " + std::to_string(bruta(0x840)) + " --base 8000F800");
    EXPECT_EQ(recusado.codigo, 1);
    EXPECT_NE(recusado.erros.find("aponta para o deslocamento 2048 de /MAIN.EXE, não para o "
                                  "espaço de Offset " +
                                  std::to_string(bruta(textos[1]))),
              std::string::npos)
        << recusado.erros;
    const Resultado aceito = executa(c + "ponteiros acrescentar disco.bin --offset " + primeiro +
                                     " --posicao " + std::to_string(bruta(0x840)) +
                                     " --forma le32 --base 0x8000F800");
    EXPECT_EQ(aceito.codigo, 0) << aceito.erros;
    EXPECT_EQ(aceito.saida, "Ponteiro le32 em " + std::to_string(bruta(0x840)) +
                                " (base 8000F800, bytes 00000180) do espaço de Offset " + primeiro +
                                " acrescentado.\n");
    EXPECT_EQ(linhas(executa(c + "ponteiros listar").saida).size(), 5u);

    const Resultado removidos =
        executa(c + "ponteiros remover --offset " + std::to_string(bruta(textos[1])));
    EXPECT_EQ(removidos.saida, "2 ponteiro(s) do espaço de Offset " +
                                   std::to_string(bruta(textos[1])) + " removido(s).\n");
    EXPECT_EQ(linhas(executa(c + "ponteiros listar").saida).size(), 3u);

    const std::pair<std::string, std::string> recusas[] = {
        {"ponteiros procurar disco.bin --forma le64",
         "'le64' não é um valor válido (use le32|le16|be32|be16)"},
        {"ponteiros procurar disco.bin --base 80G", "'80G' não é uma base válida"},
        {"ponteiros procurar disco.bin --arquivo /NADA.BIN",
         "A imagem disco.bin não tem o arquivo /NADA.BIN"},
        {"ponteiros remover --offset 7", "O catálogo não tem ponteiros do espaço de Offset 7"},
    };
    esperaRecusas(c, recusas);
}

// The blocks of a generated disc whose texts have pointers: proposed, stored, made by hand,
// given an area and removed; what cannot be a block is refused in words, the catalogue as it
// was; without blocks the table does not exist.
TEST_F(CliTest, BlocosProposeCreateExtendAndRemove) {
    std::filesystem::create_directory(pasta_ / "bloco");
    const teste::DiscoComBloco disco(pasta_ / "bloco", false);
    const std::string c = "--catalogo bloco/traduz.dat ";
    const auto doCatalogo = [&](const std::string& sql) {
        return teste::BancoDeTeste(disco.catalogo, false).valor(sql);
    };
    const auto temTabela = [&] {
        return doCatalogo("select count(*) from sqlite_master where name = 'blocos'");
    };
    const std::string de = std::to_string(disco.offsets.front());
    const std::string ate = std::to_string(disco.offsets.back());
    EXPECT_EQ(executa(c + "blocos listar").saida, "");
    const Resultado proposta = executa(c + "blocos propor bloco/jogo.bin");
    ASSERT_EQ(proposta.codigo, 0) << proposta.erros;
    EXPECT_EQ(proposta.saida, "bloco: de " + de + " até " + ate +
                                  ", 20 texto(s), 416 bytes, alinhamento 4, terminador 00\n");
    EXPECT_EQ(temTabela(), "0");
    ASSERT_EQ(executa(c + "blocos propor bloco/jogo.bin --gravar").codigo, 0);
    EXPECT_EQ(executa(c + "blocos listar").saida, "1\t" + de + "+416\t4\t00\t416\n");
    EXPECT_EQ(executa(c + "blocos propor bloco/jogo.bin").saida, "");  // the slots are in a block

    const std::string livre = std::to_string(disco.areaLivre);
    const std::string avulso = std::to_string(disco.offsetAvulso);
    const std::string segundo = std::to_string(disco.offsets[1]);
    const std::pair<std::string, std::string> recusas[] = {
        {"blocos criar --de " + segundo + " --ate " + ate, "tem bytes do bloco 1"},
        {"blocos criar --de " + avulso + " --ate " + de,
         "O espaço de Offset " + avulso + " não tem ponteiro"},
        {"blocos criar --de " + ate + " --ate " + de, "--ate vem antes de --de"},
        {"blocos criar --de 7 --ate " + de, "O catálogo não tem espaço de Offset 7"},
        {"blocos criar --de " + de + " --ate " + ate + " --alinhamento 3",
         "'3' não é um valor válido (use 1|2|4)"},
        {"blocos criar --de " + de + " --ate " + ate + " --terminador G0", "'G0' não é um byte"},
        {"blocos estender bloco/jogo.bin 1 --offset " + avulso + " --tamanho 8",
         "A área em " + avulso + " tem bytes do espaço de Offset " + avulso},
        {"blocos estender bloco/jogo.bin 1 --offset " + std::to_string(disco.areaLivre + 2) +
             " --tamanho 8",
         "não começa num múltiplo de 4"},
        {"blocos estender bloco/jogo.bin 1 --offset 0 --tamanho 8",
         "A área em 0 não fica no arquivo /SLUS_123.45, o do bloco"},
        {"blocos estender bloco/jogo.bin 9 --offset " + livre + " --tamanho 8",
         "O catálogo não tem o bloco 9"},
        {"blocos remover 9", "O catálogo não tem o bloco 9"},
        {"blocos estender bloco/jogo.bin 1 --offset 4294967296 --tamanho 8",
         "A área em 4294967296: Offset inválido ('4294967296')"},
    };
    const std::string catalogoAntes = teste::leArquivo(disco.catalogo);
    esperaRecusas(c, recusas, [&](const std::string& argumentos) {
        EXPECT_TRUE(teste::leArquivo(disco.catalogo) == catalogoAntes) << argumentos;
    });

    const Resultado estendido =
        executa(c + "blocos estender bloco/jogo.bin 1 --offset " + livre + " --tamanho 256");
    ASSERT_EQ(estendido.codigo, 0) << estendido.erros;
    EXPECT_EQ(estendido.saida,
              "Bloco 1 estendido com 256 bytes em " + livre + "; agora tem 672 bytes.\n");
    EXPECT_EQ(doCatalogo("select Texto from Orig where Offset = " + livre), std::string(512, '0'));
    EXPECT_EQ(executa(c + "blocos listar --json").saida,
              "{\"bloco\":1,\"areas\":[{\"offset\":" + de + ",\"tamanho\":416},{\"offset\":" +
                  livre + ",\"tamanho\":256}],\"alinhamento\":4,\"terminador\":\"00\","
                  "\"bytes\":672}\n");
    EXPECT_EQ(executa(c + "blocos remover 1").saida, "Bloco 1 removido.\n");
    EXPECT_EQ(executa(c + "blocos listar").saida, "");
    // The first slot's Offset as a hex editor shows it: the same block.
    std::ostringstream deEmHex;
    deEmHex << "0x" << std::hex << disco.offsets.front();
    EXPECT_EQ(
        executa(c + "blocos criar --de " + deEmHex.str() + " --ate " + ate + " --terminador ff")
            .saida,
        "Bloco 1 criado: de " + de + " até " + ate + ", 416 bytes, alinhamento 4, terminador FF.\n");
}

// An area in another file of the disc, at that file's load address: refused in words when the
// address is unknown, the area leaves the file or falls on a slot, the catalogue as it was;
// stored, the block's longer texts are written there and the game finds each through its
// pointer; restore gives the image back.
TEST_F(CliTest, BlocosEstenderTakesAnAreaOfAnotherFile) {
    std::filesystem::create_directory(pasta_ / "bloco");
    const teste::DiscoComBloco disco(pasta_ / "bloco", true, true);
    const std::string c = "--catalogo bloco/traduz.dat ";
    const std::string e = "blocos estender bloco/jogo.bin 1 ";
    const std::string livre = std::to_string(disco.livreNoMenu);
    const std::string recusadoAntes = teste::leArquivo(disco.catalogo);
    const std::pair<std::string, std::string> recusas[] = {
        {e + "--arquivo /DADOS.BIN --deslocamento 0 --tamanho 8",
         "Não se sabe onde o arquivo /DADOS.BIN é carregado na memória"},
        {e + "--arquivo /MENU.BIN --deslocamento 0x400 --tamanho 8",
         "tem bytes do espaço de Offset " + std::to_string(disco.offsetsDoMenu.front())},
        {e + "--arquivo /MENU.BIN --deslocamento " + livre + " --tamanho 1000",
         "passa do fim do arquivo /MENU.BIN"},
        {e + "--arquivo /MENU.BIN --deslocamento " + livre + " --tamanho 8 --base 80000000",
         "O arquivo /MENU.BIN é carregado com a base 80100000, não 80000000"},
        {e + "--arquivo /MENU.BIN --deslocamento " + std::to_string(disco.livreNoMenu + 2) +
             " --tamanho 8",
         "não começa num múltiplo de 4"},
        {e + "--arquivo /MENU.BIN --tamanho 8", "--arquivo exige --deslocamento"},
        {e + "--offset 0 --arquivo /MENU.BIN --deslocamento 0 --tamanho 8",
         "não pode ser usado com"},
        {e + "--tamanho 8", "falta --offset"},
        {e + "--arquivo /DADOS.BIN --deslocamento 0 --tamanho 8 --base zz",
         "'zz' não é uma base válida"},
    };
    esperaRecusas(c, recusas, [&](const std::string& argumentos) {
        EXPECT_TRUE(teste::leArquivo(disco.catalogo) == recusadoAntes) << argumentos;
    });

    const std::int64_t posicao =
        disco::posicaoBruta(disco.arquivo(teste::DiscoComBloco::kCaminhoDoMenu), disco.livreNoMenu);
    const Resultado estendido = executa(c + e + "--arquivo menu.bin --deslocamento 0x" +
                                        funcoes::hexDoNumero(disco.livreNoMenu) + " --tamanho 256");
    ASSERT_EQ(estendido.codigo, 0) << estendido.erros;
    const std::string endereco =
        funcoes::hexDoNumero(teste::DiscoComBloco::kBaseDoMenu + disco.livreNoMenu);
    EXPECT_EQ(estendido.saida, "Bloco 1 estendido com 256 bytes em " + std::to_string(posicao) +
                                   "; agora tem 672 bytes. Em " +
                                   teste::DiscoComBloco::kCaminhoDoMenu +
                                   ", carregada no endereço " + endereco + ".\n");
    EXPECT_EQ(linhas(executa(c + "blocos listar").saida).at(0),
              "1\t" + std::to_string(disco.offsets.front()) + "+416," + std::to_string(posicao) +
                  "+256@" + endereco + "\t4\t00\t672");
    const auto json = nlohmann::json::parse(executa(c + "blocos listar --json").saida);
    EXPECT_EQ(json["areas"][1]["endereco"], teste::DiscoComBloco::kBaseDoMenu + disco.livreNoMenu);
    EXPECT_FALSE(json["areas"][0].contains("endereco"));

    std::vector<std::string> textos;
    for (std::size_t k = 0; k < disco.originais.size(); ++k) {
        textos.push_back(disco.originais[k] + std::string(disco.originais[k].size() * 4 / 10, '+'));
        teste::BancoDeTeste(disco.catalogo, false)
            .executa("update port set Texto = '" + textos.back() +
                     "' where Offset = " + std::to_string(disco.offsets[k]));
    }
    const std::string antes = teste::leArquivo(disco.imagem);
    const Resultado gravado = executa(c + "gravar bloco/jogo.bin --sim");
    ASSERT_EQ(gravado.codigo, 0) << gravado.erros;
    for (std::size_t k = 0; k < textos.size(); ++k)
        EXPECT_EQ(disco.textoPeloPonteiro(disco.tabela[k]), textos[k]) << k;
    const Resultado verificado = executa(c + "verificar bloco/jogo.bin");
    EXPECT_EQ(verificado.codigo, 0) << verificado.saida << verificado.erros;
    ASSERT_EQ(executa(c + "restaurar bloco/jogo.bin --sim").codigo, 0);
    EXPECT_TRUE(teste::leArquivo(disco.imagem) == antes);
}

// Write all of a block through the command line: its patch, its error correction and its
// restore carry the pointers with the texts, and the game then reads each translation.
TEST_F(CliTest, GravarMovesABlocksTextsWithTheirPointers) {
    std::filesystem::create_directory(pasta_ / "bloco");
    const teste::DiscoComBloco disco(pasta_ / "bloco");
    const std::string c = "--catalogo bloco/traduz.dat ";
    const auto textosDoJogo = [&] {
        std::vector<std::string> textos;
        for (const std::int64_t deslocamento : disco.tabela)
            textos.push_back(disco.textoPeloPonteiro(deslocamento));
        return textos;
    };
    const std::string antes = teste::leArquivo(disco.imagem);

    const Resultado remendo = executa(c + "gravar bloco/jogo.bin --sim --remendo bloco/t.ppf");
    ASSERT_EQ(remendo.codigo, 0) << remendo.erros;
    ASSERT_TRUE(teste::leArquivo(disco.imagem) == antes);
    ASSERT_EQ(executa(c + "remendo aplicar bloco/jogo.bin bloco/t.ppf --sim").codigo, 0);
    EXPECT_EQ(textosDoJogo(), disco.traducoes);

    // listar's text column: each text of the block where the game finds it.
    const auto textosListados = [&] {
        std::vector<std::string> textos;
        const auto listadas = linhas(executa(c + "listar bloco/jogo.bin").saida);
        for (std::size_t k = 1; k < listadas.size(); ++k) {  // after the slot outside
            std::size_t inicio = 0;
            for (int coluna = 0; coluna < 4; ++coluna) inicio = listadas[k].find('\t', inicio) + 1;
            textos.push_back(listadas[k].substr(inicio, listadas[k].find('\t', inicio) - inicio));
        }
        return textos;
    };
    ASSERT_EQ(executa(c + "gravar bloco/jogo.bin --sim").codigo, 0);
    EXPECT_EQ(textosListados(), disco.traducoes);
    ASSERT_EQ(executa(c + "restaurar bloco/jogo.bin --sim").codigo, 0);
    EXPECT_TRUE(teste::leArquivo(disco.imagem) == antes);
    EXPECT_EQ(textosListados(), disco.originais);
    // Writing one slot of the block writes the whole block: the texts after it move.
    ASSERT_EQ(executa(c + "gravar bloco/jogo.bin --linha 3 --sim").codigo, 0);
    EXPECT_EQ(textosDoJogo(), disco.traducoes);
    ASSERT_EQ(executa(c + "restaurar bloco/jogo.bin --sim").codigo, 0);
    EXPECT_TRUE(teste::leArquivo(disco.imagem) == antes);

    const Resultado gravado = executa(c + "gravar bloco/jogo.bin --sim --corrigir-edc");
    ASSERT_EQ(gravado.codigo, 0) << gravado.erros;
    EXPECT_EQ(linhas(gravado.saida).at(0).rfind("21 espaço(s) gravado(s)", 0), 0u) << gravado.saida;
    EXPECT_EQ(textosDoJogo(), disco.traducoes);
    const Resultado edc = executa("edc bloco/jogo.bin --verificar");
    EXPECT_EQ(edc.codigo, 0) << edc.saida << edc.erros;

    // listar says where the game finds each text now; the slot outside the block stays put.
    const auto json = linhas(executa(c + "listar bloco/jogo.bin --json").saida);
    ASSERT_EQ(json.size(), 21u);
    const auto avulso = nlohmann::json::parse(json[0]);
    EXPECT_TRUE(avulso["bloco"].is_null());
    EXPECT_EQ(avulso["endereco"], disco.offsetAvulso);
    funcoes::ArquivoIso iso;  // read across the sector gaps, as a slot is
    iso.atribui(disco.imagem.string());
    iso.abreParaLer();
    for (std::size_t k = 0; k < disco.traducoes.size(); ++k) {
        const auto linha = nlohmann::json::parse(json[k + 1]);
        EXPECT_EQ(linha["bloco"], 1);
        EXPECT_EQ(linha["texto"], disco.traducoes[k]);
        std::string lidos;
        funcoes::leiso(iso, linha["endereco"].get<std::int32_t>(),
                       static_cast<std::int32_t>(disco.traducoes[k].size() + 1), lidos);
        EXPECT_EQ(lidos, disco.traducoes[k] + '\0') << k;
    }

    // The room left, in the report and beside each entry of a translation file.
    std::int64_t usados = 0;
    for (const std::string& t : disco.traducoes)
        usados += static_cast<std::int64_t>((t.size() + 1 + 3) / 4 * 4);
    const std::string folga =
        "bloco 1: " + std::to_string(416 - usados) + " bytes livres para todo o bloco";
    EXPECT_NE(executa(c + "relatorio").saida.find("  " + folga + "\n"), std::string::npos);
    // With the image: the block's slots are neither too long nor changed by another.
    const std::string comImagem = executa(c + "relatorio bloco/jogo.bin").saida;
    EXPECT_NE(comImagem.find("port: 21 espaço(s): 21 traduzido(s), 0 sem tradução, 0 longo(s) "
                             "demais"),
              std::string::npos)
        << comImagem;
    EXPECT_NE(comImagem.find("na imagem: 21 com a tradução, 0 com o original, 0 com outra coisa"),
              std::string::npos)
        << comImagem;
    ASSERT_EQ(executa(c + "exportar bloco/t.po --formato po").codigo, 0);
    const std::string po = teste::leArquivo(pasta_ / "bloco/t.po");
    EXPECT_NE(po.find("#. " + folga + "\n"), std::string::npos) << po;
    EXPECT_NE(po.find("#, max-length:" +
                      std::to_string(disco.offsets[2] - disco.offsets[1] + 416 - usados)),
              std::string::npos);
    ASSERT_EQ(executa(c + "exportar bloco/t.xlf").codigo, 0);
    const std::string xliff = teste::leArquivo(pasta_ / "bloco/t.xlf");
    EXPECT_NE(xliff.find("<note>" + folga + "</note>"), std::string::npos) << xliff;
    EXPECT_NE(xliff.find("id=\"" + std::to_string(disco.offsets[1]) + "\" maxbytes=\"" +
                         std::to_string(disco.offsets[2] - disco.offsets[1] + 416 - usados) + "\""),
              std::string::npos)
        << xliff;
}

// A disc whose boot executable holds a table of (first sector, size) pairs of its files, with
// slots of the catalogue c.dat in a file of a folder.
class ArquivoTest : public CliTest {
protected:
    static constexpr std::size_t kTabela = 0x100;  // in MAIN.EXE
    static constexpr std::int64_t kTamanhoTexto = 3000;

    void SetUp() override {
        CliTest::SetUp();
        const std::filesystem::path raiz = pasta_ / "raiz";
        std::filesystem::create_directories(raiz / "DADOS");
        teste::gravaArquivo(raiz / "SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\r\n");
        teste::gravaArquivo(raiz / "MAIN.EXE", std::string(4096, 'E'));
        for (std::int64_t k = 0; k < kTamanhoTexto; ++k)
            texto_ += static_cast<char>('a' + k % 26);
        teste::gravaArquivo(raiz / "DADOS" / "TEXTO.BIN", texto_);
        teste::gravaArquivo(raiz / "FONTE.TIM", std::string(5000, 'F'));
        teste::criaImagemComVolume(raiz, pasta_ / "disco.bin", "-XA");
        bruto_ = teste::leArquivo(pasta_ / "disco.bin");
        leArquivos();
        // The table: the text's entry first, then the font's.
        std::string tabela;
        for (const char* nome : {"/DADOS/TEXTO.BIN", "/FONTE.TIM"}) {
            tabela += le32(static_cast<std::uint32_t>(arquivos_[nome].lba));
            tabela += le32(static_cast<std::uint32_t>(arquivos_[nome].tamanho));
        }
        noArquivo(bruto_, "/MAIN.EXE", kTabela, tabela);
        teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
        exe_ = extraido("/MAIN.EXE");

        ASSERT_EQ(executa("novo c.dat").codigo, 0);
        teste::BancoDeTeste banco(pasta_ / "c.dat", false);
        // Two slots in the text's two sectors, and one in no file.
        for (const std::int64_t d : {100, 2100})
            for (const char* t : {"port", "Esp", "Orig"})
                banco.entrada(t, static_cast<long>(posicao("/DADOS/TEXTO.BIN", d)), "0", 16,
                              std::string(t) == "Orig" ? hex(texto_.substr(d, 16)) : "X");
        banco.entrada("port", 20 * 2352 + 24, "0", 4, "Y");
    }

    void leArquivos() {
        arquivos_.clear();
        const auto lista = disco::arquivos((pasta_ / "disco.bin").string());
        ASSERT_TRUE(lista);
        for (const disco::Arquivo& a : *lista)
            arquivos_[a.caminho] = a;
    }
    static std::string le32(std::uint32_t v) {
        return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                static_cast<char>(v >> 24)};
    }
    static std::string hex(const std::string& bytes) {
        std::string s;
        char b[3];
        for (const char c : bytes) {
            std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c));
            s += b;
        }
        return s;
    }
    std::int64_t posicao(const std::string& caminho, std::int64_t d) {
        return disco::posicaoBruta(arquivos_.at(caminho), d);
    }
    // Bytes written into a file of the raw image, its sectors' error correction made again.
    void noArquivo(std::string& bruto, const std::string& caminho, std::size_t d,
                   const std::string& bytes) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const auto p = static_cast<std::size_t>(posicao(caminho, static_cast<std::int64_t>(d + k)));
            bruto[p] = bytes[k];
            edc::recalcula(reinterpret_cast<unsigned char*>(bruto.data()) + p / 2352 * 2352);
        }
    }
    std::string extraido(const std::string& caminho, const std::string& opcoes = "") {
        std::filesystem::remove(pasta_ / "saida.bin");
        const Resultado r = executa("arquivo extrair disco.bin '" + caminho + "' saida.bin " + opcoes);
        EXPECT_EQ(r.codigo, 0) << caminho << ": " << r.erros;
        return r.codigo == 0 ? teste::leArquivo(pasta_ / "saida.bin") : std::string();
    }
    // The image as a plain 2048-byte-sector ISO, for isoinfo.
    std::string isoinfo(const std::string& argumentos) {
        const std::string agora = teste::leArquivo(pasta_ / "disco.bin");
        std::string iso;
        for (std::size_t s = 0; s + 2352 <= agora.size(); s += 2352)
            iso += agora.substr(s + 24, 2048);
        teste::gravaArquivo(pasta_ / "plana.iso", iso);
        std::string saida;
        leDe("isoinfo -i '" + (pasta_ / "plana.iso").string() + "' " + argumentos + " 2>/dev/null",
             saida);
        return saida;
    }
    // What cd-info, reading the raw image itself through a cue sheet, lists: the volume's size
    // in sectors, and the first sector and size of the file it names `nome` (in small letters).
    struct NoCdInfo {
        std::int64_t setoresDoVolume = -1, lba = -1, tamanho = -1;
    };
    NoCdInfo cdInfo(const std::string& nome) {
        teste::gravaArquivo(pasta_ / "disco.cue",
                            "FILE \"disco.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 "
                            "00:00:00\n");
        std::string saida;
        leDe("cd '" + pasta_.caminho().string() +
                 "' && cd-info --no-header --no-device-info --iso9660 -q -c disco.cue 2>/dev/null",
             saida);
        NoCdInfo visto;
        for (const std::string& l : linhas(saida)) {
            if (l.rfind("ISO 9660: ", 0) == 0) visto.setoresDoVolume = std::stoll(l.substr(10));
            // "  - [LSN     26]      3000 Dec 21 2026 16:06:34  texto.bin"
            std::istringstream entrada(l);
            std::vector<std::string> campos;
            for (std::string c; entrada >> c;)
                campos.push_back(c);
            if (campos.size() == 9 && campos[0] == "-" && campos[1] == "[LSN" &&
                campos.back() == nome) {
                visto.lba = std::stoll(campos[2]);
                visto.tamanho = std::stoll(campos[3]);
            }
        }
        EXPECT_GT(visto.setoresDoVolume, 0) << saida;
        return visto;
    }
    // The sectors whose EDC or ECC is wrong, by a check that shares no code with the program's.
    std::vector<std::size_t> problemas() {
        return teste::setoresComCorrecaoErrada(teste::leArquivo(pasta_ / "disco.bin"));
    }

    // Makes the font a Form 2 file of two sectors (its record's XA attributes say so, and its
    // sectors hold 2,324 user bytes each) in bruto_ and on the disc; its user bytes.
    std::string fonteEmForma2() {
        const disco::Arquivo fonte = arquivos_.at("/FONTE.TIM");
        teste::Registro r = teste::registroDe(bruto_, "/FONTE.TIM");
        const std::size_t letras = static_cast<unsigned char>(bruto_[r.posicao + 32]);
        const std::size_t xa = r.posicao + 33 + letras + (letras % 2 == 0 ? 1 : 0);
        EXPECT_EQ(bruto_.substr(xa + 6, 2), "XA");
        bruto_[xa + 4] = static_cast<char>(bruto_[xa + 4] | 0x10);  // Mode 2 Form 2
        r.tamanho = 2 * 2324;
        teste::mudaRegistro(bruto_, r);
        std::string bytes;
        for (std::size_t s = 0; s < 2; ++s) {
            const std::size_t p = (fonte.lba + s) * 2352;
            bruto_[p + 18] = bruto_[p + 22] = static_cast<char>(s == 1 ? 0x28 | 0x81 : 0x28);
            for (std::size_t k = 0; k < 2324; ++k)
                bruto_[p + 24 + k] = static_cast<char>('A' + (s * 2324 + k) % 23);
            bytes += bruto_.substr(p + 24, 2324);
            edc::recalcula(reinterpret_cast<unsigned char*>(bruto_.data()) + p);
        }
        teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
        leArquivos();
        return bytes;
    }

    std::string valorEmC(const std::string& sql) {
        return teste::BancoDeTeste(pasta_ / "c.dat", false).valor(sql);
    }
    // A listing's lines without their Offsets.
    std::string textosListados() {
        const Resultado r = executa("--catalogo c.dat listar disco.bin --tabela port");
        EXPECT_EQ(r.codigo, 0) << r.erros;
        std::string saida;
        for (const std::string& l : linhas(r.saida)) {
            const std::size_t a = l.find('\t'), b = l.find('\t', a + 1);
            saida += l.substr(0, a) + l.substr(b) + "\n";
        }
        return saida;
    }

    // The Offsets of every table, and the pointers' places, in order.
    std::string lugaresEmC() {
        std::string lugares;
        for (const char* t : {"port", "Esp", "Orig"})
            lugares += valorEmC(std::string("select group_concat(Offset) from (select Offset "
                                            "from ") +
                                t + " order by Offset)") +
                       ";";
        return lugares + valorEmC(
                             "select group_concat(Offset || '@' || Posicao) from (select * "
                             "from ponteiros order by Offset, Posicao)");
    }
    // A pointer kept in the catalogue to the first slot, from a word inside the text file.
    void ponteiroNoTexto() {
        teste::BancoDeTeste banco(pasta_ / "c.dat", false);
        banco.executa(
            "create table ponteiros (\"Offset\" INTEGER NOT NULL, \"Posicao\" INTEGER NOT NULL, "
            "\"Forma\" TEXT NOT NULL, \"Base\" INTEGER NOT NULL, \"Original\" TEXT NOT NULL, "
            "PRIMARY KEY (\"Offset\", \"Posicao\"))");
        banco.executa("insert into ponteiros values (" +
                      std::to_string(posicao("/DADOS/TEXTO.BIN", 100)) + ", " +
                      std::to_string(posicao("/DADOS/TEXTO.BIN", 2000)) + ", 'le32', 0, '00')");
    }
    Resultado substitui(const std::string& caminho, const std::string& novo,
                        const std::string& opcoes = "") {
        teste::gravaArquivo(pasta_ / "novo.bin", novo);
        return executa("--catalogo c.dat arquivo substituir disco.bin '" + caminho +
                       "' novo.bin --sim " + opcoes);
    }
    Resultado desfaz(const std::string& caminho, bool sim = true) {
        return executa("--catalogo c.dat arquivo desfazer disco.bin '" + caminho + "'" +
                       (sim ? " --sim" : ""));
    }

    std::string texto_, bruto_, exe_;
    std::map<std::string, disco::Arquivo> arquivos_;
};

TEST_F(ArquivoTest, ExtrairFindsTheFileHoweverItsPathIsSpelled) {
    for (const char* caminho : {"/DADOS/TEXTO.BIN", "dados/texto.bin", "DADOS/TEXTO.BIN;1",
                                "/Dados/Texto.Bin;1", "\\DADOS\\TEXTO.BIN"})
        EXPECT_EQ(extraido(caminho), texto_) << caminho;
    EXPECT_EQ(extraido("system.cnf"), "BOOT = cdrom:\\MAIN.EXE;1\r\n");
    std::filesystem::remove(pasta_ / "saida.bin");
    const Resultado r = executa("arquivo extrair disco.bin /DADOS/NADA.BIN saida.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("O arquivo /DADOS/NADA.BIN não está no volume da imagem disco.bin"),
              std::string::npos)
        << r.erros;
    // The destination rule: an existing file only with --sobrescrever.
    teste::gravaArquivo(pasta_ / "saida.bin", "velho");
    EXPECT_EQ(executa("arquivo extrair disco.bin /FONTE.TIM saida.bin").codigo, 1);
    EXPECT_EQ(teste::leArquivo(pasta_ / "saida.bin"), "velho");
    EXPECT_EQ(executa("arquivo extrair disco.bin /FONTE.TIM saida.bin --sobrescrever").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "saida.bin"), std::string(5000, 'F'));
}

TEST_F(ArquivoTest, ExtrairGivesAForm2FilesUserBytesOrItsWholeSectors) {
    const std::string esperado = fonteEmForma2();
    const disco::Arquivo fonte = arquivos_.at("/FONTE.TIM");
    EXPECT_EQ(extraido("/FONTE.TIM"), esperado);
    EXPECT_EQ(extraido("/FONTE.TIM", "--bruto"), bruto_.substr(fonte.lba * 2352, 2 * 2352));
}

TEST_F(ArquivoTest, AFileThatGrowsMovesToTheEndWithItsSlotsAndItsReferences) {
    const std::string antesListar = textosListados();
    const std::string novo = texto_ + std::string(3 * 2048, 'n');  // 2 sectors, now 5
    teste::gravaArquivo(pasta_ / "novo.bin", novo);
    const disco::Arquivo velho = arquivos_.at("/DADOS/TEXTO.BIN");
    const std::int64_t novoLba = static_cast<std::int64_t>(bruto_.size() / 2352);
    // A block whose run is in the file and whose area given is not.
    blocos::cria((pasta_ / "c.dat").string(),
                 {blocos::Bloco{0, {{velho.inicio + 100, 16}}, 4, 0}});
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa(
            "insert into blocos (Bloco, Area, Offset, Tamanho, Alinhamento, Terminador) "
            "values (1, 1, 40000, 64, 4, 0)");

    // Without --sim it says what it would do and writes nothing.
    Resultado r = executa("--catalogo c.dat arquivo substituir disco.bin dados/texto.bin novo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("do setor " + std::to_string(velho.lba) + " para o setor " +
                           std::to_string(novoLba)),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("referência 1: /MAIN.EXE, byte 256, le32; com o tamanho ao lado "
                           "(byte 260, 4 bytes, em bytes)"),
              std::string::npos)
        << r.saida;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);

    r = executa("--catalogo c.dat arquivo substituir disco.bin dados/texto.bin novo.bin --sim "
                "--corrigir-referencias");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string depois = teste::leArquivo(pasta_ / "disco.bin");
    EXPECT_EQ(depois.size(), bruto_.size() + 5 * 2352);
    EXPECT_TRUE(problemas().empty());
    // An outside reader sees the new size and the new bytes.
    EXPECT_NE(isoinfo("-l").find(std::to_string(novo.size())), std::string::npos);
    EXPECT_EQ(isoinfo("-x '/DADOS/TEXTO.BIN;1'"), novo);
    const NoCdInfo visto = cdInfo("texto.bin");
    EXPECT_EQ(visto.lba, novoLba);
    EXPECT_EQ(visto.tamanho, static_cast<std::int64_t>(novo.size()));
    EXPECT_EQ(visto.setoresDoVolume, novoLba + 5);
    // The new sectors: their addresses, the subheader of the file's own sectors (file, channel,
    // submode), the end marks on the last one only.
    const auto bcd = [](int n) { return static_cast<unsigned char>(n / 10 * 16 + n % 10); };
    std::string subcabecalho = bruto_.substr(velho.lba * 2352 + 16, 8);
    subcabecalho[2] = subcabecalho[6] = static_cast<char>(subcabecalho[2] & ~0x81);
    for (std::int64_t k = 0; k < 5; ++k) {
        const auto s = static_cast<std::size_t>((novoLba + k) * 2352);
        const int e = static_cast<int>(novoLba + k + 150);
        EXPECT_EQ(static_cast<unsigned char>(depois[s + 12]), bcd(e / 4500)) << k;
        EXPECT_EQ(static_cast<unsigned char>(depois[s + 13]), bcd(e / 75 % 60)) << k;
        EXPECT_EQ(static_cast<unsigned char>(depois[s + 14]), bcd(e % 75)) << k;
        EXPECT_EQ(depois[s + 15], 2);
        std::string sub = depois.substr(s + 16, 8);
        EXPECT_EQ((static_cast<unsigned char>(sub[2]) & 0x81) == 0x81, k == 4) << k;
        EXPECT_EQ(sub[2], sub[6]) << k;
        sub[2] = sub[6] = static_cast<char>(sub[2] & ~0x81);
        EXPECT_EQ(sub, subcabecalho) << k;
    }
    // The volume's size and the file's record, both byte orders.
    const auto ambas = [&](std::uint32_t v) {
        std::string be = le32(v);
        std::reverse(be.begin(), be.end());
        return le32(v) + be;
    };
    const std::size_t pvd = 16 * 2352 + 24;
    EXPECT_EQ(depois.substr(pvd + 80, 8), ambas(static_cast<std::uint32_t>(novoLba + 5)));
    const teste::Registro registro = teste::registroDe(bruto_, "/DADOS/TEXTO.BIN");
    EXPECT_EQ(depois.substr(registro.posicao + 2, 16),
              ambas(static_cast<std::uint32_t>(novoLba)) +
                  ambas(static_cast<std::uint32_t>(novo.size())));
    // The table's entry holds the new place, and no other byte of the executable changed.
    std::string exe = exe_;
    exe.replace(kTabela, 8, le32(static_cast<std::uint32_t>(novoLba)) +
                                le32(static_cast<std::uint32_t>(novo.size())));
    leArquivos();
    EXPECT_EQ(arquivos_.at("/DADOS/TEXTO.BIN").lba, novoLba);
    EXPECT_EQ(extraido("/MAIN.EXE"), exe);
    // The old sectors stay as they were.
    EXPECT_EQ(depois.substr(velho.lba * 2352, 2 * 2352), bruto_.substr(velho.lba * 2352, 2 * 2352));
    // The slots moved with the file, in every table; the one in no file stayed.
    const std::int64_t desloca = (novoLba - velho.lba) * 2352;
    for (const char* t : {"port", "Esp", "Orig"})
        EXPECT_EQ(valorEmC(std::string("select group_concat(Offset) from (select Offset from ") + t +
                        " where Tamanho = 16 order by Offset)"),
                  std::to_string(velho.inicio + 100 + desloca) + "," +
                      std::to_string(disco::posicaoBruta(velho, 2100) + desloca))
            << t;
    EXPECT_EQ(valorEmC("select count(*) from port where Offset = " + std::to_string(20 * 2352 + 24)),
              "1");
    EXPECT_EQ(valorEmC("select group_concat(Offset) from (select Offset from blocos order by "
                       "Area)"),
              std::to_string(velho.inicio + 100 + desloca) + ",40000");
    EXPECT_EQ(textosListados(), antesListar);
}

// The words that may point at the text's old place, in every form: in the boot executable a
// 16-bit first sector with the size in sectors beside it, a BCD address with the size in bytes
// after a pad byte, a first sector alone; in another file under the limit, the size before the
// first sector. The strong ones are corrected by default, in their own forms; a list picks
// others; nothing else of either file changes, and the old sectors are zeroed with --limpar.
TEST_F(ArquivoTest, TheReferencesAreFoundInEveryFormAndCorrectedInTheirOwn) {
    const disco::Arquivo velho = arquivos_.at("/DADOS/TEXTO.BIN");
    const auto lba = static_cast<std::uint32_t>(velho.lba);
    const auto msf = [](std::int64_t setor) {
        const auto bcd = [](std::int64_t n) { return static_cast<char>(n / 10 * 16 + n % 10); };
        const std::int64_t e = setor + 150;
        return std::string{bcd(e / 4500), bcd(e / 75 % 60), bcd(e % 75)};
    };
    const auto le16 = [](std::uint32_t v) { return le32(v).substr(0, 2); };
    noArquivo(bruto_, "/MAIN.EXE", 0x200, le16(lba) + le16(2));
    noArquivo(bruto_, "/MAIN.EXE", 0x300, msf(lba) + '\0' + le32(kTamanhoTexto));
    noArquivo(bruto_, "/MAIN.EXE", 0x400, le32(lba));
    noArquivo(bruto_, "/FONTE.TIM", 0x40, le32(kTamanhoTexto) + le32(lba));
    teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
    const std::string exe = extraido("/MAIN.EXE"), fonte = extraido("/FONTE.TIM");
    const std::string linhasEsperadas[] = {
        "referência 1: /MAIN.EXE, byte 256, le32; com o tamanho ao lado (byte 260, 4 bytes, em "
        "bytes)",
        "referência 2: /MAIN.EXE, byte 512, le16; com o tamanho ao lado (byte 514, 2 bytes, em "
        "setores)",
        "referência 3: /MAIN.EXE, byte 768, msf; com o tamanho ao lado (byte 772, 4 bytes, em "
        "bytes)",
        "referência 4: /MAIN.EXE, byte 1024, le32",
        "referência 5: /FONTE.TIM, byte 68, le32; com o tamanho ao lado (byte 64, 4 bytes, em "
        "bytes)",
    };
    const auto referencias = [&](const std::string& saida) {
        std::vector<std::string> achadas;
        for (const std::string& l : linhas(saida))
            if (l.rfind("referência ", 0) == 0) achadas.push_back(l);
        return achadas;
    };
    const std::string novo = texto_ + std::string(3 * 2048, 'n');
    const auto tamanhoNovo = static_cast<std::uint32_t>(novo.size());
    teste::gravaArquivo(pasta_ / "novo.bin", novo);
    const std::string c = "--catalogo c.dat arquivo substituir disco.bin /DADOS/TEXTO.BIN novo.bin ";

    // Over the limit, the font is not searched.
    Resultado r = executa(c + "--limite-referencias 4999");
    EXPECT_EQ(referencias(r.saida),
              std::vector<std::string>(std::begin(linhasEsperadas), std::begin(linhasEsperadas) + 4));
    r = executa(c);
    EXPECT_EQ(referencias(r.saida),
              std::vector<std::string>(std::begin(linhasEsperadas), std::end(linhasEsperadas)));
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);

    const auto novoLba = static_cast<std::uint32_t>(bruto_.size() / 2352);
    struct Caso {
        const char* opcoes;
        std::vector<int> corrigidas;  // from 1
    };
    const Caso casos[] = {{"--corrigir-referencias --limpar", {1, 2, 3, 5}},
                          {"--referencias 4,2", {2, 4}}};
    for (const Caso& caso : casos) {
        r = executa(c + "--sim " + caso.opcoes);
        ASSERT_EQ(r.codigo, 0) << caso.opcoes << ": " << r.erros;
        std::vector<std::string> esperadas(std::begin(linhasEsperadas), std::end(linhasEsperadas));
        for (const int k : caso.corrigidas)
            esperadas[static_cast<std::size_t>(k - 1)] += "; corrigida";
        EXPECT_EQ(referencias(r.saida), esperadas) << caso.opcoes;
        EXPECT_TRUE(problemas().empty()) << caso.opcoes;
        // Each corrected word holds the new place in its own form; no other byte changed.
        std::string exeCorrigido = exe, fonteCorrigida = fonte;
        const auto corrigida = [&](int k) {
            return std::find(caso.corrigidas.begin(), caso.corrigidas.end(), k) !=
                   caso.corrigidas.end();
        };
        if (corrigida(1)) exeCorrigido.replace(0x100, 8, le32(novoLba) + le32(tamanhoNovo));
        if (corrigida(2)) exeCorrigido.replace(0x200, 4, le16(novoLba) + le16(5));
        if (corrigida(3)) exeCorrigido.replace(0x300, 8, msf(novoLba) + '\0' + le32(tamanhoNovo));
        if (corrigida(4)) exeCorrigido.replace(0x400, 4, le32(novoLba));
        if (corrigida(5)) fonteCorrigida.replace(0x40, 8, le32(tamanhoNovo) + le32(novoLba));
        EXPECT_EQ(extraido("/MAIN.EXE"), exeCorrigido) << caso.opcoes;
        EXPECT_EQ(extraido("/FONTE.TIM"), fonteCorrigida) << caso.opcoes;
        // The old sectors: their data zeroed with --limpar, as they were without it.
        const std::string agora = teste::leArquivo(pasta_ / "disco.bin");
        const bool limpa = std::string(caso.opcoes).find("--limpar") != std::string::npos;
        for (std::int64_t k = 0; k < 2; ++k) {
            const auto p = static_cast<std::size_t>((velho.lba + k) * 2352);
            EXPECT_EQ(agora.substr(p, 24), bruto_.substr(p, 24)) << caso.opcoes;
            EXPECT_EQ(agora.substr(p + 24, 2048) == std::string(2048, '\0'), limpa) << caso.opcoes;
            if (!limpa) {
                EXPECT_EQ(agora.substr(p, 2352), bruto_.substr(p, 2352)) << caso.opcoes;
            }
        }
        ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0) << caso.opcoes;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_) << caso.opcoes;
    }
}

TEST_F(ArquivoTest, AFileThatGrowsIsLeftAsItWasWhenTheCatalogueCannotFollow) {
    teste::gravaArquivo(pasta_ / "novo.bin", texto_ + std::string(3 * 2048, 'n'));
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("create trigger recusa before update on Esp begin select raise(abort, "
                 "'recusado'); end;");
    const Resultado r =
        executa("--catalogo c.dat arquivo substituir disco.bin /DADOS/TEXTO.BIN novo.bin --sim");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("recusado"), std::string::npos) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
    EXPECT_EQ(valorEmC("select min(Offset) from port where Tamanho = 16"),
              std::to_string(arquivos_.at("/DADOS/TEXTO.BIN").inicio + 100));
}

TEST_F(ArquivoTest, AFileThatShrinksStaysInPlaceAndSaysWhichSlotsChanged) {
    std::string novo = texto_.substr(0, 1000);
    novo.replace(100, 6, "MUDADO");
    teste::gravaArquivo(pasta_ / "novo.bin", novo);
    const disco::Arquivo velho = arquivos_.at("/DADOS/TEXTO.BIN");
    const Resultado r =
        executa("--catalogo c.dat arquivo substituir disco.bin 'Dados/Texto.bin;1' novo.bin --sim");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("no mesmo lugar (setor " + std::to_string(velho.lba) + ")"),
              std::string::npos)
        << r.saida;
    for (const std::int64_t d : {100, 2100})
        EXPECT_NE(r.saida.find("espaço " + std::to_string(disco::posicaoBruta(velho, d)) +
                               " (16 bytes, no byte " + std::to_string(d) + " do arquivo)"),
                  std::string::npos)
            << r.saida;
    const std::string depois = teste::leArquivo(pasta_ / "disco.bin");
    EXPECT_EQ(depois.size(), bruto_.size());
    EXPECT_TRUE(problemas().empty());
    EXPECT_NE(isoinfo("-l").find(" 1000 "), std::string::npos);
    EXPECT_EQ(isoinfo("-x '/DADOS/TEXTO.BIN;1'"), novo);
    const NoCdInfo visto = cdInfo("texto.bin");
    EXPECT_EQ(visto.lba, velho.lba);
    EXPECT_EQ(visto.tamanho, 1000);
    EXPECT_EQ(visto.setoresDoVolume, static_cast<std::int64_t>(bruto_.size() / 2352));
    // The rest of its last sector is zero; its Offsets did not change.
    EXPECT_EQ(depois.substr(velho.lba * 2352 + 24 + 1000, 1048), std::string(1048, '\0'));
    EXPECT_EQ(valorEmC("select min(Offset) from Orig"), std::to_string(velho.inicio + 100));
    EXPECT_EQ(extraido("/MAIN.EXE"), exe_);
}

// Every kind of replacement is undone byte for byte: the file's own bytes, its record, the
// volume's size, the references, the old sectors zeroed, the image's size; the slots and the
// pointers go back to their Offsets in the same step.
TEST_F(ArquivoTest, DesfazerGivesBackTheImageAndTheCatalogueOfEveryKindOfReplacement) {
    ponteiroNoTexto();
    std::string mudado = texto_;
    mudado.replace(100, 6, "MUDADO");
    struct Caso {
        const char* nome;
        std::string novo;
        const char* opcoes;
    };
    const Caso casos[] = {
        {"three sectors larger, references corrected", texto_ + std::string(3 * 2048, 'n'),
         "--corrigir-referencias"},
        {"three sectors larger, old sectors zeroed", texto_ + std::string(3 * 2048, 'n'),
         "--limpar --corrigir-referencias"},
        {"in place, the same size", mudado, ""},
        {"in place, smaller", texto_.substr(0, 1000), ""},
    };
    const disco::Arquivo velho = arquivos_.at("/DADOS/TEXTO.BIN");
    const std::string catalogo = teste::leArquivo(pasta_ / "c.dat");
    const std::string listados = textosListados(), lugares = lugaresEmC();
    for (const Caso& c : casos) {
        teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
        teste::gravaArquivo(pasta_ / "c.dat", catalogo);
        Resultado r = substitui("/DADOS/TEXTO.BIN", c.novo, c.opcoes);
        ASSERT_EQ(r.codigo, 0) << c.nome << ": " << r.erros;
        const std::string substituida = teste::leArquivo(pasta_ / "disco.bin");
        ASSERT_NE(substituida, bruto_) << c.nome;

        // Without --sim it says what it would do and writes nothing.
        r = desfaz("dados/texto.bin", false);
        EXPECT_EQ(r.codigo, 1) << c.nome;
        EXPECT_NE(r.saida.find("o arquivo volta ao setor " + std::to_string(velho.lba) +
                               " com 3000 bytes, a imagem volta a ter " +
                               std::to_string(bruto_.size()) + " bytes"),
                  std::string::npos)
            << c.nome << ": " << r.saida;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), substituida) << c.nome;

        r = desfaz("dados/texto.bin");
        ASSERT_EQ(r.codigo, 0) << c.nome << ": " << r.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_) << c.nome;
        EXPECT_EQ(lugaresEmC(), lugares) << c.nome;
        EXPECT_EQ(textosListados(), listados) << c.nome;

        // Nothing is left to undo.
        r = desfaz("/DADOS/TEXTO.BIN");
        EXPECT_EQ(r.codigo, 1) << c.nome;
        EXPECT_NE(r.erros.find("O catálogo c.dat não guarda nenhuma substituição de "
                               "/DADOS/TEXTO.BIN a desfazer; nada foi feito"),
                  std::string::npos)
            << c.nome << ": " << r.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_) << c.nome;
    }
}

// Replacements are undone from the last to the first: a second one of the same file goes
// first, back to the image the first one left; one of another file in between must go before.
TEST_F(ArquivoTest, DesfazerUndoesTheMostRecentReplacementFirst) {
    ponteiroNoTexto();
    Resultado r = desfaz("/DADOS/TEXTO.BIN");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("não guarda nenhuma substituição de /DADOS/TEXTO.BIN"),
              std::string::npos)
        << r.erros;

    ASSERT_EQ(substitui("/DADOS/TEXTO.BIN", texto_ + std::string(3 * 2048, 'n')).codigo, 0);
    const std::string primeira = teste::leArquivo(pasta_ / "disco.bin");
    const std::string lugaresDaPrimeira = lugaresEmC();
    ASSERT_EQ(substitui("texto.bin", texto_).codigo, 1);  // not in the volume's root
    ASSERT_EQ(substitui("dados/texto.bin;1", texto_ + std::string(9 * 2048, 'm')).codigo, 0);
    ASSERT_GT(teste::leArquivo(pasta_ / "disco.bin").size(), primeira.size());
    ASSERT_EQ(substitui("/FONTE.TIM", std::string(4000, 'G')).codigo, 0);
    const std::string comFonte = teste::leArquivo(pasta_ / "disco.bin");

    r = desfaz("/DADOS/TEXTO.BIN");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("A substituição mais recente guardada no catálogo é a de /FONTE.TIM: "
                           "desfaça-a antes de desfazer a de /DADOS/TEXTO.BIN"),
              std::string::npos)
        << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), comFonte);

    ASSERT_EQ(desfaz("fonte.tim").codigo, 0);
    ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), primeira);
    EXPECT_EQ(lugaresEmC(), lugaresDaPrimeira);
    ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
}

// An undoing whose pass ended but that stopped before its cut and its catalogue is finished by
// running it again; an image that is neither as the replacement left it nor as it was before
// is refused as it is.
TEST_F(ArquivoTest, DesfazerFinishesAnUndoingThatStoppedAndRefusesAnotherImage) {
    ponteiroNoTexto();
    const std::string lugares = lugaresEmC();
    ASSERT_EQ(
        substitui("/DADOS/TEXTO.BIN", texto_ + std::string(3 * 2048, 'n'), "--corrigir-referencias")
            .codigo,
        0);
    const std::string substituida = teste::leArquivo(pasta_ / "disco.bin");
    const std::string comRegistro = teste::leArquivo(pasta_ / "c.dat");
    const std::string cauda = substituida.substr(bruto_.size());

    // The old sectors back, the appended ones still there, the catalogue as the replacement
    // left it.
    teste::gravaArquivo(pasta_ / "disco.bin", bruto_ + cauda);
    Resultado r = desfaz("/DADOS/TEXTO.BIN", false);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find(": a substituição volta atrás: 0 setor(es)"), std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("A imagem já tem os setores de antes"), std::string::npos) << r.saida;
    r = desfaz("/DADOS/TEXTO.BIN");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
    EXPECT_EQ(lugaresEmC(), lugares);

    // Another image: the old sectors with a sector more; and the replaced one with a byte of a
    // kept sector changed after it was moved back (the record says the file is elsewhere).
    teste::gravaArquivo(pasta_ / "c.dat", comRegistro);
    const std::string outras[] = {
        bruto_ + std::string(2352, '\0'),
        bruto_.substr(0, 16 * 2352 + 100) + "x" + bruto_.substr(16 * 2352 + 101) + cauda};
    for (const std::string& outra : outras) {
        teste::gravaArquivo(pasta_ / "disco.bin", outra);
        r = desfaz("/DADOS/TEXTO.BIN");
        EXPECT_EQ(r.codigo, 1);
        EXPECT_NE(r.erros.find("A imagem disco.bin não está como a substituição de "
                               "/DADOS/TEXTO.BIN a deixou"),
                  std::string::npos)
            << r.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), outra);
        EXPECT_EQ(teste::leArquivo(pasta_ / "c.dat"), comRegistro);
    }
}

// A replacement whose catalogue cannot mark it done after its pass still stands (image and
// catalogue agree, its record pending), says so, and is undone byte for byte; one left pending
// by a pass that never reached the image (as a kill leaves it) has its catalogue put back by
// the next replacement, which says so first and, without --sim, changes nothing.
TEST_F(ArquivoTest, APendingReplacementIsSettledByTheNextOne) {
    ponteiroNoTexto();
    const std::string lugares = lugaresEmC();
    const std::string maior = texto_ + std::string(3 * 2048, 'n');
    const std::string recusa =
        "create trigger recusa before update of Pendente on substituicoes begin select "
        "raise(abort, 'recusado'); end;";

    // The mark refused: a table made before the trigger can name it.
    ASSERT_EQ(substitui("/DADOS/TEXTO.BIN", std::string(10, 'x')).codigo, 0);
    ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    teste::BancoDeTeste(pasta_ / "c.dat", false).executa(recusa);
    Resultado r = substitui("/DADOS/TEXTO.BIN", maior);
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.erros.find("aviso: a substituição de /DADOS/TEXTO.BIN está na imagem e no "
                           "catálogo c.dat, mas ele não a deu por concluída ("),
              std::string::npos)
        << r.erros;
    EXPECT_NE(r.erros.find("recusado"), std::string::npos) << r.erros;
    const std::string substituida = teste::leArquivo(pasta_ / "disco.bin");
    const std::string lugaresDepois = lugaresEmC();
    EXPECT_NE(lugaresDepois, lugares);
    EXPECT_EQ(valorEmC("select Pendente from substituicoes"), "1");
    EXPECT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
    EXPECT_EQ(lugaresEmC(), lugares);

    // Pending and in the image: the next replacement marks it done.
    r = substitui("/DADOS/TEXTO.BIN", maior);
    ASSERT_EQ(r.codigo, 0) << r.erros;
    teste::BancoDeTeste(pasta_ / "c.dat", false).executa("drop trigger recusa");
    r = substitui("/FONTE.TIM", std::string(10, 'G'));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("A substituição anterior de /DADOS/TEXTO.BIN está na imagem, mas o "
                           "catálogo não a deu por concluída: o catálogo foi acertado\n"),
              std::string::npos)
        << r.saida;
    EXPECT_EQ(valorEmC("select group_concat(Pendente) from substituicoes"), "0,0");
    ASSERT_EQ(desfaz("/FONTE.TIM").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), substituida);
    EXPECT_EQ(lugaresEmC(), lugaresDepois);

    // Pending and not in the image (its pass was killed, the image put back).
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("update substituicoes set Pendente = 1");
    teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
    const std::string pendente = teste::leArquivo(pasta_ / "c.dat");
    r = executa("--catalogo c.dat arquivo substituir disco.bin /FONTE.TIM novo.bin");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("A substituição anterior de /DADOS/TEXTO.BIN não chegou à imagem (a "
                           "passagem não terminou), mas o catálogo ainda tem seu registro e seus "
                           "espaços no lugar novo; com --sim, o catálogo é acertado antes da nova "
                           "substituição\n"),
              std::string::npos)
        << r.saida;
    EXPECT_EQ(teste::leArquivo(pasta_ / "c.dat"), pendente);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
    r = substitui("/FONTE.TIM", std::string(10, 'G'));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("não chegou à imagem (a passagem não terminou), mas o catálogo ainda "
                           "tem seu registro e seus espaços no lugar novo: o catálogo foi "
                           "acertado\n"),
              std::string::npos)
        << r.saida;
    EXPECT_EQ(lugaresEmC(), lugares);
    EXPECT_EQ(valorEmC("select group_concat(Caminho || ':' || Pendente) from substituicoes"),
              "/FONTE.TIM:0");
    ASSERT_EQ(desfaz("/FONTE.TIM").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);

    // Neither as it left it nor as it was: refused, nothing changed.
    ASSERT_EQ(substitui("/DADOS/TEXTO.BIN", maior).codigo, 0);
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("update substituicoes set Pendente = 1");
    const std::string outra = bruto_ + std::string(2352, '\0');
    teste::gravaArquivo(pasta_ / "disco.bin", outra);
    const std::string catalogo = teste::leArquivo(pasta_ / "c.dat");
    r = substitui("/FONTE.TIM", std::string(10, 'G'));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("A substituição de /DADOS/TEXTO.BIN na imagem disco.bin não foi dada "
                           "por concluída no catálogo, e a imagem não está nem como ela a "
                           "deixaria"),
              std::string::npos)
        << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), outra);
    EXPECT_EQ(teste::leArquivo(pasta_ / "c.dat"), catalogo);
}

// The commands that write or read the image in place warn, once each, of a replacement left
// pending, and name the commands that settle it; a settled one, or none, is not mentioned, and
// a catalogue without replacements is left without their table.
TEST_F(ArquivoTest, OtherCommandsWarnOfAPendingReplacement) {
    const std::string aviso =
        "aviso: a substituição de /DADOS/TEXTO.BIN não foi dada por concluída no catálogo c.dat: "
        "arquivo substituir IMAGEM /DADOS/TEXTO.BIN NOVO --sim ou arquivo desfazer IMAGEM "
        "/DADOS/TEXTO.BIN a acerta\n";
    const auto vezes = [](const std::string& texto, const std::string& trecho) {
        std::size_t n = 0;
        for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1))
            ++n;
        return n;
    };
    const std::string comandos[] = {"gravar disco.bin --tabela port",
                                    "gravar disco.bin --tabela port --sim",
                                    "restaurar disco.bin", "verificar disco.bin --tabela port",
                                    "listar disco.bin --tabela port"};
    const auto confere = [&](std::size_t esperadas, const std::string& quando) {
        for (const std::string& comando : comandos) {
            const Resultado r = executa("--catalogo c.dat " + comando);
            EXPECT_EQ(vezes(r.erros, aviso), esperadas) << quando << ": " << comando << ": "
                                                        << r.erros;
            EXPECT_EQ(vezes(r.erros, "substituição"), esperadas)
                << quando << ": " << comando << ": " << r.erros;
        }
    };

    confere(0, "sem substituições");
    EXPECT_EQ(valorEmC("select count(*) from sqlite_master where name = 'substituicoes'"), "0");

    ASSERT_EQ(substitui("/DADOS/TEXTO.BIN", texto_ + std::string(3 * 2048, 'n')).codigo, 0);
    confere(0, "concluída");
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("update substituicoes set Pendente = 1");
    confere(1, "pendente");
    EXPECT_EQ(valorEmC("select Pendente from substituicoes"), "1");

    ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    confere(0, "desfeita");
}

// A record kept by a build whose table had no mark of a pending replacement is read as done,
// and the table gets the mark with the next replacement.
TEST_F(ArquivoTest, ARecordWithoutThePendingMarkIsReadAsDone) {
    ASSERT_EQ(substitui("/DADOS/TEXTO.BIN", texto_ + std::string(3 * 2048, 'n')).codigo, 0);
    const std::string substituida = teste::leArquivo(pasta_ / "disco.bin");
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("alter table substituicoes drop column Pendente");
    ASSERT_EQ(substitui("/FONTE.TIM", std::string(10, 'G')).codigo, 0);
    EXPECT_EQ(valorEmC("select group_concat(Pendente) from substituicoes"), "0,0");
    teste::BancoDeTeste(pasta_ / "c.dat", false)
        .executa("alter table substituicoes drop column Pendente");
    const Resultado r = desfaz("/FONTE.TIM");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), substituida);
    ASSERT_EQ(desfaz("/DADOS/TEXTO.BIN").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), bruto_);
}

// A replacement without a catalogue file works, and says it cannot be undone.
TEST_F(ArquivoTest, AReplacementWithoutACatalogueSaysItCannotBeUndone) {
    teste::gravaArquivo(pasta_ / "novo.bin", texto_.substr(0, 10));
    const Resultado r = executa(
        "--catalogo nada.dat arquivo substituir disco.bin "
        "/DADOS/TEXTO.BIN novo.bin --sim");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.erros.find("aviso: sem o catálogo nada.dat, esta substituição não poderá ser "
                           "desfeita com arquivo desfazer"),
              std::string::npos)
        << r.erros;
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "nada.dat"));
}

// A replacement that grew the image is shared as BPS or xdelta, made from the image before and
// after; the application gives the grown image back. PPF is refused, naming them.
TEST_F(ArquivoTest, AGrownImageIsSharedAsBpsOrXdelta) {
    teste::gravaArquivo(pasta_ / "original.bin", bruto_);
    const Resultado r = substitui("/DADOS/TEXTO.BIN", texto_ + std::string(3 * 2048, 'n'),
                                  "--corrigir-referencias");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("crie o remendo com remendo criar entre a imagem de antes e a de "
                           "agora, em BPS ou xdelta"),
              std::string::npos)
        << r.saida;
    const std::string crescida = teste::leArquivo(pasta_ / "disco.bin");
    for (const char* remendo : {"r.bps", "r.xdelta"}) {
        const Resultado criado =
            executa(std::string("remendo criar original.bin disco.bin -o ") + remendo);
        ASSERT_EQ(criado.codigo, 0) << remendo << ": " << criado.erros;
        std::filesystem::remove(pasta_ / "copia.bin");
        const Resultado aplicado =
            executa(std::string("remendo aplicar original.bin ") + remendo + " -o copia.bin");
        ASSERT_EQ(aplicado.codigo, 0) << remendo << ": " << aplicado.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / "copia.bin"), crescida) << remendo;
    }
    const Resultado ppf = executa("remendo criar original.bin disco.bin -o r.ppf");
    EXPECT_EQ(ppf.codigo, 1);
    EXPECT_NE(ppf.erros.find("Um PPF não muda o tamanho de uma imagem"), std::string::npos)
        << ppf.erros;
    EXPECT_NE(ppf.erros.find("use --formato bps ou --formato xdelta"), std::string::npos)
        << ppf.erros;
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "r.ppf"));
}

// A Form 2 file is replaced with 2,324 user bytes a sector, in place or moved, its sectors
// keeping the file's subheader (Form 2) with the end marks on the last one.
TEST_F(ArquivoTest, AForm2FileIsReplacedInItsOwnForm) {
    fonteEmForma2();
    const disco::Arquivo fonte = arquivos_.at("/FONTE.TIM");
    const std::string forma2 = bruto_;
    struct Caso {
        std::int64_t tamanho, setores;
        bool move;
    };
    for (const Caso c : {Caso{2324 + 5, 2, false}, Caso{2 * 2324 + 100, 3, true}}) {
        bruto_ = forma2;
        teste::gravaArquivo(pasta_ / "disco.bin", bruto_);
        std::string novo;
        for (std::int64_t k = 0; k < c.tamanho; ++k)
            novo += static_cast<char>('a' + k % 19);
        const Resultado r = substitui("fonte.tim;1", novo);
        ASSERT_EQ(r.codigo, 0) << c.tamanho << ": " << r.erros;
        leArquivos();
        const disco::Arquivo agora = arquivos_.at("/FONTE.TIM");
        EXPECT_TRUE(agora.form2);
        EXPECT_EQ(agora.tamanho, c.tamanho);
        EXPECT_EQ(agora.lba != fonte.lba, c.move) << c.tamanho;
        EXPECT_EQ(extraido("/FONTE.TIM"), novo) << c.tamanho;
        EXPECT_TRUE(problemas().empty()) << c.tamanho;
        const std::string depois = teste::leArquivo(pasta_ / "disco.bin");
        for (std::int64_t k = 0; k < c.setores; ++k) {
            const auto s = static_cast<std::size_t>((agora.lba + k) * 2352);
            const auto submodo = static_cast<unsigned char>(depois[s + 18]);
            EXPECT_EQ(submodo & 0x20, 0x20) << c.tamanho << ", setor " << k;
            EXPECT_EQ((submodo & 0x81) == 0x81, k + 1 == c.setores) << c.tamanho << ", setor " << k;
            EXPECT_EQ(depois[s + 22], depois[s + 18]) << c.tamanho << ", setor " << k;
        }
        ASSERT_EQ(desfaz("/FONTE.TIM").codigo, 0) << c.tamanho;
        EXPECT_EQ(teste::leArquivo(pasta_ / "disco.bin"), forma2) << c.tamanho;
    }
}

// --version on both programs: the project's version, and the commit of the clone it was built
// from; the window's without a screen, before any window.
TEST_F(CliTest, VersionNamesTheProgramItsVersionAndItsCommit) {
    const std::string commit(versao::kCommit);
    if (std::filesystem::exists(std::filesystem::path(REMENDO_FONTES) / ".git")) {
        EXPECT_FALSE(commit.empty()) << "built from a clone, but no commit in the version";
    }
    for (const char c : commit)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')
            << commit;
    const std::string depois = commit.empty() ? "" : " (" + commit + ")";

    const Resultado linha = executa("--version");
    EXPECT_EQ(linha.codigo, 0) << linha.erros;
    EXPECT_EQ(linha.saida, "remendo-cli " REMENDO_VERSAO_DO_PROJETO + depois + "\n");
    EXPECT_EQ(linha.erros, "");
    EXPECT_NE(executa("--help").saida.find("--version"), std::string::npos);

    programa_ = REMENDO_JANELA;
    const Resultado janela =
        executa("--version", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ");
    EXPECT_EQ(janela.codigo, 0) << janela.erros;
    EXPECT_EQ(janela.saida, "remendo " REMENDO_VERSAO_DO_PROJETO + depois + "\n");
    EXPECT_EQ(janela.erros, "");
}

// `help COMANDO` is that command's --help, for a command of a group too, and `help` alone the
// program's.
TEST_F(CliTest, HelpShowsTheHelpOfTheCommandItNames) {
    for (const std::string comando : {"", "listar", "gravar", "remendo", "remendo criar",
                                      "acentos definir", "ponteiros procurar", "relatorio",
                                      "help"}) {
        const std::string ajuda = comando.empty() ? "help" : "help " + comando;
        const Resultado r = executa(ajuda);
        EXPECT_EQ(r.codigo, 0) << ajuda << ": " << r.erros;
        EXPECT_EQ(r.erros, "") << ajuda;
        EXPECT_EQ(r.saida, executa(comando + " --help").saida) << ajuda;
        EXPECT_NE(r.saida.find("Uso: remendo-cli " + comando + (comando.empty() ? "" : " ")),
                  std::string::npos)
            << ajuda << "\n"
            << r.saida;
    }
    const std::string programa = executa("help").saida;
    EXPECT_NE(programa.find("\n  help "), std::string::npos) << programa;
    EXPECT_NE(executa("help remendo criar").saida.find("-o,--saida SAIDA"), std::string::npos);
    // A name that is no command's, or one past the last command, is a usage error.
    for (const std::string errado : {"help voar", "help listar demo.bin", "help remendo xyz"}) {
        const Resultado r = executa(errado);
        EXPECT_EQ(r.codigo, 2) << errado;
        EXPECT_EQ(r.saida, "") << errado;
        EXPECT_EQ(r.erros.rfind("Comando desconhecido: '", 0), 0u) << errado << ": " << r.erros;
    }
}

// A mistyped command: the nearest command by edit distance when it is near, among the commands
// of the group it was typed in; exit 2, as every usage error.
TEST_F(CliTest, AMistypedCommandIsToldTheNearestOne) {
    const auto parecido = [](const std::string& digitado, const std::string& comando) {
        return "Comando desconhecido: '" + digitado + "'; você quis dizer '" + comando + "'?\n";
    };
    const auto nenhum = [](const std::string& digitado, const std::string& grupo) {
        return "Comando desconhecido: '" + digitado + "'. Veja " + grupo + " --help.\n";
    };
    const std::pair<std::string, std::string> casos[] = {
        {"listr demo.bin", parecido("listr", "listar")},
        {"lsitar demo.bin", parecido("lsitar", "listar")},  // neighbours swapped: one edit
        {"LISTAR demo.bin", parecido("LISTAR", "listar")},
        {"lstr demo.bin", parecido("lstr", "listar")},  // two edits in four letters
        {"restuarar demo.bin", parecido("restuarar", "restaurar")},
        {"verficar", parecido("verficar", "verificar")},
        {"relatório", parecido("relatório", "relatorio")},  // ó is one letter, not two bytes
        {"remove --offset 1", parecido("remove", "remover")},
        {"ponteiro listar", parecido("ponteiro", "ponteiros")},  // not taken for listar
        {"ponteiro listar demo.bin", parecido("ponteiro", "ponteiros")},
        {"--catalogo traduz.dat descobir demo.bin", parecido("descobir", "descobrir")},
        {"novoxx", parecido("novoxx", "novo")},
        {"ed demo.bin", parecido("ed", "edc")},
        {"remendo criat a b -o c", parecido("criat", "criar")},
        {"remendo --catalogo c.dat criat", parecido("criat", "criar")},
        {"acentos defnir", parecido("defnir", "definir")},
        {"help listr", parecido("listr", "listar")},
        {"help remendo aplcar", parecido("aplcar", "aplicar")},
        {"novoxxx", nenhum("novoxxx", "remendo-cli")},  // three edits in seven letters: too far
        {"voar", nenhum("voar", "remendo-cli")},
        {"xy", nenhum("xy", "remendo-cli")},
        {"criar a b", nenhum("criar", "remendo-cli")},  // a command of a group, not the program's
        {"remendo xyz", nenhum("xyz", "remendo-cli remendo")},
        {"help codigos nada", nenhum("nada", "remendo-cli codigos")},
    };
    for (const auto& [argumentos, dito] : casos) {
        const Resultado r = executa(argumentos);
        EXPECT_EQ(r.codigo, 2) << argumentos;
        EXPECT_EQ(r.saida, "") << argumentos;
        EXPECT_EQ(r.erros, dito) << argumentos;
    }
}

// The bash completion that the build writes from the help: the commands, a group's commands,
// each command's options with the program's --catalogo, an option's values, files elsewhere.
TEST_F(CliTest, BashCompletionOffersCommandsOptionsAndValues) {
    // What the completion offers for `linha` (a trailing space: a new word), sorted.
    const auto completa = [&](const std::string& linha) {
        std::string palavras;
        std::istringstream entrada(linha);
        for (std::string p; entrada >> p;)
            palavras += "'" + p + "' ";
        if (linha.back() == ' ') palavras += "''";
        std::ofstream(pasta_ / "completa.sh")
            << "source '" REMENDO_COMPLETAR "'\n"
            << "COMP_WORDS=(" << palavras << ")\n"
            << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            << "_remendo_cli\n"
            << "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '\n";
        const std::string anterior = programa_;
        programa_ = "bash";
        const Resultado r = executa("completa.sh");
        programa_ = anterior;
        EXPECT_EQ(r.erros, "") << linha;
        return r.saida.empty() ? r.saida : r.saida.substr(0, r.saida.size() - 1);
    };
    const std::pair<std::string, std::string> casos[] = {
        {"remendo-cli lis", "listar"},
        {"remendo-cli re", "relatorio remendo remover restaurar"},
        {"remendo-cli remendo ", "aplicar criar desfazer info"},
        {"remendo-cli listar demo.bin --ta", "--tabela"},
        {"remendo-cli listar demo.bin --tabela ", "esp orig port"},
        {"remendo-cli gravar demo.bin --tabela ", "esp port"},
        {"remendo-cli remendo criar a b --formato x", "xdelta"},
        {"remendo-cli gravar demo.bin --cat", "--catalogo"},
        {"remendo-cli --catalogo c.dat li", "listar"},
        {"remendo-cli help remendo c", "criar"},
        {"remendo-cli help ac", "acentos acrescentar"},
        {"remendo-cli listar de", "demo.bin"},
        {"remendo-cli --ver", "--version"},
        // The word after --catalogo is its file, not a command: then the commands.
        {"remendo-cli --catalogo listar l", "listar"},
    };
    for (const auto& [linha, esperado] : casos)
        EXPECT_EQ(completa(linha), esperado) << linha;
    // Past a command without commands of its own, the files of the folder.
    const std::string arquivos = completa("remendo-cli listar ");
    EXPECT_NE(arquivos.find("demo.bin"), std::string::npos) << arquivos;
    EXPECT_NE(arquivos.find("traduz.dat"), std::string::npos) << arquivos;

    // Every command that the help lists takes --help and --catalogo.
    std::istringstream ajuda(executa("--help").saida);
    bool dentro = false;
    std::size_t vistos = 0;
    for (std::string l; std::getline(ajuda, l);) {
        if (l == "Comandos:") {
            dentro = true;
        } else if (l.empty()) {
            dentro = false;
        } else if (dentro && l.rfind("  ", 0) == 0) {
            const std::string comando = l.substr(2, l.find(' ', 2) - 2);
            if (comando == "help") continue;
            const std::string oferecidas = completa("remendo-cli " + comando + " --");
            EXPECT_NE(oferecidas.find("--help"), std::string::npos) << comando;
            EXPECT_NE(oferecidas.find("--catalogo"), std::string::npos) << comando;
            ++vistos;
        }
    }
    EXPECT_GT(vistos, 10u);
}

// Each command that writes the image (or deletes translations) in place shows what it would do
// and changes nothing without --sim; with it, it does what it showed.
TEST_F(CliTest, EveryWriteInPlaceWaitsForSim) {
    const std::filesystem::path fixtures = std::filesystem::path(REMENDO_FIXTURES) / "edc";
    teste::gravaArquivo(pasta_ / "x.bin", teste::leArquivo(fixtures / "patched-stale.bin"));
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("gravar demo.bin --remendo t.ppf").codigo, 0);
    const std::string catalogo = (pasta_ / "traduz.dat").string();
    const std::string copia = (pasta_ / "copia.bin").string();
    const std::string x = (pasta_ / "x.bin").string();
    const struct {
        std::string comando;
        std::string mostrado;  // without --sim
        std::string arquivo;   // the file it would change
        std::string feito;     // the start of the output with --sim
    } casos[] = {
        {"edc x.bin --corrigir",
         "Recalcularia o EDC/ECC de todos os setores de x.bin; 2 deles não confere(m) hoje\n", x,
         "2 setor(es) com EDC/ECC recalculado(s) em x.bin."},
        {"remendo aplicar copia.bin t.ppf", "Aplicaria o remendo t.ppf em copia.bin: ", copia,
         "Remendo t.ppf aplicado em copia.bin: "},
        {"remendo desfazer copia.bin t.ppf", "Desfaria o remendo t.ppf em copia.bin: ", copia,
         "Remendo t.ppf desfeito em copia.bin: "},
        {"remover --offset 47064",
         "Removeria o espaço de Offset 47064 e suas traduções: 3 entrada(s) de port, Esp e Orig\n",
         catalogo, "Espaço de Offset 47064 removido: 3 entrada(s) de port, Esp e Orig."},
    };
    for (const auto& c : casos) {
        const std::string antes = teste::leArquivo(c.arquivo);
        Resultado r = executa(c.comando);
        EXPECT_EQ(r.codigo, 1) << c.comando;
        EXPECT_EQ(r.saida.rfind(c.mostrado, 0), 0u) << c.comando << ": " << r.saida;
        EXPECT_EQ(r.erros, "Nada foi gravado: use --sim para confirmar.\n") << c.comando;
        EXPECT_EQ(teste::leArquivo(c.arquivo), antes) << c.comando;
        r = executa(c.comando + " --sim");
        EXPECT_EQ(r.codigo, 0) << c.comando << ": " << r.erros;
        EXPECT_EQ(r.saida.rfind(c.feito, 0), 0u) << c.comando << ": " << r.saida;
        EXPECT_NE(teste::leArquivo(c.arquivo), antes) << c.comando;
    }
    EXPECT_EQ(teste::leArquivo(x), teste::leArquivo(fixtures / "patched-fixed.bin"));
    EXPECT_EQ(teste::leArquivo(copia), imagem());  // applied, then taken off
    EXPECT_EQ(valor("select count(*) from Esp where Offset = 47064"), "0");
    // Into a new file, an application needs no --sim: the image stays as it is.
    EXPECT_EQ(executa("remendo aplicar copia.bin t.ppf -o nova.bin").codigo, 0);
    EXPECT_EQ(teste::leArquivo(copia), imagem());
}

// The import, the check, the report, the dry run and the write count a translation's bytes
// alike, as many as the write puts in the slot; the dry run shows what the game will show.
// The slots are made one byte long, so that every path tells its count.
TEST_F(CliTest, EveryPathCountsATranslationsBytesAlike) {
    teste::preparaContagens(pasta_ / "traduz.dat");
    executaSql("update port set Tamanho = 1 where Offset in (47064, 51896)");
    const auto usados = [&] {
        const Resultado r = executa("relatorio --json");
        return nlohmann::json::parse(linhas(r.saida).at(0)).at("bytes_usados").get<int>();
    };
    for (const teste::Contagem& c : teste::kContagens) {
        const std::string offset = std::to_string(c.offset);
        const std::string onde = offset + " '" + c.texto + "'";
        executaSql("update port set Texto = NULL where Offset = " + offset);
        const int antes = usados();

        teste::gravaArquivo(pasta_ / "t.csv",
                            "offset,traducao\r\n" + offset + "," + c.texto + "\r\n");
        Resultado r = executa("importar t.csv");
        const std::string conta =
            std::to_string(c.bytes) + " bytes, " + std::to_string(c.bytes - 1) + " a mais que o 1";
        EXPECT_NE(r.erros.find("a tradução conta " + conta + " do espaço"), std::string::npos)
            << onde << ": " << r.erros;
        r = executa("verificar demo.bin");
        EXPECT_NE(r.saida.find("Offset " + offset + ": a tradução tem " + conta + " do espaço"),
                  std::string::npos)
            << onde << ": " << r.saida;
        EXPECT_EQ(usados() - antes, c.bytes) << onde;
        r = executa("gravar demo.bin --offset " + offset);
        EXPECT_EQ(r.saida, "Gravaria em " + offset + " (1 byte): " + c.mostrado +
                               " [a tradução tem " + conta + " byte do espaço]\n")
            << onde;
        r = executa("gravar demo.bin --offset " + offset + " --sim");
        EXPECT_EQ(r.erros, "A tradução tem " + conta + " byte do espaço. Nada foi gravado.\n")
            << onde;
    }

    // A slot left untranslated keeps the game's text; an erased one is padding alone.
    executaSql("update port set Texto = NULL where Offset = 47064");
    executaSql("update port set Texto = '' where Offset = 51896");
    EXPECT_EQ(executa("gravar demo.bin --offset 47064").saida,
              "Gravaria em 47064 (1 byte): [sem tradução: mantido]\n");
    EXPECT_EQ(executa("gravar demo.bin --offset 51896").saida,
              "Gravaria em 51896 (1 byte): [vazia: o espaço fica só com o preenchimento]\n");
}

// A slot's position as a hex editor shows it, or in decimal: the same slot either way.
TEST_F(CliTest, APositionIsTypedInDecimalOrInHex) {
    executaSql("update port set Texto = 'OI' where Offset = 51896");
    const std::string antes = imagem();
    Resultado r = executa("gravar demo.bin --offset 0xcab8");
    EXPECT_EQ(r.saida, "Gravaria em 51896 (24 bytes): OI\n");
    EXPECT_EQ(executa("gravar demo.bin --offset 51896").saida, r.saida);
    EXPECT_EQ(executa("gravar demo.bin --linha 7").saida, r.saida);
    r = executa("gravar demo.bin --offset 0xCAB8 --sim");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida, "1 espaço(s) gravado(s) em demo.bin.\n");
    EXPECT_NE(imagem(), antes);
    EXPECT_EQ(
        executa("remover --offset 0xB7D8").saida.rfind("Removeria o espaço de Offset 47064", 0),
        0u);

    const std::pair<std::string, std::string> recusas[] = {
        {"gravar demo.bin --offset 0x", "--offset: '0x' não é uma posição"},
        {"gravar demo.bin --offset 0xZZ", "--offset: '0xZZ' não é uma posição"},
        {"gravar demo.bin --offset -1", "--offset: '-1' não é uma posição"},
        {"gravar demo.bin --offset 12a", "--offset: '12a' não é uma posição"},
        {"remover --offset b7d8", "--offset: 'b7d8' não é uma posição"},
        {"ponteiros listar --offset 0x-1", "--offset: '0x-1' não é uma posição"},
        {"acrescentar demo.bin --offset 1.5 --tamanho 4 --tipo 0", "'1.5' não é uma posição"},
        {"gravar demo.bin --offset 1 --linha 1", "--linha não pode ser usado com --offset"},
    };
    for (const auto& [comando, dito] : recusas) {
        r = executa(comando);
        EXPECT_EQ(r.codigo, 2) << comando;
        EXPECT_NE(r.erros.find(dito), std::string::npos) << comando << ": " << r.erros;
    }
    r = executa("gravar demo.bin --offset 0x10 --sim");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros,
              "A lista não tem espaço de Offset 16; nada foi gravado (veja remendo-cli listar)\n");
}

// Every listing and report gives one JSON object a line, each line whole, with the values the
// text shows.
TEST_F(CliTest, EveryListingAndReportSpeaksJsonLines) {
    const std::filesystem::path fixtures = std::filesystem::path(REMENDO_FIXTURES) / "edc";
    teste::gravaArquivo(pasta_ / "x.bin", teste::leArquivo(fixtures / "patched-stale.bin"));
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("gravar demo.bin --sim").codigo, 0);
    ASSERT_EQ(executa("remendo criar copia.bin demo.bin -o t.ppf --descricao 'PT 1'").codigo, 0);
    ASSERT_EQ(executa("acentos definir á 8540").codigo, 0);
    ASSERT_EQ(executa("codigos definir FIM FF00 --tipo 0").codigo, 0);
    executaSql("update port set Texto = '" + std::string(30, 'X') + "' where Offset = 51896");

    const struct {
        std::string comando;
        int codigo;
        std::vector<nlohmann::json> primeiras;  // the first lines, whole
        std::size_t linhas;
    } casos[] = {
        {"verificar demo.bin --json",
         1,
         {{{"nivel", "problema"},
           {"entrada", 7},
           {"offset", 51896},
           {"descricao", "a tradução tem 30 bytes, 6 a mais que os 24 do espaço"}}},
         3},
        {"edc x.bin --verificar --json",
         1,
         {{{"setor", 23}, {"tipo", "Modo 2 Forma 1"}, {"falhas", {"EDC", "ECC P", "ECC Q"}}},
          {{"setor", 24}, {"tipo", "Modo 2 Forma 1"}, {"falhas", {"EDC", "ECC P", "ECC Q"}}}},
         2},
        {"remendo info t.ppf --json",
         0,
         {{{"formato", "PPF 3.0"},
           {"descricao", "PT 1"},
           {"registros", 33},
           {"bytes", 254},
           {"verificacao_de_bloco", true},
           {"desfazer", true},
           {"diz", ""}}},
         1},
        {"acentos listar --json", 0, {{{"caractere", "á"}, {"bytes", "8540"}}}, 1},
        {"codigos listar --json", 0, {{{"nome", "FIM"}, {"bytes", "FF00"}, {"tipos", "0"}}}, 1},
        {"relatorio --json",
         0,
         {{{"tabela", "port"},
           {"espacos", 10},
           {"traduzidos", 10},
           {"vazios", 0},
           {"apagados", 0},
           {"longos", 1},
           {"com_descartados", 0},
           {"bytes_usados", 261},
           {"bytes_disponiveis", 294}}},
         2},
    };
    for (const auto& c : casos) {
        const Resultado r = executa(c.comando);
        EXPECT_EQ(r.codigo, c.codigo) << c.comando << ": " << r.erros;
        const auto l = linhas(r.saida);
        ASSERT_EQ(l.size(), c.linhas) << c.comando << ":\n" << r.saida;
        for (std::size_t k = 0; k < c.primeiras.size(); ++k)
            EXPECT_EQ(nlohmann::json::parse(l[k]), c.primeiras[k]) << c.comando;
        for (const std::string& linha : l)
            EXPECT_TRUE(nlohmann::json::accept(linha)) << c.comando << ": " << linha;
    }
    // The check's last line is its summary, as the text's.
    const auto verificacao = linhas(executa("verificar demo.bin --json").saida);
    const nlohmann::json resumo = {{"entradas", 10},    {"originais", 0}, {"traduzidos", 9},
                                   {"alterados", 1},    {"problemas", 2}, {"avisos", 0},
                                   {"sem_traducao", 0}, {"apagados", 0},  {"da_outra_lingua", 0}};
    EXPECT_EQ(nlohmann::json::parse(verificacao.back()), resumo);
    // With the image, the report also counts what each file's slots hold now.
    const auto comImagem = linhas(executa("relatorio demo.bin --json").saida);
    ASSERT_EQ(comImagem.size(), 6u);
    const auto porArquivo = nlohmann::json::parse(comImagem[1]);
    EXPECT_EQ(porArquivo["arquivo"], "/MENU.BIN");
    EXPECT_EQ(porArquivo["com_traducao"], 8);
    EXPECT_EQ(executa("edc demo.bin --corrigir --json").codigo, 2);
}

// Column names head a listing on a terminal; a pipe gets the rows alone. Long work shows how
// far it has gone on a terminal, and nothing of it in a pipe.
TEST_F(CliTest, ColumnNamesAndProgressGoOnlyToATerminal) {
    ASSERT_EQ(executa("acentos definir á 8540").codigo, 0);
    ASSERT_EQ(executa("codigos definir FIM FF00").codigo, 0);
    const std::pair<std::string, std::string> listagens[] = {
        {"listar demo.bin", "linha\toffset\ttipo\ttamanho\ttexto\tarquivo\tdeslocamento"},
        {"arquivos demo.bin", "caminho\tlba\ttamanho\tinicio\tfim\tforma"},
        {"acentos listar", "caractere\tbytes"},
        {"codigos listar", "nome\tbytes\ttipos"},
        {"ponteiros listar", "offset\tposicao\tforma\tbase\toriginal"},
    };
    for (const auto& [comando, cabecalho] : listagens) {
        const std::string terminal = noTerminal(comando);
        EXPECT_EQ(terminal.rfind(cabecalho + "\r\n", 0), 0u) << comando << ":\n" << terminal;
        const Resultado r = executa(comando);
        EXPECT_EQ(r.codigo, 0) << comando << ": " << r.erros;
        EXPECT_EQ(r.saida.find(cabecalho), std::string::npos) << comando;
        // The rows are the same, after the header.
        std::string semCabecalho = terminal.substr(cabecalho.size() + 2);
        for (std::size_t k; (k = semCabecalho.find("\r\n")) != std::string::npos;)
            semCabecalho.replace(k, 2, "\n");
        EXPECT_EQ(semCabecalho, r.saida) << comando;
    }

    // A search shows its progress, clears it, then heads its rows.
    const std::string procura = "offset\tposicao\tarquivo\tdeslocamento\tforma\tbase\tconfianca";
    const std::string procurados = noTerminal("ponteiros procurar demo.bin");
    EXPECT_EQ(procurados.rfind("\rProcurando ponteiros: ", 0), 0u) << procurados;
    EXPECT_NE(procurados.find("\r\033[K" + procura + "\r\n"), std::string::npos) << procurados;
    EXPECT_EQ(executa("ponteiros procurar demo.bin").saida.find(procura), std::string::npos);
    // So does a scan for texts, its rows with the file of each when the image has a volume.
    const std::string descobertos = "offset\ttipo\ttamanho\ttexto\tarquivo\tdeslocamento";
    const std::string achados = noTerminal("descobrir demo.bin");
    EXPECT_EQ(achados.rfind("\rProcurando textos: ", 0), 0u) << achados;
    EXPECT_NE(achados.find("\r\033[K" + descobertos + "\r\n"), std::string::npos) << achados;
    const Resultado semTerminal = executa("descobrir demo.bin");
    EXPECT_EQ(semTerminal.saida.find(descobertos), std::string::npos);
    EXPECT_NE(semTerminal.saida.find("\t/MENSAGEM.BIN\t"), std::string::npos) << semTerminal.saida;

    // Long work on images and catalogues: its progress on a terminal, then its result; in a
    // pipe, the result. Each runs on the same files both times: the images written in place are
    // copies made again, and what a command makes is taken away.
    std::string mudada = imagem();
    mudada[3000] ^= 0x55;
    teste::gravaArquivo(pasta_ / "mudada.bin", mudada);
    for (const char* remendo : {"p.ppf", "p.bps", "p.xdelta"})
        ASSERT_EQ(executa(std::string("remendo criar demo.bin mudada.bin -o ") + remendo).codigo,
                  0);
    ASSERT_EQ(executa("arquivo extrair demo.bin /MENSAGEM.BIN novo.bin").codigo, 0);
    std::string novo = teste::leArquivo(pasta_ / "novo.bin");
    novo[10] ^= 0x20;
    teste::gravaArquivo(pasta_ / "novo.bin", novo);
    ASSERT_EQ(executa("exportar x.po").codigo, 0);
    const auto prepara = [&] {
        for (const char* feito : {"t.ppf", "t.bps", "t.xdelta", "saida.bin", "saida.po"})
            std::filesystem::remove(pasta_ / feito);
        teste::gravaArquivo(pasta_ / "copia.bin", imagem());
        teste::gravaArquivo(pasta_ / "desfeita.bin", mudada);
    };
    // Where the work goes through stages (the result made, then checked; xdelta3 reading while
    // the sums are taken; a replacement's sectors made, then written), its first figure is below `primeiroAbaixoDe` and its last is 100%:
    // the line moves through the first stage instead of waiting at its end.
    const struct {
        std::string comando, progresso, resultado;
        int primeiroAbaixoDe = 0;  // 0: the stages are not followed
    } trabalhos[] = {
        {"remendo criar demo.bin mudada.bin -o t.ppf",
         "\rComparando as imagens: ", "Remendo PPF 3.0 criado em t.ppf"},
        {"remendo criar demo.bin mudada.bin -o t.bps",
         "\rComparando as imagens: ", "Remendo BPS criado em t.bps"},
        {"remendo criar demo.bin mudada.bin -o t.xdelta", "\rComparando as imagens: ",
         "Remendo xdelta (VCDIFF) criado em t.xdelta", 100},
        {"remendo aplicar copia.bin p.ppf --sim",
         "\rAplicando o remendo: ", "Remendo p.ppf aplicado em copia.bin"},
        {"remendo aplicar copia.bin p.ppf -o saida.bin",
         "\rAplicando o remendo: ", "Remendo p.ppf aplicado em saida.bin"},
        {"remendo aplicar copia.bin p.bps --sim", "\rAplicando o remendo: ",
         "Remendo p.bps aplicado em copia.bin", 50},
        {"remendo aplicar copia.bin p.bps -o saida.bin", "\rAplicando o remendo: ",
         "Remendo p.bps aplicado em saida.bin", 50},
        {"remendo aplicar copia.bin p.xdelta --sim",
         "\rAplicando o remendo: ", "Remendo p.xdelta aplicado em copia.bin"},
        {"remendo aplicar copia.bin p.xdelta -o saida.bin", "\rAplicando o remendo: ",
         "Remendo p.xdelta aplicado em saida.bin", 50},
        {"remendo desfazer desfeita.bin p.ppf --sim",
         "\rDesfazendo o remendo: ", "Remendo p.ppf desfeito em desfeita.bin"},
        {"arquivo substituir copia.bin /MENSAGEM.BIN novo.bin --sim",
         "\rSubstituindo o arquivo: ", "/MENSAGEM.BIN substituído na imagem copia.bin", 50},
        {"exportar saida.po", "\rExportando: ", "entrada(s) exportada(s) para saida.po"},
        {"importar x.po", "\rImportando: ", "importada(s) de x.po"},
    };
    for (const auto& [comando, progresso, resultado, primeiroAbaixoDe] : trabalhos) {
        prepara();
        const std::string terminal = noTerminal(comando);
        EXPECT_NE(terminal.find(progresso), std::string::npos) << comando << ":\n" << terminal;
        EXPECT_LT(terminal.find(progresso), terminal.find(resultado)) << comando << ":\n" << terminal;
        // The line is cleared before the result is told, and its count only goes forward,
        // over all the reads a command makes.
        EXPECT_LT(terminal.find("\r\033[K"), terminal.find(resultado)) << comando;
        const std::regex porCento("\r[^\r:]+: ([0-9]+)%");
        std::vector<int> figuras;
        for (std::sregex_iterator m(terminal.begin(), terminal.end(), porCento), fim; m != fim;
             ++m) {
            const int agora = std::stoi((*m)[1]);
            if (!figuras.empty()) {
                EXPECT_GE(agora, figuras.back()) << comando << ":\n" << terminal;
            }
            figuras.push_back(agora);
        }
        if (primeiroAbaixoDe > 0) {
            ASSERT_FALSE(figuras.empty()) << comando << ":\n" << terminal;
            EXPECT_LT(figuras.front(), primeiroAbaixoDe) << comando << ":\n" << terminal;
            EXPECT_EQ(figuras.back(), 100) << comando << ":\n" << terminal;
        }
        const std::string feitoNoTerminal = teste::leArquivo(pasta_ / "copia.bin");
        prepara();
        const Resultado r = executa(comando);
        EXPECT_EQ(teste::leArquivo(pasta_ / "copia.bin"), feitoNoTerminal) << comando;
        EXPECT_EQ(r.codigo, 0) << comando << ": " << r.erros;
        EXPECT_EQ(r.erros, "") << comando;
        EXPECT_NE(r.saida.find(resultado), std::string::npos) << comando << ": " << r.saida;
    }

    const std::filesystem::path fixtures = std::filesystem::path(REMENDO_FIXTURES) / "edc";
    teste::gravaArquivo(pasta_ / "x.bin", teste::leArquivo(fixtures / "patched-stale.bin"));
    const std::string terminal = noTerminal("edc x.bin --corrigir --sim");
    EXPECT_NE(terminal.find("\rRecalculando o EDC/ECC: "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Recalculando o EDC/ECC: 100%"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("2 setor(es) com EDC/ECC recalculado(s) em x.bin."), std::string::npos);
    EXPECT_EQ(teste::leArquivo(pasta_ / "x.bin"), teste::leArquivo(fixtures / "patched-fixed.bin"));
    teste::gravaArquivo(pasta_ / "x.bin", teste::leArquivo(fixtures / "patched-stale.bin"));
    const Resultado r = executa("edc x.bin --corrigir --sim");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.erros, "");
    EXPECT_EQ(r.saida, "2 setor(es) com EDC/ECC recalculado(s) em x.bin.\n");
    EXPECT_EQ(teste::leArquivo(pasta_ / "x.bin"), teste::leArquivo(fixtures / "patched-fixed.bin"));
}

// A description is kept where the format has a place for it, in the bytes its readers expect,
// and a cut or a refusal is told.
TEST_F(CliTest, APatchsDescriptionGoesWhereItsFormatKeepsIt) {
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("gravar demo.bin --sim").codigo, 0);
    Resultado r = executa("remendo criar copia.bin demo.bin -o t.ppf --descricao 'Tradução 1.0'");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
    EXPECT_EQ(teste::leArquivo(pasta_ / "t.ppf").substr(6, 50),
              "Tradu\xE7\xE3o 1.0" + std::string(38, ' '));
    EXPECT_NE(executa("remendo info t.ppf").saida.find("Descrição: Tradução 1.0\n"),
              std::string::npos);

    const std::string longa = "Tradução para o português, versão 1.0 de dezembro!!";  // 51 bytes
    r = executa("remendo criar copia.bin demo.bin -o longa.ppf --descricao '" + longa + "'");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros,
              "aviso: a descrição tem 51 bytes em Windows-1252 e o PPF guarda só os primeiros 50: "
              "'Tradução para o português, versão 1.0 de dezembro!'\n");

    r = executa("remendo criar copia.bin demo.bin -o t.xdelta --descricao 'Tradução'");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erros,
              "O formato xdelta (VCDIFF) não guarda descrição; nada foi gravado (tire --descricao, "
              "ou use PPF ou BPS)\n");
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "t.xdelta"));
    r = executa("remendo criar copia.bin demo.bin -o t.bps --descricao 'Tradução'");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
}

// The patch of a pass tells the sums of the image before and after it, as remendo criar does:
// those of the image that applying it makes.
TEST_F(CliTest, APassAsAPatchTellsTheSumsBeforeAndAfter) {
    const somas::Somas antes = somas::doArquivo((pasta_ / "demo.bin").string());
    const Resultado r = executa("gravar demo.bin --corrigir-edc --remendo p.ppf");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    teste::gravaArquivo(pasta_ / "copia.bin", imagem());
    ASSERT_EQ(executa("remendo aplicar copia.bin p.ppf --sim").codigo, 0);
    const somas::Somas depois = somas::doArquivo((pasta_ / "copia.bin").string());
    const auto descritas = [](const std::string& rotulo, const somas::Somas& s) {
        return rotulo + ": CRC32 " + somas::hex32(s.crc32) + ", MD5 " + s.md5 + ", SHA-1 " + s.sha1;
    };
    const auto l = linhas(r.saida);
    ASSERT_EQ(l.size(), 3u) << r.saida;
    EXPECT_EQ(l[1], descritas("Base (demo.bin)", antes));
    EXPECT_EQ(l[2], descritas("Resultado (demo.bin com p.ppf)", depois));
    EXPECT_NE(antes.sha1, depois.sha1);
}

// An export's format comes from its name as an import's does; --formato overrides it.
TEST_F(CliTest, AnExportTakesItsFormatFromTheFileName) {
    const std::pair<std::string, std::string> casos[] = {
        {"x.po", "msgid \"\""}, {"x.xliff", "<?xml"}, {"x.xlf", "<?xml"}, {"x.csv", "\"offset\""}};
    for (const auto& [arquivo, comeco] : casos) {
        const Resultado r = executa("exportar " + arquivo);
        EXPECT_EQ(r.codigo, 0) << arquivo << ": " << r.erros;
        EXPECT_EQ(teste::leArquivo(pasta_ / arquivo).rfind(comeco, 0), 0u) << arquivo;
        EXPECT_EQ(executa("importar " + arquivo).codigo, 0) << arquivo;
    }
    ASSERT_EQ(executa("exportar outro.po --formato csv").codigo, 0);
    EXPECT_EQ(teste::leArquivo(pasta_ / "outro.po").rfind("\"offset\"", 0), 0u);
}

// A failure names its file, and a usage error the help of the command it was in.
TEST_F(CliTest, FailuresNameTheFileAndTheHelpToSee) {
    std::filesystem::create_directory(pasta_ / "pasta.bin");
    // A slot of Esp that runs on past the image's end, by the gap of a sector.
    executaSql("insert into Esp values (70000, '0', 600, 'X')");
    const std::string fora = "vai até o byte 70903, fora da imagem (70.560 bytes)";
    const std::pair<std::string, std::string> casos[] = {
        {"gravar demo.bin --tabela esp --sim", "Linha 10 (Offset 70000): o espaço " + fora + "\n"},
        {"gravar demo.bin --tabela esp --offset 70000 --sim",
         "A gravação em 70000 de 600 bytes iria até o byte 70903, fora da imagem (70.560 bytes); "
         "nada foi gravado\n"},
        {"listar pasta.bin", "pasta.bin é uma pasta, não uma imagem\n"},
        {"verificar falta.bin", "Arquivo não encontrado: falta.bin\n"},
        {"edc falta.bin --verificar", "Arquivo não encontrado: falta.bin\n"},
        {"--catalogo falta.dat verificar demo.bin", "O catálogo falta.dat não foi encontrado"},
        {"remendo criar demo.bin", "Veja remendo-cli remendo criar --help.\n"},
        {"ponteiros listar --offset x", "Veja remendo-cli ponteiros listar --help.\n"},
        {"gravar demo.bin --linha 10 --sim",
         "A lista não tem a linha 10 (as linhas vão de 0 a 9); nada foi gravado\n"},
    };
    for (const auto& [comando, dito] : casos) {
        const Resultado r = executa(comando);
        EXPECT_NE(r.codigo, 0) << comando;
        EXPECT_NE(r.erros.find(dito), std::string::npos) << comando << ": " << r.erros;
        EXPECT_EQ(r.erros.find("ADOQuery"), std::string::npos) << comando << ": " << r.erros;
    }
}

// A slot that holds the other language's translation, as its pass left it, is neither changed
// by something else nor a problem: it has its own count. Anything else is still a problem.
TEST_F(CliTest, VerificarTellsTheOtherLanguagesTranslationApart) {
    ASSERT_EQ(executa("gravar demo.bin --sim").codigo, 0);
    Resultado r = executa("verificar demo.bin --tabela esp");
    EXPECT_EQ(r.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida,
              "10 espaço(s): 0 original(is), 2 traduzido(s), 0 alterado(s) por outro; 0 "
              "problema(s), 8 com a tradução de port.\n");
    const auto json = linhas(executa("verificar demo.bin --tabela esp --json").saida);
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(nlohmann::json::parse(json.back())["da_outra_lingua"], 8);

    std::string bytes = imagem();
    bytes.replace(47070, 4, "ZZZZ");  // inside the slot at 47064
    teste::gravaArquivo(pasta_ / "demo.bin", bytes);
    r = executa("verificar demo.bin --tabela esp");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(linhas(r.saida).back(),
              "10 espaço(s): 0 original(is), 2 traduzido(s), 1 alterado(s) por outro; 1 "
              "problema(s), 7 com a tradução de port.");

    ASSERT_EQ(executa("gravar demo.bin --tabela esp --sim").codigo, 0);
    EXPECT_EQ(executa("verificar demo.bin --tabela port").saida,
              "10 espaço(s): 0 original(is), 2 traduzido(s), 0 alterado(s) por outro; 0 "
              "problema(s), 8 com a tradução de Esp.\n");
}
