#include "trabalho/arquivos_do_disco.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "base/paralelo.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/edc.h"
#include "disco/setores.h"

namespace arquivos_do_disco {
namespace {

using funcoes::Erro;
using funcoes::kInicioDados;
using funcoes::kTamanhoDados;
using funcoes::kTamanhoSetor;
using mensagens::formata;

constexpr std::int64_t kDadosForma2 = 2324;
// The two seconds of lead-in before sector 0, in frames: a BCD address is the sector plus these.
constexpr std::int64_t kAntesDoSetorZero = 150;
// The submode bits of a file's last sector: the end of its record and of the file.
constexpr unsigned char kFimDoArquivo = 0x81;
// The fewest sectors worth a thread of their own when sectors are made or recomputed.
constexpr std::int64_t kSetoresPorParte = 256;

std::int64_t porSetor(const disco::Arquivo& a) {
    return a.form2 ? kDadosForma2 : kTamanhoDados;
}

std::int64_t setoresDe(std::int64_t bytes, std::int64_t porSetor) {
    return (bytes + porSetor - 1) / porSetor;
}

std::string normaliza(std::string_view caminho) {
    std::string s(caminho);
    std::replace(s.begin(), s.end(), '\\', '/');
    if (const auto versao = s.rfind(';'); versao != std::string::npos) s.erase(versao);
    if (s.empty() || s.front() != '/') s.insert(s.begin(), '/');
    if (s.size() > 1 && s.back() == '.') s.pop_back();
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::uint32_t le(const std::string& s, std::size_t p, int largura) {
    std::uint32_t v = 0;
    for (int k = largura; k-- > 0;)
        v = v << 8 | static_cast<unsigned char>(s[p + static_cast<std::size_t>(k)]);
    return v;
}

void poeLe(std::string& s, std::size_t p, std::uint32_t v, int largura) {
    for (int k = 0; k < largura; ++k)
        s[p + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
}

// Both halves of an ISO 9660 both-endian number of 32 bits: little-endian, then big-endian.
std::string ambasAsOrdens(std::uint32_t v) {
    std::string s(8, '\0');
    for (int k = 0; k < 4; ++k) {
        s[static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
        s[static_cast<std::size_t>(7 - k)] = static_cast<char>(v >> (8 * k));
    }
    return s;
}

unsigned char bcd(std::int64_t n) {
    return static_cast<unsigned char>(n / 10 * 16 + n % 10);
}

// The BCD minute, second and frame of sector `lba`.
std::string msf(std::int64_t lba) {
    const std::int64_t e = lba + kAntesDoSetorZero;
    return {static_cast<char>(bcd(e / (60 * 75))), static_cast<char>(bcd(e / 75 % 60)),
            static_cast<char>(bcd(e % 75))};
}

std::string dadosDoSetor(funcoes::ArquivoIso& imagem, std::int64_t setor) {
    std::string s(static_cast<std::size_t>(kTamanhoDados), '\0');
    imagem.le(setor * kTamanhoSetor + kInicioDados, s.data(), kTamanhoDados);
    return s;
}

// A file's name as a directory record spells it, without its version and an empty extension's
// dot, as disco::Arquivo has it.
std::string nomeNoDisco(std::string nome) {
    nome = nome.substr(0, nome.find(';'));
    if (!nome.empty() && nome.back() == '.') nome.pop_back();
    return nome;
}

// The raw position of the directory record of `arquivo`, found by walking its folders from the
// volume descriptor's root record.
std::int64_t registroDe(funcoes::ArquivoIso& imagem, const disco::Arquivo& arquivo) {
    const std::string descritor = dadosDoSetor(imagem, 16);
    std::uint32_t lba = le(descritor, 156 + 2, 4), tamanho = le(descritor, 156 + 10, 4);
    const std::string& caminho = arquivo.caminho;
    for (std::size_t inicio = 1; inicio <= caminho.size();) {
        const std::size_t fim = std::min(caminho.find('/', inicio), caminho.size());
        const std::string parte = caminho.substr(inicio, fim - inicio);
        const bool ultima = fim == caminho.size();
        inicio = fim + 1;
        std::optional<std::int64_t> achado;
        for (std::uint32_t k = 0; !achado && k < setoresDe(tamanho, kTamanhoDados); ++k) {
            const std::string setor = dadosDoSetor(imagem, lba + k);
            for (std::size_t d = 0; d + 33 < setor.size();) {
                const auto comprimento = static_cast<unsigned char>(setor[d]);
                const auto letras = static_cast<unsigned char>(setor[d + 32]);
                if (comprimento < 34 || d + comprimento > setor.size() || 33 + letras > comprimento)
                    break;
                const bool pasta = (static_cast<unsigned char>(setor[d + 25]) & 2) != 0;
                if (pasta != !ultima || nomeNoDisco(setor.substr(d + 33, letras)) != parte ||
                    (ultima && le(setor, d + 2, 4) != arquivo.lba)) {
                    d += comprimento;
                    continue;
                }
                achado = (lba + k) * kTamanhoSetor + kInicioDados + static_cast<std::int64_t>(d);
                lba = le(setor, d + 2, 4);
                tamanho = le(setor, d + 10, 4);
                break;
            }
        }
        if (!achado)
            throw Erro(formata(mensagens::kRegistroNaoEncontrado, {funcoes::legivelUtf8(caminho)}));
        if (ultima) return *achado;
    }
    throw Erro(formata(mensagens::kRegistroNaoEncontrado, {funcoes::legivelUtf8(caminho)}));
}

// The catalogue's slots (offset, size) of every table, each offset once with its largest size.
std::map<std::int64_t, std::int64_t> espacosDoCatalogo(const std::string& catalogo) {
    std::map<std::int64_t, std::int64_t> espacos;
    std::error_code erro;
    if (catalogo.empty() || !std::filesystem::exists(catalogo, erro)) return espacos;
    sqlite::Conexao conexao(catalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kCatalogoNaoLido, catalogo));
    for (const char* tabela : tabelas::kTodas) {
        sqlite::Instrucao le(conexao,
                             std::string("select Offset, Tamanho from ") + tabela +
                                 " where typeof(Offset) = 'integer'",
                             tabela);
        while (le.passo()) {
            std::int64_t& t = espacos[le.inteiro(0)];
            t = std::max(t, le.tipo(1) == sqlite::Instrucao::Tipo::Inteiro ? le.inteiro(1) : 0);
        }
    }
    return espacos;
}

// The boot executable that SYSTEM.CNF names ("BOOT = cdrom:\NAME;1"), when there is one.
std::optional<disco::Arquivo> executavel(funcoes::ArquivoIso& imagem,
                                         const std::vector<disco::Arquivo>& arquivos) {
    const auto cnf = procura(arquivos, "SYSTEM.CNF");
    if (!cnf || cnf->tamanho > 64 * 1024) return std::nullopt;
    const std::string texto = conteudo(imagem, *cnf);
    std::size_t p = 0;
    while (p < texto.size()) {
        const std::size_t fim = std::min(texto.find('\n', p), texto.size());
        std::string linha = texto.substr(p, fim - p);
        p = fim + 1;
        std::string maiusculas = linha;
        for (char& c : maiusculas)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::size_t boot = maiusculas.find("BOOT");
        const std::size_t igual = maiusculas.find('=');
        if (boot == std::string::npos || igual == std::string::npos || boot > igual) continue;
        std::string nome = linha.substr(igual + 1);
        if (const auto dois = nome.find(':'); dois != std::string::npos) nome.erase(0, dois + 1);
        while (!nome.empty() && std::isspace(static_cast<unsigned char>(nome.back())))
            nome.pop_back();
        while (!nome.empty() && (std::isspace(static_cast<unsigned char>(nome.front()))))
            nome.erase(nome.begin());
        if (const auto achado = procura(arquivos, nome)) return achado;
    }
    return std::nullopt;
}

// The size of the file beside a reference at `d` of `largura` bytes in `c`.
void tamanhoAoLado(const std::string& c, std::size_t d, int largura, std::int64_t bytes,
                   std::int64_t setores, Referencia& r) {
    const std::int64_t depois = static_cast<std::int64_t>(d) + largura;
    const std::int64_t lugares[] = {depois, depois + (largura == 3 ? 1 : 0),
                                    static_cast<std::int64_t>(d) - 4,
                                    static_cast<std::int64_t>(d) - 2};
    for (const std::int64_t lugar : lugares)
        for (const int w : {4, 2}) {
            if (lugar < 0 || lugar + w > static_cast<std::int64_t>(c.size())) continue;
            if (lugar < static_cast<std::int64_t>(d) && lugar + w > static_cast<std::int64_t>(d))
                continue;  // overlaps the reference itself
            const std::uint32_t v = le(c, static_cast<std::size_t>(lugar), w);
            const std::uint32_t limite = w == 4 ? 0xFFFFFFFFu : 0xFFFFu;
            for (const auto& [valor, unidade] :
                 {std::pair{bytes, Unidade::Bytes}, std::pair{setores, Unidade::Setores}}) {
                if (valor <= 0 || valor > limite || v != static_cast<std::uint32_t>(valor))
                    continue;
                r.deslocamentoDoTamanho = lugar;
                r.larguraDoTamanho = w;
                r.unidade = unidade;
                return;
            }
        }
}

// The words of `c` (the bytes of `arquivo`) that may point at sector `lba`.
void procuraReferencias(const std::string& c, const std::string& arquivo, std::int64_t lba,
                        std::int64_t bytes, std::int64_t setores, std::vector<Referencia>& saida) {
    const std::string endereco = msf(lba);
    for (std::size_t d = 0; d < c.size(); ++d) {
        std::optional<Forma> forma;
        if (d % 4 == 0 && d + 4 <= c.size() && le(c, d, 4) == static_cast<std::uint32_t>(lba))
            forma = Forma::Le32;
        else if (d % 2 == 0 && d + 2 <= c.size() && lba <= 0xFFFF &&
                 le(c, d, 2) == static_cast<std::uint32_t>(lba))
            forma = Forma::Le16;
        else if (d + 3 <= c.size() && c.compare(d, 3, endereco) == 0)
            forma = Forma::Msf;
        if (!forma) continue;
        Referencia r{arquivo, static_cast<std::int64_t>(d), *forma, std::nullopt};
        const int largura = *forma == Forma::Le32 ? 4 : *forma == Forma::Le16 ? 2 : 3;
        tamanhoAoLado(c, d, largura, bytes, setores, r);
        saida.push_back(std::move(r));
    }
}

// What a replacement writes, each piece at its raw position.
struct Escrita {
    std::int64_t posicao;
    std::string bytes;
};

// Bytes written at offset `d` of `arquivo`, each byte at its raw place.
void noArquivo(std::vector<Escrita>& escritas, const disco::Arquivo& arquivo, std::int64_t d,
               const std::string& bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k)
        escritas.push_back(
            {disco::posicaoBruta(arquivo, d + static_cast<std::int64_t>(k)), bytes.substr(k, 1)});
}

std::string valor(std::int64_t v, int largura) {
    std::string s(static_cast<std::size_t>(largura), '\0');
    poeLe(s, 0, static_cast<std::uint32_t>(v), largura);
    return s;
}

// Moves by `deslocamento` every raw position in `coluna` of `tabela` that lies in [inicio, fim).
void moveFaixa(sqlite::Conexao& conexao, const char* tabela, const char* coluna,
               std::int64_t deslocamento, std::int64_t inicio, std::int64_t fim) {
    const std::string c = std::string("\"") + coluna + "\"";
    sqlite::Instrucao muda(conexao,
                           std::string("update ") + tabela + " set " + c + " = " + c +
                               " + ? where " + c + " >= ? and " + c + " < ?",
                           tabela);
    muda.liga(1, deslocamento);
    muda.liga(2, inicio);
    muda.liga(3, fim);
    muda.executa();
}

// Moves the slots at `offsets` by `deslocamento` in every text table and in the pointers
// table, with the pointers and the blocks' areas that lie in [inicio, fim) of the image.
void moveEspacos(sqlite::Conexao& conexao, const std::vector<std::int64_t>& offsets,
                 std::int64_t deslocamento, std::int64_t inicio, std::int64_t fim) {
    const bool comPonteiros = tabelas::existe(conexao, "ponteiros");
    std::vector<const char*> tabelasComOffset(tabelas::kTodas.begin(), tabelas::kTodas.end());
    if (comPonteiros) tabelasComOffset.push_back("ponteiros");
    for (const char* tabela : tabelasComOffset) {
        sqlite::Instrucao muda(
            conexao, std::string("update ") + tabela + " set \"Offset\" = ? where \"Offset\" = ?",
            tabela);
        for (const std::int64_t o : offsets) {
            muda.reinicia();
            muda.liga(1, o + deslocamento);
            muda.liga(2, o);
            muda.executa();
        }
    }
    // The blocks' runs and areas in the file move with it, and so do the pointers kept in it.
    if (tabelas::existe(conexao, "blocos"))
        moveFaixa(conexao, "blocos", "Offset", deslocamento, inicio, fim);
    if (comPonteiros) moveFaixa(conexao, "ponteiros", "Posicao", deslocamento, inicio, fim);
}

// Runs parte(inicio, fim) over the sectors [0, n) in contiguous parts at once, one per core
// but none of fewer than kSetoresPorParte.
template <typename Funcao>
void emPartes(std::int64_t n, Funcao&& parte) {
    const std::int64_t partes = std::clamp<std::int64_t>(
        n / kSetoresPorParte, 1, static_cast<std::int64_t>(paralelo::nucleos()));
    if (partes == 1) return parte(std::int64_t{0}, n);
    paralelo::Equipe equipe(static_cast<std::size_t>(partes));
    equipe.executa([&](std::size_t p) {
        const auto k = static_cast<std::int64_t>(p);
        parte(k * n / partes, (k + 1) * n / partes);
    });
}

// The sectors of the image that `escritas` touch, each whole, in order: as they are, and with
// the writes made over them and their error correction recomputed.
struct Setores {
    std::vector<std::int64_t> numeros;
    std::string antes, depois;  // the sectors one after the other, in the order of `numeros`
};

Setores emSetores(funcoes::ArquivoIso& imagem, const std::vector<Escrita>& escritas) {
    std::set<std::int64_t> numeros;
    for (const Escrita& e : escritas)
        for (std::int64_t s = e.posicao / kTamanhoSetor;
             s <= (e.posicao + static_cast<std::int64_t>(e.bytes.size()) - 1) / kTamanhoSetor; ++s)
            numeros.insert(s);
    Setores setores{{numeros.begin(), numeros.end()}, {}, {}};
    const auto n = static_cast<std::int64_t>(setores.numeros.size());
    setores.antes.resize(static_cast<std::size_t>(n * kTamanhoSetor));
    for (std::int64_t i = 0; i < n; ++i)
        imagem.leEmOrdem(setores.numeros[static_cast<std::size_t>(i)] * kTamanhoSetor,
                         setores.antes.data() + i * kTamanhoSetor, kTamanhoSetor);
    setores.depois = setores.antes;
    // Where raw position `p` lies in `depois`.
    const auto lugar = [&](std::int64_t p) {
        const auto i =
            std::lower_bound(setores.numeros.begin(), setores.numeros.end(), p / kTamanhoSetor) -
            setores.numeros.begin();
        return static_cast<std::size_t>(i * kTamanhoSetor + p % kTamanhoSetor);
    };
    for (const Escrita& e : escritas)
        for (std::size_t k = 0; k < e.bytes.size();) {
            const std::int64_t p = e.posicao + static_cast<std::int64_t>(k);
            const std::size_t parte = std::min(
                e.bytes.size() - k, static_cast<std::size_t>(kTamanhoSetor - p % kTamanhoSetor));
            e.bytes.copy(setores.depois.data() + lugar(p), parte, k);
            k += parte;
        }
    emPartes(n, [&](std::int64_t de, std::int64_t ate) {
        for (std::int64_t k = de; k < ate; ++k)
            edc::recalcula(reinterpret_cast<unsigned char*>(setores.depois.data()) +
                           k * kTamanhoSetor);
    });
    return setores;
}

// The sectors of a file that moves, in a run from `plano.novoLba`: each with its sync, its
// header (its own address, mode 2), the subheader of the file's sector at its place (the end
// marks on the last one only), its data and its EDC/ECC (a Form 2 one only when the file's
// sector has one). Made a part per core at once, each sector whole while it is in the cache.
struct Bloco {
    std::unique_ptr<char[]> bytes;
    std::int64_t tamanho = 0;
};

Bloco setoresNovos(const funcoes::ArquivoIso& imagem, const Plano& plano, const std::string& novo) {
    const disco::Arquivo& a = plano.arquivo;
    const std::int64_t n = porSetor(a);
    Bloco bloco{std::make_unique_for_overwrite<char[]>(
                    static_cast<std::size_t>(plano.setoresDepois * kTamanhoSetor)),
                plano.setoresDepois * kTamanhoSetor};
    emPartes(plano.setoresDepois, [&](std::int64_t de, std::int64_t ate) {
        for (std::int64_t k = de; k < ate; ++k) {
            char* s = bloco.bytes.get() + k * kTamanhoSetor;
            std::fill(s, s + kTamanhoSetor, '\0');
            std::fill(s + 1, s + 11, '\xFF');
            const std::string endereco = msf(plano.novoLba + k);
            std::copy(endereco.begin(), endereco.end(), s + 12);
            s[15] = 2;
            if (plano.setoresAntes > 0) {
                const std::int64_t velho =
                    (a.lba + std::min(k, plano.setoresAntes - 1)) * kTamanhoSetor;
                imagem.le(velho + 16, s + 16, 8);
                if (a.form2) imagem.le(velho + kTamanhoSetor - 4, s + kTamanhoSetor - 4, 4);
            } else {
                s[18] = s[22] = a.form2 ? 0x28 : 0x08;  // data, of its form
            }
            const bool ultimo = k + 1 == plano.setoresDepois;
            for (const std::size_t b : {std::size_t{18}, std::size_t{22}})
                s[b] = static_cast<char>(ultimo ? (s[b] | kFimDoArquivo) : (s[b] & ~kFimDoArquivo));
            const auto inicio = static_cast<std::size_t>(k * n);
            if (inicio < novo.size())
                novo.copy(s + kInicioDados,
                          std::min(static_cast<std::size_t>(n), novo.size() - inicio), inicio);
            edc::recalcula(reinterpret_cast<unsigned char*>(s));
        }
    });
    return bloco;
}

// The one pass of the image of a replacement: the changed sectors kept, the image grown, the
// sectors appended and the changed ones written, a megabyte at a time, each piece told to
// `progresso` (a piece written is one kept, as the journal expects).
void passagemDaSubstituicao(funcoes::ArquivoIso& imagem, const Plano& plano, const Setores& setores,
                            const Bloco& acrescentados, const funcoes::Progresso& progresso) {
    funcoes::Passagem passagem(imagem);
    // Runs of consecutive sectors, each kept and then written at once.
    std::vector<std::pair<std::int64_t, std::string_view>> trechos;
    for (std::size_t i = 0; i < setores.numeros.size(); ++i) {
        const std::string_view setor(setores.depois.data() + i * kTamanhoSetor,
                                     static_cast<std::size_t>(kTamanhoSetor));
        const std::int64_t posicao = setores.numeros[i] * kTamanhoSetor;
        if (!trechos.empty() &&
            trechos.back().first + static_cast<std::int64_t>(trechos.back().second.size()) ==
                posicao)
            trechos.back().second = std::string_view(
                trechos.back().second.data(), trechos.back().second.size() + setor.size());
        else
            trechos.emplace_back(posicao, setor);
    }
    std::int64_t total = acrescentados.tamanho, feitos = 0;
    for (const auto& trecho : trechos)
        total += 2 * static_cast<std::int64_t>(trecho.second.size());
    const auto emPedacos = [&](std::int64_t posicao, const char* bytes, std::int64_t n,
                               const auto& faz) {
        constexpr std::int64_t kPedaco = 1 << 20;
        for (std::int64_t k = 0; k < n; k += kPedaco) {
            const std::int64_t m = std::min(kPedaco, n - k);
            faz(posicao + k, bytes + k, m);
            feitos += m;
            if (progresso) progresso(feitos, total);
        }
    };
    const auto guarda = [&](std::int64_t posicao, const char* bytes, std::int64_t n) {
        imagem.guarda(posicao, std::string_view(bytes, static_cast<std::size_t>(n)));
    };
    const auto escreve = [&](std::int64_t posicao, const char* bytes, std::int64_t n) {
        imagem.escreve(posicao, bytes, n);
    };
    for (const auto& [posicao, bytes] : trechos)
        emPedacos(posicao, bytes.data(), static_cast<std::int64_t>(bytes.size()), guarda);
    // The growth after the runs are kept: one sync of the journal covers both.
    if (plano.novoTamanhoDaImagem > imagem.tamanho()) imagem.cresce(plano.novoTamanhoDaImagem);
    imagem.sincronizaDiario();
    emPedacos(plano.novoLba * kTamanhoSetor, acrescentados.bytes.get(), acrescentados.tamanho,
              escreve);
    for (const auto& [posicao, bytes] : trechos)
        emPedacos(posicao, bytes.data(), static_cast<std::int64_t>(bytes.size()), escreve);
    passagem.conclui();
}

// The catalogue as it was before the replacement `r`: the Offsets of the file's slots (and its
// pointers) moved back, and its record taken out. The caller holds the transaction.
void devolveEspacos(sqlite::Conexao& conexao, const substituicoes::Registro& r) {
    if (r.deslocamento != 0) {
        std::vector<std::int64_t> onde;
        for (const std::int64_t o : r.espacos)
            onde.push_back(o + r.deslocamento);
        moveEspacos(conexao, onde, -r.deslocamento, r.lba * kTamanhoSetor + r.deslocamento,
                    (r.lba + r.setores) * kTamanhoSetor + r.deslocamento);
    }
    substituicoes::remove(conexao, r.numero);
}

// How the image stands against the replacement `r`: the sectors it kept that the image holds
// otherwise now (by their index in r.guardados), and whether the image is as `r` left it: the
// file at its new place with its new size, the image at its new size.
struct Situacao {
    std::vector<std::size_t> voltam;
    bool comoFicou = false;
};

Situacao situacao(funcoes::ArquivoIso& imagem, const substituicoes::Registro& r) {
    Situacao s;
    std::string agora(static_cast<std::size_t>(kTamanhoSetor), '\0');
    for (std::size_t k = 0; k < r.guardados.size(); ++k) {
        const substituicoes::Setor& setor = r.guardados[k];
        const bool cabe = (setor.numero + 1) * kTamanhoSetor <= imagem.tamanho();
        if (cabe) imagem.le(setor.numero * kTamanhoSetor, agora.data(), kTamanhoSetor);
        if (!cabe || agora != setor.bytes) s.voltam.push_back(k);
    }
    const auto lista = disco::arquivos(imagem.nome());
    const auto arquivo = lista ? procura(*lista, r.caminho) : std::nullopt;
    s.comoFicou = imagem.tamanho() == r.novoTamanhoDaImagem && arquivo &&
                  arquivo->lba == r.novoLba && arquivo->tamanho == r.novoTamanho;
    return s;
}

}  // namespace

std::string_view nome(Forma forma) {
    switch (forma) {
        case Forma::Le32: return "le32";
        case Forma::Le16: return "le16";
        case Forma::Msf: return "msf";
    }
    return {};
}

std::string_view nome(Unidade unidade) {
    return unidade == Unidade::Bytes ? "bytes" : "setores";
}

std::optional<disco::Arquivo> procura(const std::vector<disco::Arquivo>& arquivos,
                                      std::string_view caminho) {
    const std::string procurado = normaliza(caminho);
    for (const disco::Arquivo& a : arquivos)
        if (normaliza(a.caminho) == procurado) return a;
    return std::nullopt;
}

disco::Arquivo localiza(const std::string& imagem, std::string_view caminho) {
    const auto lista = disco::arquivos(imagem);
    if (!lista) throw Erro(formata(mensagens::kSemVolume, {imagem}));
    const auto achado = procura(*lista, caminho);
    if (!achado)
        throw Erro(formata(mensagens::kArquivoForaDoVolume,
                           {funcoes::legivelUtf8(std::string(caminho)), imagem}));
    return *achado;
}

std::string conteudo(funcoes::ArquivoIso& imagem, const disco::Arquivo& arquivo, bool bruto) {
    const std::int64_t n = porSetor(arquivo);
    const std::int64_t setores = setoresDe(arquivo.tamanho, n);
    std::string saida;
    saida.reserve(static_cast<std::size_t>(bruto ? setores * kTamanhoSetor : arquivo.tamanho));
    std::string setor(static_cast<std::size_t>(kTamanhoSetor), '\0');
    for (std::int64_t k = 0; k < setores; ++k) {
        imagem.le((arquivo.lba + k) * kTamanhoSetor, setor.data(), kTamanhoSetor);
        if (bruto) {
            saida += setor;
            continue;
        }
        const std::int64_t resta = arquivo.tamanho - k * n;
        saida.append(setor, static_cast<std::size_t>(kInicioDados),
                     static_cast<std::size_t>(std::min(n, resta)));
    }
    return saida;
}

Plano planeja(funcoes::ArquivoIso& imagem, std::string_view caminho, const std::string& novo,
              const std::string& catalogo, const Opcoes& opcoes) {
    const auto lista = disco::arquivos(imagem.nome());
    if (!lista) throw Erro(formata(mensagens::kSemVolume, {imagem.nome()}));
    const auto achado = procura(*lista, caminho);
    if (!achado)
        throw Erro(formata(mensagens::kArquivoForaDoVolume,
                           {funcoes::legivelUtf8(std::string(caminho)), imagem.nome()}));
    Plano plano;
    plano.arquivo = *achado;
    const disco::Arquivo& a = plano.arquivo;
    const std::int64_t n = porSetor(a);
    plano.novoTamanho = static_cast<std::int64_t>(novo.size());
    if (plano.novoTamanho > 0xFFFFFFFFll)
        throw Erro(formata(mensagens::kArquivoGrandeDemais, {std::to_string(novo.size())}));
    plano.setoresAntes = setoresDe(a.tamanho, n);
    plano.setoresDepois = setoresDe(plano.novoTamanho, n);
    plano.move = plano.setoresDepois > plano.setoresAntes;
    plano.tamanhoDaImagem = imagem.tamanho();
    plano.novoLba = a.lba;
    plano.novoTamanhoDaImagem = plano.tamanhoDaImagem;
    if (plano.move) {
        plano.novoLba = setoresDe(plano.tamanhoDaImagem, kTamanhoSetor);
        plano.novoTamanhoDaImagem = (plano.novoLba + plano.setoresDepois) * kTamanhoSetor;
    }
    plano.registro = registroDe(imagem, a);
    std::error_code erro;
    plano.registra = !catalogo.empty() && std::filesystem::exists(catalogo, erro);

    const auto doCatalogo = espacosDoCatalogo(catalogo);
    const std::string antes = doCatalogo.empty() ? std::string() : conteudo(imagem, a);
    const disco::Mapa mapa({a});
    for (const auto& [offset, tamanho] : doCatalogo) {
        const disco::Mapa::Lugar lugar = mapa.doEspaco(offset);
        if (!lugar.arquivo) continue;
        const std::int64_t d = lugar.deslocamento;
        // The slot's bytes in `s` (a copy, which clang's lambdas take of a structured binding).
        const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(0, tamanho));
        const auto parte = [&](const std::string& s) {
            std::string p = d < static_cast<std::int64_t>(s.size())
                                ? s.substr(static_cast<std::size_t>(d), bytes)
                                : std::string();
            p.resize(bytes, '\0');
            return p;
        };
        const bool alem = d + tamanho > plano.novoTamanho;
        plano.espacos.push_back({offset, tamanho, d, alem || parte(antes) != parte(novo)});
    }

