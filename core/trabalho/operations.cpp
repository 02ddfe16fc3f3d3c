#include "trabalho/operations.h"

#include <exception>
#include <functional>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/tabelas.h"
#include "disco/imagem.h"
#include "texto/codec.h"
#include "trabalho/blocos.h"
#include "trabalho/gravacoes_em_espera.h"
#include "trabalho/verificacao.h"

namespace operacoes {
namespace {

using verificacao::defeitoDoEspaco;
using verificacao::defeitoDoHex;

using funcoes::arqiso;
using funcoes::Erro;

constexpr std::size_t kProblemasMostrados = 20;

// The busy cursor for the length of a pass, taken back on every way out.
class CursorOcupado {
public:
    explicit CursorOcupado(Janela& janela) : janela_(janela) { janela_.cursorOcupado(true); }
    ~CursorOcupado() { janela_.cursorOcupado(false); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;

private:
    Janela& janela_;
};

// The rows of a list rebuild, handed to the window a block at a time and at the end, also when
// the rebuild ends in an error: the list then holds the rows read so far.
class LinhasNovas {
public:
    explicit LinhasNovas(Janela& janela) : janela_(janela) {}
    ~LinhasNovas() { entrega(); }
    LinhasNovas(const LinhasNovas&) = delete;
    LinhasNovas& operator=(const LinhasNovas&) = delete;
    void acrescenta(std::u16string linha) {
        linhas_.push_back(std::move(linha));
        if (linhas_.size() == kBloco) entrega();
    }

private:
    static constexpr std::size_t kBloco = 4096;
    void entrega() {
        janela_.acrescentaLinhas(std::move(linhas_));
        linhas_.clear();
    }

    Janela& janela_;
    std::vector<std::u16string> linhas_;
};

// `mensagem` followed by the first of `linhas`, one a line, and how many more there are.
std::string comAsPrimeiras(std::string mensagem, const std::vector<std::string>& linhas) {
    for (std::size_t k = 0; k < linhas.size() && k < kProblemasMostrados; ++k)
        mensagem += "\n" + linhas[k];
    if (linhas.size() > kProblemasMostrados)
        mensagem +=
            "\n" + mensagens::formata(mensagens::kMaisProblemas,
                                      {std::to_string(linhas.size() - kProblemasMostrados)});
    return mensagem;
}

// With the catalogue's control codes, whether a translation keeps the codes of the game's own
// bytes for its slot (Orig), as `verificar` checks it: a game misbehaves without them. Without
// the table it reads nothing and finds nothing. Offsets are asked in ascending order.
class ConferenciaDeCodigos {
public:
    explicit ConferenciaDeCodigos(catalogo::Catalogo& catalogo) : catalogo_(catalogo) {
        if (catalogo.tabelas().codigos.ativa()) originais_.emplace(catalogo.ADOQuery1().arquivo());
    }
    // The warning for the translation `texto` of kind `tipo` at `offset`, or nothing.
    std::optional<std::string> aviso(std::int32_t offset, const std::string& texto,
                                     std::uint8_t tipo) {
        if (!originais_) return std::nullopt;
        const std::optional<std::string> original = originais_->de(offset);
        const std::optional<std::string> bytes =
            original ? funcoes::bytesDoHex(*original) : std::nullopt;
        if (!bytes) return std::nullopt;  // no original known: nothing to keep
        const auto diferentes =
            verificacao::codigosDiferentes(texto, *bytes, tipo, catalogo_.tabelas());
        return diferentes ? std::optional(verificacao::oque(*diferentes)) : std::nullopt;
    }

private:
    catalogo::Catalogo& catalogo_;
    std::optional<catalogo::OriginaisEmOrdem> originais_;
};

// The writes of a pass that go to the journal in one batch: what they overwrite and what they
// write reach it, synced, before any of them is made. A pass of more writes goes in batches,
// so that what the journal holds in memory does not grow with them.
constexpr std::size_t kGravacoesPorLote = 8192;

// Every write of `gravacoes` in one pass, all or nothing.
void gravaEmLotes(GravacoesEmEspera& gravacoes) {
    funcoes::Passagem passagem(arqiso);
    bool noLote = false;
    try {
        gravacoes.emLotes(kGravacoesPorLote, [&](const GravacoesEmEspera::Lote& lote) {
            noLote = true;
            funcoes::gravaLoteIso(lote);
            noLote = false;
        });
    } catch (...) {
        if (noLote) throw;  // the image's own failures end the pass as every pass ends
        // The writes could not be read back: the batches written go back, and the error says so.
        arqiso.falhaNaPassagem(std::current_exception());
    }
    passagem.conclui();
}

// What a check of every entry finds: the writes, or the problems that stop them all.
struct Plano {
    // The slots' writes, then the blocks' (their areas and pointers), each checked.
    GravacoesEmEspera gravacoes;
    std::size_t espacos = 0;  // the slots' writes
    std::vector<std::string> problemas;
    std::size_t semTraducao = 0;          // entries left as they are: not translated yet
    std::vector<std::string> avisos;      // written all the same
    std::size_t traduzidosNosBlocos = 0;  // the slots of the blocks translated
    std::string bytes;                    // of the write being planned

