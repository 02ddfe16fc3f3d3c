// The disc's files: arquivos, the ISO 9660 volume of the image.
#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "saida.h"

namespace cli {
namespace {

struct OpcoesArquivos {
    std::string imagem;
    bool json = false;
};

// The catalogue is not needed: the list comes from the image alone.
int arquivos(const OpcoesArquivos& o, const Geral&) {
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    imagem.abreParaLer();  // the image's own errors, and a journal, in their words
    imagem.fecha();
    const auto lista = disco::arquivos(o.imagem);
    // An image without a volume is an error, whereas a volume with an empty list prints just the
    // table's header, or nothing in JSON, and succeeds.
    if (!lista) throw funcoes::Erro(mensagens::formata(mensagens::kSemVolume, {o.imagem}));
    Saida saida;
    // This is the output's own buffer. The text appended to `s` and the numbers written through
    // `saida` form one row, so their order in the code is the order of the columns.
    std::string& s = saida.texto();
    if (!o.json) saida.cabecalho({"caminho", "lba", "tamanho", "inicio", "fim", "forma"});
    for (const disco::Arquivo& a : *lista) {
        if (o.json) {  // the keys in a fixed order
            s += "{\"caminho\":", acrescentaJson(s, legivelUtf8(a.caminho));
            s += ",\"lba\":", saida.numero(a.lba);
            s += ",\"tamanho\":", saida.numero(a.tamanho);
            s += ",\"inicio\":", saida.numero(a.inicio);
            s += ",\"fim\":", saida.numero(a.fim);
            s += ",\"form2\":", s += a.form2 ? "true" : "false";
            s += "}\n";
        } else {
            s += legivelUtf8(a.caminho), s += '\t';
            saida.numero(a.lba), s += '\t';
            saida.numero(a.tamanho), s += '\t';
            saida.numero(a.inicio), s += '\t';
            saida.numero(a.fim), s += '\t';
            // The table gives the form as a number, 2 or 1, where the JSON gives a boolean.
            s += a.form2 ? "2" : "1", s += '\n';
        }
        // Comes after the line break, once the row is whole.
        saida.linhaConcluida();
    }
    return kSucesso;
}

}  // namespace

void registraDisco(Programa& programa) {
    // Shared with the command's callback, which keeps the options alive until the command runs.
    auto o = std::make_shared<OpcoesArquivos>();
    CLI::App* c = comando(programa, "arquivos", mensagens::kAjudaArquivos,
                          mensagens::kExemploArquivos, o, arquivos);
    opcaoImagem(c, o->imagem);
    opcaoJson(c, o->json);
}

}  // namespace cli
