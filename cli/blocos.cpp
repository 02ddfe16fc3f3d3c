// The blocks of texts: blocos propor, criar, listar, remover, estender.
#include <iostream>
#include <set>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/blocos.h"
#include "catalogo/ponteiros.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "saida.h"
#include "trabalho/blocos.h"
#include "trabalho/ponteiros.h"
#include "trabalho/verificacao.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesPropor {
    std::string imagem;
    std::optional<Tabela> tabela;
    // Left false, propor only prints what it found and the catalogue stays as it was.
    bool gravar = false;
};

struct OpcoesCriar {
    std::int64_t de = 0;
    std::int64_t ate = 0;
    // Empty when the option is left out; confere then gets no alignment, and the value shown
    // afterwards is read from the block it returns.
    std::optional<int> alinhamento;
    std::string terminador = "00";
    std::optional<Tabela> tabela;
};

struct OpcoesListar {
    bool json = false;
};

struct OpcoesRemover {
    std::int64_t bloco = 0;
};

struct OpcoesEstender {
    std::string imagem;
    std::int64_t bloco = 0;
    // Also decides the path in estender: with a value the area is taken as given, without one it
    // is worked out from arquivo and deslocamento.
    std::optional<std::int64_t> offset;
    std::string arquivo;  // with deslocamento: the area's place in a file of the disc
    std::int64_t deslocamento = 0;
    std::string base;  // of that file, when the disc and the catalogue do not tell it
    std::int64_t tamanho = 0;
};

// The int is narrowed to a single char before conversion, so it must be a byte value, 0 to 255; 16
// gives "10".
std::string hexDoByte(int byte) {
    return funcoes::hexDosBytes(std::string(1, static_cast<char>(byte)));
}

// CLI11 takes an empty string from a validator as acceptance and other text as the error to show.
// "00" decodes to one byte and passes; "0000" decodes to two and is refused.
CLI::Validator validaTerminador() {
    return CLI::Validator(
        [](std::string& valor) -> std::string {
            // Text that is not hex leaves the optional empty, so that is tested before the size is
            // read.
            const auto byte = funcoes::bytesDoHex(valor);
            return byte && byte->size() == 1 ? std::string()
                                             : formata(mensagens::kTerminadorInvalido, {valor});
        },
        "HEX");
}

// The slots of the table the command works on, and which of them have a pointer.
struct Espacos {
    std::vector<ponteiros::Espaco> lista;
    std::set<std::int64_t> apontados;
};
// The slots are those of one language, the table asked for or else the configured one, while the
// pointers are taken from the whole catalogue. The set holds a slot once even when several
// pointers lead to it.
Espacos espacosDe(const std::optional<Tabela>& tabela, const Geral& geral) {
    Espacos e{ponteiros::espacosDoCatalogo(geral.catalogo, idiomaPedido(tabela, geral)), {}};
    for (const ponteiros::Registro& r : ponteiros::lista(geral.catalogo))
        e.apontados.insert(r.offset);
    return e;
}

// The last match in list order wins, so the slots must come in rising offset order for this to be
// the highest one. When no slot is in the block, the first area's own offset is returned; a block
// without areas makes at(0) throw.
std::int64_t ultimoOffset(const blocos::Bloco& b, const std::vector<ponteiros::Espaco>& espacos) {
    std::int64_t ultimo = b.areas.at(0).offset;
    for (const ponteiros::Espaco& e : espacos)
        if (blocos::noBloco(b, e.offset)) ultimo = e.offset;
    return ultimo;
}

// Uses the same noBloco test as ultimoOffset, so the count and the last offset printed for a
// proposal speak of the same slots.
std::size_t textosDe(const blocos::Bloco& b, const std::vector<ponteiros::Espaco>& espacos) {
    std::size_t n = 0;
    for (const ponteiros::Espaco& e : espacos)
        n += blocos::noBloco(b, e.offset) ? 1 : 0;
    return n;
}

