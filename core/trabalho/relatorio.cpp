/*
 * Counts how far each translation table of a catalogue has got and lays the result out as terminal
 * text or as an HTML page. faz opens the catalogue and the optional image and loads what the
 * languages share. For each table, fazIdioma puts the usable entries through conta, then groups
 * them by original to find differing translations and to suggest some for untranslated slots.
 * emTexto and emHtml work from the finished Relatorio alone, so they need neither catalogue nor
 * image.
 */
#include "trabalho/relatorio.h"

#include <ctime>
#include <map>
#include <string_view>

#include "base/cp1252.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "texto/codec.h"
#include "texto/kana.h"
#include "trabalho/blocos.h"
#include "trabalho/intercambio.h"
#include "trabalho/verificacao.h"

namespace relatorio {
namespace {

using mensagens::formata;

// `texto` is empty both for a slot not translated and for one erased on purpose, so `semTexto` has
// to be read to tell them apart.
struct Entrada {
    std::int64_t offset;
    std::string tipo;
    std::int64_t tamanho;
    std::string texto;  // Windows-1252
    bool semTexto;      // not translated yet
};

// The entries of a table that can be used as stored, in Offset order; the defects of the
// others into `defeitos`.
std::vector<Entrada> entradas(sqlite::Conexao& conexao, const char* tabela,
                              std::vector<tabelas::Defeito>& defeitos) {
    std::vector<Entrada> lista;
    tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::PorOffset);
    for (tabelas::Entrada e; leitor.proxima(e);) {
        // Skipping an entry with defects is what lets `*e.offset` and `*e.tamanho` be read below
        // without a check of their own.
        if (!e.defeitos.empty()) {
            defeitos.insert(defeitos.end(), e.defeitos.begin(), e.defeitos.end());
            continue;
        }
        lista.push_back({*e.offset, std::move(e.tipo), *e.tamanho, std::move(e.texto), e.semTexto});
    }
    return lista;
}

// The original of each Offset, as the game's bytes.
std::map<std::int64_t, std::string> originais(sqlite::Conexao& conexao) {
    // Filled with emplace, which keeps what is already there: when two rows have the same Offset,
    // the first counts. A row without a usable Offset or valid hex leaves its slot without an
    // original.
    std::map<std::int64_t, std::string> porOffset;
    tabelas::Leitor leitor(conexao, tabelas::kOrig, tabelas::Leitor::Ordem::DaTabela);
    for (tabelas::Entrada e; leitor.proxima(e);)
        if (e.offset)
            if (const auto bytes = funcoes::bytesDoHex(e.texto)) porOffset.emplace(*e.offset, *bytes);
    return porOffset;
}

// What the report reads: the catalogue's tables for the codec, and the image when given.
struct Fontes {
    // Refers to objects that faz owns, so it must not outlive that call. `mapa` can be empty even
    // when there is an image, so the two are tested separately.
    const funcoes::TabelasDoCodec& doCodec;
    funcoes::ArquivoIso* imagem;
    const std::optional<disco::Mapa>& mapa;
    const blocos::Plano& blocos;  // a slot of a block may outgrow it, and its text moves
};

// An original as the list shows it, without the padding after it.
std::string mostrado(const std::string& bytes, const std::string& tipo,
                     const funcoes::TabelasDoCodec& doCodec) {
    // fazIdioma also groups slots by this text, so a change to how an original is shown changes
    // which slots count as having the same one.
    return cp1252::utf16ParaUtf8(
        kana::comKanaReal(intercambio::originalSemPreenchimento(bytes, tipo, doCodec)));
}

// Adds one slot to `c`: called once for the language's total and, with a map of the disc, again
// for the slot's file. `estado` is empty when the slot was not looked at in an image.
void conta(Contagem& c, const Entrada& e, std::optional<verificacao::Estado> estado,
           const funcoes::TabelasDoCodec& doCodec, bool noBloco) {
    ++c.espacos;
    c.bytesDisponiveis += e.tamanho;
    // Tested before the empty text, which an untranslated slot has as well; the other way round it
    // would be counted as erased.
    if (e.semTexto) {
        ++c.vazios;
    } else if (e.texto.empty()) {
        ++c.apagados;
    } else {
        ++c.traduzidos;
        // With 12 bytes for a slot of 10, `bytesUsados` grows by 12 and the slot counts as long,
        // unless it is in a block, where a text may outgrow its slot.
        const int bytes = funcoes::bytesGravados(e.texto, e.tipo, doCodec);
        c.bytesUsados += bytes;
        if (bytes > e.tamanho && !noBloco) ++c.longos;
        if (e.tipo != "0" && !verificacao::caracteresDescartados(e.texto, doCodec).empty())
            ++c.comDescartados;
    }
    // Desconhecido, or no state, adds to none of the three, so their sum can be smaller than
    // `espacos`.
    if (estado == verificacao::Estado::Traduzido) ++c.comTraducao;
    if (estado == verificacao::Estado::Original) ++c.comOriginal;
    if (estado == verificacao::Estado::Alterado) ++c.comOutro;
}

// Works in two passes: over the entries in Offset order for the counts, then over the groups of
// equal originals for the two lists.
Idioma fazIdioma(sqlite::Conexao& conexao, const char* tabela,
                 const std::map<std::int64_t, std::string>& doJogo, const Fontes& fontes) {
    const funcoes::TabelasDoCodec& doCodec = fontes.doCodec;
    const std::optional<disco::Mapa>& mapa = fontes.mapa;
    Idioma idioma;
    idioma.tabela = tabela;
    std::map<std::string, Contagem> porArquivo;
    // The translations of each original (as shown, without the slot's padding, so that the same
    // text in slots of different sizes is one, and its kind), for the two lists at the end.
    std::map<std::pair<std::string, std::string>, std::vector<const Entrada*>> mesmos;
    // `mesmos` keeps pointers into this list, so it must not change or go away before the groups
    // have been walked.
    const std::vector<Entrada> lista = entradas(conexao, tabela, idioma.defeitos);
    for (const Entrada& e : lista) {
        const auto original = doJogo.find(e.offset);
        std::optional<verificacao::Estado> estado;
        const blocos::Bloco* bloco = fontes.blocos.blocoDe(e.offset);
        // Three ways to a state: a slot of a block is looked for through its pointers, another
        // slot that the image can hold is read in place, and otherwise `estado` stays empty.
        if (fontes.imagem && bloco) {
            const std::string hex =
                original != doJogo.end() ? funcoes::hexDosBytes(original->second) : std::string();
            estado = verificacao::estadoNoBloco(
                *fontes.imagem, *bloco, fontes.blocos.ponteirosDe(e.offset), e.offset,
                blocos::bytesDoTexto(e.semTexto ? std::nullopt : std::optional(e.texto),
                                     std::nullopt, e.tipo == "1" ? 1 : 0, *bloco, doCodec),
                blocos::bytesDoTexto(std::nullopt,
                                     original != doJogo.end() ? std::optional(hex) : std::nullopt,
                                     0, *bloco, doCodec));
        } else if (fontes.imagem &&
            !verificacao::defeitoDoEspaco(*fontes.imagem, static_cast<std::int32_t>(e.offset),
                                          static_cast<std::int32_t>(e.tamanho))) {
            std::optional<std::string> hex;  // none for a slot not translated yet
            if (!e.semTexto) funcoes::codifica(e.texto, e.tipo == "1" ? 1 : 0, hex.emplace(), doCodec);
            // An original longer than the slot is passed on as none; the slot can then be found
            // Traduzido or Desconhecido, but not Alterado.
            std::optional<std::string> bytes;
            if (original != doJogo.end() &&
                static_cast<std::int64_t>(original->second.size()) <= e.tamanho)
                bytes = original->second;
            estado = verificacao::estadoNaImagem(*fontes.imagem, static_cast<std::int32_t>(e.offset),
                                                 static_cast<std::int32_t>(e.tamanho), hex, bytes);
        }
        conta(idioma.total, e, estado, doCodec, bloco != nullptr);
        if (mapa) {
            const disco::Mapa::Lugar lugar = mapa->doEspaco(e.offset);
            conta(porArquivo[lugar.arquivo ? lugar.arquivo->caminho : std::string()], e, estado,
                  doCodec, bloco != nullptr);
        }
        // Without an original there is nothing to group by, so such a slot takes part in neither
        // list. The entries come in Offset order, and so each group is in it as well.
        if (original != doJogo.end())
            mesmos[{mostrado(original->second, e.tipo, doCodec), e.tipo}].push_back(&e);
    }
    if (mapa) {  // in the disc's order, the slots in no file last
        // `porArquivo` is sorted by path, so the disc's own list sets the order. A file with no
        // slots in this table gets no row.
        for (const disco::Arquivo& a : mapa->arquivos())
            if (const auto c = porArquivo.find(a.caminho); c != porArquivo.end())
                idioma.porArquivo.emplace_back(a.caminho, c->second);
        if (const auto fora = porArquivo.find(""); fora != porArquivo.end())
            idioma.porArquivo.emplace_back(std::string(mensagens::kForaDosArquivosCurto),
                                           fora->second);
    }
    // Take a group with the texts "Sim", "Sim", "Claro" and one slot not translated: the three
    // texts go into one Inconsistencia, and the untranslated slot gets "Sim", the first by Offset,
    // as its suggestion.
    for (const auto& [chave, grupo] : mesmos) {
        const Entrada* traduzida = nullptr;
        Inconsistencia inc{chave.first, {}};
        for (const Entrada* e : grupo) {
            if (e->texto.empty()) continue;  // not translated, or erased
            if (!traduzida) traduzida = e;
            inc.traducoes.emplace_back(e->offset, cp1252::paraUtf8(e->texto));
        }
        // Comparing with the first translation is enough: if none differs from it, they are all
        // equal. The test on `traduzida` covers a group in which nothing is translated.
        const bool diferem = std::any_of(grupo.begin(), grupo.end(), [&](const Entrada* e) {
            return !e->texto.empty() && traduzida && e->texto != traduzida->texto;
        });
        if (diferem) idioma.inconsistencias.push_back(std::move(inc));
        if (!traduzida) continue;
        for (const Entrada* e : grupo)
            if (e->semTexto)
                idioma.sugestoes.push_back({e->offset, chave.first,
                                            cp1252::paraUtf8(traduzida->texto), traduzida->offset});
    }
    // The groups come in the order of their originals' text, so the suggestions are put back into
    // Offset order.
    std::sort(idioma.sugestoes.begin(), idioma.sugestoes.end(),
              [](const Sugestao& a, const Sugestao& b) { return a.offset < b.offset; });
    return idioma;
}

std::string n(std::size_t v) {
    return std::to_string(v);
}

// The values go to the message by position, so their order must match its placeholders. The
// image's counts are left out without an image, when their zeros would mean nothing.
std::string linhaDeContagem(const Contagem& c, bool comImagem) {
    std::string s =
        formata(mensagens::kRelatorioContagem,
                {n(c.espacos), n(c.traduzidos), n(c.vazios), n(c.longos), n(c.comDescartados),
                 std::to_string(c.bytesUsados), std::to_string(c.bytesDisponiveis)});
    if (c.apagados > 0) s += formata(mensagens::kRelatorioApagados, {n(c.apagados)});
    if (comImagem)
        s += formata(mensagens::kRelatorioNaImagem,
                     {n(c.comTraducao), n(c.comOriginal), n(c.comOutro)});
    return s;
}

// Works one character at a time, so the ampersand of an entity just written is not escaped again.
// The double quote is included because barra puts the result inside a double-quoted attribute.
std::string html(const std::string& texto) {
    std::string s;
    for (char c : texto) {
        switch (c) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            default:
                s += c;
        }
    }
    return s;
}

