// The catalogue's queries against bare SQLite over the same statements and the same file.
//
// Targets: opening a 100,000-entry query at most 1.5 times a bare step loop; posiciona(99999)
// at most 1.2 times posiciona(10); one autosave at most 1.3 times a bare durable UPDATE.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "catalogo/catalogue.h"
#include "comparacao.h"

namespace {

constexpr int kEntradas = 100'000;

void executa(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// A catalogue of 100,000 entries in port, made from the schema.
struct CatalogoGrande {
    std::filesystem::path arquivo =
        std::filesystem::temp_directory_path() / "remendo-bench-traduz.dat";

    CatalogoGrande() {
        // The name is fixed, so a file left by an earlier run has to go before the schema is run.
        std::filesystem::remove(arquivo);
        sqlite3* db = nullptr;
        sqlite3_open(arquivo.c_str(), &db);
        executa(db, catalogo::kEsquema);
        // One transaction around all the inserts; otherwise each would commit, and sync, by
        // itself.
        executa(db, "begin");
        sqlite3_stmt* insere = nullptr;
        sqlite3_prepare_v2(db, "insert into port values (?, '1', ?, ?)", -1, &insere, nullptr);
        // 7919 and 100,000 share no factor, so no offset comes twice: k = 0, 1 and 2 give 24,
        // 791,924 and 1,583,824, and the sequence first wraps round at k = 13, with 294,724.
        for (int k = 0; k < kEntradas; ++k) {
            // Offsets out of order, so that the statement's ordering has work to do.
            sqlite3_bind_int64(insere, 1,
                               (static_cast<std::int64_t>(k) * 7919) % kEntradas * 100 + 24);
            sqlite3_bind_int(insere, 2, 8 + k % 113);
            const std::string texto =
                "Tradu\xC3\xA7\xC3\xA3o n\xC2\xBA " + std::to_string(k) + "#@";
            // SQLITE_TRANSIENT has SQLite copy the text, because the binding outlasts texto, which
            // is gone at the end of each round.
            sqlite3_bind_text(insere, 3, texto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insere);
            sqlite3_reset(insere);
        }
        sqlite3_finalize(insere);
        executa(db,
                "insert into config (Banco1, Banco2, Banco3, Banco4, Preenc1, Preenc2, Geral1) "
                "values (1, 0, 1, 0, 1, 0, 1)");
        executa(db, "commit");
        sqlite3_close(db);
    }
    ~CatalogoGrande() { std::filesystem::remove(arquivo); }
};

// One file serves all three benchmarks, made by the first that asks. What the autosaves write
// stays in it; with BM_guardaEdicao registered last, the others read the texts as they were made.
const CatalogoGrande& catalogoGrande() {
    static CatalogoGrande c;
    return c;
}

sqlite3* conexaoBruta() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(catalogoGrande().arquivo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The setting belongs to the connection, not the file, and makes each commit wait for the
    // disk, as a durable UPDATE must. The caller closes the connection.
    executa(db, "pragma synchronous = full");
    return db;
}

void BM_abreConsulta(benchmark::State& state) {
    sqlite3* db = conexaoBruta();
    catalogo::Catalogo catalogo(catalogoGrande().arquivo.string());
    bancada::compara(
        state, {1.5},
        [&] {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, catalogo::kSqlPort, -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    // The type is asked first, as sqlite3_column_text may convert the value and
                    // leave its type undefined.
                    benchmark::DoNotOptimize(sqlite3_column_type(s, c));
                    benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                }
            sqlite3_finalize(s);
        },
        [&] { catalogo.selecionatabela(0); });
    sqlite3_close(db);
}

void BM_posicionaLonge(benchmark::State& state) {
    catalogo::Catalogo catalogo(catalogoGrande().arquivo.string());
    catalogo.abreTextos();
    // One call is too short to time, so each side makes 100,000. The row is all that differs
    // between them, and a ratio near 1 means that the cost does not grow with the distance.
    constexpr int kChamadas = 100'000;
    bancada::compara(
        state, {1.2},
        [&] {
            for (int k = 0; k < kChamadas; ++k)
                catalogo.posiciona(10);
        },
        [&] {
            for (int k = 0; k < kChamadas; ++k)
                catalogo.posiciona(kEntradas - 1);
        });
}

void BM_guardaEdicao(benchmark::State& state) {
    sqlite3* db = conexaoBruta();
    sqlite3_stmt* atualiza = nullptr;
    sqlite3_prepare_v2(db, "update port set Texto = ? where _rowid_ = ?", -1, &atualiza, nullptr);
    catalogo::Catalogo catalogo(catalogoGrande().arquivo.string());
    catalogo.abreTextos();
    catalogo.posiciona(5000);
    // Counted up by both sides, so that each save has a text different from the one it replaces.
    int tecla = 0;
    bancada::compara(
        state, {1.3},
        [&] {
            const std::string texto = "bruto " + std::to_string(++tecla);
            sqlite3_bind_text(atualiza, 1, texto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(atualiza, 2, 7000);
            // No transaction is open, so this step commits on its own and pays for its own sync.
            // The reset after it is needed before the next bind.
            sqlite3_step(atualiza);
            sqlite3_reset(atualiza);
        },
        [&] { catalogo.guardaEdicao("Tradu\xE7\xE3o " + std::to_string(++tecla), true, 5000); });
    sqlite3_finalize(atualiza);
    sqlite3_close(db);
}

BENCHMARK(BM_abreConsulta)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_posicionaLonge)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_guardaEdicao)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