// Blocks already in the catalogue go into propoe along with the slots and the pointed offsets.
// Proposals go to standard output and the closing summary to standard error, so the list can be
// piped on its own.
int propor(const OpcoesPropor& o, const Geral& geral) {
    const Espacos espacos = espacosDe(o.tabela, geral);
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    const std::vector<blocos::Bloco> propostas =
        blocos::propoe(imagem, espacos.lista, espacos.apontados, blocos::lista(geral.catalogo));
    // The proposals are held by value, so the image is not needed for printing or recording.
    imagem.fecha();
    for (const blocos::Bloco& b : propostas)
        std::cout << formata(mensagens::kBlocoProposto,
                             {std::to_string(b.areas[0].offset),
                              std::to_string(ultimoOffset(b, espacos.lista)),
                              std::to_string(textosDe(b, espacos.lista)),
                              std::to_string(b.areas[0].tamanho), std::to_string(b.alinhamento),
                              hexDoByte(b.terminador)})
                  << '\n';
    if (!o.gravar) {
        std::cerr << formata(mensagens::kBlocosPropostos, {std::to_string(propostas.size())})
                  << '\n';
        return kSucesso;
    }
    std::string numeros;
    // The separator goes before each number but the first: 4, 5 and 6 become "4, 5, 6". With no
    // proposals cria still runs, on an empty list.
    for (const std::int64_t n : blocos::cria(geral.catalogo, propostas))
        numeros += (numeros.empty() ? "" : ", ") + std::to_string(n);
    std::cerr << formata(mensagens::kBlocosGravados,
                         {std::to_string(propostas.size()), geral.catalogo, numeros})
              << '\n';
    return kSucesso;
}

int criar(const OpcoesCriar& o, const Geral& geral) {
    const Espacos espacos = espacosDe(o.tabela, geral);
    // The optional is dereferenced untested because validaTerminador has already refused anything
    // but one byte, and the default "00" is one byte too. The cast to unsigned char keeps FF as
    // 255 where plain char is signed and would give -1.
    const int terminador = static_cast<unsigned char>(funcoes::bytesDoHex(o.terminador)->at(0));
    // confere builds the block from the range before anything is written, so an exception here
    // leaves the catalogue untouched.
    blocos::Bloco b =
        blocos::confere(espacos.lista, espacos.apontados, o.de, o.ate, o.alinhamento, terminador);
    // cria works on lists; one block goes in, so the first number returned is its own. It is
    // stored in b because the message below prints it.
    b.numero = blocos::cria(geral.catalogo, {b}).at(0);
    std::cout << formata(mensagens::kBlocoCriado,
                         {std::to_string(b.numero), std::to_string(o.de), std::to_string(o.ate),
                          std::to_string(b.areas[0].tamanho), std::to_string(b.alinhamento),
                          hexDoByte(b.terminador)})
              << '\n';
    return kSucesso;
}

int listar(const OpcoesListar& o, const Geral& geral) {
    Saida saida;
    // A reference to the buffer inside saida: text added through s and numbers added by
    // saida.numero land in the same string. The comma operators below fix their order, left before
    // right, so the parts of a statement cannot be swapped.
    std::string& s = saida.texto();
    for (const blocos::Bloco& b : blocos::lista(geral.catalogo)) {
        // Each block becomes one complete JSON object on its own line, with no array around the
        // lot, so a reader can take the output line by line.
        if (o.json) {
            s += "{\"bloco\":", saida.numero(b.numero);
            s += ",\"areas\":[";
            for (std::size_t k = 0; k < b.areas.size(); ++k) {
                // The comma belongs to the second and later areas, which keeps the array valid for
                // one area or many.
                s += k ? ",{\"offset\":" : "{\"offset\":", saida.numero(b.areas[k].offset);
                s += ",\"tamanho\":", saida.numero(b.areas[k].tamanho);
                // The key is left out when the area has no address of its own, so readers must
                // treat it as optional.
                if (b.areas[k].endereco) s += ",\"endereco\":", saida.numero(*b.areas[k].endereco);
                s += '}';
            }
            s += "],\"alinhamento\":", saida.numero(b.alinhamento);
            s += ",\"terminador\":\"", s += hexDoByte(b.terminador);
            s += "\",\"bytes\":", saida.numero(blocos::capacidade(b));
            s += "}\n";
        } else {
            // Tab-separated columns: number, areas, alignment, terminator, capacity. Areas of 64
            // bytes at 2048 and 32 at 4096 read "2048+64,4096+32"; an address follows as "@" and
            // hex, while offsets and sizes stay decimal.
            saida.numero(b.numero), s += '\t';
            for (std::size_t k = 0; k < b.areas.size(); ++k) {
                if (k) s += ',';
                saida.numero(b.areas[k].offset), s += '+', saida.numero(b.areas[k].tamanho);
                if (b.areas[k].endereco) s += '@', s += funcoes::hexDoNumero(*b.areas[k].endereco);
            }
            s += '\t', saida.numero(b.alinhamento);
            s += '\t', s += hexDoByte(b.terminador);
            s += '\t', saida.numero(blocos::capacidade(b)), s += '\n';
        }
        saida.linhaConcluida();
    }
    return kSucesso;
}