    void problema(const std::string& onde, const std::string& oque) {
        problemas.push_back(onde + ": " + oque);
    }

    // Refuses the pass with one message that lists the problems, or does nothing.
    void exigeSemProblemas() const {
        if (problemas.empty()) return;
        throw Erro(comAsPrimeiras(
            mensagens::formata(mensagens::kPassagemRecusada, {std::to_string(problemas.size())}),
            problemas));
    }

    // Every write in one pass.
    void grava() {
        if (!gravacoes.vazia()) gravaEmLotes(gravacoes);
    }

    std::size_t espacosGravados() const { return espacos + traduzidosNosBlocos; }

    // Plans the write of the checked hex byte string `hex` at `posicao`, padded to `tamanho`
    // bytes.
    void acrescenta(std::int32_t posicao, const std::string& hex, std::int32_t tamanho,
                    const catalogo::Configuracoes& configuracoes) {
        funcoes::converteHex(hex, bytes);
        if (static_cast<std::int64_t>(bytes.size()) < tamanho)
            bytes.resize(static_cast<std::size_t>(tamanho),
                         configuracoes.preencheEspacos() ? ' ' : '\0');
        gravacoes.acrescenta(posicao, bytes);
    }

    // A write of the blocks at raw `posicao`, checked against the image as a slot is.
    void acrescentaDoBloco(std::int64_t posicao, const std::string& dados) {
        const auto onde = [&] {
            return mensagens::formata(mensagens::kNaPosicao, {std::to_string(posicao)});
        };
        const auto tamanho = static_cast<std::int32_t>(dados.size());
        if (posicao > INT32_MAX) {
            problema(onde(), verificacao::oque(
                                 verificacao::alemDoFim(posicao, tamanho, arqiso.tamanho())));
        } else if (auto defeito =
                       defeitoDoEspaco(arqiso, static_cast<std::int32_t>(posicao), tamanho)) {
            problema(onde(), verificacao::oque(*defeito));
        } else {
            gravacoes.acrescenta(static_cast<std::int32_t>(posicao), dados);
        }
    }

    // After every entry: the writes of the blocks that got texts, or why they cannot be made.
    void planejaBlocos(const blocos::Plano& plano, const catalogo::Configuracoes& configuracoes) {
        std::vector<blocos::Escrita> escritas;
        plano.planeja(configuracoes.preencheEspacos() ? ' ' : '\0', escritas, problemas);
        if (!escritas.empty() && !arqiso.aberto()) arqiso.abre();
        for (const blocos::Escrita& e : escritas)
            acrescentaDoBloco(e.posicao, e.bytes);
    }

