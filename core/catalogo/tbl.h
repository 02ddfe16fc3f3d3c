// Table files (.tbl) as translators keep them: one entry a line, `#` for a comment, lines
// ending in LF or CR LF, UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tbl {

// Hands `cada` every line of the file `arquivo` that is neither empty nor a comment, with its
// number from 1. A funcoes::Erro that `cada` raises is raised again naming the file and the
// line: "Nada foi importado de ARQUIVO: linha N: …". The file that cannot be read: its own error.
void paraCadaLinha(const std::string& arquivo,
                   const std::function<void(std::size_t numero, const std::string& linha)>& cada);

}  // namespace tbl
