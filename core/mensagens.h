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
// formata takes its values as strings, so here and below %d and %g do no number formatting: the
// caller turns the number into text first.
inline constexpr std::string_view kErroDeIo = "Erro de I/O %d";
inline constexpr std::string_view kArquivoFechado = "Nenhuma ISO aberta";
inline constexpr std::string_view kValorInteiroInvalido = "'%s' não é um valor inteiro válido";
// Filled in the order position, bytes to write, ISO size: 10 bytes at 95 of a 100-byte ISO give
// 95, 10, 100. The ending holds only when the check comes before the first byte is written.
inline constexpr std::string_view kGravacaoAlemDoFim =
    "A gravação em %d de %d bytes passaria do fim da ISO (%d bytes); nada foi gravado";
inline constexpr std::string_view kForaDaAreaDeDados =
    "A posição %d não fica na área de dados de um setor; nada foi gravado";

// Catalogue.
inline constexpr std::string_view kFaltandoPropriedade = "Faltando propriedade %s";
inline constexpr std::string_view kArquivoFechadoConsulta =
    "Não é possível realizar esta operação em um arquivo fechado";
// Four values in order: the refused value, the field's name, the lower limit, the upper limit. The
// name sits between numbers, so a list that groups the numbers would fill it wrongly.
inline constexpr std::string_view kForaDaFaixa =
    "%g Não é um valor válido para o campo '%s'. A faixa permitida é de %g até %g";

inline constexpr std::string_view kCatalogoJaExiste = "O arquivo %s já existe; nada foi criado";
// The file comes first, then the reason. Both are %s, so swapped values would compile and show a
// misleading message.
inline constexpr std::string_view kCatalogoNaoCriado = "Não foi possível criar o catálogo %s: %s";
inline constexpr std::string_view kArquivoNaoGravado = "Não foi possível gravar o arquivo %s";

// Patching.
inline constexpr std::string_view kFiltroIso = "Arquivo ISO (*.bin)";
inline constexpr std::string_view kTrabalhandoCom = "Trabalhando com a ISO : %s  (%d  bytes)";
inline constexpr std::string_view kConfirmacao = "Confirmação";
inline constexpr std::string_view kConfirmaGravacao = "Confirma Gravação?";
inline constexpr std::string_view kConfirmaConversao = "Tem Certeza que Deseja Converter a ISO?";
inline constexpr std::string_view kNenhumaLinha =
    "Escolha na lista o texto a gravar: nenhuma linha está selecionada. Nada foi gravado.";
inline constexpr std::string_view kLinhaSemEntrada =
    "A linha %d não tem entrada na tabela desta linguagem. Nada foi gravado.";
// Order is total, excess, slot: 12 bytes for a slot of 10 give 12, 2, 10. The caller works out the
// excess, as formata only substitutes.
inline constexpr std::string_view kTraducaoLonga =
    "A tradução tem %d bytes, %d a mais que os %d bytes do espaço. Nada foi gravado.";
inline constexpr std::string_view kPassagemRecusada =
    "Nada foi gravado: %d entrada(s) com problema.";
inline constexpr std::string_view kMaisProblemas = "... e mais %d.";
inline constexpr std::string_view kNaPosicao = "Offset %d";
inline constexpr std::string_view kNaEntrada = "Entrada %d";
inline constexpr std::string_view kVazio = "vazio";
// The name of what is invalid comes first, the reason inside the parentheses second.
inline constexpr std::string_view kCampoInvalido = "%s inválido (%s)";
// Takes total and slot only, without the excess. The three values of kTraducaoLonga would put the
// excess where the slot's size belongs.
inline constexpr std::string_view kTraducaoLongaNaLista =
    "a tradução tem %d bytes, mais que os %d do espaço";
inline constexpr std::string_view kOriginalLongo =
    "o texto original tem %d bytes, mais que os %d do espaço";
inline constexpr std::string_view kDigitosImpares =
    "o texto original tem um número ímpar de dígitos";
inline constexpr std::string_view kParNaoHexadecimal =
    "o texto original tem o par '%s', que não é hexadecimal";
inline constexpr std::string_view kForaDosDados =
    "o espaço começa fora da área de dados de um setor";
inline constexpr std::string_view kAlemDoFimDaIso = "o espaço passa do fim da ISO";

// Checks.
inline constexpr std::string_view kTipoDesconhecido = "Tipo '%s' não é \"0\" nem \"1\"";
// Same three values and order as kTraducaoLonga, but worded as a fragment with no capital or final
// stop, to stand after a label.
inline constexpr std::string_view kTraducaoExcede =
    "a tradução tem %d bytes, %d a mais que os %d do espaço";
inline constexpr std::string_view kCaracteresDescartados =
    "caracteres que o tipo de byte duplo não grava (sumiriam do jogo): %s";
inline constexpr std::string_view kSemOriginal = "não há texto original em Orig";
inline constexpr std::string_view kJaAlterado =
    "os bytes na ISO diferem do texto original (já alterado)";
// The number is the Offset of the other slot, not of the one being reported.
inline constexpr std::string_view kSobreposto = "o espaço se sobrepõe ao de Offset %d";

// Translation files.
inline constexpr std::string_view kImportacaoFalhou = "Nada foi importado para o catálogo %s: %s";
inline constexpr std::string_view kNaLinhaDoArquivo = "linha %d (Offset %d)";
// Speaks of one translation only; importa still stores the others. kArquivoMalformado, by
// contrast, rejects the whole file.
inline constexpr std::string_view kOffsetDesconhecido =
    "a tabela não tem esse Offset; não foi importada";
inline constexpr std::string_view kArquivoMalformado =
    "O arquivo %s está malformado (%s); nada foi importado";
inline constexpr std::string_view kArquivoNaoLido = "Não foi possível ler o arquivo %s";
inline constexpr std::string_view kComentarioPo = "tamanho: %d bytes, tipo: %s";
// Unlike kOffsetDesconhecido, it does not say that the translation was left out, because importa
// stores overlong texts all the same. Values are total, excess, slot.
inline constexpr std::string_view kForaDoOrcamento =
    "a tradução conta %d bytes, %d a mais que os %d do espaço";

// The command line.
inline constexpr std::string_view kErroDeUso = "Uso incorreto (%s). Veja remendo-cli --help.";
// Position, then byte count, then free text. The conditional wording is for a run that writes
// nothing.
inline constexpr std::string_view kGravaria = "gravaria em %d (%d bytes): %s";
inline constexpr std::string_view kUseSim = "Nada foi gravado: use --sim para confirmar.";
inline constexpr std::string_view kLinhaInexistente =
    "A lista não tem a linha %d; nada foi gravado";
inline constexpr std::string_view kNenhumProblema = "Nenhum problema encontrado.";
inline constexpr std::string_view kProblemasEncontrados = "%d problema(s) encontrado(s).";
inline constexpr std::string_view kImportadas = "%d tradução(ões) importada(s).";

// Error correction.
inline constexpr std::string_view kSetoresRecalculados = "%d setor(es) com EDC/ECC recalculado.";
// The sector number comes first; the two texts after it are both %s, so only their order tells
// them apart.
inline constexpr std::string_view kSetorComProblema = "setor %d: %s: %s";
inline constexpr std::string_view kSetoresConferem = "O EDC/ECC de todos os setores confere.";
inline constexpr std::string_view kFaixaInvalida = "Faixa de setores inválida: %s (use A-B)";

// Replaces each placeholder (%d, %s, %g) of `modelo` in turn by the next of `valores`.
std::string formata(std::string_view modelo, std::initializer_list<std::string> valores);

}  // namespace mensagens