    // Every stored pointer back to its original bytes, each checked as a slot is.
    void acrescentaOriginais(const std::vector<ponteiros::Registro>& ponteiros) {
        if (!ponteiros.empty() && !arqiso.aberto()) arqiso.abre();
        for (const ponteiros::Registro& p : ponteiros) {
            if (auto ruim = defeitoDoHex(p.original)) {
                problema(mensagens::formata(mensagens::kNaPosicao, {std::to_string(p.posicao)}),
                         verificacao::oque(*ruim));
                continue;
            }
            funcoes::converteHex(p.original, bytes);
            acrescentaDoBloco(p.posicao, bytes);
        }
    }
};

// An entry by its row of the list (counted from 0, as "Traduz Este" counts it) and its Offset.
std::string ondeEsta(std::size_t indice, const std::optional<std::int64_t>& offset) {
    return offset ? mensagens::formata(mensagens::kNaLinhaEPosicao,
                                       {std::to_string(indice), std::to_string(*offset)})
                  : mensagens::formata(mensagens::kNaLinhaDaLista, {std::to_string(indice)});
}

}  // namespace

void preenche(std::string& hex, int tamanho, const catalogo::Configuracoes& configuracoes) {
    const long faltam = static_cast<long>(tamanho) - static_cast<long>(hex.size() / 2);
    if (faltam <= 0) return;
    const std::size_t antes = hex.size();
    hex.resize(antes + 2 * static_cast<std::size_t>(faltam), '0');
    if (configuracoes.preencheEspacos())
        for (std::size_t k = antes; k < hex.size(); k += 2)
            hex[k] = '2';
}

Operacoes::Operacoes(catalogo::Catalogo& catalogo, const catalogo::Configuracoes& configuracoes,
                     Janela& janela)
    : catalogo_(catalogo), configuracoes_(configuracoes), janela_(janela) {}

bool Operacoes::abreIso() {
    const std::optional<std::string> nome =
        janela_.escolheImagem(std::string(mensagens::kFiltroIso));
    if (!nome) return false;
    janela_.preparaLista();
    arqiso.atribui(*nome);
    arqiso.abre();
    janela_.defineStatus(
        mensagens::formata(mensagens::kTrabalhandoCom, {*nome, std::to_string(arqiso.tamanho())}));
    carregalista();
    arqiso.fecha();
    janela_.habilitaGravacao();
    janela_.selecionaLinha(0);
    escolheLinha();
    // A table without entries has no row to show: the field keeps its text, and the preview and
    // the bytes left are drawn for it all the same, as the end of every opening draws them.
    if (janela_.linhaSelecionada() < 0) janela_.mostraTraducao(janela_.textoDaEdicao());
    return true;
}

void Operacoes::carregalista() {
    catalogo::Consulta& tabela = catalogo_.ADOQuery1();
    tabela.primeiro();
    janela_.limpaLista();
    LinhasNovas linhas(janela_);
    // A text of a block is shown where the game finds it now.
    const blocos::Plano doBloco(tabela.arquivo());
    std::string bytes;
    std::u16string texto;
    for (; !tabela.fim(); tabela.proximo()) {
        const std::int32_t tamanho = catalogo_.tamanhoAtual();
        doBloco.leEspaco(arqiso, catalogo_.offsetAtual(), tamanho, bytes);
        funcoes::decodifica(bytes, catalogo_.tipoComoVerdade(), texto, catalogo_.tabelas());
        linhas.acrescenta(std::move(texto));
    }
}

void Operacoes::escolheLinha() {
    const int linha = janela_.linhaSelecionada();
    if (linha < 0) return;
    catalogo_.posiciona(linha);
    janela_.mostraTraducao(catalogo_.textoAtual());
}

void Operacoes::traduzEste() {
    const int linha = janela_.linhaSelecionada();
    if (linha < 0) throw Erro(std::string(mensagens::kNenhumaLinha));
    if (configuracoes_.confirmaUm() && !janela_.confirma(std::string(mensagens::kConfirmacao),
                                                         std::string(mensagens::kConfirmaGravacao)))
        return;
    // A closed table fails here, in its own words. After a switch to a shorter table a row can
    // stand for no entry: writing it into the last one would put the text into a slot that
    // the user did not choose.
    catalogo_.posiciona(linha);
    if (static_cast<std::size_t>(linha) >= catalogo_.ADOQuery1().registros())
        throw Erro(mensagens::formata(mensagens::kLinhaSemEntrada, {std::to_string(linha)}));
    const std::uint8_t tipo = catalogo_.tipoIgualA1();
    const std::int32_t tamanho = catalogo_.tamanhoAtual();
    const std::int32_t offset = catalogo_.offsetAtual();
    const std::string texto = janela_.textoDaEdicao();
    if (blocos::Plano doBloco(catalogo_.ADOQuery1().arquivo()); doBloco.blocoDe(offset)) {
        gravaOBloco(doBloco, linha);
        return avisaCodigosDe(linha, offset, texto, tipo);
    }
    std::string hex;
    funcoes::codifica(texto, tipo, hex, catalogo_.tabelas());
    const auto bytes = static_cast<std::int64_t>(hex.size() / 2);
    // A slot of no size (or a negative one) takes an empty text: nothing is written.
    if (bytes > std::max(tamanho, 0))
        throw Erro(mensagens::formata(
            mensagens::kTraducaoLonga, {mensagens::bytes(bytes), std::to_string(bytes - tamanho),
                                        mensagens::osBytes(tamanho)}));
    preenche(hex, tamanho, configuracoes_);
    arqiso.abre();
    funcoes::Passagem passagem(arqiso);
    funcoes::gravaiso(offset, hex);
    passagem.conclui();
    janela_.mostraConclusao();
    catalogo_.posiciona(linha);
    std::string lidos;
    funcoes::leiso(catalogo_.offsetAtual(), catalogo_.tamanhoAtual(), lidos);
    std::u16string linhaNova;
    funcoes::decodifica(lidos, catalogo_.tipoComoVerdade(), linhaNova, catalogo_.tabelas());
    janela_.trocaLinha(linha, linhaNova);
    arqiso.fecha();
    avisaCodigosDe(linha, offset, texto, tipo);
}

void Operacoes::avisaCodigosDe(int linha, std::int32_t offset, const std::string& texto,
                               std::uint8_t tipo) {
    if (auto aviso = ConferenciaDeCodigos(catalogo_).aviso(offset, texto, tipo))
        avisaCodigos({ondeEsta(static_cast<std::size_t>(linha), offset) + ": " + *aviso});
}

namespace {

// The current entry's position, size and (for a text table) kind, or its problems in `plano`.
struct EntradaLida {
    std::int32_t offset;
    std::int32_t tamanho;
    std::uint8_t tipo;
    std::size_t indice;

