// Spelling: the words a checker sees in a translation, and Hunspell with a project's words.
#include "trabalho/ortografia.h"

#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "temporario.h"

namespace {

TEST(OrtografiaTest, TheMarkupAndTheButtonsAreNotWords) {
    struct Caso {
        const char* texto;
        const char* tipo;
        std::vector<std::string> palavras;
    };
    const Caso casos[] = {
        {"Ó:Confirmar#É:Voltar", "1", {"Confirmar", "Voltar"}},
        {"Cartão não encontrado.*Insira", "0", {"Cartão", "não", "encontrado", "Insira"}},
        {"NV.99 PV:120/120", "1", {"NV", "PV"}},
        {"Çaqui@Áli", "1", {"aqui", "li"}},  // the capitals stand for buttons
        {"x2 ação!", "1", {"ação"}},
        // In the single-byte kind the same capitals are letters.
        {"ATENÇÃO: Ótimo, Éter e Água", "0", {"ATENÇÃO", "Ótimo", "Éter", "e", "Água"}},
        {"ATENÇÃO", "1", {"ATEN", "ÃO"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ortografia::palavras(cp1252::deUtf8(c.texto), c.tipo), c.palavras) << c.texto;
}

// In the double-byte kind a button letter inside a word turns part of it into a button; one on
// its own is a button on purpose.
TEST(OrtografiaTest, AButtonLetterInAWordIsNamed) {
    const std::pair<const char*, std::vector<std::string>> casos[] = {
        {"Ó:Confirmar#É:Voltar", {}},
        {"O Éter", {"'Éter': É vira o botão ✕ no jogo"}},
        {"ÁGUA, ÁGUA e ATENÇÃO",
         {"'ÁGUA': Á vira o botão △ no jogo", "'ATENÇÃO': Ç vira o botão □ no jogo"}},
        {"Ótimo LV2Ó", {"'Ótimo': Ó vira o botão ○ no jogo"}},
    };
    for (const auto& [texto, avisos] : casos)
        EXPECT_EQ(ortografia::botoesEmPalavras(cp1252::deUtf8(texto)), avisos) << texto;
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