    if (plano.move) {
        const std::int64_t setores = plano.setoresAntes;
        std::vector<disco::Arquivo> onde;
        if (const auto exe = executavel(imagem, *lista)) onde.push_back(*exe);
        for (const disco::Arquivo& outro : *lista)
            if (outro.tamanho <= opcoes.limiteDasReferencias &&
                std::none_of(onde.begin(), onde.end(),
                             [&](const disco::Arquivo& x) { return x.lba == outro.lba; }))
                onde.push_back(outro);
        for (const disco::Arquivo& outro : onde) {
            if (outro.lba == a.lba) continue;
            procuraReferencias(conteudo(imagem, outro), outro.caminho, a.lba, a.tamanho, setores,
                               plano.referencias);
        }
    }
    return plano;
}

Feita substitui(funcoes::ArquivoIso& imagem, const Plano& plano, const std::string& novo,
                const std::string& catalogo, const Opcoes& opcoes,
                const std::vector<std::size_t>& referencias) {
    const disco::Arquivo& a = plano.arquivo;
    const std::int64_t n = porSetor(a);
    const auto lista = referencias.empty() ? std::nullopt : disco::arquivos(imagem.nome());
    std::vector<Escrita> escritas;

    // The references first: a value that does not fit its form refuses the whole replacement.
    for (const std::size_t i : referencias) {
        if (i >= plano.referencias.size())
            throw Erro(formata(mensagens::kReferenciaInexistente, {std::to_string(i + 1)}));
        const Referencia& r = plano.referencias[i];
        const auto onde = lista ? procura(*lista, r.arquivo) : std::nullopt;
        if (!onde) throw Erro(formata(mensagens::kArquivoForaDoVolume, {r.arquivo, imagem.nome()}));
        if (r.forma == Forma::Le16 && plano.novoLba > 0xFFFF)
            throw Erro(formata(mensagens::kReferenciaNaoCabe, {std::to_string(i + 1)}));
        noArquivo(escritas, *onde, r.deslocamento,
                  r.forma == Forma::Msf ? msf(plano.novoLba)
                                        : valor(plano.novoLba, r.forma == Forma::Le32 ? 4 : 2));
        if (!r.deslocamentoDoTamanho) continue;
        const std::int64_t tamanho =
            r.unidade == Unidade::Bytes ? plano.novoTamanho : plano.setoresDepois;
        if (r.larguraDoTamanho == 2 && tamanho > 0xFFFF)
            throw Erro(formata(mensagens::kReferenciaNaoCabe, {std::to_string(i + 1)}));
        noArquivo(escritas, *onde, *r.deslocamentoDoTamanho, valor(tamanho, r.larguraDoTamanho));
    }

    // The work before the pass (the new sectors made, the changed ones read and made again, the
    // record kept) is the first half of the progress, told as each part ends; the pass, the
    // second.
    const funcoes::Progresso preparo = funcoes::etapa(opcoes.progresso, 0, 2);
    constexpr int kPartesDoPreparo = 3;
    const auto preparado = [&](int partes) {
        if (preparo) preparo(partes, kPartesDoPreparo);
    };
    preparado(0);

    // The new bytes: in place, into the data areas of the file's sectors; moved, into sectors
    // of their own appended at the end, made whole here with their error correction.
    const Bloco acrescentados = plano.move ? setoresNovos(imagem, plano, novo) : Bloco{};
    preparado(1);
    for (std::int64_t k = 0; !plano.move && k < plano.setoresDepois; ++k) {
        std::string dados = novo.substr(static_cast<std::size_t>(k * n),
                                        static_cast<std::size_t>(n));
        dados.resize(static_cast<std::size_t>(n), '\0');
        escritas.push_back({(a.lba + k) * kTamanhoSetor + kInicioDados, std::move(dados)});
        if (k + 1 == plano.setoresDepois && plano.setoresDepois < plano.setoresAntes) {
            // The old last sector's end marks go to the new last one.
            std::string sub(8, '\0'), velho(8, '\0');
            imagem.le((a.lba + k) * kTamanhoSetor + 16, sub.data(), 8);
            imagem.le((a.lba + plano.setoresAntes - 1) * kTamanhoSetor + 16, velho.data(), 8);
            for (const std::size_t b : {std::size_t{2}, std::size_t{6}})
                sub[b] = static_cast<char>(sub[b] | (velho[b] & kFimDoArquivo));
            escritas.push_back({(a.lba + k) * kTamanhoSetor + 16, sub});
        }
    }
    if (plano.move && opcoes.limpar)
        for (std::int64_t k = 0; k < plano.setoresAntes; ++k)
            escritas.push_back({(a.lba + k) * kTamanhoSetor + kInicioDados,
                                std::string(static_cast<std::size_t>(n), '\0')});

    // The directory record and the volume's size.
    if (plano.novoLba != a.lba)
        escritas.push_back(
            {plano.registro + 2, ambasAsOrdens(static_cast<std::uint32_t>(plano.novoLba))});
    if (plano.novoTamanho != a.tamanho)
        escritas.push_back(
            {plano.registro + 10, ambasAsOrdens(static_cast<std::uint32_t>(plano.novoTamanho))});
    if (plano.move) {
        const std::string descritor = dadosDoSetor(imagem, 16);
        const std::int64_t volume = le(descritor, 80, 4);
        const std::int64_t fim = plano.novoLba + plano.setoresDepois;
        if (fim > volume)
            escritas.push_back({16 * kTamanhoSetor + kInicioDados + 80,
                                ambasAsOrdens(static_cast<std::uint32_t>(fim))});
    }

    // Every sector of the image that changes, whole, with its error correction made again.
    const Setores setores = emSetores(imagem, escritas);
    preparado(2);

    // The record and the slots' new Offsets are committed before the image changes, the record
    // marked pending: whatever stops the pass, the catalogue knows what it was about to do.
    std::optional<sqlite::Conexao> conexao;
    substituicoes::Registro registro;
    if (plano.registra) {
        conexao.emplace(catalogo, sqlite::Abertura::Existente,
                        sqlite::redacaoCom(mensagens::kCatalogoNaoAlterado, catalogo));
        registro = {0, a.caminho, a.lba, plano.setoresAntes, a.tamanho, plano.novoLba,
                    plano.novoTamanho, plano.tamanhoDaImagem, plano.novoTamanhoDaImagem,
                    (plano.novoLba - a.lba) * kTamanhoSetor, {}, {}, true};
        for (const Espaco& e : plano.espacos)
            registro.espacos.push_back(e.offset);
        for (std::size_t i = 0; i < setores.numeros.size(); ++i)
            registro.guardados.push_back(
                {setores.numeros[i], setores.antes.substr(i * kTamanhoSetor, kTamanhoSetor)});
        sqlite::Transacao transacao(*conexao);
        if (registro.deslocamento != 0)
            moveEspacos(*conexao, registro.espacos, registro.deslocamento, a.lba * kTamanhoSetor,
                        (a.lba + plano.setoresAntes) * kTamanhoSetor);
        registro.numero = substituicoes::grava(*conexao, registro);
        transacao.conclui();
    }

    try {
        preparado(3);
        passagemDaSubstituicao(imagem, plano, setores, acrescentados,
                               funcoes::etapa(opcoes.progresso, 1, 2));
    } catch (const std::exception& falha) {
        // The image is as it was (or will be at its next opening): so must the catalogue be.
        if (!conexao) throw;
        try {
            sqlite::Transacao transacao(*conexao);
            devolveEspacos(*conexao, registro);
            transacao.conclui();
        } catch (const std::exception& e) {
            throw Erro(falha.what() + formata(mensagens::kCatalogoNaoVoltou,
                                              {catalogo, funcoes::legivelUtf8(a.caminho), e.what()}));
        }
        throw;
    }
    Feita feita{setores.numeros.size() +
                static_cast<std::size_t>(plano.move ? plano.setoresDepois : 0), {}};
    if (conexao) {
        // Image and catalogue agree already; a record left pending is settled by `resolve`.
        try {
            substituicoes::conclui(*conexao, registro.numero);
        } catch (const std::exception& e) {
            feita.aviso = formata(mensagens::kSubstituicaoNaoDadaPorConcluida,
                                  {funcoes::legivelUtf8(a.caminho), catalogo, e.what()});
        }
    }
    return feita;
}

Desfazimento planejaDesfazer(funcoes::ArquivoIso& imagem, std::string_view caminho,
                             const std::string& catalogo) {
    const std::string pedido = normaliza(caminho);
    std::optional<substituicoes::Registro> ultima;
    std::vector<std::string> guardadas;
    std::error_code erro;
    if (!catalogo.empty() && std::filesystem::exists(catalogo, erro)) {
        sqlite::Conexao conexao(catalogo, sqlite::Abertura::Existente,
                                sqlite::redacaoCom(mensagens::kCatalogoNaoLido, catalogo));
        ultima = substituicoes::ultima(conexao);
        guardadas = substituicoes::caminhos(conexao);
    }
    const std::string mostrado = funcoes::legivelUtf8(std::string(caminho));
    if (std::none_of(guardadas.begin(), guardadas.end(),
                     [&](const std::string& c) { return normaliza(c) == pedido; }))
        throw Erro(formata(mensagens::kNadaADesfazer, {catalogo, mostrado}));
    if (normaliza(ultima->caminho) != pedido)
        throw Erro(
            formata(mensagens::kDesfazerAntes, {funcoes::legivelUtf8(ultima->caminho), mostrado}));

    const Situacao agora = situacao(imagem, *ultima);
    Desfazimento d{*ultima, agora.voltam,
                   agora.voltam.empty() && (imagem.tamanho() == ultima->tamanhoDaImagem ||
                                            imagem.tamanho() == ultima->novoTamanhoDaImagem)};
    if (!agora.comoFicou && !d.jaVoltou)
        throw Erro(formata(mensagens::kImagemNaoEstaComoFicou,
                           {imagem.nome(), funcoes::legivelUtf8(ultima->caminho),
                            std::to_string(ultima->novoLba), std::to_string(ultima->novoTamanho),
                            std::to_string(ultima->novoTamanhoDaImagem)}));
    return d;
}

namespace {

// The most recent replacement of the catalogue, when it is still pending; the catalogue only
// read (nothing without it or its table).
std::optional<substituicoes::Registro> ultimaPendente(const std::string& catalogo) {
    std::error_code erro;
    if (catalogo.empty() || !std::filesystem::exists(catalogo, erro)) return std::nullopt;
    sqlite::Conexao conexao(catalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kCatalogoNaoLido, catalogo));
    std::optional<substituicoes::Registro> ultima = substituicoes::ultima(conexao);
    if (!ultima || !ultima->pendente) return std::nullopt;
    return ultima;
}

}  // namespace

