// The system's fixed user-visible messages, in UTF-8, and the one helper that fills their
// placeholders. Every message that the program shows comes from here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mensagens {

// Image file.
inline constexpr std::string_view kArquivoNaoEncontrado = "Arquivo não encontrado";
inline constexpr std::string_view kNomeInvalido = "Nome de arquivo inválido";
inline constexpr std::string_view kMuitosArquivos = "Muitos arquivos abertos";
inline constexpr std::string_view kAcessoNegado = "Acesso ao arquivo negado";
inline constexpr std::string_view kLeituraAlemDoFim = "Leitura além do fim do arquivo";
inline constexpr std::string_view kDiscoCheio = "Disco cheio";
inline constexpr std::string_view kErroDeIo = "Erro de I/O %d";
inline constexpr std::string_view kArquivoFechado = "Nenhuma ISO aberta";
inline constexpr std::string_view kValorInteiroInvalido = "'%s' não é um valor inteiro válido";
inline constexpr std::string_view kGravacaoAlemDoFim =
    "A gravação em %d de %d bytes passaria do fim da ISO (%d bytes); nada foi gravado";
inline constexpr std::string_view kForaDaAreaDeDados =
    "A posição %d não fica na área de dados de um setor; nada foi gravado";

// Catalogue.
inline constexpr std::string_view kFaltandoPropriedade = "Faltando propriedade %s";
inline constexpr std::string_view kArquivoFechadoConsulta =
    "Não é possível realizar esta operação em um arquivo fechado";
inline constexpr std::string_view kForaDaFaixa =
    "%g Não é um valor válido para o campo '%s'. A faixa permitida é de %g até %g";

// Replaces each placeholder (%d, %s, %g) of `modelo` in turn by the next of `valores`.
std::string formata(std::string_view modelo, std::initializer_list<std::string> valores);

}  // namespace mensagens
