// The pointers of the texts: ponteiros procurar, listar, acrescentar, remover.
#include <iostream>
#include <set>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/ponteiros.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "progresso.h"
#include "saida.h"
#include "trabalho/ponteiros.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

// Builds the command group that searches, lists, adds and removes the pointers of texts.
// registraPonteiros binds the options of each subcommand to a struct of its own, which the parse
// fills before the matching handler receives it with the general options. Searching and adding
// read the disc image and the map of its files, while listing and removing work on the catalogue
// alone. The search touches the catalogue's pointers only on request, after its results are
// written. Failures leave the handlers as exceptions, so a handler that returns gives kSucesso.
struct OpcoesProcurar {
    std::string imagem;
    std::vector<std::string> arquivos;
    // Kept as text here; procurar turns each one into a number with baseDe.
    std::vector<std::string> bases;
    // Left empty when no --forma is given, and procurar then keeps the forms that
    // ponteiros::Opcoes starts with.
    std::vector<ponteiros::Forma> formas;
    std::optional<Tabela> tabela;
    bool json = false;
    bool gravar = false;
};

// An offset that was not given stays unset, which differs from offset 0, and goes to
// ponteiros::lista as it is.
struct OpcoesListar {
    std::optional<std::int64_t> offset;
    bool json = false;
};

struct OpcoesAcrescentar {
    std::string imagem;
    std::int64_t offset = 0;
    std::int64_t posicao = 0;
    ponteiros::Forma forma = ponteiros::Forma::Le32;
    // A default does not pass through the option's check, so this text must itself be one that
    // baseDe accepts.
    std::string base = "0";
};

struct OpcoesRemover {
    std::int64_t offset = 0;
    // Unset when --posicao is absent; ponteiros::remove receives it in that state, with the offset
    // alone to go by.
    std::optional<std::int64_t> posicao;
};

// Takes the names from ponteiros::nome, so the words accepted on the command line are the same
// ones the output and the catalogue records use.
std::map<std::string, ponteiros::Forma> nomesDasFormas() {
    std::map<std::string, ponteiros::Forma> formas;
    for (const ponteiros::Forma f : ponteiros::kFormas)
        formas.emplace(std::string(ponteiros::nome(f)), f);
    return formas;
}

// Finishes an option that already exists: get_option throws when the name is unknown, so
// add_option has to come first. The list of names is written by hand, so a form added to kFormas
// is accepted through the map but appears in the help only once the text changes too.
CLI::Option* opcaoForma(CLI::App* c, const char* nome, std::string_view ajuda) {
    return c->get_option(nome)
        ->description(std::string(ajuda))
        ->transform(escolha(nomesDasFormas(), "le32|le16|be32|be16"))
        ->option_text("le32|le16|be32|be16");
}

// The files of the image's volume. A tree of folders that cannot be walked gives none, after
// the warning that the other commands give (the command goes on and finds no file); an image
// without a volume is refused.
disco::Mapa mapaDoDisco(const std::string& imagem) {
    // Tells apart the two ways of getting no map: if the callback ran, the user has had the
    // warning and an empty map is returned; if it did not, the image has no volume and the command
    // stops.
    bool avisado = false;
    std::optional<disco::Mapa> mapa = disco::mapaDe(imagem, [&](const std::string& aviso) {
        avisado = true;
        avisa(aviso);
    });
    if (mapa) return std::move(*mapa);
    if (!avisado) throw funcoes::Erro(formata(mensagens::kSemVolume, {imagem}));
    return disco::Mapa({});
}

// The string is Saida's own buffer, and numero appends to that same buffer. The comma operators
// run from left to right, which keeps labels, numbers and separators in order. The base is decimal
// in JSON and hexadecimal in the table. The file that p.arquivo points to must still exist here.
void escreve(Saida& saida, const ponteiros::Ponteiro& p, bool json) {
    std::string& s = saida.texto();
    if (json) {
        s += "{\"offset\":", saida.numero(p.offset);
        s += ",\"posicao\":", saida.numero(p.posicao);
        s += ",\"arquivo\":", acrescentaJson(s, legivelUtf8(p.arquivo->caminho));
        s += ",\"deslocamento\":", saida.numero(p.deslocamento);
        // The name comes from ponteiros::nome and goes in as it is, unlike the path above, which
        // needs JSON escaping.
        s += ",\"forma\":\"", s += ponteiros::nome(p.forma), s += '"';
        s += ",\"base\":", saida.numero(p.base);
        s += ",\"confianca\":", saida.numero(p.confianca);
        s += "}\n";
    } else {
        saida.numero(p.offset), s += '\t';
        saida.numero(p.posicao), s += '\t';
        s += legivelUtf8(p.arquivo->caminho), s += '\t';
        saida.numero(p.deslocamento), s += '\t';
        s += ponteiros::nome(p.forma), s += '\t';
        s += funcoes::hexDoNumero(p.base), s += '\t';
        saida.numero(p.confianca), s += '\n';
    }
    saida.linhaConcluida();
}