    // Where it is, for a problem's message (worded only when there is one).
    std::string onde() const { return ondeEsta(indice, offset); }
};

std::optional<EntradaLida> leEntrada(catalogo::Consulta& tabela, std::size_t indice, bool comTipo,
                                     Plano& plano) {
    // Offset and Tamanho as every command reads them; the kind as the window's list takes it,
    // any number (1 double-byte, any other single-byte).
    const tabelas::Entrada lida = tabelas::entradaDoRegistro(tabela, indice);
    const auto tipo = comTipo ? tabela.campo("Tipo").numeroSePossivel() : std::optional<double>(0);
    for (const tabelas::Defeito& d : lida.defeitos)
        if (d.campo != tabelas::Campo::Tipo)
            plano.problema(ondeEsta(indice, lida.offset), tabelas::oque(d));
    if (!tipo)
        plano.problema(
            ondeEsta(indice, lida.offset),
            tabelas::campoInvalido("Tipo", tabelas::valorGuardado(tabela.campo("Tipo"))));
    if (!lida.offset || !lida.tamanho || !tipo) return std::nullopt;
    return EntradaLida{static_cast<std::int32_t>(*lida.offset),
                       static_cast<std::int32_t>(*lida.tamanho),
                       static_cast<std::uint8_t>(*tipo == 1 ? 1 : 0), indice};
}

// Adds the write of `hex` into the entry's slot, padded, or the reason it cannot be written.
void planeja(Plano& plano, const EntradaLida& entrada, const std::string& hex,
             std::string_view excesso, const catalogo::Configuracoes& configuracoes) {
    const auto bytes = static_cast<std::int64_t>(hex.size() / 2);
    if (bytes > std::max(entrada.tamanho, 0)) {
        plano.problema(entrada.onde(),
                       mensagens::formata(
                           excesso, {mensagens::bytes(bytes),
                                     std::to_string(bytes - entrada.tamanho),
                                     mensagens::osBytes(entrada.tamanho)}));
        return;
    }
    if (auto defeito = defeitoDoEspaco(arqiso, entrada.offset, entrada.tamanho)) {
        plano.problema(entrada.onde(), verificacao::oque(*defeito));
        return;
    }
    plano.acrescenta(entrada.offset, hex, entrada.tamanho, configuracoes);
    ++plano.espacos;
}

// Checks every entry of the table shown, then writes them all into the open image, or none;
// how many it wrote. `hexDe` gives an entry's hex byte string, or records why it has none and
// gives nothing.
template <typename HexDe, typename NoFim>
Gravadas checaEGrava(catalogo::Catalogo& catalogo, const catalogo::Configuracoes& configuracoes,
                     bool comTipo, std::string_view excesso, HexDe&& hexDe, NoFim&& noFim) {
    Plano plano;
    catalogo::Consulta& tabela = catalogo.ADOQuery1();
    std::size_t indice = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        // The image is opened only when there is something to check against it: a table
        // without entries writes nothing and ends the pass without any error.
        if (indice == 0) arqiso.abre();
        const auto entrada = leEntrada(tabela, indice, comTipo, plano);
        if (!entrada) continue;
        if (std::optional<std::string> hex = hexDe(*entrada, plano))
            planeja(plano, *entrada, *hex, excesso, configuracoes);
    }
    noFim(plano);
    plano.exigeSemProblemas();
    plano.grava();
    return {plano.espacosGravados(), plano.semTraducao, std::move(plano.avisos)};
}

// The game's own bytes of the slots, read alongside a walk in Offset order, only when a block
// needs them.
class OriginaisDosBlocos {
public:
    explicit OriginaisDosBlocos(const blocos::Plano& blocos, const std::string& catalogo) {
        if (blocos.ativo()) originais_.emplace(catalogo);
    }
    std::optional<std::string> de(std::int64_t offset) {
        return originais_ ? originais_->de(offset) : std::nullopt;
    }

private:
    std::optional<catalogo::OriginaisEmOrdem> originais_;
};

// Gives a slot of a block its text for the block's plan: the translation (Windows-1252), or,
// when it has none yet (nothing), the game's own bytes; or records why it has neither, at the
// place `onde` names (made only then: most slots have no problem).
void paraOBloco(blocos::Plano& blocos, OriginaisDosBlocos& originais, Plano& plano,
                const blocos::Bloco& bloco, std::int64_t offset, std::uint8_t tipo,
                const std::function<std::string()>& onde,
                const std::optional<std::string>& traducao,
                const funcoes::TabelasDoCodec& tabelas) {
    const std::optional<std::string> original = traducao ? std::nullopt : originais.de(offset);
    std::optional<std::string> bytes = blocos::bytesDoTexto(traducao, original, tipo, bloco, tabelas);
    if (!bytes) {
        verificacao::Problema p;
        p.tipo = verificacao::Problema::Tipo::SemOriginal;
        plano.problema(onde(), verificacao::oque(p));
        return;
    }
    if (traducao) ++plano.traduzidosNosBlocos;
    blocos.acrescenta(bloco, offset, std::move(*bytes));
}

}  // namespace

bool Operacoes::confirmaTodas() {
    return !configuracoes_.confirmaTodos() ||
           janela_.confirma(std::string(mensagens::kConfirmacao),
                            std::string(mensagens::kConfirmaGravacao));
}

void Operacoes::traduzTudo() {
    if (!confirmaTodas()) return;
    CursorOcupado cursor(janela_);
    Gravadas gravadas;
    try {
        gravadas = gravaTraducoes();
    } catch (...) {
        voltaALinhaEscolhida();
        throw;
    }
    carregalista();
    arqiso.fecha();
    avisaCodigos(gravadas.avisos);
}

void Operacoes::voltaALinhaEscolhida() {
    const int linha = janela_.linhaSelecionada();
    catalogo::Consulta& tabela = catalogo_.ADOQuery1();
    if (linha >= 0 && tabela.ativa() && static_cast<std::size_t>(linha) < tabela.registros())
        catalogo_.posiciona(linha);
}

Gravadas Operacoes::gravaTodas() {
    if (!confirmaTodas()) return {};
    Gravadas gravadas = gravaTraducoes();
    arqiso.fecha();
    avisaCodigos(gravadas.avisos);
    return gravadas;
}

Gravadas Operacoes::gravaTraducoes() {
    blocos::Plano doBloco(catalogo_.ADOQuery1().arquivo());
    OriginaisDosBlocos originais(doBloco, catalogo_.ADOQuery1().arquivo());
    ConferenciaDeCodigos codigos(catalogo_);
    return checaEGrava(
        catalogo_, configuracoes_, true, mensagens::kTraducaoLongaNaLista,
        [&](const EntradaLida& entrada, Plano& plano) -> std::optional<std::string> {
            // A slot of a block is written with its block, after every entry.
            const blocos::Bloco* bloco = doBloco.blocoDe(entrada.offset);
            const auto aoBloco = [&](const std::optional<std::string>& traducao) {
                paraOBloco(doBloco, originais, plano, *bloco, entrada.offset, entrada.tipo,
                           [&] { return entrada.onde(); }, traducao, catalogo_.tabelas());
            };
            // A slot not translated yet keeps the game's text: a partial translation never
            // blanks the game. An empty translation was erased on purpose and is padding.
            if (catalogo_.ADOQuery1().campo("Texto").vazio()) {
                ++plano.semTraducao;
                if (bloco) aoBloco(std::nullopt);
                return std::nullopt;
            }
            if (auto defeito = verificacao::defeitoDoTexto(catalogo_.ADOQuery1().campo("Texto"))) {
                plano.problema(entrada.onde(), verificacao::oque(*defeito));
                return std::nullopt;
            }
            const std::string texto = catalogo_.textoAtual();
            if (auto aviso = codigos.aviso(entrada.offset, texto, entrada.tipo))
                plano.avisos.push_back(entrada.onde() + ": " + *aviso);
            if (bloco) {
                aoBloco(texto);
                return std::nullopt;
            }
            std::string hex;
            funcoes::codifica(texto, entrada.tipo, hex, catalogo_.tabelas());
            return hex;
        },
        [&](Plano& plano) { plano.planejaBlocos(doBloco, configuracoes_); });
}

void Operacoes::gravaOBloco(blocos::Plano& doBloco, int linha) {
    doBloco.soDoBloco(catalogo_.offsetAtual());
    OriginaisDosBlocos originais(doBloco, catalogo_.ADOQuery1().arquivo());
    Plano plano;
    std::vector<int> linhas;  // the rows of the block
    catalogo::Consulta& tabela = catalogo_.ADOQuery1();
    int indice = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++indice) {
        const tabelas::Entrada entrada =
            tabelas::entradaDoRegistro(tabela, static_cast<std::size_t>(indice));
        const blocos::Bloco* bloco = entrada.offset ? doBloco.blocoDe(*entrada.offset) : nullptr;
        if (!bloco) continue;
        const std::string onde = ondeEsta(static_cast<std::size_t>(indice), entrada.offset);
        for (const tabelas::Defeito& d : entrada.defeitos)
            plano.problema(onde, tabelas::oque(d));
        if (!entrada.defeitos.empty()) continue;
        std::optional<std::string> traducao;
        if (indice == linha)
            traducao = janela_.textoDaEdicao();
        else if (!tabela.campo("Texto").vazio())
            traducao = catalogo_.textoAtual();
        paraOBloco(doBloco, originais, plano, *bloco, *entrada.offset, catalogo_.tipoIgualA1(),
                   [&] { return onde; }, traducao, catalogo_.tabelas());
        linhas.push_back(indice);
    }
    arqiso.abre();
    plano.planejaBlocos(doBloco, configuracoes_);
    plano.exigeSemProblemas();
    plano.grava();
    janela_.mostraConclusao();
    // Every row of the block shows its text where the game finds it now.
    std::string lidos;
    std::u16string texto;
    for (const int l : linhas) {
        catalogo_.posiciona(l);
        doBloco.leEspaco(arqiso, catalogo_.offsetAtual(), catalogo_.tamanhoAtual(), lidos);
        funcoes::decodifica(lidos, catalogo_.tipoComoVerdade(), texto, catalogo_.tabelas());
        janela_.trocaLinha(l, texto);
    }
    catalogo_.posiciona(linha);
    arqiso.fecha();
}

