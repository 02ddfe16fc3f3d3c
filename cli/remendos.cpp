// Patches to share: remendo criar, aplicar, desfazer and info.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/arquivo.h"
#include "disco/somas.h"
#include "progresso.h"
#include "remendos/registro.h"
#include "remendos/remendos.h"
#include "saida.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesCriar {
    std::string original;
    std::string modificada;
    std::string saida;
    // Empty unless --formato is given; criar then takes the format from the ending of `saida`.
    std::optional<remendos::Formato> formato;
    std::string descricao;
    std::string diz;  // a file's name
    bool semDesfazer = false;
    bool sobrescreve = false;
};

// Shared by aplicar and desfazer. The latter registers neither -o nor --sobrescrever, so there
// `saida` stays empty and the work is done in place.
struct OpcoesAplicar {
    std::string imagem;
    std::string remendo;
    std::optional<std::string> saida;
    bool sobrescreve = false;
    bool sim = false;  // in place, the image is written only when confirmed
};

// The patch's file: never over the images it is made from, nor over the FILE_ID.DIZ it carries.
arquivo::Destino saidaDoRemendo(const OpcoesCriar& o, const Geral& geral) {
    std::vector<arquivo::Entrada> lidas = {{o.original, mensagens::kRemendoSobreImagem},
                                           {o.modificada, mensagens::kRemendoSobreImagem}};
    // An empty name means that no FILE_ID.DIZ was asked for, so it must not be listed as a file
    // being read.
    if (!o.diz.empty()) lidas.push_back(arquivo::entrada(o.diz));
    return destino(geral, o.saida, o.sobrescreve, std::move(lidas));
}

// The image an application makes: never over the image it starts from, nor over the patch.
std::optional<arquivo::Destino> saidaAplicada(const OpcoesAplicar& o, const Geral& geral) {
    // No output name means in place: the caller reads the empty result as an order to change the
    // image itself, which is why it asks for --sim first.
    if (!o.saida) return std::nullopt;
    return destino(geral, *o.saida, o.sobrescreve,
                   {{o.imagem, mensagens::kSaidaEhAImagem}, arquivo::entrada(o.remendo)});
}

struct OpcoesInfo {
    std::string remendo;
    bool json = false;
};

// The wording of the count belongs to the format, so it is looked up in the registry by the format
// that the summary names.
std::string contagem(const remendos::Resumo& r) {
    return remendos::formato(r.formato).contagem(r);
}

// What the help and the messages list of the formats, from the registry, in its order.
struct Listas {
    std::vector<std::string> nomes;        // "PPF 3.0", "BPS", "xdelta"
    std::vector<std::string> palavras;     // of --formato
    std::vector<std::string> principais;   // each format's usual ending
    std::vector<std::string> terminacoes;  // all of them
    // The word typed after --formato, to its format. As a map it is sorted by word, unlike the
    // vectors, which keep the registry's order.
    std::map<std::string, remendos::Formato> porPalavra;
};

const Listas& listas() {
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid and the registry is walked once.
    static const Listas l = [] {
        Listas l;
        const auto formatos = remendos::formatos();
        // Walked by position and not by element, because formatoNaPosicao needs `k` to give the
        // format that goes with the word.
        for (std::size_t k = 0; k < formatos.size(); ++k) {
            const auto& f = formatos[k]->identidade();
            l.nomes.emplace_back(f.naLista);
            l.palavras.emplace_back(f.palavra);
            // front() requires each registered format to have at least one ending.
            l.principais.emplace_back(f.terminacoes.front());
            l.terminacoes.insert(l.terminacoes.end(), f.terminacoes.begin(), f.terminacoes.end());
            l.porPalavra.emplace(f.palavra, remendos::formatoNaPosicao(k));
        }
        return l;
    }();
    return l;
}

// The separator goes before an item when something has already been written: "PPF 3.0" and "BPS"
// with ", " give "PPF 3.0, BPS". An empty list gives an empty string.
std::string junta(const std::vector<std::string>& itens, std::string_view entre) {
    std::string s;
    for (const std::string& item : itens)
        s += (s.empty() ? "" : std::string(entre)) + item;
    return s;
}

