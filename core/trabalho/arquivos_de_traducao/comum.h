// What the translation formats share, for their own files only (arquivos_de_traducao.h is the
// interface): the accessor of each format, which the registry lists; the original as the files
// write it and the notes beside an entry; the escapes of control characters; Offsets and
// encodings as the readers take them; and the error of a malformed file.
//
// Needs the code page and the messages of base/, the kana of texto/ and the disc's map. None
// of these keeps any state. On failure: `malformado` and `emUtf8` raise funcoes::Erro with
// the kArquivoMalformado message, which names the file and says that nothing was imported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disco/iso9660.h"
#include "trabalho/arquivos_de_traducao.h"
#include "trabalho/intercambio.h"

namespace arquivos_de_traducao {

// The formats, each defined in its own file (csv.cpp, po.cpp, xliff.cpp); the registry lists
// them.
const Formato& csv();
const Formato& po();
const Formato& xliff();

namespace comum {

// The game's text as `listar` shows it, without the slot's padding: real kana, control
// characters written as escapes; UTF-8.
std::string original(const intercambio::Linha& linha);

// Where the slot of `linha` lies in the disc's files; no file without a map.
disco::Mapa::Lugar lugarDe(const intercambio::Linha& linha, const disco::Mapa* mapa);

// The most characters a translation of the slot can have and still fit, for the limits that
// platforms check while typing, which count characters: half its bytes in the double-byte
// kind, where most take two; its bytes in the single-byte kind, where only the rare '@' takes
// two (the import counts the bytes, and names any translation over them). In a block, the
// block's free room counts too.
std::int32_t caracteresQueCabem(const intercambio::Linha& linha);

// The notes a platform shows beside an entry, one a line: the original, the kind and budget,
// the exact rule of the kind's byte count, and the file when there is one.
std::string comentario(const intercambio::Linha& linha, const disco::Mapa::Lugar& lugar);

// Each line of `texto` without its line break, as getline gives them (none after a last one).
template <typename Cada>
void paraCadaLinha(std::string_view texto, Cada&& cada) {
    while (!texto.empty()) {
        const std::size_t fim = std::min(texto.find('\n'), texto.size());
        cada(texto.substr(0, fim));
        texto.remove_prefix(std::min(fim + 1, texto.size()));
    }
}

// A translation in a PO message or an XLIFF target: a C string cannot hold a zero byte, 0x04 is
// gettext's own separator and XML holds no control characters, so those other than the
// line break and the tab go as \xNN, and so the backslash itself goes doubled. `desescapa`
// undoes it; a backslash that starts neither stays as it is.
std::string escapaControles(const std::string& utf8);

// The control codes that an original holds as the list shows them (`{nome}`, `{HEX}`), each
// once, in order: what a translation must keep. None without the catalogue's codes.
std::vector<std::string> codigosDoOriginal(const intercambio::Linha& linha);
std::string desescapaControles(const std::string& texto);

// An Offset as the files write it: decimal digits, optionally a leading minus, at most 18
// characters; nothing for anything else.
std::optional<std::int64_t> inteiro(const std::string& texto);

// True for no encoding, or a name of UTF-8 (any case); "CHARSET" is what a PO template that
// was never filled in declares.
bool ehUtf8(const std::string& codificacao);
// `bytes` in `codificacao`, as UTF-8; a malformed `arquivo` when the encoding is unknown or
// they are not in it.
std::string emUtf8(const std::string& arquivo, const std::string& bytes,
                   const std::string& codificacao);

// Raises the error of a malformed `arquivo`, saying why.
[[noreturn]] void malformado(const std::string& arquivo, const std::string& motivo);

}  // namespace comum
}  // namespace arquivos_de_traducao
