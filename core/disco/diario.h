// The rollback journal of a pass that writes an image: the file `IMAGEM.remendo-diario`
// beside it, which holds the bytes that the pass is about to overwrite, and what it is about to
// write over them.
//
// Format (integers little-endian): a 48-byte header ("REMENDO-DIARIO-2", then the image's size,
// device and inode number as 8 bytes each, then 8 zero bytes), then batches. A batch is "LOTE",
// the number of its kept runs (4 bytes), each run as its raw position (8), its length (8) and its
// bytes; then the number of its written pieces (4), each as its raw position (8), its length (4)
// and the CRC-32 of the bytes the pass writes there; and last the CRC-32 of the batch from
// "LOTE" on. A written piece never crosses a 512-byte boundary of the file, the unit that a
// write cut short by a kill or a power cut leaves whole. A batch is synced to the disk before
// any byte it holds or announces is written in the image, so only the last batch can be torn,
// and then none of its bytes were written. The header is made durable by the first sync, with
// the first batch, and the folder's entry right after it: before that nothing of the image
// changed, and a journal that lost its header reads as finished. While a batch is made its count of runs is
// 0xFFFFFFFF, so that one cut short anywhere reads as torn. A finished journal has its header
// zeroed before it is removed, so that one whose removal did not reach the disk is known as
// finished.
//
// The journal belongs to one image: the one of its size, device and inode, whose bytes at the
// kept runs are each what was kept, or lie in a written piece that holds what the pass wrote
// (the image as the pass left it, at any point of it). A journal of version 1 ("REMENDO-DIARIO-1",
// a 32-byte header with the size only, batches of kept runs only), left by an older build, is
// still put back when the size matches: that was the promise under which its pass ran.
//
// A pass that grows the image (appends sectors at its end) says so first: its header becomes
// "REMENDO-DIARIO-3", with the size the image may grow to in place of the image's size and the
// size it had before in the last 8 bytes, rewritten and synced before the image grows. Such a
// journal belongs to an image of any size from the one to the other; putting it back also cuts
// the image back to the size it had. An older build refuses it, as it cannot cut back.
//
// Needs: nothing but the file system. On failure: funcoes::Erro with the message; a journal
// that cannot be read as one (not a plain file, broken, or made for another image) is refused,
// never read or written through, and left where it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diario {

// The unit that a write cut short leaves whole: a written piece never crosses one.
constexpr std::int64_t kBlocoInteiro = 512;

std::string caminhoDo(const std::string& imagem);
// Whether anything is there under the journal's name (a link to nowhere too).
bool existe(const std::string& imagem);

// What tells one image file from another.
struct Identidade {
    std::int64_t tamanho = 0;
    std::uint64_t dispositivo = 0;
    std::uint64_t inode = 0;
};

struct Trecho {
    std::int64_t posicao;
    std::string bytes;
};

// A piece of what a pass writes: where, how long, the CRC-32 of its bytes.
struct Peca {
    std::int64_t posicao;
    std::int64_t tamanho;
    std::uint32_t crc;
};

// A journal being written.
class Escritor {
public:
    // Creates the journal of `imagem` (refused when one exists), for the image `identidade`.
    Escritor(const std::string& imagem, const Identidade& identidade);
    ~Escritor();  // leaves the file: `conclui` or `descarta` is what removes it
    Escritor(const Escritor&) = delete;
    Escritor& operator=(const Escritor&) = delete;

    // Adds the current bytes of a run to the batch being made.
    void acrescenta(std::int64_t posicao, std::string_view bytes);
    // From here the image may grow up to `ate` bytes: the header says so, synced in one sync
    // with the batch being made (as `sincroniza` would), and the journal then belongs to the
    // image at any size from the one it had up to `ate`.
    void permiteCrescer(std::int64_t ate);
    // Adds to the batch what the pass will write at `posicao`.
    void anuncia(std::int64_t posicao, std::string_view novos);
    // Writes the batch and syncs the journal: from here its runs may be overwritten. Nothing
    // to do when the batch is empty.
    void sincroniza();
    // Whether a batch has been synced: whether the image may have been written.
    bool temLotes() const { return fim_ > inicioDosLotes_; }
    // The runs of every synced batch, read back from the file, in the order they were kept.
    std::vector<Trecho> guardados();
    // The pass is over and the image synced: the journal is marked finished and removed.
    void conclui();
    // Nothing of the image was overwritten: the journal is removed as it is.
    void descarta() noexcept;

private:
    void comecaLote();
    void despeja();  // the part of the batch made so far, into the file
    void sincronizaArquivo();  // the journal, and its folder's entry the first time
    std::string cabecalho() const;