void Operacoes::avisaCodigos(const std::vector<std::string>& avisos) {
    if (avisos.empty()) return;
    janela_.avisa(std::string(mensagens::kTituloDosCodigos),
                  comAsPrimeiras(mensagens::formata(mensagens::kCodigosNaGravacao,
                                                    {std::to_string(avisos.size())}),
                                 avisos));
}

std::size_t Operacoes::gravaOriginais() {
    const blocos::Plano doBloco(catalogo_.ADOQuery1().arquivo());
    return checaEGrava(catalogo_, configuracoes_, false, mensagens::kOriginalLongoNaPassagem,
                       [&](const EntradaLida& entrada, Plano& plano) -> std::optional<std::string> {
                           std::string hex = catalogo_.textoAtual();
                           if (auto defeito = defeitoDoHex(hex)) {
                               plano.problema(entrada.onde(), verificacao::oque(*defeito));
                               return std::nullopt;
                           }
                           return hex;
                       },
                       // With blocks, every pointer a pass may have moved gets its own bytes.
                       [&](Plano& plano) {
                           if (doBloco.ativo())
                               plano.acrescentaOriginais(doBloco.ponteiros());
                       })
        .gravados;
}

bool Operacoes::confirmaConversao() {
    return janela_.confirma(std::string(mensagens::kConfirmacao),
                            std::string(mensagens::kConfirmaConversao));
}