// A bar of translated (within budget), over budget and untranslated slots: the last part is
// left unpainted inside the bar's outline, since no four colours can each stand 3:1 apart from
// the other three (the page's white included).
std::string barra(const Contagem& c) {
    // A share of the slots in percent, 0 for a table without slots instead of a division by zero.
    // With 8 slots, 5 translated (1 of them long) and 2 untranslated, the parts are 50, 12.5 and
    // 25; the erased slot is the 12.5 left over.
    const auto parte = [&](std::size_t v) {
        return std::to_string(
            c.espacos ? 100.0 * static_cast<double>(v) / static_cast<double>(c.espacos) : 0.0);
    };
    // `traduzidos - longos` is unsigned and cannot wrap, since conta raises `longos` only after
    // raising `traduzidos`.
    return "<div class=\"barra\" role=\"img\" aria-label=\"" + html(linhaDeContagem(c, false)) +
           "\">"
           "<span class=\"traduzido\" style=\"width:" +
           parte(c.traduzidos - c.longos) +
           "%\"></span>"
           "<span class=\"longo\" style=\"width:" +
           parte(c.longos) +
           "%\"></span>"
           "<span class=\"vazio\" style=\"width:" +
           parte(c.vazios) + "%\"></span></div>";
}

// The cells must keep the order of the headings in kRelatorioCabecalho, with those of
// kRelatorioCabecalhoImagem after them; emHtml adds that second set under the same `comImagem`.
std::string linhaDaTabela(const std::string& nome, const Contagem& c, bool comImagem) {
    std::string s = "<tr><th scope=\"row\">" + html(nome) + "</th><td>" + barra(c) + "</td><td>" +
                    n(c.espacos) + "</td><td>" + n(c.traduzidos) + "</td><td>" + n(c.vazios) +
                    "</td><td>" + n(c.apagados) + "</td><td>" + n(c.longos) + "</td><td>" +
                    n(c.comDescartados) + "</td><td>" + std::to_string(c.bytesUsados) + " / " +
                    std::to_string(c.bytesDisponiveis) + "</td>";
    if (comImagem)
        s += "<td>" + n(c.comTraducao) + "</td><td>" + n(c.comOriginal) + "</td><td>" +
             n(c.comOutro) + "</td>";
    return s + "</tr>\n";
}

