// Files that Remendo writes, other than the image in place: whole or untouched, and only where
// a command may write.
//
// Guarantees: `gravaInteiro` and `Provisorio` let their caller write a temporary file beside
// the target, sync it, then rename it over the target and sync the folder: a failure, a full
// disk, a kill or a power cut leaves the old file (or none), never a part of the new one. The
// target is a `Destino`, which refuses, before anything is written and again just before the
// rename, what a command must never write over. On failure: funcoes::Erro naming the file, and
// the temporary file is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arquivo {

// A file the command reads, which its output must never replace, and what a refusal says
// ("%s" is the file's name).
struct Entrada {
    std::string caminho;
    std::string_view recusa;
};
Entrada entrada(std::string caminho);  // with the common refusal, mensagens::kEhUmaEntrada

// Where a command writes a whole file, with the one rule for every such file:
//   - a name where nothing exists becomes a new file;
//   - never anything but a plain file (a directory, a FIFO, a device, a dangling link);
//   - never the catalogue in use, nor one of the command's inputs, also through a symbolic or
//     hard link or another spelling of the name;
//   - never a raw CD image (a file that begins as one, pareceImagem);
//   - any other existing file only when `sobrescreve` (--sobrescrever).
// The checks run when it is made and again just before the rename; a file that appears
// meanwhile is replaced only when `sobrescreve`, and only if it breaks no other rule.
class Destino {
public:
    // A new file only: nothing that exists is replaced. Not explicit: a bare name asks for
    // the strictest of the rules.
    Destino(std::string caminho);
    Destino(std::string caminho, bool sobrescreve, std::string catalogoEmUso,
            std::vector<Entrada> entradas = {});

    const std::string& caminho() const { return caminho_; }
    bool sobrescreve() const { return sobrescreve_; }
    // The same destination, for work that also reads `entradas`: checked again with them.
    Destino lendo(std::vector<Entrada> entradas) const;

    // Raises funcoes::Erro with the message of the first rule that the file now there breaks.
    void verifica() const;

private:
    std::string caminho_;
    bool sobrescreve_ = false;
    std::string catalogo_;
    std::vector<Entrada> entradas_;
};

// A new, empty temporary file beside `vizinho` (same folder, a hidden name,
// ".NAME.remendo-XXXXXX"), removed when it goes unless `solta` was called. While it lives, this
// object holds a lock on it (flock, on a descriptor no child inherits), which says it is in
// use. A kill leaves one behind, as large as what was being written: making a new one first
// removes, from the same folder, every temporary file of that form that no lock holds, and
// tells the receiver of avisaRemocoes of each. Failures name `vizinho`.
class Temporario {
public:
    explicit Temporario(const std::string& vizinho);
    ~Temporario();
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;

    const std::string& caminho() const { return caminho_; }
    // The file is no longer this object's to remove (it was renamed).
    void solta() { solto_ = true; }

private:
    std::string caminho_;
    int fd_ = -1;  // holds the lock
    bool solto_ = false;
};

// Removes from `pasta` the temporary files that Temporario makes and that no lock holds (left
// by a command that was killed); returns their names.
std::vector<std::string> removeProvisoriosAbandonados(const std::string& pasta);

// Where a new Temporario tells of each abandoned file it removed: the message, in UTF-8
// (mensagens::kProvisorioRemovido). The program sets it once, before any file is written (the
// command line prints a warning); without one, nothing is said. It is called in the thread
// that makes the temporary file.
using AvisoDeRemocao = std::function<void(const std::string& mensagem)>;
void avisaRemocoes(AvisoDeRemocao aviso);

// A new, empty temporary file beside the destination, for a writer that takes more than one
// call: `publica` makes it the destination; without that it is removed.
class Provisorio {
public:
    explicit Provisorio(Destino destino);
    Provisorio(const Provisorio&) = delete;
    Provisorio& operator=(const Provisorio&) = delete;

    const std::string& caminho() const { return temporario_.caminho(); }
    const Destino& destino() const { return destino_; }
    // Syncs the file, checks the destination again, renames the file over it and syncs the
    // folder.
    void publica();

private:
    Destino destino_;
    Temporario temporario_;
};

// Calls `escreve` with the name of a new, empty temporary file beside `destino`; once it
// returns, the file becomes `destino`.
void gravaInteiro(const Destino& destino,
                  const std::function<void(const std::string& temporario)>& escreve);
// The same for a file of `bytes`.
void gravaInteiro(const Destino& destino, std::string_view bytes);

// The writes into the temporary file of a destination, in the order given: a failure names
// the destination, which is the file the user knows, with the system's reason (the temporary
// file is removed by its owner).
class Escrita {
public:
    Escrita(const std::string& temporario, std::string destino);
    ~Escrita();
    Escrita(const Escrita&) = delete;
    Escrita& operator=(const Escrita&) = delete;

    void escreve(std::string_view bytes);
    // For a library's write callback, which must not raise: false when the bytes could not all
    // be written; the reason waits for `fecha`.
    bool tenta(std::string_view bytes) noexcept;
    // Closes the file; raises the first failure of the writes or of the close.
    void fecha();

private:
    int fd_;
    std::string destino_;
    int erro_ = 0;  // of the first write that failed
};

// The whole content of a file. On failure: funcoes::Erro naming it.
std::string conteudo(const std::string& caminho);

// The bytes that the file system holding `caminho` (an existing file or folder) has free for
// this user, or nothing when the system does not say.
std::optional<std::int64_t> espacoLivre(const std::string& caminho);

// True when both names lead to the same file (through links or other spellings).
bool mesmoArquivo(const std::string& a, const std::string& b);
// True for an existing file that begins as a raw CD image does (a sector's sync pattern).
bool pareceImagem(const std::string& caminho);

}  // namespace arquivo
