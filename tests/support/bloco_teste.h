// A generated PlayStation disc with a block of texts, for the tests of blocks: a PS-X EXE whose
// text table (crossing a sector's end) is read by the game through a table of 32-bit pointers,
// one text pointed from a second place too, and a text outside the table written as any slot.
// Its catalogue lists every text with its original bytes, translations up to 40% longer than
// their originals for half the texts and shorter ones for the others, so that together they
// fit; the pointers are found by the search and stored, and the table is made a block.
//
// With the menu, the disc also has an overlay (MENU.BIN, loaded at kBaseDoMenu, which only its
// own pointers tell: the search infers it) with a short table of pointed texts and free bytes
// across a sector's end, and a data file (DADOS.BIN) of free bytes that nothing says where it
// is loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogo/catalogue.h"
#include "disco/iso9660.h"
#include "janela_teste.h"
#include "trabalho/operations.h"

namespace teste {

struct DiscoComBloco {
    static constexpr std::uint32_t kEnderecoDoExe = 0x80010000;  // t_addr
    static constexpr int kTextos = 20;

    std::filesystem::path imagem, catalogo;
    std::vector<std::int64_t> offsets;   // of the table's texts, raw
    std::vector<std::string> originais;  // their texts as the game has them
    std::vector<std::string> traducoes;  // as the catalogue has them
    std::int64_t offsetAvulso = 0;       // the text outside the block
    std::vector<std::int64_t> tabela;    // file offsets of the pointer table's words
    std::int64_t segundoPonteiro = 0;    // file offset of the second pointer, to text 7
    std::int64_t areaLivre = 0;          // raw position of 256 zero bytes that nothing uses

    static constexpr const char* kCaminhoDoExe = "/SLUS_123.45";
    static constexpr const char* kCaminhoDoMenu = "/MENU.BIN";
    static constexpr const char* kCaminhoDosDados = "/DADOS.BIN";
    static constexpr std::uint32_t kBaseDoMenu = 0x80100000;
    static constexpr int kTextosDoMenu = 4;
    static constexpr std::int64_t kLivresNoMenu = 512;
    std::vector<std::int64_t> offsetsDoMenu;   // of the menu's texts, raw
    std::vector<std::string> originaisDoMenu;  // its texts (translated as they are)
    std::vector<std::int64_t> tabelaDoMenu;    // file offsets of its pointers, in MENU.BIN
    std::int64_t livreNoMenu = 0;              // file offset of its free bytes

    // `comBloco`: the table made a block in the catalogue (otherwise the pointers only).
    // `comMenu`: the disc has the overlay and the data file too.
    explicit DiscoComBloco(const std::filesystem::path& pasta, bool comBloco = true,
                           bool comMenu = false);

    // What the game shows for the text that the pointer at file offset `deslocamento` of the
    // EXE (or of the file at `caminho`) points at: the EXE, and the menu when there is one,
    // as loaded into memory, the word read there, the bytes from its address up to the
    // terminating zero. Read straight from the image's sectors.
    std::string textoPeloPonteiro(std::int64_t deslocamento) const;
    std::string textoPeloPonteiro(const std::string& caminho, std::int64_t deslocamento) const;

    disco::Arquivo exe() const;
    disco::Arquivo arquivo(const std::string& caminho) const;
};

// The catalogue (Portuguese, padding with zeros), its settings and the operations over the
// disc's image, as a pass has them.
struct SessaoDoDisco {
    explicit SessaoDoDisco(const DiscoComBloco& disco);
    ~SessaoDoDisco();
    operacoes::Gravadas gravaTodas();  // the questions answered yes
    void restaura();
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    JanelaDeTeste janela;
    operacoes::Operacoes operacoes{catalogo, configuracoes, janela};
};

}  // namespace teste
