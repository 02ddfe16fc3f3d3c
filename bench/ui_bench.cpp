// The window's own costs, offscreen. Targets: one typed character (key filter, change,
// preview, budget, autosave) at most 1.5 times the autosave's durable commit alone; a list of
// 1,000,000 rows filled and its first screen painted in at most 3 times the time the
// catalogue takes to load those entries, within 400 MB.
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "aplicacao.h"
#include "area_grande.h"
#include "comparacao.h"
#include "lista.h"

namespace {

constexpr std::int64_t kImagem = 300LL * 1024 * 1024;

struct Janelas {
    explicit Janelas(const bancada::AreaGrande& area)
        : catalogo(area.catalogo.string()),
          form1(catalogo),
          form2(&form1),
          form3(catalogo, form1, &form1) {
        form1.defineDialogos(&form2, &form3);
        aplicacao::dialogos().escolheArquivo =
            [caminho = QString::fromStdString(area.imagem.string())](QWidget*, const QString&) {
                return std::optional<QString>(caminho);
            };
        form1.show();
        QTest::qWait(20);
        form3.defineGuardaEdicoes(true);
    }
    catalogo::Catalogo catalogo;
    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
};

void BM_umaTecla(benchmark::State& state) {
    bancada::AreaGrande area(100'000, kImagem);
    Janelas janelas(area);
    janelas.form1.SpeedButton6Click();
    auto* edicao = janelas.form1.findChild<QPlainTextEdit*>(QStringLiteral("txtedit"));
    const int linha = janelas.form1.linhaSelecionada();
    int vez = 0;
    bancada::compara(
        state, {1.5, 2},  // two keys per pass
        [&] { janelas.catalogo.guardaEdicao("T" + std::to_string(++vez % 9), true, linha); },
        [&] {
            // Type a letter, then take it back: the text stays within the slot's budget.
            QTest::keyClick(edicao, 'T');
            QTest::keyClick(edicao, Qt::Key_Backspace);
        });
}

void BM_listaDeUmMilhao(benchmark::State& state) {
    bancada::AreaGrande area(1'000'000, kImagem);
    catalogo::Catalogo catalogo(area.catalogo.string());
    std::vector<std::u16string> linhas;
    linhas.reserve(area.espacos.size());
    for (std::size_t k = 0; k < area.espacos.size(); ++k)
        linhas.push_back(u"\u0156\u0157 " + std::u16string(40, u'T'));
    ModeloDaLista modelo;
    QListView vista;
    vista.setUniformItemSizes(true);
    vista.resize(713, 177);
    vista.setModel(&modelo);
    vista.show();
    bancada::compara(
        state, {3}, [&] { catalogo.selecionatabela(0); },  // one whole read of the table
        [&] {
            modelo.limpa();
            modelo.acrescenta(linhas);
            vista.grab();  // paints the first screen
        });
    // The peak of the real program with this catalogue: a fresh process opens the image in the
    // window and paints the list.
    const std::string comando = "/proc/" + std::to_string(::getpid()) + "/exe --pico " +
                                area.catalogo.string() + " " + area.imagem.string();
    FILE* saida = ::popen(comando.c_str(), "r");
    double pico = -1;
    if (saida && std::fscanf(saida, "%lf", &pico) != 1) pico = -1;
    if (saida) ::pclose(saida);
    state.counters["pico_programa_MB"] = pico;
    bancada::exigeNoMaximo(state, "pico_programa_MB", 400);
}

// Start-up to idle on 1,000,000 entries: the three windows made and shown, and the first
// activation's load of the settings and the language's table done, against one scan of that
// table. Target: at most 1.5 times the scan.
void BM_partida(benchmark::State& state) {
    bancada::AreaGrande area(1'000'000, kImagem);
    catalogo::Catalogo varredura(area.catalogo.string());
    bancada::compara(
        state, {1.5}, [&] { varredura.selecionatabela(0); },
        [&] {
            catalogo::Catalogo catalogo(area.catalogo.string());
            TForm1 form1(catalogo);
            TForm2 form2(&form1);
            TForm3 form3(catalogo, form1, &form1);
            form1.defineDialogos(&form2, &form3);
            form1.show();
            // Idle once the first activation has opened the language's table.
            for (int vez = 0; vez < 1000 && catalogo.ADOQuery1().sql() != catalogo::kSqlPort; ++vez)
                QTest::qWait(1);
            if (catalogo.ADOQuery1().sql() != catalogo::kSqlPort)
                state.SkipWithError("a primeira ativação não aconteceu");
        });
}

// The window on a catalogue and an image, opened and painted; prints the peak memory in MB.
int medePico(const char* catalogo, const char* imagem) {
    catalogo::Catalogo c(catalogo);
    TForm1 form1(c);
    TForm2 form2(&form1);
    TForm3 form3(c, form1, &form1);
    form1.defineDialogos(&form2, &form3);
    aplicacao::dialogos().escolheArquivo = [nome = QString::fromLocal8Bit(imagem)](QWidget*,
                                                                                   const QString&) {
        return std::optional<QString>(nome);
    };
    form1.show();
    QTest::qWait(20);
    form1.SpeedButton6Click();
    form1.grab();
    std::printf("%.1f\n", bancada::picoDeMemoriaMB());
    return 0;
}

BENCHMARK(BM_listaDeUmMilhao)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_partida)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_umaTecla)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication aplicacao(argc, argv);
    aplicacao::preparaAplicacao();
    aplicacao::dialogos().mostraErro = [](QWidget*, const QString& m) {
        qFatal("%s", qPrintable(m));
    };
    if (argc == 4 && std::string(argv[1]) == "--pico") return medePico(argv[2], argv[3]);
    return bancada::executaComMetas(argc, argv);
}