int remover(const OpcoesRemover& o, const Geral& geral) {
    // Done before the message, so an exception from remove leaves no claim of success on the
    // output.
    blocos::remove(geral.catalogo, o.bloco);
    std::cout << formata(mensagens::kBlocoRemovido, {std::to_string(o.bloco)}) << '\n';
    return kSucesso;
}

// The area must be data bytes of the image, aligned as the block's texts, and, on a disc with a
// file system, in the file of the block's own slots unless it has its own file's address
// (areaNoArquivo checked that file).
void confereArea(funcoes::ArquivoIso& imagem, const std::string& caminho,
                 const blocos::Bloco& bloco, const blocos::Area& area) {
    const std::string onde = std::to_string(area.offset);
    // The size and offset limits are tested ahead of the casts to 32 bits further down. Narrowed
    // first, an offset of 4294969344 would turn into 2048 and another place would be examined.
    if (area.offset > tabelas::kMaiorOffset)
        throw funcoes::Erro(formata(
            mensagens::kAreaInvalida,
            {onde, tabelas::campoInvalido("Offset", std::to_string(area.offset))}));
    if (area.tamanho > tabelas::kMaiorTamanho)
        throw funcoes::Erro(
            formata(mensagens::kAreaInvalida,
                    {onde, tabelas::campoInvalido("Tamanho", std::to_string(area.tamanho))}));
    if (auto defeito = verificacao::defeitoDoEspaco(imagem, static_cast<std::int32_t>(area.offset),
                                                    static_cast<std::int32_t>(area.tamanho)))
        throw funcoes::Erro(formata(mensagens::kAreaInvalida, {onde, verificacao::oque(*defeito)}));
    // With alignment 4, offset 2050 leaves 2 and is refused, while 2052 passes. The block's
    // alignment must not be zero here.
    if (area.offset % bloco.alinhamento != 0)
        throw funcoes::Erro(
            formata(mensagens::kAreaDesalinhada, {onde, std::to_string(bloco.alinhamento)}));
    if (area.endereco) return;
    const std::optional<disco::Mapa> mapa = disco::mapaDe(caminho, avisa);
    // Without a file system there are no file limits to compare, so the area is accepted on the
    // tests above.
    if (!mapa) return;
    // The first area stands for the block: the file it lies in is the one the new area must share.
    const disco::Mapa::Lugar doBloco = mapa->doEspaco(bloco.areas.at(0).offset);
    const disco::Mapa::Lugar inicio = mapa->doEspaco(area.offset);
    // fimDoTrecho gives the end just past the area, hence the minus one to reach its last byte.
    const std::int64_t ultimo = funcoes::fimDoTrecho(area.offset, area.tamanho) - 1;
    // Files are compared by pointer, which works because both places come from the same map. The
    // end is inclusive: with fim at 9999 a last byte at 9999 fits and one at 10000 does not. A
    // block that lies in no file sets no limit.
    if (doBloco.arquivo && (inicio.arquivo != doBloco.arquivo || ultimo > doBloco.arquivo->fim))
        throw funcoes::Erro(
            formata(mensagens::kAreaForaDoArquivo, {onde, legivelUtf8(doBloco.arquivo->caminho)}));
}

