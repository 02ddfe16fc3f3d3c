#include "trabalho/demo.h"

#include <cdio/iso9660.h>
#include <cdio/xa.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/criacao.h"
#include "catalogo/tabelas.h"
#include "disco/arquivo.h"
#include "disco/edc.h"
#include "disco/setores.h"

namespace demo {
namespace {

constexpr int kSetores = 30;
constexpr int kPrimeiroSetorLogico = 150;  // sector 0 of the image lies at 00:02:00 on the disc

// The disc's ISO 9660 volume: the system area (sectors 0 to 15), the volume descriptors, the
// path tables and the root directory, then the game's two files.
constexpr int kSetorDoDescritor = 16;
constexpr int kSetorDoTerminador = 17;
constexpr int kSetorTabelaL = 18;
constexpr int kSetorRaiz = 19;
constexpr int kSetorTabelaM = 25;

struct ArquivoDoDisco {
    const char* nome;
    int setor;
    int tamanho;
};
// In the order of their names, as the directory records must be.
const ArquivoDoDisco kArquivos[] = {
    {"MENSAGEM.BIN;1", 23, 2048 + 160},  // the messages, and texts not yet catalogued
    {"MENU.BIN;1", 20, 2 * 2048 + 208},  // the menus' texts, to the end of the last one
};

// One text slot of the demo game: where it lies, its kind and size, the game's own bytes (hex)
// and its translations (UTF-8 here, Windows-1252 in the catalogue).
struct Slot {
    int setor;
    int deslocamento;  // within the sector's data area
    const char* tipo;
    int tamanho;
    const char* original;
    const char* portugues;
    const char* espanhol;
};

// "ニューゲーム", "つづきから", full-width digits and punctuation, the circle and cross
// button codes, hiragana and katakana; single-byte English; two slots that cross the end of
// a sector's data area.
const Slot kSlots[] = {
    {20, 0, "1", 24, "836A8385815B8351815B8380", "NOVO JOGO", "NUEVO JUEGO"},
    {20, 32, "1", 20, "82C282C382AB82A982E7", "Continuar", "Continuar"},
    {20, 64, "1", 34, "826B827581448258825881408267826F814682508251824F815E82508251824F",
     "NV.99 PV:120/120", "NV.99 PV:120/120"},
    {20, 112, "1", 40, "819C814682AF82C182C482A20A819A814682E082C782E9", "Ó:Confirmar#É:Voltar",
     "Ó:Aceptar#É:Volver"},
    {20, 160, "1", 24, "835A815B837582B582DC82B782A98148", "Salvar jogo?", "Guardar?"},
    {21, 2030, "1", 32, "834183438365838082F082C482C982A282EA82BD8149", "Pegou o item!",
     "Obtuviste algo!"},
    {22, 64, "1", 24, "8351815B83808349815B836F815B", "FIM DE JOGO", "FIN DEL JUEGO"},
    {22, 128, "0", 24, "505245535320535441525420425554544F4E", "APERTE START", "PULSA START"},
    {22, 160, "0", 48,
     "4D656D6F72792063617264206E6F7420666F756E642E0A496E736572742061206D656D6F727920636172642E",
     "Cartão não encontrado.#Insira um cartão.", "Tarjeta no encontrada.#Inserte una tarjeta."},
    {23, 2036, "0", 24, "5468616E6B7320666F7220706C6179696E6721", "Obrigado por jogar!",
     "Gracias por jugar!"},
};

// Texts of the game that the catalogue does not have yet, for descobrir to find: "ポーション",
// "エーテル" and a message.
struct TextoNovo {
    int setor;
    int deslocamento;
    const char* bytes;  // hex
};
const TextoNovo kTextosNovos[] = {
    {24, 64, "837C815B835683878393"},
    {24, 96, "8347815B8365838B"},
    {24, 128, "5361766520636F6D706C6574652E"},
};

int bcd(int valor) {
    return (valor / 10) << 4 | (valor % 10);
}

// A Mode 2 Form 1 sector: sync pattern, header with its disc address, subheader, empty data.
std::string setor(int numero) {
    std::string s(funcoes::kTamanhoSetor, '\0');
    for (int k = 1; k <= 10; ++k)
        s[k] = '\xFF';
    const int endereco = numero + kPrimeiroSetorLogico;
    s[12] = static_cast<char>(bcd(endereco / (60 * 75)));
    s[13] = static_cast<char>(bcd(endereco / 75 % 60));
    s[14] = static_cast<char>(bcd(endereco % 75));
    s[15] = 2;  // mode 2
    for (int copia : {16, 20})
        s[copia + 2] = 0x08;  // submode: data, form 1
    return s;
}

// The data bytes of every sector: the volume's structures, written by the ISO 9660 library
// itself, and zeros elsewhere.
std::string dadosDoVolume() {
    std::string dados(static_cast<std::size_t>(kSetores) * ISO_BLOCKSIZE, '\0');
    const auto setor = [&](int k) { return dados.data() + k * ISO_BLOCKSIZE; };
    const std::time_t quando = 1767225600;  // 2026-01-01: the demo is the same on every run
    iso9660_xa_t xa;
    iso9660_xa_init(&xa, 0, 0, XA_FORM1_DIR, 0);
    iso9660_dir_init_new_su(setor(kSetorRaiz), kSetorRaiz, ISO_BLOCKSIZE, &xa, sizeof xa,
                            kSetorRaiz, ISO_BLOCKSIZE, &xa, sizeof xa, &quando);
    for (const ArquivoDoDisco& a : kArquivos) {
        iso9660_xa_init(&xa, 0, 0, XA_FORM1_FILE, 0);
        iso9660_dir_add_entry_su(setor(kSetorRaiz), a.nome, a.setor, a.tamanho, ISO_FILE, &xa,
                                 sizeof xa, &quando);
    }
    iso9660_pathtable_init(setor(kSetorTabelaL));
    iso9660_pathtable_l_add_entry(setor(kSetorTabelaL), "", kSetorRaiz, 1);
    iso9660_pathtable_init(setor(kSetorTabelaM));
    iso9660_pathtable_m_add_entry(setor(kSetorTabelaM), "", kSetorRaiz, 1);
    iso9660_set_pvd(setor(kSetorDoDescritor), "REMENDO_DEMO", "REMENDO", "REMENDO", "", kSetores,
                    setor(kSetorRaiz), kSetorTabelaL, kSetorTabelaM,
                    iso9660_pathtable_get_size(setor(kSetorTabelaL)), &quando);
    std::memcpy(setor(kSetorDoDescritor) + ISO_XA_MARKER_OFFSET, ISO_XA_MARKER_STRING,
                std::strlen(ISO_XA_MARKER_STRING));
    iso9660_set_evd(setor(kSetorDoTerminador));
    return dados;
}

std::int32_t posicao(int setor, int deslocamento) {
    return static_cast<std::int32_t>(setor * funcoes::kTamanhoSetor + funcoes::kInicioDados +
                                     deslocamento);
}

std::int32_t posicao(const Slot& slot) {
    return posicao(slot.setor, slot.deslocamento);
}

// The slot's bytes as the game holds them: its text, then zeros to the slot's size.
std::string bytesDoSlot(const Slot& slot) {
    std::string bytes = funcoes::bytesDoHex(slot.original).value();
    bytes.resize(static_cast<std::size_t>(slot.tamanho), '\0');
    return bytes;
}

}  // namespace

void cria(const std::filesystem::path& pasta, bool sobrescreve, const std::string& catalogoEmUso) {
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    if (erro)
        throw funcoes::Erro(
            mensagens::formata(mensagens::kPastaNaoCriada,
                               {pasta.string(), funcoes::mensagemDoSistema(erro.value())}));
    const arquivo::Destino imagem((pasta / kImagem).string(), sobrescreve, catalogoEmUso);
    const arquivo::Destino catalogo((pasta / catalogo::kArquivoCatalogo).string(), sobrescreve,
                                    catalogoEmUso);

    std::string bruto;
    const std::string volume = dadosDoVolume();
    for (int k = 0; k < kSetores; ++k)
        bruto += setor(k).replace(funcoes::kInicioDados, ISO_BLOCKSIZE, volume,
                                  static_cast<std::size_t>(k) * ISO_BLOCKSIZE, ISO_BLOCKSIZE);
    const auto poe = [&](std::int32_t inicio, const std::string& bytes) {
        const char* origem = bytes.data();
        funcoes::paraCadaTrecho(
            inicio, static_cast<std::int64_t>(bytes.size()), [&](std::int64_t p, std::int64_t n) {
                bruto.replace(static_cast<std::size_t>(p), static_cast<std::size_t>(n), origem,
                              static_cast<std::size_t>(n));
                origem += n;
            });
    };
    for (const TextoNovo& texto : kTextosNovos)
        poe(posicao(texto.setor, texto.deslocamento), funcoes::bytesDoHex(texto.bytes).value());
    catalogo::CatalogoNovo novo(catalogo);
    for (const Slot& slot : kSlots) {
        const std::string bytes = bytesDoSlot(slot);
        poe(posicao(slot), bytes);
        novo.entrada(tabelas::kPort, posicao(slot), slot.tipo, slot.tamanho,
                     cp1252::deUtf8(slot.portugues));
        novo.entrada(tabelas::kEsp, posicao(slot), slot.tipo, slot.tamanho,
                     cp1252::deUtf8(slot.espanhol));
        novo.entrada(tabelas::kOrig, posicao(slot), slot.tipo, slot.tamanho,
                     funcoes::hexDosBytes(bytes));
    }
    // Every sector's error correction as a disc would carry it.
    for (int k = 0; k < kSetores; ++k)
        edc::recalcula(reinterpret_cast<unsigned char*>(bruto.data() + k * funcoes::kTamanhoSetor));

    catalogo::ConfiguracoesEmMemoria configuracoes;
    configuracoes.defineGuardaEdicoes(true);
    configuracoes.defineIdioma(0);
    novo.config(configuracoes);

    arquivo::gravaInteiro(imagem, bruto);
    novo.conclui();
}

}  // namespace demo
