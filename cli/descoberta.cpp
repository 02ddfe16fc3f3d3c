// Finding text to build a catalogue from: descobrir.
#include <filesystem>
#include <iostream>

#include "base/cp1252.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "progresso.h"
#include "saida.h"
#include "texto/codec.h"
#include "texto/descoberta.h"
#include "texto/kana.h"
#include "trabalho/espacos.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesDescobrir {
    std::string imagem;
    // Left empty, both kinds are sought; "0" or "1" limits the scan to that kind.
    std::optional<std::string> tipo;
    std::optional<int> minimo;
    std::vector<std::string> arquivos;
    bool json = false;
    bool gravar = false;
    bool tudo = false;  // with --gravar, the unlikely finds too
};

// One find as a line: the keys of listar, its text read through the catalogue's `tabelas`.
// Written on the scanning threads: it only reads what it is given.
std::string linha(const descoberta::Achado& a, const std::optional<disco::Mapa>& mapa,
                  const funcoes::TabelasDoCodec& tabelas, bool json) {
    // The find's bytes can run past its text, so only the first `bytesDoTexto` of them are
    // decoded, while `tamanho` goes out as the size of the slot.
    std::u16string lido;
    funcoes::decodifica(a.bytes.substr(0, a.bytesDoTexto), a.tipo, lido, tabelas);
    const std::u16string texto = kana::comKanaReal(lido);
    // The place stays empty without a map, and its `arquivo` may be null with one; the two file
    // fields are then left out of the row, even under the header that names them.
    const disco::Mapa::Lugar lugar = mapa ? mapa->doEspaco(a.offset) : disco::Mapa::Lugar{};
    std::string s;
    if (json) {
        s += "{\"offset\":", acrescentaNumero(s, a.offset);
        s += ",\"tipo\":\"", s += a.tipo == 1 ? '1' : '0', s += '"';
        s += ",\"tamanho\":", acrescentaNumero(s, a.tamanho);
        s += ",\"texto\":", acrescentaJson(s, cp1252::utf16ParaUtf8(texto));
        s += a.provavel ? ",\"provavel\":true" : ",\"provavel\":false";
        if (lugar.arquivo) {
            s += ",\"arquivo\":", acrescentaJson(s, legivelUtf8(lugar.arquivo->caminho));
            s += ",\"deslocamento\":", acrescentaNumero(s, lugar.deslocamento);
        }
        s += "}\n";
    } else {
        acrescentaNumero(s, a.offset), s += '\t';
        s += a.tipo == 1 ? '1' : '0', s += '\t';
        acrescentaNumero(s, a.tamanho), s += '\t';
        s += legivel(texto);
        if (lugar.arquivo) {
            s += '\t', s += legivelUtf8(lugar.arquivo->caminho), s += '\t';
            acrescentaNumero(s, lugar.deslocamento);
        }
        s += '\n';
    }
    return s;
}

