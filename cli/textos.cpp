// The texts in the image: listar, gravar, restaurar and verificar.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/tabelas.h"
#include "comandos.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "disco/setores.h"
#include "disco/somas.h"
#include "remendos/registro.h"
#include "remendos/remendos.h"
#include "saida.h"
#include "texto/codec.h"
#include "texto/kana.h"
#include "trabalho/arquivos_do_disco.h"
#include "trabalho/blocos.h"
#include "trabalho/intercambio.h"
#include "trabalho/ortografia.h"
#include "trabalho/verificacao.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesListar {
    Alvo alvo;
    bool json = false;
    bool bruto = false;  // the display font's code points instead of real kana
};

struct OpcoesGravar {
    Alvo alvo;
    int linha = -1;  // every entry when negative
    std::optional<std::int64_t> offset;  // in place of the row: the entry of this slot
    bool corrigeEdc = false;
    bool verboso = false;
    std::string remendo;       // the patch of the pass in place of the pass, when named
    bool sobrescreve = false;  // of the patch
};

struct OpcoesRestaurar {
    Alvo alvo;
    bool corrigeEdc = false;
    bool verboso = false;
    std::string remendo;
    bool sobrescreve = false;
};

struct OpcoesVerificar {
    Alvo alvo;
    bool ortografia = false;
    bool json = false;
};

// A list row as the user reads it: real kana, control characters escaped.
std::string mostrada(const std::u16string& linha) {
    return legivel(kana::comKanaReal(linha));
}

// What the current entry's slot holds now, decoded as the window's list decodes it (a text of
// one of `doBloco`'s blocks where the game finds it now).
std::u16string lidoDaImagem(Sessao& sessao, const blocos::Plano& doBloco) {
    std::string bytes;
    std::u16string texto;
    doBloco.leEspaco(funcoes::arqiso, sessao.catalogo.offsetAtual(), sessao.catalogo.tamanhoAtual(),
                     bytes);
    funcoes::decodifica(bytes, sessao.catalogo.tipoComoVerdade(), texto, sessao.catalogo.tabelas());
    return texto;
}

// A field of the current entry as it is stored, in UTF-8, also for a row whose slot cannot
// be read (an integer without a round trip through the code page).
std::string campoGuardado(Sessao& sessao, const char* nome) {
    const catalogo::Campo campo = sessao.catalogo.ADOQuery1().campo(nome);
    const std::optional<std::string_view> texto = campo.textoGuardado();
    if (texto && cp1252::soAscii(*texto)) return std::string(*texto);
    const catalogo::Valor valor = campo.valor();
    if (const auto* inteiro = std::get_if<std::int64_t>(&valor)) return std::to_string(*inteiro);
    return cp1252::paraUtf8(campo.comoTexto());
}

// Where the current entry's slot starts among the disc's files.
disco::Mapa::Lugar lugarDoEspaco(Sessao& sessao, const disco::Mapa& mapa) {
    const auto offset = sessao.catalogo.ADOQuery1().campo("Offset").inteiroSePossivel();
    return offset ? mapa.doEspaco(*offset) : disco::Mapa::Lugar{nullptr, 0};
}

// A field of an entry for JSON: an integer as a number; a value that cannot be used as the text
// it holds, or null for NULL.
void campoJson(Saida& saida, const tabelas::Entrada& entrada, tabelas::Campo campo,
               const std::optional<std::int64_t>& inteiro) {
    if (inteiro) return saida.numero(*inteiro);
    for (const tabelas::Defeito& d : entrada.defeitos)
        if (d.campo == campo) {
            d.valor ? acrescentaJson(saida.texto(), *d.valor) : void(saida.texto() += "null");
            return;
        }
    saida.texto() += "null";
}

// Every slot, read one after the other. A slot that cannot be read (past the end of the image,
// an entry whose Offset, Tamanho or Tipo cannot be used) is marked in its row, in JSON with the
// reason as "erro", and the listing goes on.
// A replacement of a file of the disc left pending is settled only by the file commands; the
// commands that write or read the image in place say so, once.
void avisaSubstituicaoPendente(const Geral& geral) {
    const auto caminho = arquivos_do_disco::substituicaoPendente(geral.catalogo);
    if (!caminho) return;
    const std::string mostrado = legivelUtf8(*caminho);
    avisa(formata(mensagens::kSubstituicaoPendente, {mostrado, geral.catalogo, mostrado, mostrado}));
}

