/*
 * Turns an errno value into the message shown to the user, giving one wording to codes that call
 * for the same reaction; a code without its own case keeps its number in the text.
 */
#include "base/erro.h"

#include <cerrno>

#include "base/mensagens.h"

namespace funcoes {

std::string mensagemDoSistema(int erro) {
    switch (erro) {
        case ENOENT:
            return std::string(mensagens::kArquivoNaoEncontrado);
        case ENAMETOOLONG:
            return std::string(mensagens::kNomeInvalido);
        case EMFILE:
        case ENFILE:
            return std::string(mensagens::kMuitosArquivos);
        case EACCES:
        case EPERM:
        case EROFS:
            return std::string(mensagens::kAcessoNegado);
        case ENOSPC:
        case EDQUOT:
            return std::string(mensagens::kDiscoCheio);
        default:
            return mensagens::formata(mensagens::kErroDeIo, {std::to_string(erro)});
    }
}

}  // namespace funcoes
