// The patching passes over 100,000 entries of a 300 MB image against their floor in the same
// run: an SQLite scan of the same table plus one pread or pwrite per slot over its raw span (a
// pass that writes with the syncs of one that survives a crash).
// Target: each at most 2 times its floor. With 1,000,000 entries, opening and listing reports
// its time and the process's peak memory.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <unordered_map>

#include "area_grande.h"
#include "comparacao.h"
#include "disco/imagem.h"
#include "duravel.h"
#include "texto/codec.h"
#include "trabalho/intercambio.h"

namespace {

constexpr std::int64_t kImagem = 300LL * 1024 * 1024;
constexpr double kMetaDasPassagens = 2;
// What a floor keeps in its copy of what is overwritten: the journal's own bytes are the work
// of the pass, not of its floor.
const std::string kUmBloco(512, 'g');

bancada::AreaGrande& area() {
    static bancada::AreaGrande a(100'000, kImagem);
    return a;
}

// A pass that writes makes the syncs of every pass that is to survive a crash (duravel.h).
void chao(const bancada::AreaGrande& a, const char* sql, bool gravando) {
    if (!gravando) return bancada::percorre(a, sql, bancada::Toque::Le);
    const int imagem = ::open(a.imagem.c_str(), O_RDWR);
    bancada::comoUmaMudanca(a.imagem, imagem, kUmBloco,
                            [&] { bancada::percorre(a, sql, bancada::Toque::Grava); });
    ::close(imagem);
}

struct Sessao {
    explicit Sessao(const bancada::AreaGrande& a)
        : catalogo(a.catalogo.string()), operacoes(catalogo, configuracoes, janela) {
        janela.imagem = a.imagem.string();
        catalogo.abreTextos();
        configuracoes.defineIdioma(0);
    }
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    bancada::JanelaMuda janela;
    operacoes::Operacoes operacoes;
};

void BM_abreELista(benchmark::State& state) {
    Sessao sessao(area());
    bancada::compara(
        state, {kMetaDasPassagens}, [&] { chao(area(), catalogo::kSqlPort, false); },
        [&] {
            sessao.catalogo.selecionatabela(0);  // the table's scan belongs to the pass
            sessao.operacoes.abreIso();
        });
    if (sessao.janela.linhas.size() != area().espacos.size())
        state.SkipWithError("lista incompleta");
}

void BM_traduzTudo(benchmark::State& state) {
    Sessao sessao(area());
    funcoes::arqiso.atribui(area().imagem.string());
    bancada::compara(
        state, {kMetaDasPassagens},
        [&] {  // the writes, then the list read back
            chao(area(), catalogo::kSqlPort, true);
            chao(area(), catalogo::kSqlPort, false);
        },
        [&] {
            sessao.catalogo.selecionatabela(0);
            sessao.operacoes.traduzTudo();
        });
}

// The same pass without its journal: each entry encoded, padded and written as the pass does,
// with the syncs that every pass that is to survive a crash makes (duravel.h), then the list read
// back. What the journal keeps is left out: that is the journal's work, which the target bounds.
// Target: write all with its journal at most 1.3 times this.
void semDiario(Sessao& sessao) {
    funcoes::arqiso.abre();
    const int imagem = ::open(area().imagem.c_str(), O_RDWR);
    bancada::comoUmaMudanca(area().imagem, imagem, kUmBloco, [&] {
        catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
        std::string hex;
        for (tabela.primeiro(); !tabela.fim(); tabela.proximo()) {
            hex.clear();
            funcoes::codifica(sessao.catalogo.textoAtual(), sessao.catalogo.tipoIgualA1(), hex);
            operacoes::preenche(hex, sessao.catalogo.tamanhoAtual(), sessao.configuracoes);
            funcoes::gravaiso(sessao.catalogo.offsetAtual(), hex);
        }
    });
    ::close(imagem);
    sessao.operacoes.carregalista();
    funcoes::arqiso.fecha();
}

void BM_traduzTudoComDiario(benchmark::State& state) {
    Sessao sessao(area());
    funcoes::arqiso.atribui(area().imagem.string());
    bancada::compara(
        state, {1.3},
        [&] {
            sessao.catalogo.selecionatabela(0);
            semDiario(sessao);
        },
        [&] {
            sessao.catalogo.selecionatabela(0);
            sessao.operacoes.traduzTudo();
        });
}

void BM_voltaOriginal(benchmark::State& state) {
    Sessao sessao(area());
    funcoes::arqiso.atribui(area().imagem.string());
    bancada::compara(
        state, {kMetaDasPassagens}, [&] { chao(area(), catalogo::kSqlOrig, true); },
        [&] { sessao.operacoes.voltaOriginal(); });
}

// An import of a translation for every entry, against a bare UPDATE of each in one transaction,
// by the rowid that its Offset has in a map read from the table first (the lookup that every
// import must make). Target: at most 2 times it.
void BM_importa(benchmark::State& state) {
    std::vector<intercambio::Traducao> traducoes;
    for (std::size_t k = 0; k < area().espacos.size(); ++k)
        traducoes.push_back(
            {area().espacos[k].offset, "Tradu\xE7\xE3o " + std::to_string(k), k + 2});
    int rodada = 0;
    bancada::compara(
        state, {2},
        [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(area().catalogo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(db, "pragma synchronous = full; begin", nullptr, nullptr, nullptr);
            std::unordered_map<std::int64_t, std::int64_t> linhas;
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "select Offset, _rowid_ from port", -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW)
                linhas.emplace(sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1));
            sqlite3_finalize(s);
            sqlite3_prepare_v2(db, "update port set Texto = ? where _rowid_ = ?", -1, &s, nullptr);
            for (std::size_t k = 0; k < traducoes.size(); ++k) {
                // Another text than the import's, so that each side changes every entry.
                const std::string texto = "Tradu\xC3\xA7\xC3\xA3o #" + std::to_string(k);
                sqlite3_bind_text(s, 1, texto.data(), static_cast<int>(texto.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 2, linhas.at(traducoes[k].offset));
                sqlite3_step(s);
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        },
        [&] {
            if (intercambio::importa(area().catalogo.string(), 0, traducoes).gravadas !=
                traducoes.size())
                state.SkipWithError("importação incompleta");
        },
        [&] {  // texts the table has not got yet, as a pass of the work left its own
            ++rodada;
            for (std::size_t k = 0; k < traducoes.size(); ++k)
                traducoes[k].texto =
                    "Tradu\xE7\xE3o " + std::to_string(k) + (rodada % 2 ? "" : ".");
        });
}

void BM_abreEListaUmMilhao(benchmark::State& state) {
    bancada::AreaGrande milhao(1'000'000, kImagem);
    Sessao sessao(milhao);
    for (auto _ : state) {
        sessao.catalogo.selecionatabela(0);
        sessao.operacoes.abreIso();
    }
    state.counters["linhas"] = static_cast<double>(sessao.janela.linhas.size());
    state.counters["pico_MB"] = bancada::picoDeMemoriaMB();
}

BENCHMARK(BM_abreELista)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_traduzTudo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_traduzTudoComDiario)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_voltaOriginal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_importa)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_abreEListaUmMilhao)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