// A description goes where the format keeps one: xdelta has no place for it, and PPF keeps
// its first 50 bytes in Windows-1252, as the patchers that show it read them.
void confereDescricao(const std::string& descricao, remendos::Formato formato) {
    if (descricao.empty()) return;
    if (formato == remendos::Formato::Xdelta)
        throw funcoes::Erro(
            formata(mensagens::kFormatoSemDescricao, {remendos::nomeDoFormato(formato)}));
    // The limit counts bytes as stored, not as typed: "ção" takes 5 bytes in UTF-8 but 3 in
    // Windows-1252.
    const std::string guardada = cp1252::deUtf8(descricao);
    // Warns without cutting: criar still passes the whole description on. With 53 stored bytes the
    // warning names 53 and shows the first 50, turned back into UTF-8 for the terminal.
    if (formato == remendos::Formato::Ppf && guardada.size() > remendos::kDescricaoDoPpf)
        avisa(formata(mensagens::kDescricaoCortada,
                      {std::to_string(guardada.size()),
                       cp1252::paraUtf8(guardada.substr(0, remendos::kDescricaoDoPpf))}));
}

int criar(const OpcoesCriar& o, const Geral& geral) {
    // Comes first, so that a refused output name ends the command before the images are compared.
    const arquivo::Destino saida = saidaDoRemendo(o, geral);
    remendos::OpcoesDeCriacao opcoes;
    // An explicit --formato wins over the ending of the output name. When neither gives a format,
    // the error lists the words and endings that would.
    const auto formato = o.formato ? o.formato : remendos::formatoDoNome(o.saida);
    if (!formato)
        throw funcoes::Erro(
            formata(mensagens::kFormatoDoNome, {o.saida, mensagens::enumera(listas().palavras),
                                                mensagens::enumera(listas().terminacoes)}));
    // Needs the final format, and runs before the comparison so that a description the format
    // can't hold is refused early.
    confereDescricao(o.descricao, *formato);
    opcoes.formato = *formato;
    opcoes.descricao = o.descricao;
    // The option is negative and the field positive: undo data is kept unless --sem-desfazer is
    // given.
    opcoes.desfazer = !o.semDesfazer;
    if (!o.diz.empty()) opcoes.diz = arquivo::conteudo(o.diz);
    // Asks for the sums along with the patch; escreveSomas reads an image again when it isn't
    // given them.
    opcoes.somas = true;
    remendos::Resumo r;
    {
        // The inner block destroys `progresso` before the result is printed, so the progress
        // display and the final lines don't mix. `r` is declared outside it to outlive it.
        Progresso progresso(mensagens::kComparandoImagens);
        opcoes.progresso = progresso.mostrador();
        r = remendos::cria(o.original, o.modificada, saida, opcoes);
    }
    std::cout << formata(mensagens::kRemendoCriado,
                         {remendos::nomeDoFormato(r.formato), o.saida, contagem(r)})
              << '\n';
    escreveSomas(mensagens::kRotuloBase, o.original, r.somasDaOriginal);
    escreveSomas(mensagens::kRotuloResultado, o.modificada, r.somasDaModificada);
    return kSucesso;
}