int listar(const OpcoesListar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo, catalogo::Consulta::Leitura::Adiante);
    avisaSubstituicaoPendente(geral);
    funcoes::arqiso.abreParaLer();
    // With a file system, each row also says which file its slot is in, and where.
    const std::optional<disco::Mapa> mapa = disco::mapaDe(o.alvo.imagem, avisa);
    catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
    const blocos::Plano doBloco(tabela.arquivo());
    Saida saida;
    std::string& s = saida.texto();
    std::size_t linha = 0;
    bool falhou = false;
    if (!o.json)
        mapa ? saida.cabecalho(
                   {"linha", "offset", "tipo", "tamanho", "texto", "arquivo", "deslocamento"})
             : saida.cabecalho({"linha", "offset", "tipo", "tamanho", "texto"});
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++linha) {
        const tabelas::Entrada entrada = tabelas::entradaDoRegistro(tabela, linha);
        std::u16string lido;
        std::string erro;
        for (const tabelas::Defeito& d : entrada.defeitos)
            erro += (erro.empty() ? "" : "; ") + tabelas::descreve(d);
        if (!erro.empty()) {
            falhou = true;
        } else {
            try {
                lido = lidoDaImagem(sessao, doBloco);
            } catch (const funcoes::Erro& e) {
                erro = e.what();
                falhou = true;
            }
        }
        const std::u16string texto = o.bruto ? std::move(lido) : kana::comKanaReal(std::move(lido));
        if (o.json) {  // the keys in a fixed order; numbers as numbers
            s += "{\"linha\":", saida.numero(static_cast<std::int64_t>(linha));
            s += ",\"offset\":", campoJson(saida, entrada, tabelas::Campo::Offset, entrada.offset);
            s += ",\"tipo\":";
            if (tabela.campo("Tipo").vazio())
                s += "null";
            else
                acrescentaJson(s, campoGuardado(sessao, "Tipo"));
            s += ",\"tamanho\":",
                campoJson(saida, entrada, tabelas::Campo::Tamanho, entrada.tamanho);
            if (erro.empty())
                s += ",\"texto\":", acrescentaJson(s, cp1252::utf16ParaUtf8(texto));
            else
                s += ",\"erro\":", acrescentaJson(s, erro);
            if (mapa) {
                const disco::Mapa::Lugar lugar = lugarDoEspaco(sessao, *mapa);
                s += ",\"arquivo\":";
                lugar.arquivo ? acrescentaJson(s, legivelUtf8(lugar.arquivo->caminho))
                              : void(s += "null");
                s += ",\"deslocamento\":";
                lugar.arquivo ? saida.numero(lugar.deslocamento) : void(s += "null");
            }
            if (doBloco.ativo()) {  // its block, and where the game finds its text now
                const blocos::Bloco* bloco =
                    entrada.offset ? doBloco.blocoDe(*entrada.offset) : nullptr;
                s += ",\"bloco\":";
                bloco ? saida.numero(bloco->numero) : void(s += "null");
                s += ",\"endereco\":";
                entrada.offset ? saida.numero(blocos::enderecoAtual(
                                     funcoes::arqiso, doBloco.ponteirosDe(*entrada.offset),
                                     *entrada.offset, bloco))
                               : void(s += "null");
            }
            s += "}\n";
        } else {
            saida.numero(static_cast<std::int64_t>(linha)), s += '\t';
            s += legivelUtf8(campoGuardado(sessao, "Offset")), s += '\t';
            s += legivelUtf8(campoGuardado(sessao, "Tipo")), s += '\t';
            s += legivelUtf8(campoGuardado(sessao, "Tamanho")), s += '\t';
            s += erro.empty() ? legivel(texto)
                              : formata(mensagens::kLinhaIlegivel, {legivelUtf8(erro)});
            if (mapa) {
                const disco::Mapa::Lugar lugar = lugarDoEspaco(sessao, *mapa);
                s += '\t', s += lugar.arquivo ? legivelUtf8(lugar.arquivo->caminho) : "-";
                s += '\t';
                lugar.arquivo ? saida.numero(lugar.deslocamento) : void(s += "-");
            }
            s += '\n';
        }
        saida.linhaConcluida();
    }
    funcoes::arqiso.fecha();
    return falhou ? kFalha : kSucesso;
}