int procurar(const OpcoesProcurar& o, const Geral& geral) {
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    const disco::Mapa mapa = mapaDoDisco(o.imagem);
    const std::vector<ponteiros::Espaco> espacos =
        ponteiros::espacosDoCatalogo(geral.catalogo, idiomaPedido(o.tabela, geral));

    ponteiros::Opcoes opcoes;
    if (!o.formas.empty()) opcoes.formas = o.formas;
    opcoes.arquivos = o.arquivos;
    // The dereference relies on validaBase having refused bad text during the parse.
    for (const std::string& b : o.bases)
        opcoes.bases.push_back(*baseDe(b));
    std::vector<ponteiros::Ponteiro> achados;
    {
        // The inner block ends the progress line before any result is written, since the
        // destructor is what clears it.
        Progresso progresso(mensagens::kProcurandoPonteiros);
        achados = ponteiros::procura(imagem, mapa.arquivos(), espacos, opcoes,
                                     progresso.mostrador());
    }
    imagem.fecha();
    {
        Saida saida;
        if (!o.json)
            saida.cabecalho(
                {"offset", "posicao", "arquivo", "deslocamento", "forma", "base", "confianca"});
        for (const ponteiros::Ponteiro& p : achados)
            escreve(saida, p, o.json);
    }

    // Counts the catalogue's spaces that lie within a file of the disc, the total against which
    // the texts with a pointer are reported.
    std::size_t nosArquivos = 0;
    for (const ponteiros::Espaco& e : espacos)
        if (mapa.doEspaco(e.offset).arquivo) ++nosArquivos;
    // Several pointers may lead to one text, so offsets are counted once: pointers to 100, 100 and
    // 200 are three found but two texts.
    std::set<std::int64_t> apontados;
    for (const ponteiros::Ponteiro& p : achados)
        apontados.insert(p.offset);
    const std::string encontrados = std::to_string(achados.size());
    const std::string comPonteiro = std::to_string(apontados.size());
    // Without --gravar the command ends here and no record reaches the catalogue. The totals go to
    // standard error, apart from the results.
    if (!o.gravar) {
        std::cerr << formata(mensagens::kPonteirosEncontrados,
                             {encontrados, comPonteiro, std::to_string(nosArquivos)})
                  << '\n';
        return kSucesso;
    }
    // Each record carries the pointer's bytes in hexadecimal beside its form and base, the same
    // shape that acrescentar stores.
    std::vector<ponteiros::Registro> registros;
    for (const ponteiros::Ponteiro& p : achados)
        registros.push_back({p.offset, p.posicao, std::string(ponteiros::nome(p.forma)), p.base,
                             funcoes::hexDosBytes(ponteiros::bytes(p))});
    const std::size_t acrescentados = ponteiros::grava(geral.catalogo, registros);
    std::cerr << formata(mensagens::kPonteirosGravados,
                         {encontrados, comPonteiro, std::to_string(nosArquivos),
                          std::to_string(acrescentados), geral.catalogo})
              << '\n';
    return kSucesso;
}

// Needs no image, since a record holds no file path or displacement. With no records, the table is
// just its header.
int listar(const OpcoesListar& o, const Geral& geral) {
    Saida saida;
    std::string& s = saida.texto();
    if (!o.json) saida.cabecalho({"offset", "posicao", "forma", "base", "original"});
    for (const ponteiros::Registro& r : ponteiros::lista(geral.catalogo, o.offset)) {
        if (o.json) {
            s += "{\"offset\":", saida.numero(r.offset);
            s += ",\"posicao\":", saida.numero(r.posicao);
            // Here the form is text read from the catalogue, so it is escaped, unlike the fixed
            // name in escreve.
            s += ",\"forma\":", acrescentaJson(s, r.forma);
            s += ",\"base\":", saida.numero(r.base);
            s += ",\"original\":", acrescentaJson(s, r.original);
            s += "}\n";
        } else {
            saida.numero(r.offset), s += '\t';
            saida.numero(r.posicao), s += '\t';
            s += legivelUtf8(r.forma), s += '\t';
            s += funcoes::hexDoNumero(r.base), s += '\t';
            s += legivelUtf8(r.original), s += '\n';
        }
        saida.linhaConcluida();
    }
    return kSucesso;
}