// A heading and its table, which scrolls in a box of its own when wider than the page (a
// keyboard reaches the box, and a screen reader names it by its headings: `nomes`, the ids of
// the headings above it, and its own, `id`).
std::string tabelaComTitulo(const std::string& nivel, const std::string& id,
                            const std::string& nomes, std::string_view titulo,
                            std::string_view cabecalho, const std::string& linhas) {
    // Title, headings and rows are put in as they come, so a caller with text from the catalogue
    // has to pass it through html first.
    return "<" + nivel + " id=\"" + id + "\">" + std::string(titulo) + "</" + nivel +
           ">\n<div class=\"rolagem\" role=\"region\" tabindex=\"0\" aria-labelledby=\"" + nomes +
           "\">\n<table>\n<thead><tr>" + std::string(cabecalho) + "</tr></thead>\n<tbody>\n" +
           linhas + "</tbody>\n</table>\n</div>\n";
}

// When the report was made, in the local time, for the reader and for machines.
std::string quando(std::time_t instante) {
    std::tm local{}, utc{};
    ::localtime_r(&instante, &local);
    ::gmtime_r(&instante, &utc);
    // For a four-digit year the formats take 16 and 20 characters, so 32 bytes hold either with
    // its final zero. The machine's form is in UTC, which its closing Z states.
    char legivel[32], exato[32];
    std::strftime(legivel, sizeof legivel, "%d/%m/%Y %H:%M", &local);
    std::strftime(exato, sizeof exato, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string("<time datetime=\"") + exato + "\">" + legivel + "</time>";
}

std::string origem(const Relatorio& r) {
    const auto nome = [](const std::string& arquivo) { return "<b>" + html(arquivo) + "</b>"; };
    return r.imagem.empty()
               ? formata(mensagens::kRelatorioOrigem, {nome(r.catalogo), quando(r.feito)})
               : formata(mensagens::kRelatorioOrigemComImagem,
                         {nome(r.catalogo), nome(r.imagem), quando(r.feito)});
}

}  // namespace