// One line per entry of the table shown (only row `linha` when it is not negative): its
// position, size and `texto` of it, in the words of `modelo`.
template <typename Texto>
void descreveEntradas(Sessao& sessao, int linha, std::string_view modelo, Texto&& texto) {
    catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
    std::size_t k = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++k)
        if (linha < 0 || static_cast<std::size_t>(linha) == k)
            std::cout << formata(modelo, {std::to_string(sessao.catalogo.offsetAtual()),
                                          mensagens::bytes(sessao.catalogo.tamanhoAtual()),
                                          texto(k)})
                      << '\n';
}

// What a pass would write, as the game will show it: the translation encoded as the pass
// encodes it and decoded as the list reads it back (a character the slot's kind cannot write is
// not there), an erased one as the padding alone; one too long for its slot (outside a block,
// whose room the pass weighs) is flagged in the words the pass refuses it with.
std::string traducaoMostrada(Sessao& sessao, const blocos::Plano& doBloco) {
    catalogo::Catalogo& catalogo = sessao.catalogo;
    if (catalogo.ADOQuery1().campo("Texto").vazio())
        return std::string(mensagens::kMantidoSemTraducao);
    const std::string texto = catalogo.textoAtual();
    if (texto.empty()) return std::string(mensagens::kSoPreenchimento);
    std::string hex;
    funcoes::codifica(texto, catalogo.tipoIgualA1(), hex, catalogo.tabelas());
    std::u16string lido;
    funcoes::decodifica(funcoes::bytesDoHex(hex).value_or(""), catalogo.tipoComoVerdade(), lido,
                        catalogo.tabelas());
    std::string mostrado = mostrada(lido);
    const auto bytes = static_cast<std::int64_t>(hex.size() / 2);
    const std::int64_t tamanho = catalogo.tamanhoAtual();
    if (bytes > tamanho && !doBloco.blocoDe(catalogo.offsetAtual()))
        mostrado += formata(mensagens::kAssinalado,
                            {formata(mensagens::kTraducaoLongaNaLista,
                                     {mensagens::bytes(bytes), std::to_string(bytes - tamanho),
                                      mensagens::osBytes(tamanho)})});
    return mostrado;
}
std::string originalMostrado(Sessao& sessao) {
    std::u16string texto;
    if (const auto bytes = funcoes::bytesDoHex(sessao.catalogo.textoAtual()))
        funcoes::decodifica(*bytes, sessao.catalogo.tipoComoVerdade(), texto,
                            sessao.catalogo.tabelas());
    return mostrada(texto);
}

// Nothing is written without --sim, whatever the catalogue's settings say: the preview.
int semSim(Sessao& sessao, int linha, std::string_view modelo,
           const std::function<std::string(Sessao&)>& texto) {
    descreveEntradas(sessao, linha, modelo, [&](std::size_t) { return texto(sessao); });
    std::cerr << mensagens::kUseSim << '\n';
    return kFalha;
}

// When the error correction of a pass's sectors is to be fixed: the sectors it writes are
// kept, and the pass and the correction become one pass over the image, so that a kill between
// them undoes both.
void iniciaComEdc(std::optional<funcoes::Passagem>& passagem, bool corrige) {
    if (!corrige) return;
    funcoes::arqiso.registraSetoresGravados();
    passagem.emplace(funcoes::arqiso);
}

// The error correction of exactly the sectors that the pass wrote, then the pass's end; the
// sectors rewritten.
std::size_t concluiComEdc(std::optional<funcoes::Passagem>& passagem) {
    if (!passagem) return 0;
    const auto& gravados = funcoes::arqiso.setoresGravados();
    funcoes::arqiso.abre();
    const std::size_t n = edc::corrigeSetores(funcoes::arqiso, {gravados.begin(), gravados.end()});
    funcoes::arqiso.fecha();
    passagem->conclui();
    return n;
}

// The one line that says what a pass did.
void resumo(std::string_view modelo, std::size_t espacos, const std::string& imagem,
            bool corrigeEdc, std::size_t setores, std::size_t semTraducao = 0) {
    std::string depois =
        semTraducao > 0 ? formata(mensagens::kMantidosSemTraducao, {std::to_string(semTraducao)})
                        : std::string();
    if (corrigeEdc) depois += formata(mensagens::kERecalculados, {std::to_string(setores)});
    std::cout << formata(modelo, {std::to_string(espacos), imagem, depois}) << '\n';
}