int acrescentar(const OpcoesAcrescentar& o, const Geral& geral) {
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    const disco::Mapa mapa = mapaDoDisco(o.imagem);
    const std::int64_t base = *baseDe(o.base);
    // Comes before the catalogue is touched: if confere throws, nothing is added. The bytes it
    // returns become the record's original.
    const std::string bytes = ponteiros::confere(imagem, mapa, o.offset, o.posicao, o.forma, base);
    imagem.fecha();
    const std::string original = funcoes::hexDosBytes(bytes);
    ponteiros::acrescenta(geral.catalogo, {o.offset, o.posicao, std::string(ponteiros::nome(o.forma)),
                                           base, original});
    std::cout << formata(mensagens::kPonteiroAcrescentado,
                         {std::string(ponteiros::nome(o.forma)), std::to_string(o.posicao),
                          funcoes::hexDoNumero(base), original, std::to_string(o.offset)})
              << '\n';
    return kSucesso;
}

// Finding nothing to remove is not a failure: the count is reported, even zero, and the command
// succeeds.
int remover(const OpcoesRemover& o, const Geral& geral) {
    const std::size_t n = ponteiros::remove(geral.catalogo, o.offset, o.posicao);
    std::cout << formata(mensagens::kPonteirosRemovidos,
                         {std::to_string(n), std::to_string(o.offset)})
              << '\n';
    return kSucesso;
}

}  // namespace

void registraPonteiros(Programa& programa) {
    CLI::App& g =
        *grupo(programa, "ponteiros", mensagens::kAjudaPonteiros, mensagens::kExemploPonteiros);

    // The options below hold references to fields of this struct and are filled only after this
    // function has returned, so the shared pointer handed to comando has to keep it alive until
    // then.
    auto p = std::make_shared<OpcoesProcurar>();
    CLI::App* cp = comando(programa, g, "procurar", mensagens::kAjudaPonteirosProcurar,
                           mensagens::kExemploPonteirosProcurar, p, procurar);
    opcaoImagem(cp, p->imagem);
    // One value per use, gathered over repeated uses: "--arquivo A --arquivo B" gives two entries.
    // Without expected(1), a vector option would go on taking the words that follow it.
    cp->add_option("--arquivo", p->arquivos, std::string(mensagens::kAjudaArquivoProcurado))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("CAMINHO");
    cp->add_option("--base", p->bases, std::string(mensagens::kAjudaBasesDosArquivos))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(validaBase())
        ->option_text("HEX");
    cp->add_option("--forma", p->formas)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    opcaoForma(cp, "--forma", mensagens::kAjudaFormasProcuradas);
    opcaoTabela(cp, p->tabela, false, mensagens::kAjudaTabelaDosPonteiros);
    opcaoJson(cp, p->json);
    cp->add_flag("--gravar", p->gravar, std::string(mensagens::kAjudaGravarPonteiros));

    auto l = std::make_shared<OpcoesListar>();
    CLI::App* cl = comando(programa, g, "listar", mensagens::kAjudaPonteirosListar,
                           mensagens::kExemploPonteirosListar, l, listar);
    opcaoPosicao(cl, "--offset", l->offset, mensagens::kAjudaOffsetListado);
    opcaoJson(cl, l->json);

    auto a = std::make_shared<OpcoesAcrescentar>();
    CLI::App* ca = comando(programa, g, "acrescentar", mensagens::kAjudaPonteirosAcrescentar,
                           mensagens::kExemploPonteirosAcrescentar, a, acrescentar);
    opcaoImagem(ca, a->imagem);
    // Offset and position are both required because their fields start at 0, which could not be
    // told from a value the user typed.
    opcaoPosicao(ca, "--offset", a->offset, mensagens::kAjudaOffsetDoPonteiro)->required();
    opcaoPosicao(ca, "--posicao", a->posicao, mensagens::kAjudaPosicaoDoPonteiro)->required();
    ca->add_option("--forma", a->forma);
    opcaoForma(ca, "--forma", mensagens::kAjudaFormaDoPonteiro);
    ca->add_option("--base", a->base, std::string(mensagens::kAjudaBaseDoPonteiro))
        ->check(validaBase())
        ->option_text("HEX");

    auto r = std::make_shared<OpcoesRemover>();
    CLI::App* cr = comando(programa, g, "remover", mensagens::kAjudaPonteirosRemover,
                           mensagens::kExemploPonteirosRemover, r, remover);
    opcaoPosicao(cr, "--offset", r->offset, mensagens::kAjudaOffsetDoPonteiro)->required();
    // Not required, unlike the offset, so a removal may name the text alone.
    opcaoPosicao(cr, "--posicao", r->posicao, mensagens::kAjudaPosicaoRemovida);
}

}  // namespace cli
