// Spelling: the words a checker sees in a translation, and Hunspell with a project's words.
#include "trabalho/ortografia.h"

#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "temporario.h"

namespace {

TEST(OrtografiaTest, TheMarkupAndTheButtonsAreNotWords) {
    const std::pair<const char*, std::vector<std::string>> casos[] = {
        {"Ó:Confirmar#É:Voltar", {"Confirmar", "Voltar"}},
        {"Cartão não encontrado.*Insira", {"Cartão", "não", "encontrado", "Insira"}},
        {"NV.99 PV:120/120", {"NV", "PV"}},
        {"Çaqui@Áli", {"aqui", "li"}},  // the capitals stand for buttons
        {"x2 ação!", {"ação"}},
    };
    for (const auto& [texto, esperadas] : casos)
        EXPECT_EQ(ortografia::palavras(cp1252::deUtf8(texto)), esperadas) << texto;
}

TEST(OrtografiaTest, UnknownWordsWithSuggestionsAndTheProjectsOwn) {
    teste::PastaTemporaria pasta;
    const ortografia::Verificador sem(0, pasta / "palavras.txt");
    const std::string texto = cp1252::deUtf8("Obrigadu, Xurumelo! Você venceu.");
    EXPECT_EQ(sem.desconhecidas(texto), (std::vector<std::string>{"Obrigadu", "Xurumelo"}));
    const auto sugestoes = sem.sugestoes("Obrigadu");
    EXPECT_NE(std::find(sugestoes.begin(), sugestoes.end(), "Obrigado"), sugestoes.end());

    teste::gravaArquivo(pasta / "palavras.txt", "Xurumelo\r\nKofana\n");
    const ortografia::Verificador com(0, pasta / "palavras.txt");
    EXPECT_EQ(com.desconhecidas(texto), (std::vector<std::string>{"Obrigadu"}));
    const ortografia::Verificador espanhol(1, pasta / "palavras.txt");
    EXPECT_EQ(espanhol.desconhecidas(cp1252::deUtf8("¡Gracias por jugar, Xurumelo! Graciaz")),
              (std::vector<std::string>{"Graciaz"}));
}

}  // namespace
