// The rollback journal of a pass that writes an image: the file `IMAGEM.remendo-diario`
// beside it, which holds the bytes that the pass is about to overwrite.
//
// Format (integers little-endian): a 32-byte header ("REMENDO-DIARIO-1", the image's size as
// 8 bytes, 8 zero bytes), then batches. A batch is "LOTE", the number of its runs (4 bytes),
// each run as its raw position (8), its length (8) and its bytes, and last the CRC-32 of the
// batch from "LOTE" on. A batch is synced to the disk before any byte it holds is overwritten
// in the image, so only the last batch can be torn, and then none of its bytes were written.
// While a batch is made its count is 0xFFFFFFFF, so that one cut short anywhere reads as torn.
// A finished journal has its header zeroed before it is removed, so that one whose removal
// did not reach the disk is known as finished.
//
// Needs: nothing but the file system. On failure: funcoes::Erro with the message; a journal
// that cannot be read as one (broken, or made for an image of another size) is refused, and
// left where it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diario {

std::string caminhoDo(const std::string& imagem);

// A journal being written.
class Escritor {
public:
    // Creates the journal of `imagem` (refused when one exists), for an image of `tamanho`.
    Escritor(const std::string& imagem, std::int64_t tamanho);
    ~Escritor();  // leaves the file: `conclui` is what removes it
    Escritor(const Escritor&) = delete;
    Escritor& operator=(const Escritor&) = delete;

    // Adds the current bytes of a run to the batch being made.
    void acrescenta(std::int64_t posicao, std::string_view bytes);
    // Writes the batch and syncs the journal: from here its runs may be overwritten.
    void sincroniza();
    // The pass is over and the image synced: the journal is marked finished and removed.
    void conclui();

private:
    std::string imagem_;
    std::string caminho_;
    void despeja();  // the part of the batch made so far, into the file

    int fd_ = -1;
    std::int64_t fim_ = 0;  // where the next batch begins
    bool emLote_ = false;
    std::int64_t inicioDoLote_ = 0;
    std::int64_t gravadosDoLote_ = 0;  // bytes of the batch already in the file
    unsigned long crcDoResto_ = 0;     // their sum, after the count
    std::string lote_;                 // the part of the batch not yet in the file
    std::uint32_t trechosNoLote_ = 0;
};

struct Trecho {
    std::int64_t posicao;
    std::string bytes;
};

enum class Estado { Nenhum, Concluido, Pendente };

// What the journal of `imagem` holds: none; a finished one (to be removed); or the runs to put
// back, in the order they were kept. Refuses a journal that does not belong to an image of
// `tamanho` bytes.
Estado le(const std::string& imagem, std::int64_t tamanho, std::vector<Trecho>& trechos);
// Removes the journal of `imagem`, once what it held is back in the synced image.
void remove(const std::string& imagem);

}  // namespace diario