void Operacoes::voltaOriginal() {
    if (!confirmaConversao()) return;
    CursorOcupado cursor(janela_);
    try {
        restaura();
    } catch (...) {
        voltaALinhaEscolhida();
        throw;
    }
    // An Orig without entries opens no image, but the list is rebuilt from it all the same.
    if (!arqiso.aberto()) arqiso.abre();
    carregalista();
    arqiso.fecha();
}

std::size_t Operacoes::restauraOriginais() {
    if (!confirmaConversao()) return 0;
    const std::size_t gravados = restaura();
    arqiso.fecha();
    return gravados;
}

std::size_t Operacoes::restaura() {
    std::string falha;
    std::size_t gravados = 0;
    try {
        catalogo_.selecionaOrig();  // a failure to open it, too, ends with the language's table
        gravados = gravaOriginais();
    } catch (const std::exception& e) {
        falha = e.what();
    }
    if (!falha.empty()) {
        // The language's table is shown again however the writes ended.
        try {
            catalogo_.selecionatabela(configuracoes_.idioma());
        } catch (const std::exception& e) {
            falha += "\n" + std::string(e.what());
        }
        throw Erro(falha);
    }
    catalogo_.selecionatabela(configuracoes_.idioma());
    return gravados;
}

}  // namespace operacoes
