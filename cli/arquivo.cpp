// Whole files of the disc: arquivo extrair, arquivo substituir, arquivo desfazer.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "progresso.h"
#include "saida.h"
#include "trabalho/arquivos_do_disco.h"

namespace cli {
namespace {

using mensagens::formata;
namespace add = arquivos_do_disco;

struct OpcoesExtrair {
    std::string imagem, caminho, saida;
    bool bruto = false;
    bool sobrescreve = false;
};

struct OpcoesSubstituir {
    std::string imagem, caminho, novo;
    bool sim = false;
    bool limpar = false;
    bool corrigir = false;
    // The list as typed; empty means that no reference was chosen by number.
    std::string referencias;
    std::int64_t limite = add::Opcoes{}.limiteDasReferencias;
};

struct OpcoesDesfazer {
    std::string imagem, caminho;
    bool sim = false;
};

// "1,3,4" as indexes from 0; nothing for a list that is not one.
std::optional<std::vector<std::size_t>> numeros(const std::string& lista) {
    std::vector<std::size_t> saida;
    std::size_t p = 0;
    // The <= lets a last, empty part be seen, so both an empty text and a trailing comma such as
    // "1," are refused rather than ignored.
    while (p <= lista.size()) {
        const std::size_t fim = std::min(lista.find(',', p), lista.size());
        const std::string parte = lista.substr(p, fim - p);
        // Nine digits at most keep std::stoul within range, and the digit check before it keeps it
        // from throwing or accepting a sign. Zero is refused because the list counts from 1 and
        // the subtraction below would wrap around.
        if (parte.empty() || parte.size() > 9 ||
            parte.find_first_not_of("0123456789") != std::string::npos || std::stoul(parte) == 0)
            return std::nullopt;
        // "1,3,4" becomes 0, 2, 3. Order and repeated numbers are kept as given.
        saida.push_back(std::stoul(parte) - 1);
        p = fim + 1;
    }
    return saida;
}

// The image, open to be written with --sim, and only to be read without it.
void abre(funcoes::ArquivoIso& imagem, const std::string& caminho, bool sim) {
    imagem.atribui(caminho);
    if (sim)
        imagem.abre();
    else
        imagem.abreParaLer();
}

// substituir dereferences the result of numeros without looking, so this check has to come before
// it. An empty text is let through, as it means that the option was not given.
void validaSubstituir(const OpcoesSubstituir& o) {
    if (!o.referencias.empty() && !numeros(o.referencias))
        throw CLI::ValidationError(formata(mensagens::kListaDeReferenciasInvalida, {o.referencias}));
}

// The destination is prepared first, with the image named as an input, and written last. A path
// that is not found or a read that throws therefore ends the command before gravaInteiro is
// reached. The whole file is held in memory in between.
int extrair(const OpcoesExtrair& o, const Geral& geral) {
    const arquivo::Destino destino =
        cli::destino(geral, o.saida, o.sobrescreve, {arquivo::entrada(o.imagem)});
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    const disco::Arquivo a = add::localiza(o.imagem, o.caminho);
    const std::string bytes = add::conteudo(imagem, a, o.bruto);
    imagem.fecha();
    arquivo::gravaInteiro(destino, bytes);
    std::cerr << formata(mensagens::kArquivoExtraido,
                         {legivelUtf8(a.caminho), std::to_string(bytes.size()), o.saida})
              << '\n';
    return kSucesso;
}

// Runs in a fixed order: settle what is pending, plan, show the plan, and only then write. The run
// without --sim goes through the same planning and printing, so what it shows comes from the same
// code that prepares the real change.
int substituir(const OpcoesSubstituir& o, const Geral& geral) {
    // Read before the image is opened, so an unreadable replacement stops the command with the
    // image untouched.
    const std::string novo = arquivo::conteudo(o.novo);
    funcoes::ArquivoIso imagem;
    abre(imagem, o.imagem, o.sim);
    add::Opcoes opcoes;
    opcoes.limpar = o.limpar;
    opcoes.limiteDasReferencias = o.limite;
    // A replacement before this one that was left pending is settled first.
    if (const auto p = add::pendencia(imagem, geral.catalogo)) {
        std::cout << formata(p->chegou ? mensagens::kPendenteChegou : mensagens::kPendenteNaoChegou,
                             {legivelUtf8(p->desfazimento.registro.caminho),
                              std::string(o.sim ? mensagens::kPendenteAcertado
                                                : mensagens::kPendenteAcertaria)})
                  << '\n';
        // Settling comes before planeja, so that the plan is made on the settled image. Without
        // --sim the pending replacement is only reported, in words that say what would be done.
        if (o.sim) add::resolve(imagem, *p, geral.catalogo);
    }
    const add::Plano plano = add::planeja(imagem, o.caminho, novo, geral.catalogo, opcoes);

    // The references to correct: those chosen, or the strong ones.
    std::vector<std::size_t> escolhidas;
    // A list given by number wins over --corrigir-referencias: with both, only the numbered ones
    // are corrected. With neither option, escolhidas stays empty and the references are listed but
    // left as they are.
    if (!o.referencias.empty())
        escolhidas = *numeros(o.referencias);
    else if (o.corrigir)
        for (std::size_t i = 0; i < plano.referencias.size(); ++i)
            if (plano.referencias[i].forte()) escolhidas.push_back(i);

    const disco::Arquivo& a = plano.arquivo;
    const std::string caminho = legivelUtf8(a.caminho);
    // A file that moves is reported with its new LBA and the image's size before and after; one
    // that stays needs only its sizes, its sectors and its present LBA.
    if (plano.move)
        std::cout << formata(mensagens::kSubstituiriaMudando,
                             {caminho, std::to_string(plano.novoTamanho),
                              std::to_string(plano.setoresDepois), std::to_string(a.tamanho),
                              std::to_string(plano.setoresAntes), std::to_string(a.lba),
                              std::to_string(plano.novoLba), std::to_string(plano.tamanhoDaImagem),
                              std::to_string(plano.novoTamanhoDaImagem)})
                  << '\n';
    else
        std::cout << formata(mensagens::kSubstituiriaNoLugar,
                             {caminho, std::to_string(plano.novoTamanho),
                              std::to_string(plano.setoresDepois), std::to_string(a.tamanho),
                              std::to_string(plano.setoresAntes), std::to_string(a.lba)})
                  << '\n';
    // Only the changed slots get a line of their own; the summary after the loop gives the total
    // and this count.
    std::size_t mudados = 0;
    for (const add::Espaco& e : plano.espacos) {
        if (!e.mudou) continue;
        ++mudados;
        std::cout << formata(mensagens::kEspacoMudou,
                             {std::to_string(e.offset), std::to_string(e.tamanho),
                              std::to_string(e.deslocamento)})
                  << '\n';
    }
    // How far the slots travel with the file, in bytes: from LBA 200 to 1000 it is 800 times
    // kTamanhoSetor. It is shown only when the file moves and has slots.
    const std::int64_t deslocamento = (plano.novoLba - a.lba) * funcoes::kTamanhoSetor;
    std::cout << formata(mensagens::kEspacosDoArquivo,
                         {std::to_string(plano.espacos.size()), std::to_string(mudados),
                          plano.move && !plano.espacos.empty()
                              ? formata(mensagens::kEspacosVaoJunto,
                                        {"+" + std::to_string(deslocamento)})
                              : std::string()})
              << '\n';
    if (plano.move && plano.referencias.empty()) std::cout << mensagens::kSemReferencias << '\n';
    // The numbers printed here start at 1 and are the ones --referencias takes: the line numbered
    // 3 is index 2, which is what numeros makes of a typed 3. A change to this numbering must be
    // made in both places.
    for (std::size_t i = 0; i < plano.referencias.size(); ++i) {
        const add::Referencia& r = plano.referencias[i];
        const bool corrigida =
            std::find(escolhidas.begin(), escolhidas.end(), i) != escolhidas.end();
        // The offset of the size is dereferenced only for a strong reference, so forte() must hold
        // only when that offset is present.
        const std::string tamanho =
            r.forte() ? formata(mensagens::kReferenciaComTamanho,
                                {std::to_string(*r.deslocamentoDoTamanho),
                                 std::to_string(r.larguraDoTamanho),
                                 std::string(add::nome(r.unidade))})
                      : std::string();
        std::cout << formata(mensagens::kReferencia,
                             {std::to_string(i + 1), legivelUtf8(r.arquivo),
                              std::to_string(r.deslocamento), std::string(add::nome(r.forma)),
                              tamanho,
                              corrigida ? std::string(mensagens::kReferenciaCorrigida)
                                        : std::string()})
                  << '\n';
    }
    // Told before the --sim check, so the dry run also warns that this replacement would leave no
    // record.
    if (!plano.registra) avisa(formata(mensagens::kSemRegistroDaSubstituicao, {geral.catalogo}));
    // The dry run ends here, before substitui. It returns failure, so a script that forgot --sim
    // does not take the plan for a finished replacement.
    if (!o.sim) {
        std::cerr << mensagens::kUseSim << '\n';
        return kFalha;
    }
    // Declared outside the block because the block exists to end the life of progresso: its
    // destructor runs before the closing lines are printed, while the result is still needed after
    // it.
    add::Feita feita;
    {
        Progresso progresso(mensagens::kSubstituindoArquivo);
        // Set only now, so planeja above ran without a progress display.
        opcoes.progresso = progresso.mostrador();
        feita = add::substitui(imagem, plano, novo, geral.catalogo, opcoes, escolhidas);
    }
    imagem.fecha();
    std::cout << formata(mensagens::kArquivoSubstituido,
                         {caminho, o.imagem, std::to_string(feita.setores)})
              << '\n';
    // A warning here accompanies a replacement that was made; it does not change the exit code.
    if (!feita.aviso.empty()) avisa(feita.aviso);
    if (plano.move) std::cout << mensagens::kImagemCresceu << '\n';
    return kSucesso;
}

int desfazer(const OpcoesDesfazer& o, const Geral& geral) {
    funcoes::ArquivoIso imagem;
    abre(imagem, o.imagem, o.sim);
    // The plan comes from the record kept in the catalogue, so the command needs no copy of the
    // old file from the user.
    const add::Desfazimento d = add::planejaDesfazer(imagem, o.caminho, geral.catalogo);
    const substituicoes::Registro& r = d.registro;
    const std::string caminho = legivelUtf8(r.caminho);
    // The last number is how many slots go back with the file. A displacement of 0 means that they
    // never moved, so 0 is shown even when the record lists some.
    std::cout << formata(mensagens::kDesfariaSubstituicao,
                         {caminho, std::to_string(d.voltam.size()), std::to_string(r.lba),
                          std::to_string(r.tamanho), std::to_string(r.tamanhoDaImagem),
                          std::to_string(r.deslocamento != 0 ? r.espacos.size() : 0)})
              << '\n';
    if (d.jaVoltou) std::cout << mensagens::kJaVoltou << '\n';
    // As in substituir, without --sim the plan has been shown and the command ends with failure
    // before desfaz is called.
    if (!o.sim) {
        std::cerr << mensagens::kUseSim << '\n';
        return kFalha;
    }
    add::desfaz(imagem, d, geral.catalogo);
    // Closed before file_size below reads the size by path, so the size reported is that of the
    // finished file.
    imagem.fecha();
    std::cout << formata(mensagens::kSubstituicaoDesfeita,
                         {caminho, o.imagem, std::to_string(d.voltam.size()),
                          std::to_string(std::filesystem::file_size(o.imagem))})
              << '\n';
    return kSucesso;
}

}  // namespace

// The three commands bind their options to structs filled during the parse. Only substituir passes
// a validation function too, since the form of its reference list is not something the option
// itself checks.
void registraArquivo(Programa& programa) {
    CLI::App& g = *grupo(programa, "arquivo", mensagens::kAjudaGrupoArquivo,
                         mensagens::kExemploGrupoArquivo);

    auto e = std::make_shared<OpcoesExtrair>();
    CLI::App* ce = comando(programa, g, "extrair", mensagens::kAjudaExtrair,
                           mensagens::kExemploExtrair, e, extrair);
    opcaoImagem(ce, e->imagem);
    opcaoArquivo(ce, "CAMINHO", e->caminho, mensagens::kAjudaCaminhoNoDisco);
    opcaoArquivo(ce, "SAIDA", e->saida, mensagens::kAjudaSaidaExtraida);
    ce->add_flag("--bruto", e->bruto, std::string(mensagens::kAjudaSetoresBrutos));
    opcaoSobrescrever(ce, e->sobrescreve);

    auto s = std::make_shared<OpcoesSubstituir>();
    CLI::App* cs = comando(programa, g, "substituir", mensagens::kAjudaSubstituir,
                           mensagens::kExemploSubstituir, s, substituir, validaSubstituir);
    opcaoImagem(cs, s->imagem);
    opcaoArquivo(cs, "CAMINHO", s->caminho, mensagens::kAjudaCaminhoNoDisco);
    opcaoArquivo(cs, "NOVO", s->novo, mensagens::kAjudaArquivoSubstituto, true);
    opcaoSim(cs, s->sim, mensagens::kAjudaSimSubstituir);
    cs->add_flag("--limpar", s->limpar, std::string(mensagens::kAjudaLimpar));
    cs->add_flag("--corrigir-referencias", s->corrigir,
                 std::string(mensagens::kAjudaCorrigirReferencias));
    cs->add_option("--referencias", s->referencias, std::string(mensagens::kAjudaReferencias))
        ->option_text("LISTA");
    // A limit not given on the command line keeps the default of add::Opcoes, taken over in the
    // struct; negative values are refused while parsing.
    cs->add_option("--limite-referencias", s->limite,
                   std::string(mensagens::kAjudaLimiteReferencias))
        ->check(CLI::NonNegativeNumber)
        ->option_text("BYTES");

    auto d = std::make_shared<OpcoesDesfazer>();
    CLI::App* cd = comando(programa, g, "desfazer", mensagens::kAjudaDesfazerArquivo,
                           mensagens::kExemploDesfazerArquivo, d, desfazer);
    opcaoImagem(cd, d->imagem);
    opcaoArquivo(cd, "CAMINHO", d->caminho, mensagens::kAjudaCaminhoNoDisco);
    opcaoSim(cd, d->sim, mensagens::kAjudaSimDesfazerArquivo);
}

}  // namespace cli