// Applied or taken off: the sums of the image before, and of what came of it.
// In place, nothing is written without --sim: what the patch holds, and where it would go.
int aplicaOuDesfaz(const OpcoesAplicar& o, const Geral& geral, bool desfazendo) {
    const auto saida = saidaAplicada(o, geral);
    // An output file of its own leaves the image as it is, so it needs no --sim. In place without
    // --sim, the patch is still read for its count, so one that can't be read fails here too. The
    // preview goes to standard output, the hint to standard error, and kFalha tells a script that
    // nothing was written.
    if (!saida && !o.sim) {
        std::cout << formata(desfazendo ? mensagens::kDesfaria : mensagens::kAplicaria,
                             {o.remendo, o.imagem, contagem(remendos::le(o.remendo))})
                  << '\n';
        std::cerr << mensagens::kUseSim << '\n';
        return kFalha;
    }
    remendos::Resumo r;
    {
        Progresso progresso(desfazendo ? mensagens::kDesfazendoRemendo
                                       : mensagens::kAplicandoRemendo);
        // desfaz takes no destination: it works on the image itself. aplica gets `saida`, which is
        // empty for in place.
        r = desfazendo ? remendos::desfaz(o.imagem, o.remendo, true, progresso.mostrador())
                       : remendos::aplica(o.imagem, o.remendo, saida, true, progresso.mostrador());
    }
    // The file that now holds the result: the output when one was named, otherwise the image that
    // was changed.
    const std::string resultado = o.saida.value_or(o.imagem);
    std::cout << formata(desfazendo ? mensagens::kRemendoDesfeito : mensagens::kRemendoAplicado,
                         {o.remendo, resultado, contagem(r)})
              << '\n';
    // In place, `imagem` already holds the result by now, so the base sums have to come from `r`.
    // Reading the file again here would give the sums of the new contents under the base label.
    escreveSomas(mensagens::kRotuloBase, o.imagem, r.somasDaOriginal);
    escreveSomas(mensagens::kRotuloResultado, resultado, r.somasDaModificada);
    return kSucesso;
}

// These two wrappers give comando a handler with the signature it takes, and fix the direction.
int aplicar(const OpcoesAplicar& o, const Geral& geral) {
    return aplicaOuDesfaz(o, geral, false);
}
int desfazer(const OpcoesAplicar& o, const Geral& geral) {
    return aplicaOuDesfaz(o, geral, true);
}

// The keys in a fixed order: those of every format, then those of its own.
void infoJson(const remendos::Resumo& r) {
    // The line is written to standard output by the destructor, at the end of the function.
    Saida saida;
    std::string& s = saida.texto();
    s += "{\"formato\":", acrescentaJson(s, remendos::nomeDoFormato(r.formato));
    s += ",\"descricao\":", acrescentaJson(s, r.descricao);
    s += ",\"registros\":", saida.numero(r.registros);
    s += ",\"bytes\":", saida.numero(r.bytes);
    // Keys that belong to one format are left out for the others, not written as null, so a reader
    // should look at "formato" first.
    if (r.formato == remendos::Formato::Ppf) {
        // The conditional is evaluated before `+=`, so the whole choice is appended. The comma
        // then separates the key from the value.
        s += ",\"verificacao_de_bloco\":", s += r.verificacaoDeBloco ? "true" : "false";
        s += ",\"desfazer\":", s += r.desfazer ? "true" : "false";
        // legivelUtf8 runs before the JSON escaping, so a control character in the text reaches
        // the reader as a visible escape and not as the raw character.
        s += ",\"diz\":", acrescentaJson(s, legivelUtf8(r.diz));
    }
    if (r.formato == remendos::Formato::Bps) {
        s += ",\"tamanho_origem\":", saida.numero(r.tamanhoOrigem);
        s += ",\"tamanho_destino\":", saida.numero(r.tamanhoDestino);
        // The CRCs are written as hexadecimal strings, the sizes above as JSON numbers.
        s += ",\"crc_origem\":", acrescentaJson(s, somas::hex32(r.crcOrigem));
        s += ",\"crc_destino\":", acrescentaJson(s, somas::hex32(r.crcDestino));
    }
    s += "}\n";
}

int info(const OpcoesInfo& o, const Geral&) {
    // Read before the output form is chosen, so an unreadable patch fails alike with and without
    // --json.
    const remendos::Resumo r = remendos::le(o.remendo);
    if (o.json) {
        infoJson(r);
        return kSucesso;
    }
    // The details come last and are written as they are, with no line end added: the format
    // supplies its own.
    std::cout << formata(mensagens::kInfoFormato, {remendos::nomeDoFormato(r.formato)}) << '\n'
              << formata(mensagens::kInfoDescricao, {r.descricao}) << '\n'
              << formata(mensagens::kInfoConteudo, {contagem(r)}) << '\n'
              << remendos::formato(r.formato).detalhes(r);
    return kSucesso;
}