// After a pass, the slots it wrote as the image holds them now.
void listaGravados(Sessao& sessao, int linha) {
    funcoes::arqiso.abreParaLer();
    const blocos::Plano doBloco(sessao.catalogo.ADOQuery1().arquivo());
    descreveEntradas(sessao, linha, mensagens::kGravado,
                     [&](std::size_t) { return mostrada(lidoDaImagem(sessao, doBloco)); });
    funcoes::arqiso.fecha();
}

// The format of a pass's patch, from its name: one that can be made from the sectors alone.
remendos::Formato formatoDaPassagem(const std::string& remendo) {
    const auto formato = remendos::formatoDoNome(remendo);
    if (!formato || !remendos::formato(*formato).deSetores())
        throw funcoes::Erro(formata(mensagens::kRemendoDaPassagemSoPpf, {remendo}));
    return *formato;
}

// The patch's file, when one is named: checked before the pass, never over the image.
std::optional<arquivo::Destino> destinoDoRemendo(const Alvo& alvo, const std::string& remendo,
                                                 bool sobrescreve, const Geral& geral) {
    if (remendo.empty()) return std::nullopt;
    return destino(geral, remendo, sobrescreve, {{alvo.imagem, mensagens::kEhUmaImagem}});
}

// With a patch named, the pass runs as with --sim but leaves the image as it is: what it would
// write is kept, and becomes the patch.
Alvo simulaSePedido(const Alvo& alvo, const std::string& remendo) {
    if (remendo.empty()) return alvo;
    formatoDaPassagem(remendo);
    funcoes::arqiso.simulaGravacoes();
    Alvo simulado = alvo;
    simulado.sim = true;
    return simulado;
}

// The sums of the image as it is, and as the patch of `setores` would leave it; read once, a
// block at a time, the sectors of the patch laid over the second copy of each block.
std::pair<somas::Somas, somas::Somas> somasAntesEDepois(
    const std::string& imagem, const std::map<std::int64_t, std::string>& setores) {
    std::ifstream entrada(imagem, std::ios::binary);
    somas::SomasEmParalelo antes, depois;
    constexpr auto kSetor = funcoes::kTamanhoSetor;
    for (std::int64_t inicio = 0;;) {
        char* bloco = antes.bloco();
        entrada.read(bloco, static_cast<std::streamsize>(somas::SomasEmParalelo::kTamanhoDoBloco));
        const auto lidos = static_cast<std::int64_t>(entrada.gcount());
        if (lidos == 0) break;
        char* mudado = depois.bloco();
        std::memcpy(mudado, bloco, static_cast<std::size_t>(lidos));
        const std::int64_t fim = inicio + lidos;
        for (auto s = setores.lower_bound(inicio / kSetor);
             s != setores.end() && s->first * kSetor < fim; ++s) {
            const std::int64_t de = std::max(inicio, s->first * kSetor);
            const std::int64_t ate =
                std::min({fim, s->first * kSetor + static_cast<std::int64_t>(s->second.size())});
            if (ate > de)
                std::memcpy(mudado + (de - inicio), s->second.data() + (de - s->first * kSetor),
                            static_cast<std::size_t>(ate - de));
        }
        antes.entrega(static_cast<std::size_t>(lidos));
        depois.entrega(static_cast<std::size_t>(lidos));
        inicio = fim;
    }
    if (entrada.bad())
        throw funcoes::Erro(formata(mensagens::kFalhaNoArquivo,
                                    {imagem, std::string(mensagens::kLeituraAlemDoFim)}));
    return {antes.conclui(), depois.conclui()};
}

// The patch of what the pass would have written, in place of its summary, with the sums that
// a player compares before and after applying it.
int escreveRemendo(const std::string& imagem, const arquivo::Destino& destino) {
    const std::string& remendo = destino.caminho();
    const remendos::Resumo r =
        remendos::criaDeSetores(imagem, funcoes::arqiso.setoresSimulados(), destino,
                                {formatoDaPassagem(remendo), "", true});
    const auto [antes, depois] = somasAntesEDepois(imagem, funcoes::arqiso.setoresSimulados());
    funcoes::arqiso.paraDeSimular();
    std::cout << formata(mensagens::kRemendoDaPassagem,
                         {remendos::nomeDoFormato(r.formato), remendo,
                          remendos::formato(r.formato).contagem(r), imagem})
              << '\n';
    escreveSomas(mensagens::kRotuloBase, imagem, antes);
    escreveSomas(mensagens::kRotuloResultado,
                 formata(mensagens::kImagemComRemendo, {imagem, remendo}), depois);
    return kSucesso;
}