// The area in a file of the disc, with its address when that file is not the block's, and
// that file as the volume names it.
struct AreaNoArquivo {
    blocos::Area area;
    std::string caminho;
};
AreaNoArquivo areaNoArquivo(funcoes::ArquivoIso& imagem, const OpcoesEstender& o,
                            const blocos::Bloco& bloco, const Geral& geral) {
    const std::optional<disco::Mapa> mapa = disco::mapaDe(o.imagem, avisa);
    // A path means nothing without a file system, so here a missing map is an error, whereas
    // confereArea accepts it.
    if (!mapa) throw funcoes::Erro(formata(mensagens::kArquivoDaAreaAusente, {o.arquivo}));
    // An empty base is passed as no value, to be told apart from a base that was typed.
    const blocos::Area area =
        blocos::areaNoArquivo(imagem, *mapa, bloco, o.arquivo, o.deslocamento, o.tamanho,
                              o.base.empty() ? std::nullopt : baseDe(o.base),
                              ponteiros::lista(geral.catalogo));
    // Looked up again from the offset found, to get the volume's own spelling; the typed path
    // serves when no file holds that offset. The path is copied into the result because the map
    // ends with this function.
    const disco::Arquivo* arquivo = mapa->doEspaco(area.offset).arquivo;
    return {area, arquivo ? arquivo->caminho : o.arquivo};
}

// --offset, or --arquivo with --deslocamento: one of the two, as the parser would say.
void validaEstender(const OpcoesEstender& o) {
    // Giving both is already refused by the excludes in registraBlocos, so only the case of
    // neither is left. It takes CLI11's own error type, as for a missing required option.
    if (!o.offset && o.arquivo.empty()) throw CLI::RequiredError("--offset");
}

// Finds the block, settles the area by either route, checks it, reads its present bytes and only
// then records it. The image is opened for reading alone; what changes is the catalogue.
int estender(const OpcoesEstender& o, const Geral& geral) {
    const std::vector<blocos::Bloco> blocos = blocos::lista(geral.catalogo);
    // An iterator into the list above, which has to stay alive and unchanged until the last use of
    // bloco in the message.
    const auto bloco = std::find_if(blocos.begin(), blocos.end(),
                                    [&](const blocos::Bloco& b) { return b.numero == o.bloco; });
    if (bloco == blocos.end())
        throw funcoes::Erro(formata(mensagens::kBlocoAusente, {std::to_string(o.bloco)}));
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    // An area given by --offset carries no address and no path; confereArea then holds it to the
    // block's own file.
    const AreaNoArquivo noArquivo = o.offset
                                        ? AreaNoArquivo{{*o.offset, o.tamanho, std::nullopt}, {}}
                                        : areaNoArquivo(imagem, o, *bloco, geral);
    const blocos::Area& area = noArquivo.area;
    confereArea(imagem, o.imagem, *bloco, area);
    std::string bytes;
    // Must follow confereArea, which has checked the ranges that these casts to 32 bits depend on.
    // The bytes go into the catalogue as hex together with the area.
    funcoes::leiso(imagem, static_cast<std::int32_t>(area.offset),
                   static_cast<std::int32_t>(o.tamanho), bytes);
    imagem.fecha();
    blocos::estende(geral.catalogo, o.bloco, area, funcoes::hexDosBytes(bytes));
    // bloco was read before the extension, so the new size is added by hand: a capacity of 64
    // extended by 32 is shown as 96.
    std::cout << formata(
        mensagens::kBlocoEstendido,
        {std::to_string(o.bloco), std::to_string(o.tamanho), std::to_string(area.offset),
         std::to_string(blocos::capacidade(*bloco) + o.tamanho)});
    // Only the --arquivo route can set an address, so the path printed here is never the empty one
    // of the --offset route.
    if (area.endereco)
        std::cout << formata(mensagens::kAreaCarregadaEm,
                             {legivelUtf8(noArquivo.caminho),
                              funcoes::hexDoNumero(*area.endereco)});
    std::cout << '\n';
    return kSucesso;
}

}  // namespace