std::optional<std::string> substituicaoPendente(const std::string& catalogo) {
    const auto ultima = ultimaPendente(catalogo);
    if (!ultima) return std::nullopt;
    return ultima->caminho;
}

std::optional<Pendencia> pendencia(funcoes::ArquivoIso& imagem, const std::string& catalogo) {
    const std::optional<substituicoes::Registro> ultima = ultimaPendente(catalogo);
    if (!ultima) return std::nullopt;
    const Situacao agora = situacao(imagem, *ultima);
    const bool comoEra = agora.voltam.empty() && imagem.tamanho() == ultima->tamanhoDaImagem;
    if (!comoEra && !agora.comoFicou)
        throw Erro(formata(mensagens::kPendenteSemSaida,
                           {funcoes::legivelUtf8(ultima->caminho), imagem.nome(),
                            std::to_string(ultima->novoLba), std::to_string(ultima->novoTamanho),
                            std::to_string(ultima->novoTamanhoDaImagem)}));
    return Pendencia{{*ultima, agora.voltam, comoEra}, !comoEra};
}

void resolve(funcoes::ArquivoIso& imagem, const Pendencia& p, const std::string& catalogo) {
    if (!p.chegou) return desfaz(imagem, p.desfazimento, catalogo);
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    substituicoes::conclui(conexao, p.desfazimento.registro.numero);
}

void desfaz(funcoes::ArquivoIso& imagem, const Desfazimento& d, const std::string& catalogo) {
    const substituicoes::Registro& r = d.registro;
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    devolveEspacos(conexao, r);

    if (!imagem.aberto()) imagem.abre();
    if (!d.voltam.empty()) {
        funcoes::Passagem passagem(imagem);
        for (const std::size_t k : d.voltam)
            imagem.guarda(r.guardados[k].numero * kTamanhoSetor, r.guardados[k].bytes);
        imagem.sincronizaDiario();
        for (const std::size_t k : d.voltam)
            imagem.escreve(r.guardados[k].numero * kTamanhoSetor, r.guardados[k].bytes.data(),
                           kTamanhoSetor);
        passagem.conclui();
    }
    // The image holds what it held before: a failure from here is finished by a second run.
    try {
        imagem.encolhe(r.tamanhoDaImagem);
        transacao.conclui();
    } catch (const std::exception& e) {
        throw Erro(formata(mensagens::kDesfazerPelaMetade,
                           {e.what(), imagem.nome(), funcoes::legivelUtf8(r.caminho)}));
    }
}

}  // namespace arquivos_do_disco