// The row of the list whose slot is at `offset`.
int linhaDoOffset(Sessao& sessao, std::int64_t offset) {
    catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
    int linha = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++linha)
        if (tabela.campo("Offset").inteiroSePossivel() == offset) return linha;
    throw funcoes::Erro(formata(mensagens::kOffsetInexistente, {std::to_string(offset)}));
}

int gravar(const OpcoesGravar& o, const Geral& geral) {
    const auto remendo = destinoDoRemendo(o.alvo, o.remendo, o.sobrescreve, geral);
    // One row is found by its place in the snapshot; every row, walking the table once.
    const Alvo alvo = simulaSePedido(o.alvo, o.remendo);
    const bool umaSo = o.linha >= 0 || o.offset;
    Sessao sessao(
        geral, alvo,
        umaSo ? catalogo::Consulta::Leitura::Inteira : catalogo::Consulta::Leitura::Adiante);
    avisaSubstituicaoPendente(geral);
    const int linha = o.offset ? linhaDoOffset(sessao, *o.offset) : o.linha;
    if (!alvo.sim) {
        const blocos::Plano doBloco(sessao.catalogo.ADOQuery1().arquivo());
        return semSim(sessao, linha, mensagens::kGravaria,
                      [&](Sessao& s) { return traducaoMostrada(s, doBloco); });
    }
    std::optional<funcoes::Passagem> passagem;
    iniciaComEdc(passagem, o.corrigeEdc);
    operacoes::Gravadas gravados{1, 0, {}};
    if (linha < 0) {
        gravados = sessao.operacoes.gravaTodas();
    } else {
        // Only the entry of the row: a slot elsewhere that cannot be read is not in the way.
        const std::size_t linhas = sessao.catalogo.ADOQuery1().registros();
        if (static_cast<std::size_t>(linha) >= linhas)
            throw funcoes::Erro(
                formata(linhas == 0 ? mensagens::kListaVazia : mensagens::kLinhaInexistente,
                        {std::to_string(linha), std::to_string(linhas - 1)}));
        sessao.janela.selecionaLinha(linha);
        sessao.operacoes.escolheLinha();  // the entry's stored translation stands in the field
        sessao.operacoes.traduzEste();
    }
    const std::size_t setores = concluiComEdc(passagem);
    if (o.verboso) listaGravados(sessao, linha);
    if (remendo) return escreveRemendo(o.alvo.imagem, *remendo);
    resumo(mensagens::kGravados, gravados.gravados, o.alvo.imagem, o.corrigeEdc, setores,
           gravados.semTraducao);
    return kSucesso;
}

int restaurar(const OpcoesRestaurar& o, const Geral& geral) {
    const auto remendo = destinoDoRemendo(o.alvo, o.remendo, o.sobrescreve, geral);
    const Alvo alvo = simulaSePedido(o.alvo, o.remendo);
    Sessao sessao(geral, alvo, catalogo::Consulta::Leitura::Adiante);
    avisaSubstituicaoPendente(geral);
    if (!alvo.sim) {
        sessao.catalogo.selecionaOrig();
        return semSim(sessao, -1, mensagens::kRestauraria, originalMostrado);
    }
    std::optional<funcoes::Passagem> passagem;
    iniciaComEdc(passagem, o.corrigeEdc);
    const std::size_t restaurados = sessao.operacoes.restauraOriginais();
    const std::size_t setores = concluiComEdc(passagem);
    if (o.verboso) listaGravados(sessao, -1);
    if (remendo) return escreveRemendo(o.alvo.imagem, *remendo);
    resumo(mensagens::kRestaurados, restaurados, o.alvo.imagem, o.corrigeEdc, setores);
    return kSucesso;
}

