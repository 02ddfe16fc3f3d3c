// Slots by hand: acrescentar and remover.
#include <iostream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "saida.h"
#include "trabalho/espacos.h"
#include "trabalho/verificacao.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesAcrescentar {
    std::string imagem;
    // Empty until given, because 0 is a position like the others.
    std::optional<std::int64_t> offset;
    std::string arquivo;  // with deslocamento, in place of offset
    std::optional<std::int64_t> deslocamento;
    std::int32_t tamanho = 0;
    std::string tipo;
    bool sobrepor = false;
};

struct OpcoesRemover {
    std::int64_t offset = 0;
    bool sim = false;  // the slot and its translations go only when confirmed
};

void validaAcrescentar(const OpcoesAcrescentar& o) {
    // The place must be named in exactly one complete way. An offset alone gives true against
    // false and passes; both ways, or neither, make the two sides equal and are refused. The
    // second test refuses half a pair: --offset with --arquivo but no --deslocamento passes the
    // first test and fails there.
    const bool porArquivo = !o.arquivo.empty() && o.deslocamento;
    if (o.offset.has_value() == porArquivo || (!o.arquivo.empty() != o.deslocamento.has_value()))
        throw CLI::ValidationError("acrescentar", std::string(mensagens::kOffsetOuArquivo));
}

// The raw position of the slot: given, or found from its file and its place in it.
std::pair<std::int64_t, std::string> posicaoPedida(const OpcoesAcrescentar& o) {
    // The second value is the text that tells the user where in a file the slot lies; it is empty
    // when the raw offset was given.
    if (o.offset) return {*o.offset, {}};
    const auto arquivos = disco::arquivos(o.imagem);
    if (!arquivos) throw funcoes::Erro(formata(mensagens::kSemVolume, {o.imagem}));
    // The path must match the volume's exactly, letter case included.
    for (const disco::Arquivo& a : *arquivos)
        if (a.caminho == o.arquivo) {
            // The last place accepted is `tamanho` - 1: in a file of 2048 bytes, 2047 passes and
            // 2048 is refused.
            if (*o.deslocamento >= a.tamanho)
                throw funcoes::Erro(formata(
                    mensagens::kForaDoArquivoPedido,
                    {a.caminho, std::to_string(a.tamanho), std::to_string(*o.deslocamento)}));
            // The place in the file counts the file's own bytes; the catalogue needs the position
            // in the raw image.
            return {disco::posicaoBruta(a, *o.deslocamento),
                    formata(mensagens::kNoArquivo,
                            {legivelUtf8(a.caminho), std::to_string(*o.deslocamento)})};
        }
    throw funcoes::Erro(formata(mensagens::kArquivoDesconhecido, {o.imagem, o.arquivo}));
}

int acrescentar(const OpcoesAcrescentar& o, const Geral& geral) {
    // The image is open before the position is worked out and stays so until the slot is stored,
    // since its size and the object itself are used in between.
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    const auto [offset, ondeNoArquivo] = posicaoPedida(o);
    // The catalogue's slot takes a 32-bit offset, so a larger one must be refused before the cast
    // below: 2147483647 still fits, 2147483648 does not. The refusal uses the words of the check
    // for a slot past the end.
    if (offset > INT32_MAX)
        throw funcoes::Erro(mensagens::comMaiuscula(formata(
            mensagens::kEspacoRecusado,
            {verificacao::oque(verificacao::alemDoFim(offset, o.tamanho, imagem.tamanho()))})));
    espacos::acrescenta(geral.catalogo, imagem,
                        {static_cast<std::int32_t>(offset), o.tipo, o.tamanho}, o.sobrepor);
    imagem.fecha();
    std::cout << formata(mensagens::kEspacoAcrescentado,
                         {std::to_string(offset), o.tipo, std::to_string(o.tamanho), ondeNoArquivo})
              << '\n';
    return kSucesso;
}

int remover(const OpcoesRemover& o, const Geral& geral) {
    // Called with or without confirmation: `sim` decides whether the slot goes, and the count
    // serves both messages.
    const std::size_t removidas = espacos::remove(geral.catalogo, o.offset, o.sim);
    if (!o.sim) {
        std::cout << formata(mensagens::kEspacoRemoveria,
                             {std::to_string(o.offset), std::to_string(removidas)})
                  << '\n';
        std::cerr << mensagens::kUseSim << '\n';
        // A run without --sim ends as a failure, so a script can tell the preview from a removal.
        return kFalha;
    }
    std::cout << formata(mensagens::kEspacoRemovido,
                         {std::to_string(o.offset), std::to_string(removidas)})
              << '\n';
    return kSucesso;
}

}  // namespace

void registraEspacos(Programa& programa) {
    auto a = std::make_shared<OpcoesAcrescentar>();
    CLI::App* c = comando(programa, "acrescentar", mensagens::kAjudaAcrescentar,
                          mensagens::kExemploAcrescentar, a, acrescentar, validaAcrescentar);
    opcaoImagem(c, a->imagem);
    // Not marked as required, since --arquivo with --deslocamento may stand in for it;
    // `validaAcrescentar` settles that after the parse.
    opcaoPosicao(c, "--offset", a->offset, mensagens::kAjudaOffset);
    c->add_option("--arquivo", a->arquivo, std::string(mensagens::kAjudaArquivoDoDisco))
        ->option_text("CAMINHO");
    opcaoPosicao(c, "--deslocamento", a->deslocamento, mensagens::kAjudaDeslocamento);
    c->add_option("--tamanho", a->tamanho, std::string(mensagens::kAjudaTamanho))
        ->required()
        ->check(naoNegativo())
        ->option_text("N");
    c->add_option("--tipo", a->tipo, std::string(mensagens::kAjudaTipo))
        ->required()
        ->transform(escolha(std::map<std::string, std::string>{{"0", "0"}, {"1", "1"}}, "0|1"))
        ->option_text("0|1");
    c->add_flag("--sobrepor", a->sobrepor, std::string(mensagens::kAjudaSobrepor));

    auto r = std::make_shared<OpcoesRemover>();
    CLI::App* cr = comando(programa, "remover", mensagens::kAjudaRemover,
                           mensagens::kExemploRemover, r, remover);
    // Here the offset is the only way to name the slot, so the parser itself demands it.
    opcaoPosicao(cr, "--offset", r->offset, mensagens::kAjudaOffset)->required();
    opcaoSim(cr, r->sim, mensagens::kAjudaSimRemover);
}

}  // namespace cli