// What does not depend on the language is read once, before the loop over the tables; the file
// names are kept as given for the report's line of origin.
Relatorio faz(const std::string& arquivoCatalogo, const std::optional<std::string>& imagem,
              const disco::Aviso& aviso) {
    Relatorio r;
    r.catalogo = arquivoCatalogo;
    r.imagem = imagem.value_or(std::string());
    r.feito = std::time(nullptr);
    sqlite::Conexao conexao(arquivoCatalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kRelatorioFalhou, arquivoCatalogo));
    const auto doJogo = originais(conexao);
    const funcoes::TabelasDoCodec doCodec = catalogo::tabelasDoCodec(arquivoCatalogo);
    funcoes::ArquivoIso iso;
    std::optional<disco::Mapa> mapa;
    if (imagem) {
        iso.atribui(*imagem);
        iso.abreParaLer();
        mapa = disco::mapaDe(*imagem, aviso);
        // Set whether or not a map came back: without one the image's columns still appear, but
        // there are no rows per file.
        r.comImagem = true;
    }
    const blocos::Plano doBloco(arquivoCatalogo);
    const Fontes fontes{doCodec, imagem ? &iso : nullptr, mapa, doBloco};
    for (const char* tabela : tabelas::kDeTraducao) {
        r.idiomas.push_back(fazIdioma(conexao, tabela, doJogo, fontes));
        // A block's free bytes depend on the texts of the table being placed, so this is done for
        // each one. It fills the Idioma just added and must follow the push_back.
        for (const auto& [numero, d] : blocos::dispoeDoCatalogo(arquivoCatalogo, tabela, doCodec))
            r.idiomas.back().blocos.emplace_back(numero, d.livres);
    }
    return r;
}