// The scan, each find not yet in the catalogue printed as it comes and, with --gravar, added
// to it at the end in one transaction.
int descobrir(const OpcoesDescobrir& o, const Geral& geral) {
    // The image stays open through the whole scan, which reads from this object, and is closed
    // before the catalogue is changed.
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();
    // A volume is optional: without a map the scan gets no file list, the header has four columns
    // and the finds carry positions only.
    const std::optional<disco::Mapa> mapa = disco::mapaDe(o.imagem, avisa);
    std::optional<std::vector<disco::Arquivo>> arquivos =
        mapa ? std::optional(mapa->arquivos()) : std::nullopt;
    // Without a catalogue there is nothing to skip; --gravar needs one.
    const bool temCatalogo = o.gravar || std::filesystem::exists(geral.catalogo);
    espacos::Ocupacao ocupacao =
        temCatalogo ? espacos::Ocupacao::doCatalogo(geral.catalogo) : espacos::Ocupacao();
    // Its control codes go on across a dialogue's codes, and its tables read the finds.
    const funcoes::TabelasDoCodec tabelas = std::filesystem::exists(geral.catalogo)
                                                ? catalogo::tabelasDoCodec(geral.catalogo)
                                                : funcoes::TabelasDoCodec();

    descoberta::Opcoes opcoes;
    // Without --tipo both flags are true. With "1", `byteSimples` is false and `duploByte` is
    // true, so only the double-byte kind is sought.
    opcoes.byteSimples = !o.tipo || *o.tipo == "0";
    opcoes.duploByte = !o.tipo || *o.tipo == "1";
    opcoes.minimo = o.minimo;
    opcoes.arquivos = o.arquivos;
    opcoes.codigos = tabelas.codigos;
    // The row is built here, with the find, and reaches the receiver below as `a.linha`, which is
    // appended as it is. The lambda holds references to `mapa`, `tabelas` and `o`, so they must
    // outlive the scan.
    opcoes.formata = [&](const descoberta::Achado& a) { return linha(a, mapa, tabelas, o.json); };
    std::vector<espacos::Acrescimo> novos;
    std::size_t encontrados = 0, ignorados = 0, improvaveis = 0;
    {
        // The output and the progress display end with this block, before the catalogue is written
        // and the summary goes to standard error.
        Saida saida;
        if (!o.json)
            mapa
                ? saida.cabecalho({"offset", "tipo", "tamanho", "texto", "arquivo", "deslocamento"})
                : saida.cabecalho({"offset", "tipo", "tamanho", "texto"});
        Progresso progresso(mensagens::kProcurandoTextos);
        descoberta::procura(
            imagem, arquivos, opcoes,
            [&](const descoberta::Achado& a) {
                // The test takes the find's whole size, not just its first byte. A find in
                // conflict is counted and dropped before it is printed or kept for --gravar.
                if (ocupacao.conflito(a.offset, a.tamanho, false)) {
                    ++ignorados;
                    return;
                }
                ++encontrados;
                improvaveis += !a.provavel;
                saida.texto() += a.linha;
                saida.linhaConcluida();
                // Unlikely finds are printed either way but kept only with --tudo. Of 10 finds
                // with 3 unlikely, --gravar alone keeps 7 in `novos` and the summary tells of the
                // other 3.
                if (o.gravar && (a.provavel || o.tudo))
                    novos.push_back(
                        {{static_cast<std::int32_t>(a.offset), a.tipo == 1 ? "1" : "0", a.tamanho},
                         a.bytes});
            },
            progresso.mostrador());
    }
    imagem.fecha();
    if (o.gravar) {
        // Slots left out at this stage are added to those skipped in the scan: 5 skipped there and
        // 2 here are reported as 7.
        const espacos::Resultado r = espacos::acrescenta(geral.catalogo, novos, true);
        std::cerr << formata(mensagens::kDescobertosGravados,
                             {std::to_string(r.acrescentados), geral.catalogo,
                              std::to_string(ignorados + r.ignorados)})
                  << '\n';
        if (improvaveis > 0 && !o.tudo)
            std::cerr << formata(mensagens::kImprovaveisNaoGravados, {std::to_string(improvaveis)})
                      << '\n';
    } else {
        std::cerr << formata(mensagens::kDescobertos,
                             {std::to_string(encontrados), std::to_string(ignorados)})
                  << '\n';
        if (improvaveis > 0)
            std::cerr << formata(mensagens::kDescobertosImprovaveis, {std::to_string(improvaveis)})
                      << '\n';
    }
    // Finding nothing is a success too; failures leave as exceptions.
    return kSucesso;
}

}  // namespace

void registraDescoberta(Programa& programa) {
    // The parser writes into the fields of `o` through references, and the callback made by
    // `comando` holds a share of it, so the options outlive this method and are still there when
    // the command runs.
    auto o = std::make_shared<OpcoesDescobrir>();
    CLI::App* c = comando(programa, "descobrir", mensagens::kAjudaDescobrir,
                          mensagens::kExemploDescobrir, o, descobrir);
    opcaoImagem(c, o->imagem);
    // The map takes each value to itself, so that `descobrir` can compare the result with "0" and
    // "1" directly.
    c->add_option("--tipo", o->tipo, std::string(mensagens::kAjudaTipoProcurado))
        ->transform(escolha(std::map<std::string, std::string>{{"0", "0"}, {"1", "1"}}, "0|1"))
        ->option_text("0|1");
    c->add_option("--minimo", o->minimo, std::string(mensagens::kAjudaMinimo))
        ->check(inteiroDesde(1))
        ->option_text("N");
    // One value for each use of the option keeps it from swallowing the words that follow, and
    // TakeAll keeps the repeated uses: `--arquivo A --arquivo B` gives both A and B.
    c->add_option("--arquivo", o->arquivos, std::string(mensagens::kAjudaArquivoProcurado))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("CAMINHO");
    opcaoJson(c, o->json);
    c->add_flag("--gravar", o->gravar, std::string(mensagens::kAjudaGravarDescobertos));
    c->add_flag("--tudo", o->tudo, std::string(mensagens::kAjudaTudoDescoberto));
}

}  // namespace cli