    std::string caminho_;
    Identidade identidade_;
    std::int64_t tamanhoOriginal_ = -1;  // of an image that the pass grows
    int fd_ = -1;
    std::int64_t inicioDosLotes_ = 0;
    std::int64_t fim_ = 0;  // where the next batch begins
    bool emLote_ = false;
    bool cabecalhoZerado_ = false;  // by a `conclui` that did not end
    bool pastaSincronizada_ = false;
    std::int64_t inicioDoLote_ = 0;
    std::int64_t gravadosDoLote_ = 0;  // bytes of the batch already in the file
    unsigned long crcDoResto_ = 0;     // their sum, after the count
    std::string lote_;                 // the part of the batch not yet in the file
    std::uint32_t trechosNoLote_ = 0;
    std::string pecas_;  // the batch's written pieces, as they go to the file
    std::uint32_t pecasNoLote_ = 0;
};

enum class Estado { Nenhum, Concluido, Pendente };

struct Conteudo {
    int versao = 0;
    std::vector<Trecho> trechos;  // in the order they were kept
    std::vector<Peca> pecas;      // none in a journal of version 1
    std::int64_t tamanhoOriginal = -1;  // the size to cut the image back to, when it grew
};

// What the journal of `imagem` holds: none; a finished one (to be removed); or the runs to put
// back, in the order they were kept, with the pieces the pass wrote. Refuses a journal that is
// not a plain file, is broken, or belongs to another image than `identidade` (the image's
// bytes are not looked at here: `confere` does that).
Estado le(const std::string& imagem, const Identidade& identidade, Conteudo& conteudo);
// Whether the image, whose bytes `leImagem(posicao, n)` gives, is one the journal's pass wrote:
// every byte of a kept run holds what was kept, or lies in a written piece that holds what the
// pass wrote there. A journal of version 1 knows no pieces: true.
template <typename LeImagem>
bool confere(const Conteudo& conteudo, LeImagem&& leImagem);
// Removes the journal of `imagem`, once what it held is back in the synced image.
void remove(const std::string& imagem);

// The CRC-32 of `bytes`.
std::uint32_t crc(std::string_view bytes);
// The runs of [posicao, posicao + n) where `agora` differs from `antes` (of that length).
std::vector<std::pair<std::int64_t, std::int64_t>> diferencas(std::int64_t posicao,
                                                              std::string_view antes,
                                                              std::string_view agora);
// Whether every run of `faltam` (start, end) lies in the union of `cobertos` (start, end).
bool cobertos(std::vector<std::pair<std::int64_t, std::int64_t>> faltam,
              std::vector<std::pair<std::int64_t, std::int64_t>> cobertos);

template <typename LeImagem>
bool confere(const Conteudo& conteudo, LeImagem&& leImagem) {
    if (conteudo.versao < 2) return true;
    std::vector<std::pair<std::int64_t, std::int64_t>> mudados, escritos;
    for (const Trecho& t : conteudo.trechos) {
        const std::string agora = leImagem(t.posicao, static_cast<std::int64_t>(t.bytes.size()));
        for (const auto& d : diferencas(t.posicao, t.bytes, agora))
            mudados.push_back(d);
    }
    if (mudados.empty()) return true;
    for (const Peca& p : conteudo.pecas)
        if (crc(leImagem(p.posicao, p.tamanho)) == p.crc)
            escritos.emplace_back(p.posicao, p.posicao + p.tamanho);
    return cobertos(std::move(mudados), std::move(escritos));
}

}  // namespace diario