void registraBlocos(Programa& programa) {
    CLI::App& g = *grupo(programa, "blocos", mensagens::kAjudaBlocos, mensagens::kExemploBlocos);

    // The options write into this struct by reference when the command line is parsed, after this
    // function has returned. A shared pointer, handed to comando with the handler, lets it live
    // that long; the other commands do the same.
    auto p = std::make_shared<OpcoesPropor>();
    CLI::App* cp = comando(programa, g, "propor", mensagens::kAjudaBlocosPropor,
                           mensagens::kExemploBlocosPropor, p, propor);
    opcaoImagem(cp, p->imagem);
    opcaoTabela(cp, p->tabela, false, mensagens::kAjudaTabelaDosPonteiros);
    cp->add_flag("--gravar", p->gravar, std::string(mensagens::kAjudaGravarBlocos));

    auto c = std::make_shared<OpcoesCriar>();
    CLI::App* cc = comando(programa, g, "criar", mensagens::kAjudaBlocosCriar,
                           mensagens::kExemploBlocosCriar, c, criar);
    opcaoPosicao(cc, "--de", c->de, mensagens::kAjudaBlocoDe)->required();
    opcaoPosicao(cc, "--ate", c->ate, mensagens::kAjudaBlocoAte)->required();
    // The map turns each accepted text into itself, so it serves only to refuse values other than
    // 1, 2 and 4.
    cc->add_option("--alinhamento", c->alinhamento, std::string(mensagens::kAjudaAlinhamento))
        ->transform(escolha(std::map<std::string, std::string>{{"1", "1"}, {"2", "2"}, {"4", "4"}},
                            "1|2|4"))
        ->option_text("1|2|4");
    cc->add_option("--terminador", c->terminador, std::string(mensagens::kAjudaTerminador))
        ->check(validaTerminador())
        ->option_text("HEX");
    opcaoTabela(cc, c->tabela, false, mensagens::kAjudaTabelaDosPonteiros);

    auto l = std::make_shared<OpcoesListar>();
    CLI::App* cl = comando(programa, g, "listar", mensagens::kAjudaBlocosListar,
                           mensagens::kExemploBlocosListar, l, listar);
    opcaoJson(cl, l->json);

    auto r = std::make_shared<OpcoesRemover>();
    CLI::App* cr = comando(programa, g, "remover", mensagens::kAjudaBlocosRemover,
                           mensagens::kExemploBlocosRemover, r, remover);
    cr->add_option("BLOCO", r->bloco, std::string(mensagens::kAjudaNumeroDoBloco))
        ->required()
        ->check(naoNegativo())
        ->option_text(std::string(mensagens::kObrigatorio));

    auto e = std::make_shared<OpcoesEstender>();
    CLI::App* ce = comando(programa, g, "estender", mensagens::kAjudaBlocosEstender,
                           mensagens::kExemploBlocosEstender, e, estender, validaEstender);
    opcaoImagem(ce, e->imagem);
    ce->add_option("BLOCO", e->bloco, std::string(mensagens::kAjudaNumeroDoBloco))
        ->required()
        ->check(naoNegativo())
        ->option_text(std::string(mensagens::kObrigatorio));
    // Kept in a variable because --arquivo, created next, has to name it in its excludes.
    CLI::Option* offset = opcaoPosicao(ce, "--offset", e->offset, mensagens::kAjudaOffsetDaArea);
    CLI::Option* arquivo =
        ce->add_option("--arquivo", e->arquivo, std::string(mensagens::kAjudaArquivoDaArea))
            ->option_text("CAMINHO")
            ->excludes(offset);
    opcaoPosicao(ce, "--deslocamento", e->deslocamento, mensagens::kAjudaDeslocamentoDaArea)
        ->needs(arquivo);
    // The reverse of the needs just above, so neither option is accepted alone. It must come after
    // --deslocamento is added, since get_option throws for an unknown name.
    arquivo->needs(ce->get_option("--deslocamento"));
    ce->add_option("--base", e->base, std::string(mensagens::kAjudaBaseDaArea))
        ->check(validaBase())
        ->option_text("HEX")
        ->needs(arquivo);
    // At least one byte, so the last byte computed in confereArea never falls before the area's
    // start.
    ce->add_option("--tamanho", e->tamanho, std::string(mensagens::kAjudaTamanhoDaArea))
        ->required()
        ->check(inteiroDesde(1))
        ->option_text("N");
}

}  // namespace cli