// Each unknown word of every translation of the table, with the dictionary's suggestions;
// the count, for the summary. They are not problems: a name may be right and unknown.
std::size_t verificaOrtografia(const Geral& geral, int idioma, bool json) {
    const ortografia::Verificador verificador(
        idioma, std::filesystem::absolute(geral.catalogo).parent_path() / "palavras.txt");
    std::size_t desconhecidas = 0;
    intercambio::exporta(geral.catalogo, idioma, [&](const intercambio::Linha& l) {
        if (l.tipo == "1")
            for (const std::string& aviso : ortografia::botoesEmPalavras(l.traducao))
                std::cout << formata(mensagens::kBotaoNoOffset,
                                     {std::to_string(l.offset), legivelUtf8(aviso)})
                          << '\n';
        for (const std::string& palavra : verificador.desconhecidas(l.traducao, l.tipo)) {
            ++desconhecidas;
            if (json) {
                std::string s = "{\"nivel\":\"palavra\",\"offset\":" + std::to_string(l.offset);
                s += ",\"palavra\":", acrescentaJson(s, palavra);
                s += ",\"sugestoes\":[";
                for (const std::string& sugestao : verificador.sugestoes(palavra))
                    s += s.back() == '[' ? "" : ",", acrescentaJson(s, sugestao);
                std::cout << s << "]}\n";
                continue;
            }
            std::string sugestoes;
            for (const std::string& s : verificador.sugestoes(palavra))
                sugestoes += (sugestoes.empty() ? "" : ", ") + s;
            std::cout << formata(mensagens::kPalavraDesconhecida,
                                 {std::to_string(l.offset), legivelUtf8(palavra),
                                  sugestoes.empty() ? std::string()
                                                    : formata(mensagens::kSugestoes, {sugestoes})})
                      << '\n';
        }
    });
    return desconhecidas;
}

// A problem or a warning as a JSON line: its level, its entry, and what it is.
void problemaJson(std::string_view nivel, const verificacao::Problema& p) {
    std::string s = "{\"nivel\":\"" + std::string(nivel) +
                    "\",\"entrada\":" + std::to_string(p.entrada) + ",\"offset\":";
    s += p.offset ? std::to_string(*p.offset) : "null";
    s += ",\"descricao\":", acrescentaJson(s, legivelUtf8(verificacao::oque(p)));
    std::cout << s << "}\n";
}

// The summary's counts as the last JSON line.
void resumoJson(const verificacao::Relatorio& r, std::optional<std::size_t> desconhecidas) {
    std::cout << "{\"entradas\":" << r.entradas << ",\"originais\":" << r.originais
              << ",\"traduzidos\":" << r.traduzidos << ",\"alterados\":" << r.alterados
              << ",\"problemas\":" << r.problemas.size() << ",\"avisos\":" << r.avisos.size()
              << ",\"sem_traducao\":" << r.semTraducao << ",\"apagados\":" << r.apagados
              << ",\"da_outra_lingua\":" << r.daOutraLingua;
    if (desconhecidas) std::cout << ",\"desconhecidas\":" << *desconhecidas;
    std::cout << "}\n";
}

// The language of the table checked: the one asked for, or the settings'.
int idiomaVerificado(const Sessao& sessao) {
    return sessao.configuracoes.idioma() == 1 ? 1 : 0;
}

int verificar(const OpcoesVerificar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo, catalogo::Consulta::Leitura::Adiante);
    avisaSubstituicaoPendente(geral);
    funcoes::arqiso.abreParaLer();
    const std::optional<disco::Mapa> mapa = disco::mapaDe(o.alvo.imagem, avisa);
    const verificacao::Relatorio relatorio = verificacao::verifica(
        sessao.catalogo, funcoes::arqiso, mapa ? &*mapa : nullptr, 1 - idiomaVerificado(sessao));
    funcoes::arqiso.fecha();
    if (o.json) {
        for (const auto& p : relatorio.problemas)
            problemaJson("problema", p);
        for (const auto& a : relatorio.avisos)
            problemaJson("aviso", a);
        std::optional<std::size_t> desconhecidas;
        if (o.ortografia)
            desconhecidas = verificaOrtografia(geral, sessao.configuracoes.idioma(), true);
        resumoJson(relatorio, desconhecidas);
        return relatorio.problemas.empty() ? kSucesso : kFalha;
    }
    for (const auto& p : relatorio.problemas)
        std::cout << legivelUtf8(verificacao::descreve(p)) << '\n';
    for (const auto& a : relatorio.avisos)
        std::cout << formata(mensagens::kAviso, {legivelUtf8(verificacao::descreve(a))}) << '\n';
    std::string avisos =
        relatorio.avisos.empty()
            ? std::string()
            : formata(mensagens::kEAvisos, {std::to_string(relatorio.avisos.size())});
    if (relatorio.semTraducao > 0)
        avisos += formata(mensagens::kESemTraducao, {std::to_string(relatorio.semTraducao)});
    if (relatorio.apagados > 0)
        avisos += formata(mensagens::kEApagados, {std::to_string(relatorio.apagados)});
    if (relatorio.daOutraLingua > 0)
        avisos += formata(mensagens::kEDaOutraLingua,
                          {std::to_string(relatorio.daOutraLingua),
                           idiomaVerificado(sessao) == 1 ? tabelas::kPort : tabelas::kEsp});
    if (o.ortografia)
        avisos += formata(
            mensagens::kEDesconhecidas,
            {std::to_string(verificaOrtografia(geral, sessao.configuracoes.idioma(), false))});
    std::cout << formata(mensagens::kResumoDaVerificacao,
                         {std::to_string(relatorio.entradas), std::to_string(relatorio.originais),
                          std::to_string(relatorio.traduzidos), std::to_string(relatorio.alterados),
                          std::to_string(relatorio.problemas.size()), avisos})
              << '\n';
    return relatorio.problemas.empty() ? kSucesso : kFalha;
}

}  // namespace