// Used by aplicar, desfazer and info, so that their help lists the same endings, taken from the
// registry.
CLI::Option* opcaoRemendo(CLI::App* c, std::string& remendo) {
    return opcaoArquivo(c, "REMENDO", remendo,
                        formata(mensagens::kAjudaRemendo, {junta(listas().principais, ", ")}),
                        true);
}

}  // namespace

void registraRemendos(Programa& programa) {
    CLI::App& g = *grupo(programa, "remendo",
                         formata(mensagens::kAjudaGrupoRemendo, {junta(listas().nomes, ", ")}),
                         mensagens::kExemploRemendo);

    auto c = std::make_shared<OpcoesCriar>();
    CLI::App* cc = comando(programa, g, "criar", mensagens::kAjudaCriarRemendo,
                           mensagens::kExemploCriarRemendo, c, criar);
    opcaoArquivo(cc, "ORIGINAL", c->original, mensagens::kAjudaOriginal, true);
    opcaoArquivo(cc, "MODIFICADA", c->modificada, mensagens::kAjudaModificada, true);
    // Required even with --formato: the name is where the patch goes, and also what the format is
    // guessed from when that option is missing.
    cc->add_option("-o,--saida", c->saida, std::string(mensagens::kAjudaSaidaRemendo))
        ->required()
        ->option_text("SAIDA");
    // Serves both as the text shown in the help and as the one given to `escolha`, so the two
    // can't drift apart.
    const std::string palavras = junta(listas().palavras, "|");
    // The transform replaces the typed word with its format before it is stored. Without the
    // option, `formato` stays empty.
    cc->add_option(
          "--formato", c->formato,
          formata(mensagens::kAjudaFormatoRemendo, {mensagens::enumera(listas().terminacoes)}))
        ->transform(escolha(listas().porPalavra, palavras))
        ->option_text(palavras);
    cc->add_option("--descricao", c->descricao, std::string(mensagens::kAjudaDescricao))
        ->option_text("DESCRICAO");
    cc->add_flag("--sem-desfazer", c->semDesfazer, std::string(mensagens::kAjudaSemDesfazer));
    // The file is checked while parsing, but its contents are read later, in criar.
    cc->add_option("--diz", c->diz, std::string(mensagens::kAjudaDiz))
        ->check(arquivoExistente())
        ->option_text("ARQUIVO");
    opcaoSobrescrever(cc, c->sobrescreve);

    // Each turn makes its own options object, so the two commands share no state.
    for (const bool aplicando : {true, false}) {
        auto a = std::make_shared<OpcoesAplicar>();
        CLI::App* ca = aplicando ? comando(programa, g, "aplicar", mensagens::kAjudaAplicar,
                                           mensagens::kExemploAplicar, a, aplicar)
                                 : comando(programa, g, "desfazer", mensagens::kAjudaDesfazer,
                                           mensagens::kExemploDesfazer, a, desfazer);
        opcaoImagem(ca, a->imagem);
        opcaoRemendo(ca, a->remendo);
        opcaoSim(ca, a->sim,
                 aplicando ? mensagens::kAjudaSimAplicar : mensagens::kAjudaSimDesfazer);
        // Undoing works in place, so desfazer ends its registration here, without an output or
        // --sobrescrever.
        if (!aplicando) continue;
        ca->add_option("-o,--saida", a->saida, std::string(mensagens::kAjudaSaidaAplicada))
            ->option_text("SAIDA");
        opcaoSobrescrever(ca, a->sobrescreve);
    }

    auto i = std::make_shared<OpcoesInfo>();
    CLI::App* ci =
        comando(programa, g, "info", mensagens::kAjudaInfo, mensagens::kExemploInfo, i, info);
    opcaoRemendo(ci, i->remendo);
    opcaoJson(ci, i->json);
}

}  // namespace cli
