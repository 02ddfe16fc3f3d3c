#include "catalogo/catalogue.h"

#include <cstdint>

#include "catalogo/acentos.h"
#include "catalogo/codigos.h"
#include "catalogo/tabelas.h"

namespace catalogo {
namespace {

std::vector<DefinicaoDeCampo> camposDeTexto() {
    return {{"Offset", Afinidade::Inteiro, tabelas::kMenorOffset, tabelas::kMaiorOffset},
            {"Tipo", Afinidade::Texto},
            {"Tamanho", Afinidade::Inteiro, tabelas::kMenorTamanho, tabelas::kMaiorTamanho},
            {"Texto", Afinidade::Texto}};
}

std::vector<DefinicaoDeCampo> camposDeConfig() {
    std::vector<DefinicaoDeCampo> campos;
    for (const char* nome : {"Banco1", "Banco2", "Banco3", "Preenc1", "Preenc2", "Geral1"})
        campos.push_back({nome, Afinidade::Inteiro});
    campos.push_back({"Banco4", Afinidade::Inteiro, 0, 65535});
    return campos;
}

// The stored language: a number outside the field's range chooses none, as every value but 0
// and 1 does; a text that is no number fails as the field's conversion.
int idiomaGuardado(const Campo& banco4) {
    if (const auto idioma = banco4.inteiroSePossivel()) return static_cast<int>(*idioma);
    if (!banco4.vazio() && banco4.numeroSePossivel()) return -1;
    return static_cast<int>(banco4.comoInteiro());
}

}  // namespace

funcoes::TabelasDoCodec tabelasDoCodec(const std::string& arquivo) {
    return {acentos::carrega(arquivo), codigos::carrega(arquivo)};
}

Catalogo::Catalogo(const std::string& arquivo)
    : arquivo_(arquivo),
      textos_("ADOQuery1", arquivo, camposDeTexto()),
      config_("ADOQuery2", arquivo, camposDeConfig()) {}

void Catalogo::abreTextos() {
    // The first activation opens the language's table at once: the rows of this opening are
    // read only if something uses them before that.
    textos_.defineSql(kSqlInicial);
    textos_.abre(Consulta::Leitura::Adiada);
}

void Catalogo::abreConfig() {
    config_.defineSql(kSqlConfig);
    config_.abre();
}

void Catalogo::abreTextosCom(const char* sql) {
    textos_.defineSql(sql);
    textos_.abre(leitura_);
}

void Catalogo::selecionatabela(int idioma) {
    abreTextosCom(idioma == 0 ? kSqlPort : idioma == 1 ? kSqlEsp : "");
}

void Catalogo::selecionaOrig() {
    abreTextosCom(kSqlOrig);
}

void Catalogo::posiciona(int linha) {
    textos_.primeiro();
    if (textos_.registros() == 0) return;
    if (linha > 0) textos_.avanca(linha);
    const bool alcancada = linha >= 0 && static_cast<std::size_t>(linha) < textos_.registros();
    linhaPosicionada_ = alcancada ? linha : -1;
    geracaoPosicionada_ = textos_.geracao();
}

bool Catalogo::entradaDaLinha(int linha) const {
    return linha == linhaPosicionada_ && textos_.geracao() == geracaoPosicionada_;
}

std::int32_t Catalogo::offsetAtual() {
    return static_cast<std::int32_t>(textos_.campo("Offset").comoInteiro());
}
std::int32_t Catalogo::tamanhoAtual() {
    return static_cast<std::int32_t>(textos_.campo("Tamanho").comoInteiro());
}
std::string Catalogo::tipoAtual() {
    return textos_.campo("Tipo").comoTexto();
}
std::string Catalogo::textoAtual() {
    return textos_.campo("Texto").comoTexto();
}
std::uint8_t Catalogo::tipoComoVerdade() {
    return textos_.campo("Tipo").comoNumero() != 0 ? 1 : 0;
}
std::uint8_t Catalogo::tipoIgualA1() {
    return textos_.campo("Tipo").comoNumero() == 1 ? 1 : 0;
}

void Catalogo::guardaEdicao(const std::string& texto, bool guardaEdicoes, int linhaSelecionada) {
    if (!guardaEdicoes || linhaSelecionada < 0) return;
    // After a pass has walked the table the current entry belongs to no row: store nothing
    // until the user chooses a row again. A closed query still reports itself below.
    if (textos_.ativa() && !entradaDaLinha(linhaSelecionada)) return;
    // An untranslated entry shown in the field comes back as an empty text: nothing changed.
    if (texto.empty() && textos_.ativa() && textos_.campo("Texto").vazio()) return;
    textos_.edita();
    textos_.campo("Texto").defineTexto(texto);
    textos_.grava();
}

void Catalogo::carregaconfig(Configuracoes& configuracoes, bool& primeiraativacao) {
    carregaConfiguracoes(configuracoes);
    primeiraativacao = false;
    selecionatabela(configuracoes.idioma());
}

void Catalogo::carregaConfiguracoes(Configuracoes& configuracoes) {
    config_.primeiro();
    configuracoes.defineGuardaEdicoes(config_.campo("Banco1").comoBooleano());
    configuracoes.defineConfirmaUm(config_.campo("Banco2").comoBooleano());
    configuracoes.defineConfirmaTodos(config_.campo("Banco3").comoBooleano());
    configuracoes.defineSalvaConfiguracoes(config_.campo("Geral1").comoBooleano());
    configuracoes.defineIdioma(idiomaGuardado(config_.campo("Banco4")));
    configuracoes.definePreencheEspacos(config_.campo("Preenc1").comoBooleano());
    configuracoes.definePreencheZeros(config_.campo("Preenc2").comoBooleano());
    // With the settings, the optional tables that the codec uses, when the catalogue has them.
    tabelas_ = tabelasDoCodec(arquivo_);
}

void Catalogo::salvaconfig(const Configuracoes& configuracoes, Edicao& edicao) {
    if (!configuracoes.salvaConfiguracoes()) return;
    EdicaoDeRegistro registro(config_);
    config_.campo("Banco1").defineBooleano(configuracoes.guardaEdicoes());
    config_.campo("Banco2").defineBooleano(configuracoes.confirmaUm());
    config_.campo("Banco3").defineBooleano(configuracoes.confirmaTodos());
    config_.campo("Geral1").defineBooleano(configuracoes.salvaConfiguracoes());
    const int idioma = configuracoes.idioma();
    Campo banco4 = config_.campo("Banco4");
    const bool mudou = banco4.vazio() || banco4.comoNumero() != idioma;
    banco4.defineInteiro(idioma);  // refuses a language outside the field's range
    config_.campo("Preenc1").defineBooleano(configuracoes.preencheEspacos());
    config_.campo("Preenc2").defineBooleano(configuracoes.preencheZeros());
    registro.grava();
    if (!mudou) return;
    abreTextosCom(idioma == 0 ? kSqlPortTroca : kSqlEspTroca);
    const int linha = edicao.linhaSelecionada();
    if (linha < 0) return;
    posiciona(linha);
    edicao.mostraTraducao(textoAtual());
}

TextosEmOrdem::TextosEmOrdem(const std::string& arquivo, const char* tabela, const char* sql,
                             bool semNulos)
    : tabela_(tabela, arquivo), semNulos_(semNulos) {
    tabela_.defineSql(sql);
    tabela_.abre(Consulta::Leitura::Adiante);
}

std::optional<std::string> TextosEmOrdem::de(std::int64_t offset) {
    // Entries whose Offset is not a number sort after every number.
    for (; !tabela_.fim(); tabela_.proximo()) {
        const auto atual = tabela_.campo("Offset").inteiroSePossivel();
        if (!atual || *atual > offset) return std::nullopt;
        if (*atual != offset) continue;
        if (semNulos_ && tabela_.campo("Texto").vazio()) return std::nullopt;
        return tabela_.campo("Texto").comoTexto();
    }
    return std::nullopt;
}

}  // namespace catalogo