void registraTextos(Programa& programa) {
    auto listagem = std::make_shared<OpcoesListar>();
    CLI::App* cListar = comando(programa, "listar", mensagens::kAjudaListar,
                                mensagens::kExemploListar, listagem, listar);
    opcaoImagem(cListar, listagem->alvo.imagem);
    opcaoTabela(cListar, listagem->alvo.tabela, true);
    opcaoJson(cListar, listagem->json);
    cListar->add_flag("--bruto", listagem->bruto, std::string(mensagens::kAjudaBruto));

    auto gravacao = std::make_shared<OpcoesGravar>();
    CLI::App* cGravar = comando(programa, "gravar", mensagens::kAjudaGravar,
                                mensagens::kExemploGravar, gravacao, gravar);
    opcaoImagem(cGravar, gravacao->alvo.imagem);
    opcaoTabela(cGravar, gravacao->alvo.tabela, false);
    CLI::Option* linha =
        cGravar->add_option("--linha", gravacao->linha, std::string(mensagens::kAjudaLinha))
            ->check(naoNegativo())
            ->option_text("N");
    opcaoPosicao(cGravar, "--offset", gravacao->offset, mensagens::kAjudaOffsetGravado)
        ->excludes(linha);
    opcaoPreenchimento(cGravar, gravacao->alvo.preenchimento);
    opcaoSim(cGravar, gravacao->alvo.sim, mensagens::kAjudaSimGravar);
    opcaoCorrigirEdc(cGravar, gravacao->corrigeEdc);
    opcaoVerboso(cGravar, gravacao->verboso);
    CLI::Option* remendoGravar = opcaoRemendoDaPassagem(cGravar, gravacao->remendo);
    opcaoSobrescrever(cGravar, gravacao->sobrescreve)->needs(remendoGravar);

    auto restauracao = std::make_shared<OpcoesRestaurar>();
    CLI::App* cRestaurar = comando(programa, "restaurar", mensagens::kAjudaRestaurar,
                                   mensagens::kExemploRestaurar, restauracao, restaurar);
    opcaoImagem(cRestaurar, restauracao->alvo.imagem);
    opcaoPreenchimento(cRestaurar, restauracao->alvo.preenchimento);
    opcaoSim(cRestaurar, restauracao->alvo.sim, mensagens::kAjudaSimRestaurar);
    opcaoCorrigirEdc(cRestaurar, restauracao->corrigeEdc);
    opcaoVerboso(cRestaurar, restauracao->verboso);
    CLI::Option* remendoRestaurar = opcaoRemendoDaPassagem(cRestaurar, restauracao->remendo);
    opcaoSobrescrever(cRestaurar, restauracao->sobrescreve)->needs(remendoRestaurar);

    auto verificacao = std::make_shared<OpcoesVerificar>();
    CLI::App* cVerificar = comando(programa, "verificar", mensagens::kAjudaVerificar,
                                   mensagens::kExemploVerificar, verificacao, verificar);
    opcaoImagem(cVerificar, verificacao->alvo.imagem);
    opcaoTabela(cVerificar, verificacao->alvo.tabela, false);
    cVerificar->add_flag("--ortografia", verificacao->ortografia,
                         std::string(mensagens::kAjudaOrtografia));
    opcaoJson(cVerificar, verificacao->json);
}

}  // namespace cli