// For a terminal: a text of the catalogue or of the disc with its control characters written
// as escapes (\xNN), as the list shows them, so that none reaches the terminal as a command.
std::string emTexto(const Relatorio& r) {
    const auto l = [](const std::string& texto) { return funcoes::legivelUtf8(texto); };
    std::string s;
    for (const Idioma& i : r.idiomas) {
        s += l(i.tabela) + ": " + linhaDeContagem(i.total, r.comImagem) + "\n";
        if (!i.defeitos.empty())
            s += "  " + formata(mensagens::kRelatorioComDefeito, {n(i.defeitos.size())}) + "\n";
        for (const auto& [arquivo, c] : i.porArquivo)
            s += "  " + l(arquivo) + ": " + linhaDeContagem(c, r.comImagem) + "\n";
        for (const auto& [numero, livres] : i.blocos)
            s += "  " + blocos::folga(numero, livres) + "\n";
        for (const Inconsistencia& inc : i.inconsistencias) {
            // Joins the translations of one original with commas, each with its Offset, so that
            // the whole group stays on one line.
            std::string traducoes;
            for (const auto& [offset, t] : inc.traducoes)
                traducoes +=
                    (traducoes.empty() ? "" : ", ") +
                    formata(mensagens::kRelatorioTraducaoEm, {l(t), std::to_string(offset)});
            s += "  " + formata(mensagens::kRelatorioInconsistencia, {l(inc.original), traducoes}) +
                 "\n";
        }
        for (const Sugestao& sg : i.sugestoes)
            s += "  " +
                 formata(mensagens::kRelatorioSugestao, {std::to_string(sg.offset), l(sg.original),
                                                         l(sg.traducao), std::to_string(sg.de)}) +
                 "\n";
    }
    return s;
}

// Texts of the catalogue and the disc go through html on their way into the page; the cells of the
// heading rows are already markup and go in as they are.
std::string emHtml(const Relatorio& r) {
    std::string s =
        "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        std::string(mensagens::kRelatorioTitulo) +
        "</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1em;color:#222;background:#fff}\n"
        "h1,h2,h3,p,li{overflow-wrap:anywhere}\n"
        ".rolagem{overflow-x:auto;max-width:100%}\n"
        "table{border-collapse:collapse;margin:.5em 0}\n"
        "th,td{border:1px solid #767676;padding:.3em .6em;text-align:left}\n"
        ".barra{display:flex;width:12em;height:1em;border:1px solid #222;background:#fff}\n"
        ".traduzido{background:#0a2f1a}.longo{background:#c60}.vazio{background:transparent}\n"
        ".legenda span{display:inline-block;width:1em;height:1em;vertical-align:middle;margin:0 "
        ".3em 0 1em;border:1px solid #222}\n"
        "</style>\n</head>\n<body>\n<main>\n<h1>" +
        std::string(mensagens::kRelatorioTitulo) + "</h1>\n<p>" + origem(r) +
        "</p>\n<p class=\"legenda\">" + std::string(mensagens::kRelatorioLegenda) + "</p>\n";
    std::string cabecalho(mensagens::kRelatorioCabecalho);
    if (r.comImagem) cabecalho += mensagens::kRelatorioCabecalhoImagem;
    for (std::size_t k = 0; k < r.idiomas.size(); ++k) {
        const Idioma& i = r.idiomas[k];
        std::string linhas =
            linhaDaTabela(std::string(mensagens::kRelatorioTudo), i.total, r.comImagem);
        for (const auto& [arquivo, c] : i.porArquivo)
            linhas += linhaDaTabela(arquivo, c, r.comImagem);
        // Numbered from 1 to keep the ids unique on the page: the first language is idioma-1, and
        // its lists are idioma-1-inconsistencias and idioma-1-sugestoes.
        const std::string id = "idioma-" + n(k + 1);
        s += tabelaComTitulo("h2", id, id, html(i.tabela), cabecalho, linhas);
        if (!i.defeitos.empty()) {
            s += "<h3>" + std::string(mensagens::kRelatorioDefeitos) + "</h3>\n<ul>\n";
            for (const tabelas::Defeito& d : i.defeitos)
                s += "<li>" + html(tabelas::descreve(d)) + "</li>\n";
            s += "</ul>\n";
        }
        if (!i.inconsistencias.empty()) {
            // `linhas` still holds the rows of the language's main table, so it is emptied before
            // it is used again.
            linhas.clear();
            for (const Inconsistencia& inc : i.inconsistencias)
                for (const auto& [offset, t] : inc.traducoes)
                    linhas += "<tr><td>" + html(inc.original) + "</td><td>" +
                              std::to_string(offset) + "</td><td>" + html(t) + "</td></tr>\n";
            s += tabelaComTitulo("h3", id + "-inconsistencias", id + " " + id + "-inconsistencias",
                                 mensagens::kRelatorioInconsistencias,
                                 mensagens::kRelatorioCabecalhoInconsistencias, linhas);
        }
        if (!i.sugestoes.empty()) {
            linhas.clear();
            for (const Sugestao& sg : i.sugestoes)
                linhas += "<tr><td>" + std::to_string(sg.offset) + "</td><td>" + html(sg.original) +
                          "</td><td>" + html(sg.traducao) + "</td><td>" + std::to_string(sg.de) +
                          "</td></tr>\n";
            s += tabelaComTitulo("h3", id + "-sugestoes", id + " " + id + "-sugestoes",
                                 mensagens::kRelatorioSugestoes,
                                 mensagens::kRelatorioCabecalhoSugestoes, linhas);
        }
    }
    return s + "</main>\n</body>\n</html>\n";
}

}  // namespace relatorio
