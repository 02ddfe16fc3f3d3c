// The system's fixed user-visible messages, in UTF-8, the helper that fills their placeholders
// and the one that writes a list in words. Every message that the core and the command line
// show comes from here (the window's captions are the window's own).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mensagens {

// Image file.
inline constexpr std::string_view kArquivoNaoEncontrado = "Arquivo não encontrado";
// A text without placeholders can be shown as it stands. The view owns no bytes, but it points at
// a string literal, which lives as long as the program, so it can be kept and passed around
// freely.
inline constexpr std::string_view kNomeInvalido = "Nome de arquivo inválido";
inline constexpr std::string_view kMuitosArquivos = "Muitos arquivos abertos";
inline constexpr std::string_view kAcessoNegado = "Acesso ao arquivo negado";
inline constexpr std::string_view kLeituraAlemDoFim = "Leitura além do fim do arquivo";
inline constexpr std::string_view kDiscoCheio = "Disco cheio";
// formata takes strings, so the number has to be turned into text first: "5" gives Erro de I/O 5.
// Called without a value, it would leave the %d itself on the screen.
inline constexpr std::string_view kErroDeIo = "Erro de I/O %d";
inline constexpr std::string_view kArquivoFechado = "Nenhuma imagem aberta";
// The quotes belong to the model, so the value goes in bare: 12a gives '12a' não é um valor
// inteiro válido. If the rejected text itself has a %d in it, that stays as typed, because formata
// does not scan what it has inserted.
inline constexpr std::string_view kValorInteiroInvalido = "'%s' não é um valor inteiro válido";
// Four values in this order: position of the write, its length, the byte it would reach and the
// image's size. The size is marked %s and the others %d, which formata treats alike, so a size
// grouped by comMilhares, such as 70.560, fits there.
inline constexpr std::string_view kGravacaoAlemDoFim =
    "A gravação em %d de %d bytes iria até o byte %d, fora da imagem (%s bytes); nada foi "
    "gravado";
inline constexpr std::string_view kIsoOcupada = "A imagem está sendo gravada por outro processo";
inline constexpr std::string_view kCrescerSoNaPassagem =
    "A imagem só cresce dentro de uma passagem que grava nela";
// The counterpart of kCrescerSoNaPassagem: growing belongs inside the pass that writes, cutting
// comes after it. The two texts state one rule on the order of the steps and have to change
// together.
inline constexpr std::string_view kEncolherForaDaPassagem =
    "A imagem só encolhe depois da passagem que grava nela";
// The journal's name comes first, then the cause. The model supplies the parentheses, so the cause
// goes in without them and without a final stop.
inline constexpr std::string_view kDiarioNaoGravado = "Não foi possível gravar o diário %s (%s)";
// After the message of a failure that ended a pass: what became of the image.
inline constexpr std::string_view kIsoComoEstava = "; a imagem ficou como estava";
// A tail like kIsoComoEstava: it opens with a semicolon and has to follow a message that ends
// without a stop. The two exclude each other, since one says that the image is as it was and the
// other that the undoing waits for the next opening.
inline constexpr std::string_view kIsoFicaComODiario =
    "; a imagem não pôde voltar agora ao que era: o diário %s ficou, e a próxima abertura da "
    "imagem "
    "termina de desfazer a gravação";
// Unlike the two tails before it, this stands alone: it has its own capital, its final stop and
// the advice on what to do next.
inline constexpr std::string_view kDiarioRecusado =
    "O diário %s não pertence a esta imagem ou está danificado; nada foi feito. Confira a imagem e "
    "apague o diário para continuar.";
// It says that nothing was read, so it fits a check of what the path is, made before any byte of
// the journal is read.
inline constexpr std::string_view kDiarioNaoEArquivo =
    "O diário %s não é um arquivo comum (é um link, uma pasta ou um dispositivo); nada foi lido "
    "nem feito. Confira o que ele é e apague-o para continuar.";
// The second value is a reason worded to follow the colon, as kOutroTamanho, kOutroArquivo and
// kOutroConteudo are. With the first of them: O diário x não é desta imagem: ela tem outro
// tamanho. Nada foi feito; and so on.
inline constexpr std::string_view kDiarioDeOutraIso =
    "O diário %s não é desta imagem: %s. Nada foi feito; confira a imagem e apague o diário para "
    "continuar.";
// The pronoun stands for a imagem, the last noun before the colon in kDiarioDeOutraIso. After a
// masculine noun, such as o arquivo, this reason would no longer agree.
inline constexpr std::string_view kOutroTamanho = "ela tem outro tamanho";
inline constexpr std::string_view kOutroArquivo = "ela foi trocada por outro arquivo";
inline constexpr std::string_view kOutroConteudo =
    "os trechos que a gravação interrompida mudou têm agora outro conteúdo";
// Undoing an interrupted write changes the image, so write permission is asked for although the
// message itself speaks of reading. It also says that nothing was read, which ties it to the
// moment before the image's contents are used.
inline constexpr std::string_view kDiarioSemGravacao =
    "A imagem %s tem o diário de uma gravação interrompida, mas não pode ser gravada para voltar "
    "ao que era; nada foi lido. Dê permissão de gravação à imagem e abra-a de novo.";
// The image's name, then the number of stretches put back. The last words ask the user to repeat
// the operation, so the text suits a run that stops after the recovery and not one that carries on
// with its work.
inline constexpr std::string_view kIsoRecuperada =
    "A imagem %s voltou a ser o que era antes de uma gravação interrompida (%d trecho(s) "
    "restaurado(s) pelo diário). Nada mais foi feito: repita a operação.";
// A raw CD sector holds headers and error correction besides its data, so a position can lie
// inside the image and still be no place for a text.
inline constexpr std::string_view kForaDaAreaDeDados =
    "A posição %d não fica na área de dados de um setor; nada foi gravado";

// Catalogue.
inline constexpr std::string_view kFaltandoPropriedade = "Faltando propriedade %s";
inline constexpr std::string_view kArquivoFechadoConsulta =
    "Não é possível realizar esta operação em um arquivo fechado";
// Value, field, lower limit, upper limit. formata fills by position and does not look at the
// letter, so a swapped pair would compile and give a wrong sentence. With 300, Tipo, 0 and 255 it
// says that 300 is not valid for 'Tipo' and that the range is 0 to 255.
inline constexpr std::string_view kForaDaFaixa =
    "%g Não é um valor válido para o campo '%s'. A faixa permitida é de %g até %g";
// The same order of values as kForaDaFaixa, but in lowercase and without a final stop, to be set
// after the name of a place. On a line of its own it can go through comMaiuscula, which makes it
// begin with O valor.
inline constexpr std::string_view kForaDaFaixaNaLeitura =
    "o valor %d do campo '%s' está fora da faixa de %d até %d";
// The field, then what it should have been read as: kComoNumero, kComoInteiro and kComoBooleano
// are worded for that second place.
inline constexpr std::string_view kCampoVazio =
    "o campo '%s' está vazio e não pode ser lido como %s";
// Here the unreadable content comes first and the field second, while kCampoVazio, which has no
// content to show, begins with the field.
inline constexpr std::string_view kValorIlegivel =
    "o valor '%s' do campo '%s' não pode ser lido como %s";
inline constexpr std::string_view kComoNumero = "número";
// Completes lido como, hence the missing article: o valor 'abc' do campo 'Tamanho' não pode ser
// lido como número inteiro.
inline constexpr std::string_view kComoInteiro = "número inteiro";
inline constexpr std::string_view kComoBooleano = "sim ou não";
inline constexpr std::string_view kCampoNaoEncontrado = "campo '%s' não encontrado";
inline constexpr std::string_view kForaDeEdicao = "o registro não está em edição";
inline constexpr std::string_view kConsultaSomenteLeitura = "esta consulta não pode ser alterada";
// Table first, column second. kTipoDeColuna takes the same two the other way round, so the values
// cannot be moved from one message to the other without swapping them.
inline constexpr std::string_view kColunaFaltando = "a tabela %s não tem a coluna %s";
// Column, table, type found, type expected. The found type is quoted by the model; the expected
// one is a plain word such as kTipoInteiro or kTipoTexto: a coluna Offset da tabela port é do tipo
// 'TEXT'; esperava-se um tipo inteiro.
inline constexpr std::string_view kTipoDeColuna =
    "a coluna %s da tabela %s é do tipo '%s'; esperava-se um tipo %s";
inline constexpr std::string_view kTipoInteiro = "inteiro";
inline constexpr std::string_view kTipoTexto = "texto";

// The engine's failures, as the queries word them.
inline constexpr std::string_view kCatalogoNaoEncontrado =
    "o catálogo %s não foi encontrado na pasta %s; para criar um, use: remendo-cli novo %s";
inline constexpr std::string_view kCatalogoNaoAbre = "não foi possível abrir o catálogo %s";
// SQLite opens a file without reading its contents, so a file of another kind can pass the opening
// and be refused at the first statement. This message can therefore be due later than
// kCatalogoNaoAbre.
inline constexpr std::string_view kNaoECatalogo =
    "o arquivo %s não é um catálogo (banco de dados SQLite)";
inline constexpr std::string_view kCatalogoDanificado = "o catálogo %s está danificado";
// It promises that the operation was not done, so it is true only where the statement that met the
// lock, or the transaction around it, left nothing behind.
inline constexpr std::string_view kCatalogoBloqueado =
    "o catálogo %s está bloqueado por outro programa; a operação não foi feita";
inline constexpr std::string_view kCatalogoSomenteLeitura =
    "o catálogo %s não pode ser alterado (somente leitura); a alteração não foi gravada";
// For a full disk when the table is not known. kDiscoCheioNaTabela is the wording with a table,
// and there the table's name goes before the catalogue's.
inline constexpr std::string_view kDiscoCheioNoCatalogo =
    "disco cheio: a alteração do catálogo %s não foi gravada";
inline constexpr std::string_view kDiscoCheioNaTabela =
    "disco cheio: a alteração da tabela %s do catálogo %s não foi gravada";
// A full disk can stop a read as well, because SQLite may write temporary files to sort or to hold
// intermediate results. Hence the mention of the temporary folder, and the assurance that nothing
// was altered, which a failed write could not borrow.
inline constexpr std::string_view kSemEspacoParaLer =
    "não há espaço em disco (na pasta temporária) para ler o catálogo %s; nada foi alterado";
inline constexpr std::string_view kErroDeIoNoCatalogo =
    "erro de leitura ou gravação no catálogo %s";
inline constexpr std::string_view kTabelaInexistente = "a tabela %s não existe no catálogo %s";
// Catalogue, then column. When the table is known, kColunaPedidaNaTabela puts it in front of both,
// so the catalogue moves to the second place.
inline constexpr std::string_view kColunaPedidaNoCatalogo =
    "o catálogo %s não tem a coluna pedida (%s)";
inline constexpr std::string_view kColunaPedidaNaTabela =
    "a tabela %s do catálogo %s não tem a coluna pedida (%s)";
// What follows the colon is a detail in lowercase and without a final stop; the kMotor phrases
// have this form.
inline constexpr std::string_view kErroNoCatalogo = "erro no catálogo %s: %s";
// Table, catalogue, detail: erro na tabela port do catálogo traduz.dat: disco cheio.
inline constexpr std::string_view kErroNaTabela = "erro na tabela %s do catálogo %s: %s";

// It begins with a capital, for a line of its own, but its second value follows a colon and so
// stays in lowercase, as kMotorBloqueado is.
inline constexpr std::string_view kCatalogoNaoCriado = "Não foi possível criar o catálogo %s: %s";
inline constexpr std::string_view kArquivoNaoGravado = "Não foi possível gravar o arquivo %s";
// It says that nothing was changed, so it suits a failure met before the old file is touched.
// kArquivoNaoGravado makes no such promise and serves where that is not certain.
inline constexpr std::string_view kArquivoNaoGravadoPorque =
    "Não foi possível gravar o arquivo %s (%s); nada foi mudado";
// The option named here lifts this refusal alone. According to kAjudaSobrescrever it does not
// reach the catalogue in use or an image, for which there are kEhOCatalogo and kEhUmaImagem.
inline constexpr std::string_view kNaoSobrescreve =
    "O arquivo %s já existe; use --sobrescrever para gravar por cima dele";
// The path opens the sentence, so the finished text should not go through comMaiuscula: that would
// change the name itself and show jogo.txt as Jogo.txt.
inline constexpr std::string_view kNaoEArquivoComum = "%s não é um arquivo comum; nada foi gravado";
inline constexpr std::string_view kEhOCatalogo = "%s é o catálogo em uso; nada foi gravado";
inline constexpr std::string_view kEhUmaImagem = "%s é uma imagem de CD; nada foi gravado";
// Writing over a file that the same command reads would destroy the input before it had been used,
// so this is refused whatever the kind of the file.
inline constexpr std::string_view kEhUmaEntrada =
    "%s é um dos arquivos que o comando lê; nada foi gravado";
inline constexpr std::string_view kPastaNaoCriada = "Não foi possível criar a pasta %s: %s";

// The engine's failures in Portuguese, for messages that give them as a detail.
inline constexpr std::string_view kMotorNaoAbre = "o arquivo não pôde ser aberto";
// O arquivo is not named here, so the phrase needs a text before it that does name it, as in Não
// foi possível criar o catálogo x.dat: o arquivo não é um banco de dados SQLite.
inline constexpr std::string_view kMotorNaoEBanco = "o arquivo não é um banco de dados SQLite";
inline constexpr std::string_view kMotorDanificado = "o arquivo está danificado";
inline constexpr std::string_view kMotorBloqueado = "o arquivo está bloqueado por outro programa";
inline constexpr std::string_view kMotorSomenteLeitura =
    "o arquivo não pode ser alterado (somente leitura)";
// The lowercase twin of kDiscoCheio: this one goes after a colon, that one begins a line.
inline constexpr std::string_view kMotorDiscoCheio = "disco cheio";
inline constexpr std::string_view kMotorErroDeIo = "erro de leitura ou gravação";
inline constexpr std::string_view kMotorSemMemoria = "memória insuficiente";
inline constexpr std::string_view kMotorGrandeDemais = "um texto é grande demais";
// It has a placeholder of its own, so a message with this as its detail is made in two steps:
// first formata fills this model, then the result goes as a value into the outer one.
inline constexpr std::string_view kMotorRestricao = "o banco de dados recusou a alteração (%s)";
inline constexpr std::string_view kMotorErro = "erro do banco de dados (%s)";

// Patching.
inline constexpr std::string_view kFiltroIso = "Arquivo ISO (*.bin)";
// The blank before the colon and the two before bytes are part of the text, so whatever looks for
// this line has to match them exactly.
inline constexpr std::string_view kTrabalhandoCom = "Trabalhando com a ISO : %s  (%d  bytes)";
inline constexpr std::string_view kConfirmacao = "Confirmação";
inline constexpr std::string_view kConfirmaGravacao = "Confirma Gravação?";
inline constexpr std::string_view kConfirmaConversao = "Tem Certeza que Deseja Converter a ISO?";
inline constexpr std::string_view kNenhumaLinha =
    "Escolha na lista o texto a gravar: nenhuma linha está selecionada. Nada foi gravado.";
inline constexpr std::string_view kLinhaSemEntrada =
    "A linha %d não tem entrada na tabela desta língua. Nada foi gravado.";
// The three values are of different kinds: a phrase from bytes, a bare number and a phrase from
// osBytes. For 26 bytes in a space of 24: A tradução tem 26 bytes, 2 a mais que os 24 bytes do
// espaço. Passing 24 alone at the end would lose the article and the unit.
inline constexpr std::string_view kTraducaoLonga =
    "A tradução tem %s, %d a mais que %s do espaço. Nada foi gravado.";
// The form entrada(s) serves for one and for many, so the count goes in as a bare number and needs
// no help from bytes or os.
inline constexpr std::string_view kPassagemRecusada =
    "Nada foi gravado: %d entrada(s) com problema.";
// Closes a list that was cut short, so its value is the number left out and not the total: with 13
// problems and 10 of them shown, it is 3.
inline constexpr std::string_view kMaisProblemas = "... e mais %d.";
// A place to put before a lowercase detail, with a colon between the two; the detail then needs no
// capital, because the line begins here.
inline constexpr std::string_view kNaPosicao = "Offset %d";
inline constexpr std::string_view kVazio = "vazio";
// The field's name, then its offending content. An empty content would leave a bare pair of
// parentheses, which is what kVazio is there for: Tamanho inválido (vazio).
inline constexpr std::string_view kCampoInvalido = "%s inválido (%s)";
inline constexpr std::string_view kTraducaoLongaNaLista =
    "a tradução tem %s, %d a mais que %s do espaço";
// The excess is counted against the space, so the second value is the first length less the third:
// 30 bytes in a space of 24 give 6.
inline constexpr std::string_view kOriginalLongoNaPassagem =
    "o texto original tem %s, %d a mais que %s do espaço";
// kAjudaLinha counts the lines of the list from 0. The number shown here has to follow the same
// count, or the user would pass a neighbouring line to --linha.
inline constexpr std::string_view kNaLinhaEPosicao = "Linha %d (Offset %d)";
inline constexpr std::string_view kNaLinhaDaLista = "Linha %d";
// Two values, both phrases: the length from bytes and the space from osBytes. It gives no excess,
// so the three values of kOriginalLongoNaPassagem would put the excess where the space belongs and
// drop the last one.
inline constexpr std::string_view kOriginalLongo =
    "o texto original tem %s, mais que %s do espaço";
// Two hexadecimal digits make one byte, so an odd count leaves half a byte over: 83E is 83 and a
// lone E.
inline constexpr std::string_view kDigitosImpares =
    "o texto original tem um número ímpar de dígitos";
// The value is the pair of digits and not the whole text: in 414G it is 4G, which points the user
// to the exact place.
inline constexpr std::string_view kParNaoHexadecimal =
    "o texto original tem o par '%s', que não é hexadecimal";
inline constexpr std::string_view kForaDosDados =
    "o espaço começa fora da área de dados de um setor";

// Checks.
inline constexpr std::string_view kTipoDesconhecido = "Tipo %s não é \"0\" nem \"1\"";
// The same words as kTraducaoLongaNaLista, kept under two names, so a change of wording in one
// calls for a look at the other.
inline constexpr std::string_view kTraducaoExcede =
    "a tradução tem %s, %d a mais que %s do espaço";
// The characters come after the colon so that the translator can see which ones to replace, or
// which to give a pair of bytes in the table that kAjudaAcentos describes.
inline constexpr std::string_view kCaracteresDescartados =
    "caracteres que o tipo de byte duplo não grava (sumiriam do jogo): %s";
inline constexpr std::string_view kSemOriginal = "não há texto original em Orig";
// The third state of a space, beside holding the original and holding the translation: its bytes
// match neither. kResumoDaVerificacao counts the same three states.
inline constexpr std::string_view kJaAlterado =
    "os bytes na imagem não são o texto original nem a tradução (alterados por outro)";
inline constexpr std::string_view kSobreposto = "o espaço se sobrepõe ao de Offset %d";
// An ISO 9660 volume has a system area, directories and path tables besides its files, so a
// position can be valid data in the image and still belong to no file.
inline constexpr std::string_view kForaDosArquivos =
    "o espaço não fica em nenhum arquivo do disco (área do sistema, diretórios ou tabelas de "
    "caminhos)";
inline constexpr std::string_view kPassaDoArquivo = "o espaço passa do fim do arquivo %s";
inline constexpr std::string_view kTextoInvalido =
    "a tradução guardada não é UTF-8 válido (iria para a imagem com '?')";

// Slots by hand.
inline constexpr std::string_view kCatalogoNaoAlterado = "O catálogo %s não foi alterado: %s";
// The reason opens the sentence, so it is the value that gives the line its capital:
// kTamanhoPositivo through comMaiuscula gives O tamanho do espaço deve ser de 1 byte ou mais; nada
// foi acrescentado.
inline constexpr std::string_view kEspacoRecusado = "%s; nada foi acrescentado";
inline constexpr std::string_view kTamanhoPositivo =
    "o tamanho do espaço deve ser de 1 byte ou mais";
// A space is known by its Offset, so a second one at the same position is refused with no way
// round it. A mere overlap, in kEspacoSobreposto, can be accepted with --sobrepor.
inline constexpr std::string_view kOffsetJaExiste =
    "O catálogo já tem um espaço de Offset %d; nada foi acrescentado";
// Both numbers belong to the space already in the catalogue, not to the one being added: where it
// begins and how far it goes, so that the user can choose a place outside it.
inline constexpr std::string_view kEspacoSobreposto =
    "O espaço se sobrepõe ao de Offset %d, que vai até o byte %d; nada foi acrescentado (use "
    "--sobrepor para acrescentá-lo assim mesmo)";
inline constexpr std::string_view kForaDaImagem =
    "o espaço vai até o byte %d, fora da imagem (%s bytes)";
inline constexpr std::string_view kNenhumEspaco =
    "O catálogo não tem espaço de Offset %d; nada foi removido";
// The last value comes right after the size, with no blank between them, and before the stop. It
// has to bring its own blank, as kNoArquivo does; an empty string leaves Tamanho 24 followed by
// the stop.
inline constexpr std::string_view kEspacoAcrescentado =
    "Espaço acrescentado a port, Esp e Orig: Offset %d, Tipo %s, Tamanho %d%s.";
// The blank at the start is needed, because kEspacoAcrescentado has none before its last
// placeholder: Tamanho 24 (arquivo /DADOS/TEXTO.BIN, deslocamento 128).
inline constexpr std::string_view kNoArquivo = " (arquivo %s, deslocamento %d)";
// The second number counts entries and not spaces: one space with an entry in each of port, Esp
// and Orig gives 3.
inline constexpr std::string_view kEspacoRemovido =
    "Espaço de Offset %d removido: %d entrada(s) de port, Esp e Orig.";
// The conditional belongs to a run without --sim, which only shows what it would do;
// kEspacoRemovido is the same event once done. Using one for the other would misreport the state
// of the catalogue.
inline constexpr std::string_view kEspacoRemoveria =
    "Removeria o espaço de Offset %d e suas traduções: %d entrada(s) de port, Esp e Orig";
inline constexpr std::string_view kArquivoDesconhecido = "A imagem %s não tem o arquivo %s";
inline constexpr std::string_view kForaDoArquivoPedido =
    "O arquivo %s tem %d bytes; o deslocamento %d fica fora dele";
// In lowercase and without a stop, so that it can be the cause inside the parentheses of
// kErroDeUso.
inline constexpr std::string_view kOffsetOuArquivo =
    "use --offset, ou --arquivo com --deslocamento";

// Patches.
// The formats' names in a list ("PPF 3.0, BPS ou xdelta"), from the registry of remendos/.
inline constexpr std::string_view kNaoEhRemendo = "O arquivo %s não é um remendo %s";
// xdelta patches depend on a separate program, so this reports a missing tool, not a fault in the
// patch or in the image, and names the package that brings it.
inline constexpr std::string_view kSemXdelta3 =
    "O programa xdelta3 não está instalado; instale-o (apt install xdelta3) para usar remendos "
    "xdelta";
// The patch's name, then what xdelta3 itself said. The quotes set those words apart from the
// program's own, so the value goes in without quotes.
inline constexpr std::string_view kXdeltaFalhou =
    "O remendo %s não foi criado: o xdelta3 diz \"%s\"";
// Nele refers to the patch, so the phrase fits the parentheses of kRemendoCorrompido, where the
// patch has just been named.
inline constexpr std::string_view kXdeltaCortado = "o xdelta3 não achou nele o que aplicar";
inline constexpr std::string_view kXdeltaInvalido = "o xdelta3 achou nele dados inválidos";
inline constexpr std::string_view kXdeltaSomaDifere =
    "o resultado não confere com a verificação que o remendo guarda";
// This one speaks of the image and not of the patch, so it reads as a reason after the colon of
// kBaseErrada: O remendo t.xdelta não é para esta imagem: a imagem é menor que a original de que o
// remendo foi feito.
inline constexpr std::string_view kXdeltaBaseCurta =
    "a imagem é menor que a original de que o remendo foi feito";
inline constexpr std::string_view kXdeltaNaoAplicou =
    "O remendo %s não foi aplicado: o xdelta3 diz \"%s\"; nada foi gravado";
// For an end that kXdeltaFalhou cannot describe: the program finished and left no patch, so there
// are no words of its to quote.
inline constexpr std::string_view kXdeltaVazio =
    "O remendo %s não foi criado: o xdelta3 terminou sem gravar remendo algum";
inline constexpr std::string_view kPpfNaoBin =
    "O remendo %s é para uma imagem de tipo GI; só imagens BIN são aceitas";
// The second value is a reason already filled in, such as one made from kAcabaAntes or
// kNumeroInvalido. It gets its parentheses here.
inline constexpr std::string_view kRemendoCorrompido =
    "O remendo %s está cortado ou corrompido (%s); nada foi gravado";
// Its value is a kOque phrase, which carries its own preposition; that is why the model has none.
// With kOqueCabecalho: o arquivo acaba no meio do cabeçalho. The result can then be the reason in
// kRemendoCorrompido.
inline constexpr std::string_view kAcabaAntes = "o arquivo acaba no meio %s";
inline constexpr std::string_view kNumeroInvalido = "um número inválido %s";
inline constexpr std::string_view kDizQuebrado = "o FILE_ID.DIZ do fim está incompleto";
inline constexpr std::string_view kOqueBloco = "dos 1024 bytes da verificação de bloco";
// It has to be filled before it becomes a value, because formata does not look into inserted text
// and the %d would reach the screen. With 60 it gives do registro no byte 60 do remendo, and
// kAcabaAntes makes of it o arquivo acaba no meio do registro no byte 60 do remendo.
inline constexpr std::string_view kOqueRegistro = "do registro no byte %d do remendo";
inline constexpr std::string_view kRegistroVazio = "o registro no byte %d do remendo não tem bytes";
inline constexpr std::string_view kOqueSomas = "dos CRC32 do fim";
inline constexpr std::string_view kOqueCabecalho = "do cabeçalho";
inline constexpr std::string_view kOqueAcao = "de uma ação";
inline constexpr std::string_view kCrcDoRemendo = "o CRC32 do remendo não confere";
// In a BPS patch an action can copy from the original or from the part of the result already made,
// so the limits of both matter, and the message covers either.
inline constexpr std::string_view kAcaoForaDoLugar =
    "uma ação lê ou escreve fora da imagem original ou do resultado";
// Each action can be valid by itself while all together still make fewer bytes than the header
// announces. This is the check on their sum, where kAcaoForaDoLugar is about a single action.
inline constexpr std::string_view kAlvoIncompleto =
    "as ações não fazem o resultado inteiro que o cabeçalho anuncia";
// The computed CRC32 first, then the one stored in the patch. Swapped, the sentence would still
// read well and say the opposite.
inline constexpr std::string_view kCrcDoAlvo = "o resultado teria o CRC32 %s, e o remendo diz %s";
// The frame for the reasons about the image, such as kBlocoDifere, kBytesDiferem, kTamanhoDaOrigem
// and kCrcDaOrigem. Those with placeholders have to be filled before they come here.
inline constexpr std::string_view kBaseErrada =
    "O remendo %s não é para esta imagem: %s; nada foi gravado";
// 0x9320 is 37664, that is 16 * 2352 + 32: the block begins 32 bytes into sector 16 of a raw
// image, the sector where an ISO 9660 volume keeps its first descriptor. The address is fixed in
// the text, so the message holds for this block alone.
inline constexpr std::string_view kBlocoDifere =
    "os 1024 bytes em 0x9320 (a verificação de bloco do PPF) são outros";
inline constexpr std::string_view kBytesDiferem =
    "os bytes na posição %d não são os que o remendo substitui";
// Kept apart from kBaseErrada because the advice differs: here the image is the right one and
// already has the patch's bytes, so the user need not go looking for another.
inline constexpr std::string_view kPpfJaAplicado =
    "O remendo %s parece já ter sido aplicado a esta imagem (os bytes dele já estão nela); "
    "nada foi gravado";
// Undoing puts the original bytes back over the patch's own, so it makes sense only where the
// latter are in the image; the value is a position where they are not.
inline constexpr std::string_view kNaoAplicado =
    "ele não está aplicado nela (os bytes na posição %d não são os dele)";
inline constexpr std::string_view kRegistroAlemDaImagem =
    "um registro na posição %d passa do fim da imagem (%d bytes)";
// The patch's number comes first and the image's second. kCrcDaOrigem has them the other way
// round, so the two calls cannot share one order of values.
inline constexpr std::string_view kTamanhoDaOrigem =
    "o original do remendo tem %d bytes, e a imagem, %d";
inline constexpr std::string_view kCrcDaOrigem =
    "o CRC32 da imagem é %s, e o do original do remendo, %s";
// The limit is a value, but the 4 GiB in parentheses is fixed. The two agree while the limit is
// 4294967296 bytes; another limit needs another sentence.
inline constexpr std::string_view kAlvoGrandeDemais =
    "O remendo %s faria uma imagem de %d bytes, mais que o limite de %d bytes (4 GiB, maior que "
    "qualquer imagem de CD ou DVD de jogo); nada foi gravado";
// Bytes needed, bytes free, and the place where they were counted. The place matters because the
// output may go to a different disk from the image's.
inline constexpr std::string_view kSemEspacoParaAlvo =
    "O resultado do remendo tem %d bytes, e só há %d bytes livres em %s; nada foi gravado";
inline constexpr std::string_view kTamanhoMuda =
    "O remendo muda o tamanho da imagem (de %d para %d bytes); aplique-o numa cópia, com -o";
inline constexpr std::string_view kSaidaEhAImagem =
    "A saída é a própria imagem; para aplicar o remendo nela, não use -o";
inline constexpr std::string_view kRemendoSobreImagem =
    "O remendo não pode ser gravado em %s, que é uma das imagens";
// Two pairs, each with an image's name and then its size. A PPF stores bytes to put at given
// positions, with no way to lengthen or cut the image, so the text sends the user to the formats
// that can.
inline constexpr std::string_view kPpfDeTamanhosDiferentes =
    "Um PPF não muda o tamanho de uma imagem: %s tem %d bytes, e %s, %d; use --formato bps ou "
    "--formato xdelta";
// A pass knows the bytes it replaces, and that is enough for the records of a PPF. A BPS also
// holds checksums of the whole original and the whole result, which the changes alone do not give.
inline constexpr std::string_view kRemendoDaPassagemSoPpf =
    "O remendo de uma gravação é sempre PPF (%s não termina em .ppf): os outros formatos "
    "precisam da imagem inteira; use remendo criar com a imagem antes e depois";
// The image's name, its size before and its size after. The sizes are marked %s, so they can come
// from comMilhares: de 70.560 para 72.912 bytes would be one sector of 2352 more.
inline constexpr std::string_view kRemendoDaPassagemCresce =
    "A gravação faria a imagem %s crescer (de %s para %s bytes), o que um PPF não guarda; faça a "
    "mudança numa cópia e crie o remendo com remendo criar entre as duas imagens, em BPS ou "
    "xdelta; nada foi gravado";
// Four values: the three of kRemendoCriado and then the image's name. The added clause matters
// because the user ran a command that writes to the image, and this time the image did not change.
inline constexpr std::string_view kRemendoDaPassagem =
    "Remendo %s criado em %s: %s; a imagem %s não foi alterada.";
inline constexpr std::string_view kAjudaRemendoDaPassagem =
    "Em vez de gravar, cria o remendo PPF do que seria gravado (com --corrigir-edc, também o "
    "EDC/ECC); a imagem não muda. Uma mudança que faz a imagem crescer (arquivo substituir de "
    "um arquivo maior) se compartilha com remendo criar, em BPS ou xdelta";
// 65535 is 2 to the 16th less 1, the largest length that two bytes can hold. It is fixed in the
// text, while the length that went over it is the value.
inline constexpr std::string_view kDizGrandeDemais =
    "O FILE_ID.DIZ tem %d bytes; um PPF guarda até 65535";
inline constexpr std::string_view kAjudaDiz =
    "No PPF, o texto deste arquivo como FILE_ID.DIZ (os créditos e instruções que os "
    "aplicadores mostram)";
inline constexpr std::string_view kInfoDiz = "FILE_ID.DIZ (%d bytes):";
// The original bytes are what an undo puts back; a patch made with the choice that
// kAjudaSemDesfazer describes does not have them.
inline constexpr std::string_view kSemDesfazer =
    "O remendo %s foi feito sem os bytes originais e não pode ser desfeito";

// The words of --formato and the endings, in lists, from the registry of remendos/.
inline constexpr std::string_view kFormatoDoNome =
    "Não sei o formato de %s: use --formato %s, ou um nome terminado em %s";
// A piece for the last place of kRemendoCriado and the messages like it, which add the stop
// themselves: 3 registro(s), 72 byte(s).
inline constexpr std::string_view kRegistrosEBytes = "%d registro(s), %d byte(s)";
inline constexpr std::string_view kRemendoCriado = "Remendo %s criado em %s: %s.";
inline constexpr std::string_view kRemendoAplicado = "Remendo %s aplicado em %s: %s.";
inline constexpr std::string_view kRemendoDesfeito = "Remendo %s desfeito em %s: %s.";
inline constexpr std::string_view kAplicaria = "Aplicaria o remendo %s em %s: %s";
inline constexpr std::string_view kDesfaria = "Desfaria o remendo %s em %s: %s";
// PPF and BPS are named in the text itself and not taken from the registry, so a change in which
// formats hold a description has to be made here by hand.
inline constexpr std::string_view kFormatoSemDescricao =
    "O formato %s não guarda descrição; nada foi gravado (tire --descricao, ou use PPF ou BPS)";
// Windows-1252 uses one byte for each character, so the cut can fall anywhere without splitting
// one: of 53 bytes the last 3 are lost. The values are the full length and then the part that is
// kept.
inline constexpr std::string_view kDescricaoCortada =
    "a descrição tem %d bytes em Windows-1252 e o PPF guarda só os primeiros 50: '%s'";
// Five values: a label such as kRotuloBase or kRotuloResultado, a name and the three sums in the
// order CRC32, MD5, SHA-1. As formata does not tell one sum from another, a wrong order would go
// unnoticed.
inline constexpr std::string_view kSomas = "%s (%s): CRC32 %s, MD5 %s, SHA-1 %s";
inline constexpr std::string_view kRotuloBase = "Base";
inline constexpr std::string_view kRotuloResultado = "Resultado";
// Makes one label of an image and a patch, for a result that is known by the two it comes from:
// jogo.bin com traducao.ppf.
inline constexpr std::string_view kImagemComRemendo = "%s com %s";
inline constexpr std::string_view kInfoFormato = "Formato: %s";
inline constexpr std::string_view kInfoDescricao = "Descrição: %s";
inline constexpr std::string_view kInfoConteudo = "Conteúdo: %s";
inline constexpr std::string_view kTamanhoDoRemendo = "%d byte(s) de remendo";
inline constexpr std::string_view kInfoBloco = "Verificação de bloco: %s";
inline constexpr std::string_view kInfoDesfazer = "Bytes originais para desfazer: %s";
inline constexpr std::string_view kInfoOrigem = "Original: %d bytes, CRC32 %s";
inline constexpr std::string_view kInfoDestino = "Resultado: %d bytes, CRC32 %s";
// An answer in lowercase, to follow a colon: Bytes originais para desfazer: sim.
inline constexpr std::string_view kSim = "sim";
inline constexpr std::string_view kNao = "não";

// Accents for the double-byte kind.
inline constexpr std::string_view kAcentoJaEscrito = "o tipo 1 já escreve %s";
// A pair is recognised by its first byte, so one that the game reads as a character by itself
// would split the pair. By the rule given here 8540 can be used and 4142 cannot, since 41 is below
// 81. Like the reasons after it, this fits kAcentoRecusado.
inline constexpr std::string_view kAcentoLiderSimples =
    "o tipo 1 lê sozinho o primeiro byte desse par (use um par que comece de 81 a FF; com 83, "
    "um segundo byte fora de 40 a 96)";
inline constexpr std::string_view kAcentoColide = "esse par já é um caractere que o jogo mostra";
// For a pair taken by another entry of the accents' table, which the user can remove or change.
// kAcentoColide is for one taken by a character of the game, where another pair has to be chosen.
inline constexpr std::string_view kAcentoParUsado = "esse par já é o de %s";
inline constexpr std::string_view kAcentoNaoEhUmCaractere =
    "'%s' não é um só caractere de Windows-1252";
inline constexpr std::string_view kAcentoHexInvalido =
    "'%s' não são dois bytes em hexadecimal (como 8540)";
inline constexpr std::string_view kAcentoAusente = "A tabela de acentos não tem %s";
// Three levels joined by colons: the table, the line, the reason. With kAcentoSemIgual: Nada foi
// importado de fonte.tbl: linha 3: falta o '=' entre os bytes e o caractere. One bad line is
// enough for nothing to be imported.
inline constexpr std::string_view kTblNaLinha = "Nada foi importado de %s: linha %d: %s";
inline constexpr std::string_view kAcentoSemIgual = "falta o '=' entre os bytes e o caractere";
inline constexpr std::string_view kAcentoRepetido = "%s aparece duas vezes";
// Not a failure: the entry is left out and the others still count, while a line reported through
// kTblNaLinha stops the whole import.
inline constexpr std::string_view kAcentoDeixado =
    "linha %d: %s já é escrito pelo tipo 1 e ficou de fora";
// The character, then a reason that is already filled in: ç não pode ser remapeado: esse par já é
// o de á.
inline constexpr std::string_view kAcentoRecusado = "%s não pode ser remapeado: %s";
inline constexpr std::string_view kAcentoDefinido = "%s agora é escrito no tipo 1 como %s.";
inline constexpr std::string_view kAcentoRemovido = "%s saiu da tabela de acentos.";
// The file's name stands between the two counts, so the order is number, name, number.
inline constexpr std::string_view kAcentosImportados =
    "%d acento(s) importado(s) de %s; %d entrada(s) deixada(s) de fora.";
inline constexpr std::string_view kAcentosExportados = "%d acento(s) exportado(s) para %s.";
inline constexpr std::string_view kAjudaAcentos =
    "Os acentos do tipo 1 (byte duplo): os caracteres que o jogo não tem, escritos como os "
    "bytes de glifos redesenhados na fonte do jogo";
// Nothing here ties an example to the real syntax of the command. When a command or an option gets
// another name, the examples and the other texts that mention it have to be searched for.
inline constexpr std::string_view kExemploAcentos = "Exemplo: remendo-cli acentos definir á 8540";
inline constexpr std::string_view kAjudaAcentosListar = "Lista os acentos do catálogo e seus bytes";
inline constexpr std::string_view kExemploAcentosListar = "Exemplo: remendo-cli acentos listar";
inline constexpr std::string_view kAjudaAcentosDefinir =
    "Escreve um caractere no tipo 1 como estes dois bytes (cria a tabela, se faltar)";
inline constexpr std::string_view kExemploAcentosDefinir =
    "Exemplo: remendo-cli acentos definir ç 8541";
inline constexpr std::string_view kAjudaAcentosRemover = "Tira um caractere da tabela de acentos";
inline constexpr std::string_view kExemploAcentosRemover = "Exemplo: remendo-cli acentos remover ç";
inline constexpr std::string_view kAjudaAcentosImportar =
    "Importa uma tabela HEX=caractere (.tbl): só os caracteres que o tipo 1 não escreve";
inline constexpr std::string_view kExemploAcentosImportar =
    "Exemplo: remendo-cli acentos importar fonte-do-jogo.tbl";
inline constexpr std::string_view kAjudaAcentosExportar =
    "Grava os acentos numa tabela HEX=caractere (.tbl)";
inline constexpr std::string_view kExemploAcentosExportar =
    "Exemplo: remendo-cli acentos exportar acentos.tbl";
inline constexpr std::string_view kAjudaCaractere = "O caractere (um só, como á, ç, ñ, ¿)";
inline constexpr std::string_view kAjudaHexDoAcento = "Os dois bytes, em hexadecimal (como 8540)";
inline constexpr std::string_view kAjudaTbl = "A tabela, uma entrada HEX=caractere por linha";
// The # at the start keeps the line from being taken for an entry, since no hexadecimal pair
// begins with that character.
inline constexpr std::string_view kCabecalhoTbl =
    "# Acentos do tipo 1 (byte duplo): BYTES=caractere, feito pelo remendo-cli";

// The braces have two readings, a name or the bytes themselves. After the example in
// kExemploCodigos, {espera} and {FF01} both write the bytes FF 01.
inline constexpr std::string_view kAjudaCodigos =
    "Os códigos de controle do jogo (esperar um botão, o nome do herói, uma cor): numa "
    "tradução, {nome} escreve os bytes de um código e {HEX} escreve esses bytes como estão";
inline constexpr std::string_view kExemploCodigos = "Exemplo: remendo-cli codigos definir espera FF01";
inline constexpr std::string_view kAjudaCodigosListar =
    "Lista os códigos do catálogo: nome, bytes e tipos";
inline constexpr std::string_view kExemploCodigosListar = "Exemplo: remendo-cli codigos listar";
inline constexpr std::string_view kAjudaCodigosDefinir =
    "Dá um nome a uma sequência de bytes (cria a tabela, se faltar); um nome que já existe "
    "recebe os bytes novos";
inline constexpr std::string_view kExemploCodigosDefinir =
    "Exemplo: remendo-cli codigos definir nome FF02 --tipo 1";
// Definition can be limited to one kind, as kExemploCodigosDefinir shows with --tipo 1, but the
// removal described here takes the code out of both.
inline constexpr std::string_view kAjudaCodigosRemover = "Tira um código da tabela, nos dois tipos";
inline constexpr std::string_view kExemploCodigosRemover =
    "Exemplo: remendo-cli codigos remover espera";
// Of the three forms of line, the one with the asterisk has no name in it and receives the fixed
// name linha. A line of characters in the same table is passed over and is not an error.
inline constexpr std::string_view kAjudaCodigosImportar =
    "Importa as linhas de controle de uma tabela .tbl: HEX=<nome> ou HEX=[nome], /HEX=<fim> "
    "(fim de texto) e *HEX (quebra de linha, o código linha); as linhas de caracteres ficam de "
    "fora";
inline constexpr std::string_view kExemploCodigosImportar =
    "Exemplo: remendo-cli codigos importar jogo.tbl --tipo 1";
inline constexpr std::string_view kAjudaCodigosExportar =
    "Grava os códigos numa tabela .tbl (HEX=<nome>)";
inline constexpr std::string_view kExemploCodigosExportar =
    "Exemplo: remendo-cli codigos exportar codigos.tbl";
// The same set of characters as in kCodigoNomeInvalido, which refuses the others; the two texts
// have to keep saying the same.
inline constexpr std::string_view kAjudaNomeDoCodigo = "O nome (letras, dígitos, _ e -)";
inline constexpr std::string_view kAjudaHexDoCodigo = "Os bytes, em hexadecimal (como FF01)";
inline constexpr std::string_view kAjudaTipoDoCodigo =
    "O tipo dos textos em que o código vale: 0 (byte simples) ou 1 (byte duplo); os dois, se "
    "omitido";
inline constexpr std::string_view kAjudaTblDeCodigos = "A tabela .tbl";

// Spelling.
inline constexpr std::string_view kSemDicionario =
    "O dicionário %s não está instalado; instale-o (apt install %s) para verificar a ortografia";
// Word, character, button. In the game the character appears as the symbol of a button, so a word
// can be spelled well and still come out wrong.
inline constexpr std::string_view kBotaoNaPalavra = "'%s': %s vira o botão %s no jogo";
inline constexpr std::string_view kBotaoNoOffset = "ortografia: Offset %d: %s";
// The last value follows the closing quote with no blank between them. kSugestoes brings its own
// blank, and an empty string serves for a word without suggestions: ortografia: Offset 47064:
// "caza" (sugestões: casa).
inline constexpr std::string_view kPalavraDesconhecida = "ortografia: Offset %d: \"%s\"%s";
inline constexpr std::string_view kSugestoes = " (sugestões: %s)";
// It begins with a comma because it continues a count already on the line; kResumoDaVerificacao
// leaves a place for such pieces just before its stop.
inline constexpr std::string_view kEDesconhecidas = ", %d palavra(s) desconhecida(s)";
inline constexpr std::string_view kAjudaOrtografia =
    "Verifica também a ortografia das traduções (Hunspell; palavras.txt ao lado do catálogo "
    "acrescenta palavras do projeto)";

// The progress report.
inline constexpr std::string_view kRelatorioFalhou = "Não foi possível ler o catálogo %s: %s";
// Seven numbers: spaces, translated, untranslated, too long, with lost characters, bytes used and
// bytes in all. There is no stop at the end, because kRelatorioApagados and kRelatorioNaImagem may
// follow, each with its own semicolon.
inline constexpr std::string_view kRelatorioContagem =
    "%d espaço(s): %d traduzido(s), %d sem tradução, %d longo(s) demais, %d com caracteres "
    "perdidos; %d de %d bytes usados";
inline constexpr std::string_view kRelatorioApagados = "; %d apagado(s) de propósito";
// The three counts are the states a space can have in the image, so they need an image to have
// been read; without one this tail has nothing to say.
inline constexpr std::string_view kRelatorioNaImagem =
    "; na imagem: %d com a tradução, %d com o original, %d com outra coisa";
inline constexpr std::string_view kForaDosArquivosCurto = "(fora dos arquivos)";
inline constexpr std::string_view kRelatorioTraducaoEm = "\"%s\" (Offset %d)";
// A placeholder takes one value, so the different translations have to be joined into a single
// string beforehand. kRelatorioTraducaoEm gives the form of each, with the Offset where it was
// found.
inline constexpr std::string_view kRelatorioInconsistencia =
    "inconsistência: \"%s\" traduzido como %s";
// The first and the last value are both Offsets: first the space without a translation, last the
// one that has the same original and lends its own. Between them go the original and the suggested
// text.
inline constexpr std::string_view kRelatorioSugestao =
    "sugestão: Offset %d (\"%s\"): \"%s\", como no Offset %d";
inline constexpr std::string_view kRelatorioTitulo = "Relatório da tradução";
// The spans are empty, so they show nothing until a style gives them a size and a colour. The
// class names traduzido, longo and vazio therefore have to be the same in the page's style.
inline constexpr std::string_view kRelatorioLegenda =
    "<span class=\"traduzido\"></span>traduzidos<span class=\"longo\"></span>longos demais"
    "<span class=\"vazio\"></span>sem tradução";
// The page's line under its title: the catalogue (and the image) it was made of, and when.
inline constexpr std::string_view kRelatorioOrigem = "Catálogo %s, em %s";
// Catalogue, image, date. The date comes last here as it does in kRelatorioOrigem, so the image is
// the value put in the middle.
inline constexpr std::string_view kRelatorioOrigemComImagem = "Catálogo %s e imagem %s, em %s";
// Nine cells, and each row of the table has to give its own in this order. Since the text holds
// tags, it goes into the page as it is; escaping it would show the tags to the reader.
inline constexpr std::string_view kRelatorioCabecalho =
    "<th>Arquivo</th><th>Progresso</th><th>Espaços</th><th>Traduzidos</th><th>Sem tradução</th>"
    "<th>Apagados de propósito</th>"
    "<th>Longos demais</th><th>Com caracteres perdidos</th><th>Bytes usados</th>";
// Three more cells to follow the nine of kRelatorioCabecalho, so with an image each row has
// twelve. A row without them would leave its columns out of step with the heads.
inline constexpr std::string_view kRelatorioCabecalhoImagem =
    "<th>Com a tradução</th><th>Com o original</th><th>Com outra coisa</th>";
inline constexpr std::string_view kRelatorioTudo = "Todos";
inline constexpr std::string_view kRelatorioCabecalhoInconsistencias =
    "<th>Original</th><th>Offset</th><th>Tradução</th>";
// Four cells with two Offsets in them: the first is the space to be translated, the last the one
// the suggestion comes from, the same order as in kRelatorioSugestao.
inline constexpr std::string_view kRelatorioCabecalhoSugestoes =
    "<th>Offset</th><th>Original</th><th>Tradução sugerida</th><th>Traduzido no Offset</th>";
inline constexpr std::string_view kRelatorioInconsistencias =
    "Originais iguais traduzidos de formas diferentes";
inline constexpr std::string_view kRelatorioSugestoes =
    "Sem tradução, mas com o mesmo original traduzido em outro lugar";
inline constexpr std::string_view kRelatorioComDefeito =
    "%d entrada(s) com defeito, fora da contagem";
inline constexpr std::string_view kRelatorioDefeitos = "Entradas com defeito, fora da contagem";
inline constexpr std::string_view kForaDoRelatorio = "fora do relatório";
inline constexpr std::string_view kAjudaRelatorio =
    "Mostra o progresso da tradução: por língua e, com a imagem, por arquivo do disco";
inline constexpr std::string_view kExemploRelatorio =
    "Exemplo: remendo-cli relatorio jogo.bin --html relatorio.html";
inline constexpr std::string_view kAjudaImagemDoRelatorio =
    "A imagem: diz também o que cada espaço tem agora, e por arquivo";
// The page is promised to be complete in itself, so its style has to be written inside it and no
// picture, script or font may be linked from elsewhere.
inline constexpr std::string_view kAjudaHtml =
    "Grava o relatório numa página HTML completa (sem scripts nem arquivos de fora)";
inline constexpr std::string_view kRelatorioGravado = "Relatório gravado em %s.";
inline constexpr std::string_view kOpcional = "(opcional)";

// Translation files.
inline constexpr std::string_view kImportacaoFalhou = "Nada foi importado para o catálogo %s: %s";
inline constexpr std::string_view kNaLinhaDoArquivo = "linha %d (Offset %d)";
inline constexpr std::string_view kOffsetDesconhecido = "a tabela não tem esse Offset";
inline constexpr std::string_view kNaoImportada = "não foi importada";
// A warning about a loss that has already been settled: the characters were replaced by a question
// mark. The value lists the ones that were lost, since the stored text no longer shows them.
inline constexpr std::string_view kSemByte =
    "os caracteres %s não existem em Windows-1252 e ficaram como '?'";
// Three texts in the order exported, catalogue now, file. The exported one is the base: if it was
// A and the catalogue still has A while the file has C, only the file changed. With B in the
// catalogue and C in the file both changed, and neither can be taken without losing the other.
inline constexpr std::string_view kConflito =
    "a tradução mudou no catálogo e no arquivo desde a exportação (na exportação \"%s\", no "
    "catálogo agora \"%s\", no arquivo \"%s\")";
inline constexpr std::string_view kFicouADoCatalogo = "ficou a do catálogo";
// This and kFicouADoCatalogo tell which side was kept, the results of arquivo and mantem in
// kAjudaConflitos. The feminine a stands for a tradução.
inline constexpr std::string_view kFicouADoArquivo = "gravada a do arquivo";
// The blank at the start and the stop at the end make it a sentence to add after kImportadas,
// which is already closed: 12 tradução(ões) importada(s) de t.po. 3 sem mudança desde a
// exportação.
inline constexpr std::string_view kInalteradas = " %d sem mudança desde a exportação.";
inline constexpr std::string_view kIguaisNoCatalogo = " %d já igual(is) no catálogo.";
inline constexpr std::string_view kConflitosContados = " %d conflito(s).";
inline constexpr std::string_view kAcimaDoEspaco = " %d com mais bytes que o espaço.";
// The file's original first, then the catalogue's. A number that happens to match an Offset proves
// nothing by itself, so the originals are compared to tell whether the key is an Offset at all.
inline constexpr std::string_view kOutroOriginal =
    "o original no arquivo (\"%s\") não é o do espaço desse Offset (\"%s\"): o arquivo não "
    "é do Remendo e sua chave não é um Offset";
inline constexpr std::string_view kNaLinhaSemOffset = "linha %d (sem Offset)";
inline constexpr std::string_view kNenhumEspacoComOOriginal =
    "nenhum espaço da tabela tem o original \"%s\"";
// The count and the list of Offsets speak of the same spaces, so they have to be made from the
// same set. The list goes in as one string.
inline constexpr std::string_view kVariosEspacosComOOriginal =
    "o original \"%s\" é o de %d espaços (Offsets %s), e as referências (#:) da entrada não "
    "dizem qual";
// The same ambiguity as in kVariosEspacosComOOriginal, but met without an image. Here there is
// still a way out to offer, so the text names --imagem.
inline constexpr std::string_view kVariosEspacosSemImagem =
    "o original \"%s\" é o de %d espaços (Offsets %s); com a imagem (--imagem), as referências "
    "(#:) da entrada dizem qual";
inline constexpr std::string_view kSemOriginalParaConferir =
    "o arquivo não é do Remendo e não traz o original para conferir que a chave é um Offset";
// A warning and not a refusal: without the catalogue's record of that export, the comparison falls
// back on what the file itself keeps.
inline constexpr std::string_view kExportacaoDesconhecida =
    "o arquivo vem da exportação %s, que este catálogo não registra; vale o que o arquivo guarda "
    "da exportação";
inline constexpr std::string_view kExportacaoDeOutraTabela =
    "o arquivo vem da exportação %s, da tabela %s, não da %s; vale o que o arquivo guarda da "
    "exportação";
// With neither a record of the export nor the exported texts there is no base to compare with, so
// a conflict cannot be noticed. The file wins, and the number tells how many translations of the
// catalogue it replaced.
inline constexpr std::string_view kArquivoPrevalece =
    "o arquivo não traz o registro da sua exportação nem os textos exportados, então prevalece: "
    "%d tradução(ões) do catálogo substituída(s) sem conferir se mudaram desde então";
// Due at the time of the export, when the loss still lies ahead: the file can be used, but a later
// import of it will have no base for finding conflicts.
inline constexpr std::string_view kExportacaoNaoRegistrada =
    "a exportação não ficou registrada no catálogo (%s); importar este arquivo não vai conferir "
    "o que mudou no catálogo desde agora";
inline constexpr std::string_view kAlgumaDeFora = "%d entrada(s) do arquivo ficaram de fora.";
inline constexpr std::string_view kEntradaPlural =
    "a entrada tem formas de plural (msgid_plural), e um espaço guarda um só texto";
// An empty target has two meanings, not translated yet or emptied on purpose. Taking the first for
// the second would erase a translation, so the file has to say which one it is.
inline constexpr std::string_view kAlvoEsvaziado =
    "o alvo está vazio, e o arquivo não diz se a tradução foi apagada de propósito";
// In gettext files the fuzzy mark says that somebody still has to check the translation, so an
// entry with it is not taken as finished.
inline constexpr std::string_view kProvisoria =
    "a tradução está marcada como provisória (fuzzy) no arquivo";
inline constexpr std::string_view kNaoUtf8 =
    "linha %d: o texto não está em UTF-8 (use --codificacao para ler outra codificação)";
inline constexpr std::string_view kCodificacaoDesconhecida = "a codificação %s não é conhecida";
inline constexpr std::string_view kNaoNaCodificacao = "o texto não está em %s";
inline constexpr std::string_view kOffsetRepetido = "a tabela tem %d entradas com esse Offset";
inline constexpr std::string_view kRepetidaNoArquivo =
    "o arquivo traz esse Offset de novo na linha %d, que vale no lugar desta";
inline constexpr std::string_view kTraducaoGrandeDemais =
    "a tradução passa de %d bytes, mais do que qualquer espaço comporta";
inline constexpr std::string_view kGravadaMesmoAssim = "gravada mesmo assim";
inline constexpr std::string_view kArquivoMalformado =
    "O arquivo %s está malformado (%s); nada foi importado";
inline constexpr std::string_view kArquivoNaoLido = "Não foi possível ler o arquivo %s";
inline constexpr std::string_view kArquivoNaoLidoPorque = "Não foi possível ler o arquivo %s (%s)";
// The model has a line break in it, and in a PO file a comment ends with its line, so each of the
// two lines needs its own mark there. The values are the original, the type and the size.
inline constexpr std::string_view kComentarioPo = "Original: %s\nTipo %s, %s bytes";
// By this rule a@b counts 1 + 2 + 1, that is 4 bytes, although it has three characters.
inline constexpr std::string_view kRegraByteSimples = "cada caractere conta 1 byte; @ conta 2";
// By this rule "a b#" counts 2 + 1 + 2 + 1, that is 6 bytes. A length in characters therefore
// cannot be turned into bytes by doubling it.
inline constexpr std::string_view kRegraByteDuplo =
    "cada caractere conta 2 bytes; espaço, # e * contam 1";
inline constexpr std::string_view kComentarioPoArquivo = "Arquivo %s, deslocamento %d";
inline constexpr std::string_view kXmlMalformado = "o XML está malformado na linha %d";
inline constexpr std::string_view kXmlIlegivel = "não é um XML legível";
// Entities declared in a document can expand into far more text than the file contains, and a
// translation needs no more than the ones XML already has, so a file that declares them is
// refused.
inline constexpr std::string_view kXmlComEntidades =
    "o XML declara entidades (<!ENTITY>), que um arquivo de tradução não usa";
inline constexpr std::string_view kUnidadeGrandeDemais =
    "a trans-unit da linha %d tem um texto de mais de %d bytes";
inline constexpr std::string_view kUnidadeSemId = "a trans-unit da linha %d não tem um id numérico";
inline constexpr std::string_view kAjudaImagemDoPo =
    "No PO e no XLIFF, a imagem do jogo: cada entrada diz então em que arquivo do disco fica";
// In a PO without msgctxt the entry has only its original as a key. If several spaces share it,
// the references are matched with the places in the image to pick the right one, hence the need
// for the image on import.
inline constexpr std::string_view kAjudaImagemDaImportacao =
    "A imagem do jogo: num PO sem msgctxt, as referências (#:) de uma entrada dizem então qual "
    "dos espaços de mesmo original ela traduz";
// It says conta where kTraducaoLonga says tem: the length is the one the game's coding needs, by
// rules such as kRegraByteDuplo, and not the length of the text in the file.
inline constexpr std::string_view kForaDoOrcamento =
    "a tradução conta %s, %d a mais que %s do espaço";
// Six values, in two groups of three: length, excess and size for the space, then number, excess
// and size for the block. Inside a block a text may be longer than its own space while all of them
// fit together, so both limits have to be shown.
inline constexpr std::string_view kForaDoBloco =
    "a tradução conta %s, %d a mais que %s do espaço, e com ela os textos do bloco %d "
    "passam %d byte(s) dos %d do bloco";
inline constexpr std::string_view kDescartadosNaImportacao =
    "o tipo de byte duplo não grava os caracteres %s (sumiriam do jogo)";
// A prefix that ends in a blank, to be put directly before a lowercase message: linha 7: falta a
// coluna offset.
inline constexpr std::string_view kNaLinha = "linha %d: ";
inline constexpr std::string_view kSemCabecalho = "falta a linha de cabeçalho";
inline constexpr std::string_view kFaltaColuna = "falta a coluna %s";
// Line, fields found, fields in the header. A record with too many or too few fields cannot be
// matched with the columns, because it is not known which of them is missing.
inline constexpr std::string_view kCamposDoRegistro =
    "o registro da linha %d tem %d campos, o cabeçalho %d";
inline constexpr std::string_view kRegistroSemOffset =
    "o registro da linha %d não tem um offset inteiro";
inline constexpr std::string_view kMensagemSemOffset =
    "a mensagem da linha %d não tem um offset inteiro em msgctxt";
inline constexpr std::string_view kIlegivel = "ilegível";
// A quoted field may hold separators and line breaks, so a quote that is not closed takes in the
// records after it. From that point on the division into records cannot be relied on.
inline constexpr std::string_view kCsvMalformado =
    "aspas que não se fecham, ou texto logo depois de aspas";
inline constexpr std::string_view kCsvGrandeDemais = "um campo é grande demais";
inline constexpr std::string_view kCsvInvalido = "dados que o leitor de CSV não aceita";
inline constexpr std::string_view kPoFimDeLinha = "fim de linha dentro de um texto entre aspas";
inline constexpr std::string_view kPoFimDeArquivo = "fim do arquivo dentro de um texto entre aspas";
inline constexpr std::string_view kPoEscapeInvalido = "sequência de escape inválida";
inline constexpr std::string_view kPoPalavraDesconhecida = "palavra-chave desconhecida";
inline constexpr std::string_view kPoSemMsgstr = "falta a parte msgstr";
inline constexpr std::string_view kPoRepetida = "mensagem repetida";
inline constexpr std::string_view kPoMultibyte = "sequência de bytes inválida na codificação";
inline constexpr std::string_view kPoSintaxe = "erro de sintaxe";

// The command line.
inline constexpr std::string_view kErroDeUso = "Uso incorreto (%s). Veja remendo-cli %s--help.";
// In lowercase, for the parentheses of kErroDeUso. That model has no blank before --help, so its
// second value has to bring one: "listar " gives remendo-cli listar --help, and an empty string
// gives remendo-cli --help.
inline constexpr std::string_view kFaltaComando = "falta o comando";
// An unknown command: the word typed, the near command when there is one, and the help to see.
inline constexpr std::string_view kComandoDesconhecido = "Comando desconhecido: '%s'. Veja %s --help.";
inline constexpr std::string_view kComandoParecido =
    "Comando desconhecido: '%s'; você quis dizer '%s'?";
inline constexpr std::string_view kFalta = "falta %s";
inline constexpr std::string_view kArgumentoInesperado = "argumento inesperado: %s";
inline constexpr std::string_view kPrecisaDeValor = "%s precisa de um valor";
inline constexpr std::string_view kExige = "%s exige %s";
// The option that was given comes first, then the one it clashes with; kExige uses the same order
// for the option that is missing.
inline constexpr std::string_view kExclui = "%s não pode ser usado com %s";
inline constexpr std::string_view kValorInvalido = "'%s' não é um valor válido para %s";
inline constexpr std::string_view kNaoLevaValor = "%s não leva valor";
inline constexpr std::string_view kArgumentosInvalidos = "argumentos inválidos";
inline constexpr std::string_view kEscolhaInvalida = "'%s' não é um valor válido (use %s)";
inline constexpr std::string_view kValorDesde = "'%s' não é um número inteiro de %d em diante";
// Both notations are accepted, and 0xB7D8 is 47064, the position used in other examples here. That
// is 20 * 2352 + 24, byte 24 of sector 20, where the data of a Mode 2 Form 1 sector begin.
inline constexpr std::string_view kPosicaoInvalida =
    "'%s' não é uma posição (use um número de 0 em diante, decimal ou hexadecimal como 0xB7D8)";
inline constexpr std::string_view kArquivoInexistente = "o arquivo %s não existe";
inline constexpr std::string_view kFalhaNoArquivo = "Falha no arquivo %s: %s";
inline constexpr std::string_view kFalhaNaImagem = "%s: %s";
inline constexpr std::string_view kImagemEhPasta = "%s é uma pasta, não uma imagem";
inline constexpr std::string_view kFalhaInesperada = "Falha inesperada: %s";
// The same three values as kGravado, so a run without --sim can be compared line by line with the
// one that really writes.
inline constexpr std::string_view kGravaria = "Gravaria em %d (%s): %s";
inline constexpr std::string_view kGravado = "Gravado em %d (%s): %s";
inline constexpr std::string_view kUseSim = "Nada foi gravado: use --sim para confirmar.";
inline constexpr std::string_view kPerguntaSemSim = "%s: %s (use --sim para confirmar)";
inline constexpr std::string_view kLinhaIlegivel = "[não pôde ser lido: %s]";
inline constexpr std::string_view kLinhaInexistente =
    "A lista não tem a linha %d (as linhas vão de 0 a %d); nada foi gravado";
inline constexpr std::string_view kListaVazia =
    "A lista não tem a linha %d (está vazia); nada foi gravado";
inline constexpr std::string_view kOffsetInexistente =
    "A lista não tem espaço de Offset %d; nada foi gravado (veja remendo-cli listar)";
// Five numbers and a tail that comes before the stop, made of pieces that bring their own comma,
// such as kEAvisos: 10 espaço(s): 6 original(is), 3 traduzido(s), 1 alterado(s) por outro; 1
// problema(s), 2 aviso(s). An empty tail leaves just the stop.
inline constexpr std::string_view kResumoDaVerificacao =
    "%d espaço(s): %d original(is), %d traduzido(s), %d alterado(s) por outro; %d problema(s)%s.";
inline constexpr std::string_view kPonteiroAlterado =
    "o ponteiro em %d não tem mais o seu valor original";
inline constexpr std::string_view kPonteiroGuardadoForaDosDados =
    "o ponteiro em %d está fora das áreas de dados da imagem";

// Control codes.
inline constexpr std::string_view kCodigosDiferentes =
    "os códigos da tradução não são os do original: %s";
inline constexpr std::string_view kTituloDosCodigos = "Códigos de Controle";
// The write has been done when this is shown, so it is a warning and not a refusal. It ends in a
// colon because the list of the translations concerned comes after it.
inline constexpr std::string_view kCodigosNaGravacao =
    "Gravado, mas %d tradução(ões) não têm os códigos de controle do original; o jogo pode não "
    "mostrá-las direito:";
// This and kSobraCodigo name the two ways of differing from the original, a code that is not in
// the translation and one too many. Both are reasons worded for kCodigosDiferentes.
inline constexpr std::string_view kFaltaCodigo = "falta %s";
inline constexpr std::string_view kSobraCodigo = "sobra %s";
inline constexpr std::string_view kCodigoNomeInvalido =
    "'%s' não é um nome de código: use letras, dígitos, _ e -";
inline constexpr std::string_view kCodigoSemBytes = "o código %s precisa de ao menos um byte";
inline constexpr std::string_view kCodigoRepetido = "o código %s já existe";
// The bytes first, then the name that already has them. Two names for the same bytes would leave
// no single name to show when those bytes are read back.
inline constexpr std::string_view kCodigoBytesUsados = "os bytes %s já são o código %s";
inline constexpr std::string_view kCodigoHexInvalido =
    "'%s' não são bytes em hexadecimal (como FF01)";
inline constexpr std::string_view kCodigoAusente = "A tabela de códigos não tem %s";
inline constexpr std::string_view kCodigoSemIgual = "falta o '='";
inline constexpr std::string_view kCodigoDefinido = "Código %s definido: %s.";
inline constexpr std::string_view kCodigoRemovido = "Código %s removido.";
inline constexpr std::string_view kCodigosImportados = "%d código(s) importado(s) de %s.";
inline constexpr std::string_view kCodigosExportados = "%d código(s) exportado(s) para %s.";
inline constexpr std::string_view kCodigoDeixado = "linha %d: %s não é uma linha de código e ficou de fora";
inline constexpr std::string_view kCabecalhoTblCodigos = "# Códigos de controle (remendo-cli codigos exportar)";
// Like the pieces that follow it, it begins with a comma and has no stop, so several can be put
// one after another to continue a count.
inline constexpr std::string_view kEAvisos = ", %d aviso(s)";
inline constexpr std::string_view kESemTraducao = ", %d sem tradução";
inline constexpr std::string_view kEApagados = ", %d apagado(s) de propósito";
inline constexpr std::string_view kEDaOutraLingua = ", %d com a tradução de %s";
inline constexpr std::string_view kImportadas = "%d tradução(ões) importada(s) de %s.";
// Strict treatment is all or nothing: one warning is enough to keep out the entries without any as
// well, which is why the text begins by saying that nothing was imported.
inline constexpr std::string_view kNadaImportadoEstrito =
    "Nada foi importado: %d aviso(s), tratados como erro por --estrito.";
inline constexpr std::string_view kAviso = "aviso: %s";
inline constexpr std::string_view kProvisorioRemovido =
    "removido o arquivo provisório %s, deixado por um comando interrompido";
inline constexpr std::string_view kExportadas = "%d entrada(s) exportada(s) para %s.";
inline constexpr std::string_view kNaoExportada = "não exportada";
// On export the first of the repeated entries is kept, while on import, by kRepetidaNoArquivo, the
// later line is the one that counts. The two rules concern different things, a table's entries and
// a file's lines.
inline constexpr std::string_view kOffsetRepetidoNaExportacao =
    "Offset %d: a tabela tem mais de uma entrada com esse Offset; só a primeira foi exportada";
// A pass's summary: what it wrote and, with --corrigir-edc, the sectors it fixed.
inline constexpr std::string_view kGravados = "%d espaço(s) gravado(s) em %s%s.";
// A tail for the last place of kGravados, before its stop. With kERecalculados as well, the two
// are joined into one value: 12 espaço(s) gravado(s) em jogo.bin; 3 sem tradução, mantido(s); 5
// setor(es) com EDC/ECC recalculado(s).
inline constexpr std::string_view kMantidosSemTraducao = "; %d sem tradução, mantido(s)";
inline constexpr std::string_view kMantidoSemTraducao = "[sem tradução: mantido]";
// Not the same as kMantidoSemTraducao: there the space keeps the bytes it has, here it is
// overwritten with filler. The brackets tell either notice from a real text in the same place.
inline constexpr std::string_view kSoPreenchimento =
    "[vazia: o espaço fica só com o preenchimento]";
inline constexpr std::string_view kAssinalado = " [%s]";
inline constexpr std::string_view kRestaurados = "%d espaço(s) restaurado(s) em %s%s.";
// A tail with its own semicolon, for kGravados and kRestaurados, both of which close the sentence
// after it.
inline constexpr std::string_view kERecalculados = "; %d setor(es) com EDC/ECC recalculado(s)";
inline constexpr std::string_view kRestauraria = "Restauraria em %d (%s): %s";
inline constexpr std::string_view kCatalogoCriado = "Catálogo %s criado.";
inline constexpr std::string_view kDemoCriada =
    "Área de demonstração criada em %s (demo.bin e traduz.dat).";

// Error correction.
inline constexpr std::string_view kSetoresRecalculados =
    "%d setor(es) com EDC/ECC recalculado(s) em %s.";
// Sector number, kind of sector, what is wrong with it. The mode names, such as kModo1, suit the
// second place, and the kind matters because the sector's layout depends on it.
inline constexpr std::string_view kSetorComProblema = "setor %d: %s: %s";
inline constexpr std::string_view kSetoresConferem = "O EDC/ECC de todos os setores confere.";
inline constexpr std::string_view kRecalcularia =
    "Recalcularia o EDC/ECC de %s de %s; %d deles não confere(m) hoje";
inline constexpr std::string_view kTodosOsSetores = "todos os setores";
inline constexpr std::string_view kSetoresDaFaixa = "os setores %s";
// This and the five texts after it name a piece of work still going on, hence the gerund and no
// final stop.
inline constexpr std::string_view kRecalculandoEdc = "Recalculando o EDC/ECC";
inline constexpr std::string_view kComparandoImagens = "Comparando as imagens";
inline constexpr std::string_view kAplicandoRemendo = "Aplicando o remendo";
inline constexpr std::string_view kDesfazendoRemendo = "Desfazendo o remendo";
inline constexpr std::string_view kSubstituindoArquivo = "Substituindo o arquivo";
inline constexpr std::string_view kExportando = "Exportando";
inline constexpr std::string_view kImportando = "Importando";
inline constexpr std::string_view kModo1 = "Modo 1";
inline constexpr std::string_view kModo2Forma1 = "Modo 2 Forma 1";
// A Form 2 sector gives up its error correction to hold 2324 bytes of data, so a check of the
// EDC/ECC cannot treat it as one of Form 1.
inline constexpr std::string_view kModo2Forma2 = "Modo 2 Forma 2";
inline constexpr std::string_view kOutroModo = "outro";
inline constexpr std::string_view kFaixaInvalida = "Faixa de setores inválida: %s (use A-B)";

// The window's program.
inline constexpr std::string_view kSemTela =
    "remendo: não há tela onde abrir a janela (DISPLAY e WAYLAND_DISPLAY estão vazias); rode "
    "numa sessão gráfica, ou com xvfb-run.";

// The command line's help.
inline constexpr std::string_view kAjudaPrograma =
    "remendo-cli: põe traduções em imagens de CD de jogos, pela linha de comando.";
inline constexpr std::string_view kGrupoOpcoes = "Opções";
inline constexpr std::string_view kGrupoComandos = "Comandos";
inline constexpr std::string_view kAjudaAjuda = "Mostra esta ajuda e sai";
inline constexpr std::string_view kAjudaVersao = "Mostra a versão e sai";
inline constexpr std::string_view kAjudaHelp =
    "Mostra a ajuda do programa, ou a de um comando (também de um comando de um grupo)";
inline constexpr std::string_view kAjudaComandoDaAjuda =
    "O comando, e o do grupo depois dele (padrão: a ajuda do programa)";
inline constexpr std::string_view kExemploHelp = "Exemplo: remendo-cli help remendo criar";
// The help's own labels, in Portuguese.
inline constexpr std::pair<std::string_view, std::string_view> kRotulosDaAjuda[] = {
    {"Usage", "Uso"},
    {"OPTIONS", "OPÇÕES"},
    {"SUBCOMMAND", "COMANDO"},
    {"SUBCOMMANDS", "COMANDOS"},
    {"Positionals", "Argumentos"},
    {"REQUIRED", "OBRIGATÓRIO"},
    {"Needs", "Exige"},
    {"Excludes", "Exclui"}};
inline constexpr std::string_view kObrigatorio = "(obrigatório)";
// The default is written out in the help's words, and nothing links it to the value in use. If the
// default changes, this text has to change with it.
inline constexpr std::string_view kAjudaCatalogo = "O catálogo (padrão: traduz.dat na pasta atual)";
inline constexpr std::string_view kAjudaImagem = "A imagem (.bin, setores de 2352 bytes)";
inline constexpr std::string_view kAjudaTabela =
    "A tabela (padrão: a língua das configurações do catálogo)";
// The default here is the table port itself, while in kAjudaTabela it is the language set in the
// catalogue. The two texts are not interchangeable between commands.
inline constexpr std::string_view kAjudaTabelaDoArquivo = "A tabela (padrão: port)";
inline constexpr std::string_view kAjudaPreencher =
    "Com que preencher o resto de cada espaço (padrão: o das configurações do catálogo)";
inline constexpr std::string_view kAjudaJson = "Uma linha JSON por entrada";
inline constexpr std::string_view kAjudaCorrigirEdc = "Recalcula o EDC/ECC dos setores gravados";
inline constexpr std::string_view kAjudaVerboso = "Lista cada espaço gravado";
inline constexpr std::string_view kAjudaListar =
    "Lista o texto que cada espaço da imagem guarda agora";
inline constexpr std::string_view kAjudaBruto =
    "Mostra o texto nos códigos da fonte de exibição, sem converter o kana";
inline constexpr std::string_view kExemploListar =
    "Exemplo: remendo-cli listar jogo.bin --tabela orig --json";
inline constexpr std::string_view kAjudaGravar =
    "Grava as traduções (todas, ou a da --linha) na imagem";
inline constexpr std::string_view kAjudaLinha =
    "Só a entrada desta linha da lista (a partir de 0; padrão: todas)";
// A line number depends on the list being shown, while an Offset stays with its space, so this is
// the steadier way to name one entry.
inline constexpr std::string_view kAjudaOffsetGravado =
    "Só a entrada do espaço deste Offset (em lugar de --linha)";
inline constexpr std::string_view kAjudaSimGravar =
    "Grava de fato; sem --sim, só mostra o que gravaria";
inline constexpr std::string_view kExemploGravar =
    "Exemplo: remendo-cli gravar jogo.bin --tabela esp --sim --corrigir-edc";
inline constexpr std::string_view kAjudaRestaurar = "Volta ao texto original em todos os espaços";
inline constexpr std::string_view kAjudaSimRestaurar =
    "Restaura de fato; sem --sim, só mostra o que restauraria";
inline constexpr std::string_view kExemploRestaurar =
    "Exemplo: remendo-cli restaurar jogo.bin --sim";
inline constexpr std::string_view kAjudaVerificar =
    "Procura problemas no catálogo e na imagem, sem gravar, e conta os espaços originais, "
    "traduzidos e alterados por outro";
inline constexpr std::string_view kExemploVerificar =
    "Exemplo: remendo-cli verificar jogo.bin --tabela esp";
inline constexpr std::string_view kAjudaEdc =
    "Confere ou recalcula o EDC/ECC dos setores da imagem";
inline constexpr std::string_view kAjudaEdcVerificar = "Lista os setores cujo EDC/ECC não confere";
inline constexpr std::string_view kAjudaEdcCorrigir = "Recalcula o EDC/ECC dos setores";
inline constexpr std::string_view kAjudaSimEdc =
    "Recalcula de fato; sem --sim, só mostra quantos setores seriam recalculados";
inline constexpr std::string_view kAjudaSetores =
    "Só os setores de A a B, ou só o setor A (com --corrigir; padrão: todos)";
inline constexpr std::string_view kEdcSemAcao = "use --verificar ou --corrigir";
inline constexpr std::string_view kExemploEdc =
    "Exemplo: remendo-cli edc jogo.bin --corrigir --setores 16-200 --sim";
inline constexpr std::string_view kAjudaExportar = "Exporta as traduções para CSV ou PO";
inline constexpr std::string_view kAjudaFormatoExportar =
    "O formato do arquivo (padrão: o do fim do nome do ARQUIVO)";
inline constexpr std::string_view kAjudaArquivoExportar = "O arquivo a gravar";
inline constexpr std::string_view kAjudaSobrescrever =
    "Grava por cima de um arquivo que já existe (nunca do catálogo em uso nem de uma imagem)";
inline constexpr std::string_view kExemploExportar =
    "Exemplo: remendo-cli exportar --tabela esp traducao.po";
inline constexpr std::string_view kAjudaImportar = "Importa as traduções de um CSV ou PO";
// The default is built from the formats' endings: "po para um ARQUIVO .po, xliff para .xliff
// ou .xlf, csv para os outros".
inline constexpr std::string_view kAjudaFormatoImportar = "O formato do arquivo (padrão: %s)";
// The first of three models for the default described in kAjudaFormatoImportar. It alone says um
// ARQUIVO; the next formats use kFormatoDaTerminacao, and the last one kFormatoDosOutros, which
// takes just the format's name.
inline constexpr std::string_view kFormatoDaPrimeiraTerminacao = "%s para um ARQUIVO %s";
inline constexpr std::string_view kFormatoDaTerminacao = "%s para %s";
inline constexpr std::string_view kFormatoDosOutros = "%s para os outros";
// The blanks on both sides are part of it, since it is set straight between two endings: .xliff ou
// .xlf.
inline constexpr std::string_view kOu = " ou ";
inline constexpr std::string_view kAjudaArquivoImportar = "O arquivo a ler";
inline constexpr std::string_view kAjudaCodificacao =
    "A codificação de um CSV que não está em UTF-8, como windows-1252 ou iso-8859-1 (um PO "
    "é lido na que o seu cabeçalho declara)";
inline constexpr std::string_view kObrigatorioSemPasta = "(obrigatório sem --pasta)";
inline constexpr std::string_view kAjudaPastaExportar =
    "Grava, para uma plataforma de tradução ou um repositório da equipe, a pasta com remendo.pot "
    "(o modelo, só com os originais), pt_BR.po (a tabela port) e es.po (a tabela Esp); "
    "dispensa ARQUIVO e --formato";
// One of the two files may be absent, and then its table is left alone. Only a folder with neither
// of them is an error, the one in kPastaSemPo.
inline constexpr std::string_view kAjudaPastaImportar =
    "Importa de uma pasta feita por exportar --pasta: pt_BR.po para a tabela port e es.po para a "
    "Esp (os que houver); dispensa ARQUIVO";
inline constexpr std::string_view kArquivoOuPasta = "Use ARQUIVO ou --pasta, não os dois";
inline constexpr std::string_view kPastaSemPo = "A pasta %s não tem pt_BR.po nem es.po";
inline constexpr std::string_view kAjudaConflitos =
    "O que faz uma entrada que mudou no catálogo e no arquivo desde a exportação: falha (não é "
    "importada, e a saída é 1; o padrão), mantem (fica a do catálogo) ou arquivo (grava a do "
    "arquivo)";
inline constexpr std::string_view kAjudaEstrito =
    "Trata cada aviso como erro: havendo algum, nada é importado";
inline constexpr std::string_view kExemploImportar =
    "Exemplo: remendo-cli importar --tabela esp traducao.csv --estrito";
inline constexpr std::string_view kNotaCsv =
    "O CSV tem uma linha de cabeçalho (offset,tipo,tamanho,original,traducao,exportacao), em "
    "UTF-8, com as linhas terminadas em CRLF (RFC 4180); na leitura, CRLF e LF são aceitos, e "
    "também a marca UTF-8 e o ; entre os campos de uma planilha.";
inline constexpr std::string_view kAjudaArquivos =
    "Lista os arquivos do volume ISO 9660 da imagem, com seus setores e posições brutas";
inline constexpr std::string_view kExemploArquivos =
    "Exemplo: remendo-cli arquivos jogo.bin --json";
inline constexpr std::string_view kAjudaGrupoArquivo =
    "Tira um arquivo do volume da imagem, põe de volta o arquivo mudado ou desfaz a troca";
inline constexpr std::string_view kExemploGrupoArquivo =
    "Exemplo: remendo-cli arquivo substituir jogo.bin /DADOS/FONTE.TIM fonte.tim --sim";
inline constexpr std::string_view kAjudaExtrair =
    "Grava os bytes de um arquivo do volume (de um arquivo Form 2, os 2.324 bytes de cada setor)";
inline constexpr std::string_view kExemploExtrair =
    "Exemplo: remendo-cli arquivo extrair jogo.bin dados/textos.bin textos.bin";
// A file takes up whole sectors, so a new one can be longer and still stay in place: with 2048
// data bytes in a sector, a file of 3000 bytes has two sectors and may grow to 4096. At 4097 it
// needs a third and moves to the end of the image.
inline constexpr std::string_view kAjudaSubstituir =
    "Põe um arquivo novo no lugar de um do volume: no mesmo lugar quando cabe em seus setores, "
    "em setores novos no fim da imagem quando não cabe; os espaços do catálogo no arquivo vão "
    "com ele";
inline constexpr std::string_view kExemploSubstituir =
    "Exemplo: remendo-cli arquivo substituir jogo.bin /DADOS/FONTE.TIM fonte.tim "
    "--corrigir-referencias --sim";
inline constexpr std::string_view kAjudaCaminhoNoDisco =
    "O caminho do arquivo no volume, em maiúsculas ou minúsculas, com ou sem a barra inicial e "
    "o \";1\"";
inline constexpr std::string_view kAjudaSaidaExtraida = "O arquivo onde gravar os bytes";
inline constexpr std::string_view kAjudaArquivoSubstituto = "O arquivo novo, com seus bytes de dados";
inline constexpr std::string_view kAjudaSetoresBrutos =
    "Grava os setores inteiros (2.352 bytes cada), com cabeçalhos e correção de erros";
inline constexpr std::string_view kAjudaSimSubstituir =
    "Confirma a substituição; sem ela, só mostra o que seria feito";
inline constexpr std::string_view kAjudaLimpar =
    "Zera os dados dos setores antigos de um arquivo que mudou de lugar";
// A file that moves leaves its old sector number in whatever refers to it. A reference with the
// size beside it is far less likely to be a chance match of a number, so those are the ones
// corrected without being picked one by one.
inline constexpr std::string_view kAjudaCorrigirReferencias =
    "Grava o lugar novo do arquivo nas referências fortes ao lugar antigo (as que têm o tamanho "
    "ao lado), na mesma passagem";
inline constexpr std::string_view kAjudaReferencias =
    "Os números das referências a corrigir, separados por vírgulas (em vez das fortes)";
// 524288 is 512 * 1024, so files up to 512 KiB are searched unless the user says otherwise.
inline constexpr std::string_view kAjudaLimiteReferencias =
    "Procura referências, além do executável de SYSTEM.CNF, nos arquivos até este tamanho em "
    "bytes (padrão: 524288)";
inline constexpr std::string_view kCatalogoNaoLido = "O catálogo %s não pôde ser lido: %s";
inline constexpr std::string_view kArquivoForaDoVolume =
    "O arquivo %s não está no volume da imagem %s";
inline constexpr std::string_view kRegistroNaoEncontrado =
    "O registro de diretório de %s não foi encontrado no volume";
// A directory record of ISO 9660 holds a file's length in 32 bits, so 4294967295 bytes is the most
// it can say.
inline constexpr std::string_view kArquivoGrandeDemais =
    "Um arquivo de %s bytes não cabe num volume ISO 9660";
inline constexpr std::string_view kReferenciaInexistente = "Não há referência número %s";
inline constexpr std::string_view kReferenciaNaoCabe =
    "O valor novo não cabe na referência número %s; nada foi gravado";
inline constexpr std::string_view kListaDeReferenciasInvalida =
    "Lista de referências inválida: %s (use números separados por vírgulas)";
inline constexpr std::string_view kArquivoExtraido = "%s: %s bytes gravados em %s";
// Six values: the file, its new bytes and sectors, its old bytes and sectors, and the sector where
// it stays. New comes before old in both pairs.
inline constexpr std::string_view kSubstituiriaNoLugar =
    "%s: %s bytes em %s setor(es) no lugar de %s bytes em %s setor(es), no mesmo lugar "
    "(setor %s)";
// Nine values: the first five are those of kSubstituiriaNoLugar, then the old and the new sector
// and the image's size before and after. In these last two pairs old comes before new, unlike the
// first ones.
inline constexpr std::string_view kSubstituiriaMudando =
    "%s: %s bytes em %s setor(es) no lugar de %s bytes em %s setor(es), do setor %s para o "
    "setor %s, no fim da imagem (que passa de %s para %s bytes)";
// Orig holds the bytes the space had before translation. Once the new file has others there,
// restoring from Orig would put the old file's text into the new one, so the user has to be told.
inline constexpr std::string_view kEspacoMudou =
    "espaço %s (%s bytes, no byte %s do arquivo): os bytes mudaram, o Orig não vale mais";
// The last value continues the sentence and brings its own semicolon: kEspacosVaoJunto when the
// file moves, an empty string when it stays where it was.
inline constexpr std::string_view kEspacosDoArquivo =
    "%s espaço(s) do catálogo no arquivo, %s com bytes mudados%s";
inline constexpr std::string_view kEspacosVaoJunto = "; os Offsets vão junto para %s";
// The last three values touch one another with no blank or comma, so the fifth and the sixth have
// to bring their punctuation, as kReferenciaComTamanho and kReferenciaCorrigida do. Either can be
// an empty string.
inline constexpr std::string_view kReferencia = "referência %s: %s, byte %s, %s%s%s";
inline constexpr std::string_view kReferenciaComTamanho =
    "; com o tamanho ao lado (byte %s, %s bytes, em %s)";
inline constexpr std::string_view kReferenciaCorrigida = "; corrigida";
inline constexpr std::string_view kSemReferencias =
    "Nenhuma referência ao lugar antigo foi encontrada";
inline constexpr std::string_view kArquivoSubstituido =
    "%s substituído na imagem %s: %s setor(es) gravado(s) com a correção de erros refeita";
inline constexpr std::string_view kNadaADesfazer =
    "O catálogo %s não guarda nenhuma substituição de %s a desfazer; nada foi feito";
// The replacements are undone like a stack. What was saved for A describes the image as it was
// before B, so with A replaced first and B second, B has to go back before A can.
inline constexpr std::string_view kDesfazerAntes =
    "A substituição mais recente guardada no catálogo é a de %s: desfaça-a antes de desfazer a "
    "de %s (as substituições se desfazem da última para a primeira)";
// The three numbers are the state that the replacement left and not what the image has now. An
// image in neither of the two known states cannot be undone without overwriting something unknown,
// so nothing is touched.
inline constexpr std::string_view kImagemNaoEstaComoFicou =
    "A imagem %s não está como a substituição de %s a deixou (o arquivo no setor %s com %s "
    "bytes, a imagem com %s bytes), nem como era antes dela; nada foi desfeito";
// The failure itself opens the sentence as the first value. The command can simply be run again,
// because the sectors already put back are recognised, as kJaVoltou says.
inline constexpr std::string_view kDesfazerPelaMetade =
    "%s; a imagem %s já tem de volta os setores de antes da substituição de %s: execute arquivo "
    "desfazer de novo para concluir";
// Six values: the file, the sectors that go back, the file's former sector and size, the image's
// former size and the number of spaces whose Offset changes back.
inline constexpr std::string_view kDesfariaSubstituicao =
    "%s: a substituição volta atrás: %s setor(es) voltam a ser como eram, o arquivo volta ao "
    "setor %s com %s bytes, a imagem volta a ter %s bytes, %s espaço(s) do catálogo voltam ao "
    "Offset de antes";
// The state between the two halves of an undo: the sectors are back, while the cut of the image
// and the catalogue are still to do. The second run does those and does not start over.
inline constexpr std::string_view kJaVoltou =
    "A imagem já tem os setores de antes: falta só o corte e o catálogo, de uma vez anterior que "
    "parou no meio";
inline constexpr std::string_view kSubstituicaoDesfeita =
    "Substituição de %s desfeita na imagem %s: %s setor(es) regravado(s); a imagem tem %s bytes";
inline constexpr std::string_view kSemRegistroDaSubstituicao =
    "sem o catálogo %s, esta substituição não poderá ser desfeita com arquivo desfazer";
// A tail with its own semicolon, for a failure after which the catalogue still points at the new
// place while the image does not. The values are the catalogue, the file and the cause.
inline constexpr std::string_view kCatalogoNaoVoltou =
    "; o catálogo %s ainda tem os espaços de %s no lugar novo (%s): a próxima arquivo substituir "
    "ou arquivo desfazer nesta imagem os põe de volta";
inline constexpr std::string_view kSubstituicaoNaoDadaPorConcluida =
    "a substituição de %s está na imagem e no catálogo %s, mas ele não a deu por concluída (%s); "
    "a próxima arquivo substituir nesta imagem o faz";
// The image and the catalogue cannot be changed in one single step, so a run that stops between
// them leaves a replacement pending. This is the case where the image has it; the last value is
// kPendenteAcertado or kPendenteAcertaria, each with its own punctuation.
inline constexpr std::string_view kPendenteChegou =
    "A substituição anterior de %s está na imagem, mas o catálogo não a deu por concluída%s";
// The opposite case of kPendenteChegou: the image does not have the replacement, so it is the
// catalogue's record and Offsets that have to go back.
inline constexpr std::string_view kPendenteNaoChegou =
    "A substituição anterior de %s não chegou à imagem (a passagem não terminou), mas o catálogo "
    "ainda tem seu registro e seus espaços no lugar novo%s";
inline constexpr std::string_view kPendenteAcertado = ": o catálogo foi acertado";
inline constexpr std::string_view kPendenteAcertaria =
    "; com --sim, o catálogo é acertado antes da nova substituição";
// Four values, with the file in three of them: file, catalogue, file, file. formata cannot use a
// value twice, so the path has to be passed once for each place.
inline constexpr std::string_view kSubstituicaoPendente =
    "a substituição de %s não foi dada por concluída no catálogo %s: arquivo substituir IMAGEM "
    "%s NOVO --sim ou arquivo desfazer IMAGEM %s a acerta";
// The image matches neither the state before the replacement nor the one after it, so it cannot be
// told whether the catalogue should go forward or back. The three numbers in parentheses are those
// the replacement would have left.
inline constexpr std::string_view kPendenteSemSaida =
    "A substituição de %s na imagem %s não foi dada por concluída no catálogo, e a imagem não "
    "está nem como ela a deixaria (o arquivo no setor %s com %s bytes, a imagem com %s bytes) "
    "nem como era antes dela; nada foi feito: confira a imagem";
inline constexpr std::string_view kImagemCresceu =
    "A imagem cresceu: para compartilhar a mudança, crie o remendo com remendo criar entre a "
    "imagem de antes e a de agora, em BPS ou xdelta (um PPF não muda o tamanho de uma imagem)";
inline constexpr std::string_view kAjudaDesfazerArquivo =
    "Desfaz a última substituição de um arquivo do volume, guardada no catálogo: os bytes que "
    "ela gravou por cima, o tamanho da imagem e os Offsets dos espaços voltam ao que eram";
inline constexpr std::string_view kExemploDesfazerArquivo =
    "Exemplo: remendo-cli arquivo desfazer jogo.bin /DADOS/FONTE.TIM --sim";
inline constexpr std::string_view kAjudaSimDesfazerArquivo =
    "Confirma; sem ela, só mostra o que seria desfeito";
inline constexpr std::string_view kSemVolume =
    "A imagem %s não tem um volume ISO 9660; os outros comandos funcionam nela, sem os nomes dos "
    "arquivos.";
inline constexpr std::string_view kArvoreInvalida =
    "a árvore de diretórios do disco é inválida (%s)";
// Puts the image's name before a lowercase reason, such as one made from kArvoreInvalida: Na
// imagem jogo.bin, a árvore de diretórios do disco é inválida, and then the detail in parentheses.
inline constexpr std::string_view kNaImagem = "Na imagem %s, %s";
// A directory that leads back to one above it would keep a walk through the tree from ever ending.
// The values are where the loop closes and where it returns to.
inline constexpr std::string_view kLacoNaArvore = "um laço em %s, que volta a %s";
inline constexpr std::string_view kPastaRepetida = "a pasta %s repete %s";
// The limit goes in as a value, followed by the folder where it was passed. A bound on depth also
// stops a tree that is damaged without having a loop.
inline constexpr std::string_view kFundaDemais = "mais de %s níveis de pastas, em %s";
inline constexpr std::string_view kEntradasDemais = "mais de %s entradas";
// The reason comes first, and the command goes on: positions in the image are enough for its work,
// and the files' names are an addition. kSemNomesNaLista says the same for the window.
inline constexpr std::string_view kSemNomesDosArquivos =
    "%s; o comando segue sem os nomes dos arquivos do disco";
// The window's warning, once an image is opened: its tooltips then name no file.
inline constexpr std::string_view kTituloDosArquivos = "Arquivos do Disco";
inline constexpr std::string_view kSemNomesNaLista =
    "%s; as dicas da lista seguem sem os nomes dos arquivos do disco";
inline constexpr std::string_view kAjudaAcrescentar =
    "Acrescenta um espaço a port, Esp e Orig (o Orig com os bytes da imagem)";
inline constexpr std::string_view kAjudaOffset = "A posição bruta do primeiro byte do espaço";
inline constexpr std::string_view kAjudaTamanho = "O tamanho do espaço, em bytes";
inline constexpr std::string_view kAjudaTipo = "O tipo: 0 (um byte) ou 1 (byte duplo)";
inline constexpr std::string_view kAjudaArquivoDoDisco =
    "O arquivo do disco onde fica o espaço (com --deslocamento, no lugar de --offset)";
inline constexpr std::string_view kAjudaDeslocamento = "A posição do espaço dentro do --arquivo";
inline constexpr std::string_view kAjudaSobrepor = "Acrescenta mesmo sobre outro espaço";
inline constexpr std::string_view kExemploAcrescentar =
    "Exemplo: remendo-cli acrescentar jogo.bin --arquivo /DADOS/TEXTO.BIN --deslocamento 128 "
    "--tamanho 24 --tipo 1";
inline constexpr std::string_view kAjudaDescobrir =
    "Procura na imagem os textos que o jogo mostra e os propõe como espaços do catálogo";
inline constexpr std::string_view kAjudaTipoProcurado =
    "Procura só este tipo: 0 (um byte) ou 1 (byte duplo); os dois por padrão";
// The two defaults differ by kind, but both count characters and not bytes: 3 characters of the
// double-byte kind are 6 bytes, and 4 of the other are 4.
inline constexpr std::string_view kAjudaMinimo =
    "O menor texto a propor, em caracteres (padrão: 4 no tipo 0, 3 no tipo 1)";
inline constexpr std::string_view kAjudaArquivoProcurado =
    "Procura só neste arquivo do disco (pode repetir)";
inline constexpr std::string_view kAjudaGravarDescobertos =
    "Acrescenta os espaços encontrados a port, Esp e Orig, numa só transação (sem os "
    "improváveis, a menos que se use --tudo)";
inline constexpr std::string_view kAjudaTudoDescoberto =
    "Com --gravar, acrescenta também os textos improváveis: mensagens para o programador "
    "(formatos de depuração, caminhos, nomes de arquivos de código) e o que fica na área do "
    "sistema do disco (o texto da licença)";
// Worked out for a text that starts at a multiple of 4: 5 bytes and the final zero make 6, and the
// zeros up to 8 are included, so the space has 8. With 8 bytes of text the final zero is the
// ninth, and the space goes to 12. The line break separates the example from the explanation.
inline constexpr std::string_view kExemploDescobrir =
    "Exemplo: remendo-cli descobrir jogo.bin --arquivo /DADOS/TEXTO.BIN --gravar\n"
    "O tamanho proposto é o texto, os espaços depois dele e, dos zeros, só o zero final e os "
    "que vão até o múltiplo de 4 seguinte (sem o zero final, que fica fora); quando os zeros "
    "acabam num outro dado antes disso, só até o múltiplo de 4 antes dele. Numa tabela de campos "
    "de largura fixa, cada campo é um espaço da largura do campo; em registros, o nome vai até o "
    "primeiro valor, o menor espaço entre eles. Num roteiro de falas que começam e acabam com "
    "um byte de controle, uma fala curta é proposta junto das falas encontradas com os mesmos "
    "bytes em volta, quando há três falas ou mais seguidas entre os mesmos bytes, ou quando "
    "estes estão em volta de três textos do arquivo antes dela. Para dar mais bytes a um texto, use acrescentar com --tamanho.";
inline constexpr std::string_view kProcurandoTextos = "Procurando textos";
inline constexpr std::string_view kDescobertos =
    "%d texto(s) encontrado(s); %d ignorado(s) por já estarem no catálogo ou se sobreporem a "
    "um espaço dele.";
inline constexpr std::string_view kDescobertosImprovaveis =
    "%d deles são improváveis (\"provavel\": false em --json): mensagens para o programador ou "
    "a área do sistema do disco.";
inline constexpr std::string_view kImprovaveisNaoGravados =
    "%d texto(s) improvável(is) não acrescentado(s); use --tudo para acrescentá-los.";
// Added, catalogue, ignored. As in kDescobertos, the ignored ones are texts that were found but
// already have a space there, so they are not a sign of failure.
inline constexpr std::string_view kDescobertosGravados =
    "%d espaço(s) acrescentado(s) a port, Esp e Orig em %s; %d ignorado(s) por já estarem no "
    "catálogo ou se sobreporem a um espaço dele.";
inline constexpr std::string_view kAjudaRemover = "Remove um espaço de port, Esp e Orig";
inline constexpr std::string_view kExemploRemover =
    "Exemplo: remendo-cli remover --offset 47064 --sim";
inline constexpr std::string_view kAjudaSimRemover =
    "Remove de fato; sem --sim, só mostra o que removeria";
// The help texts of the patches take the formats' names, words and endings from the registry of
// remendos/.
inline constexpr std::string_view kAjudaGrupoRemendo =
    "Remendos para distribuir a tradução (%s): criar, aplicar, desfazer, info";
inline constexpr std::string_view kExemploRemendo =
    "Exemplo: remendo-cli remendo criar original.bin traduzida.bin -o traducao.ppf";
inline constexpr std::string_view kAjudaRemendo = "O arquivo do remendo (%s)";
inline constexpr std::string_view kAjudaCriarRemendo =
    "Cria o remendo que leva a imagem original à modificada, lendo cada uma uma vez";
inline constexpr std::string_view kExemploCriarRemendo =
    "Exemplo: remendo-cli remendo criar original.bin traduzida.bin -o traducao.ppf --descricao "
    "\"Tradução PT-BR 1.0\"";
inline constexpr std::string_view kAjudaOriginal = "A imagem original do jogo";
inline constexpr std::string_view kAjudaModificada = "A imagem com a tradução";
inline constexpr std::string_view kAjudaSaidaRemendo = "O remendo a criar";
inline constexpr std::string_view kAjudaFormatoRemendo =
    "O formato (padrão: o do fim do nome da saída: %s)";
inline constexpr std::string_view kAjudaDescricao =
    "A descrição do remendo (no PPF, os primeiros 50 bytes)";
inline constexpr std::string_view kAjudaSemDesfazer =
    "No PPF, não guarda os bytes originais (o remendo fica menor, mas não pode ser desfeito)";
// The checks come before the first write, so a wrong base or a disk too small is found while the
// image is still whole.
inline constexpr std::string_view kAjudaAplicar =
    "Aplica um remendo à imagem, no lugar ou numa cópia, depois de conferir que é a base certa "
    "e que o resultado (de até 4 GiB) cabe no disco";
inline constexpr std::string_view kExemploAplicar =
    "Exemplo: remendo-cli remendo aplicar jogo.bin traducao.ppf -o jogo-traduzido.bin";
// With -o the image is not changed, so no confirmation is needed; --sim is asked for only when the
// patch goes into the image itself.
inline constexpr std::string_view kAjudaSimAplicar =
    "Aplica de fato na própria imagem; sem --sim (e sem -o), só mostra o que aplicaria";
inline constexpr std::string_view kAjudaSimDesfazer =
    "Desfaz de fato; sem --sim, só mostra o que desfaria";
inline constexpr std::string_view kAjudaSaidaAplicada =
    "Grava o resultado neste arquivo novo, sem mudar a imagem";
inline constexpr std::string_view kAjudaDesfazer =
    "Tira da imagem um remendo PPF com os bytes originais";
inline constexpr std::string_view kExemploDesfazer =
    "Exemplo: remendo-cli remendo desfazer jogo.bin traducao.ppf --sim";
inline constexpr std::string_view kAjudaInfo =
    "Mostra o formato, a descrição, as verificações e o conteúdo de um remendo";
inline constexpr std::string_view kExemploInfo = "Exemplo: remendo-cli remendo info traducao.ppf";
inline constexpr std::string_view kAjudaNovo = "Cria um catálogo vazio";
inline constexpr std::string_view kAjudaArquivoNovo = "O catálogo a criar";
inline constexpr std::string_view kExemploNovo = "Exemplo: remendo-cli novo traduz.dat";
inline constexpr std::string_view kAjudaDemo =
    "Cria a área de demonstração (demo.bin e traduz.dat)";
inline constexpr std::string_view kAjudaPastaDemo = "A pasta onde criá-la";
inline constexpr std::string_view kExemploDemo = "Exemplo: remendo-cli demo demonstracao";

// The pointers of the texts.
inline constexpr std::string_view kAjudaPonteiros =
    "Os ponteiros dos textos, onde o jogo guarda o endereço de cada espaço: procurar, listar, "
    "acrescentar, remover";
inline constexpr std::string_view kExemploPonteiros =
    "Exemplo: remendo-cli ponteiros procurar jogo.bin --gravar";
inline constexpr std::string_view kAjudaPonteirosProcurar =
    "Procura nos arquivos do disco os ponteiros de cada espaço do catálogo (a base de um PS-X EXE "
    "vem do seu cabeçalho; a dos outros arquivos é inferida dos seus valores)";
inline constexpr std::string_view kExemploPonteirosProcurar =
    "Exemplo: remendo-cli ponteiros procurar jogo.bin --arquivo /DADOS/MENU.BIN --json";
inline constexpr std::string_view kAjudaTabelaDosPonteiros =
    "A tabela cujos espaços procurar (padrão: a da língua das configurações)";
// Worth giving when the base of a file cannot be worked out from its values. It is tried in
// addition to the others and does not replace them.
inline constexpr std::string_view kAjudaBasesDosArquivos =
    "Tenta também esta base em cada arquivo: o endereço onde o seu primeiro byte é carregado, em "
    "hexadecimal (pode repetir)";
// The letters give the order of the bytes and the number the width in bits. The address 80010000
// is 00 00 01 80 in le32 and 80 01 00 00 in be32; a 16-bit form holds only values up to FFFF.
inline constexpr std::string_view kAjudaFormasProcuradas =
    "Procura só esta forma: le32, le16, be32 ou be16 (pode repetir; padrão: le32 e le16, as do "
    "PlayStation)";
inline constexpr std::string_view kAjudaGravarPonteiros =
    "Grava os ponteiros encontrados na tabela ponteiros do catálogo, numa só transação";
inline constexpr std::string_view kProcurandoPonteiros = "Procurando ponteiros";
inline constexpr std::string_view kPonteirosEncontrados =
    "%d ponteiro(s) encontrado(s) para %d dos %d espaço(s) que ficam em arquivos do disco.";
// Five values: pointers found, spaces that have one, spaces looked for, pointers added and the
// catalogue. The fourth can be lower than the first, since the ones already stored are not added
// again.
inline constexpr std::string_view kPonteirosGravados =
    "%d ponteiro(s) encontrado(s) para %d dos %d espaço(s) que ficam em arquivos do disco; %d "
    "acrescentado(s) à tabela ponteiros de %s, os outros já estavam lá.";
inline constexpr std::string_view kAjudaPonteirosListar =
    "Lista os ponteiros gravados no catálogo: espaço, posição, forma, base e bytes originais";
inline constexpr std::string_view kExemploPonteirosListar =
    "Exemplo: remendo-cli ponteiros listar --offset 47064";
inline constexpr std::string_view kAjudaOffsetDoPonteiro =
    "O Offset do espaço para onde o ponteiro aponta";
inline constexpr std::string_view kAjudaOffsetListado = "Só os ponteiros deste espaço (Offset)";
inline constexpr std::string_view kAjudaPonteirosAcrescentar =
    "Acrescenta um ponteiro à mão, depois de conferir na imagem que o seu valor aponta para o "
    "espaço";
// The base in the example fits a program loaded at 80010000: the header of a PS-X EXE takes 800
// bytes in hexadecimal, and 80010000 less 800 is 8000F800, the address its first byte would have.
inline constexpr std::string_view kExemploPonteirosAcrescentar =
    "Exemplo: remendo-cli ponteiros acrescentar jogo.bin --offset 47064 --posicao 52000 "
    "--forma le32 --base 8000F800";
inline constexpr std::string_view kAjudaPosicaoDoPonteiro =
    "A posição bruta do primeiro byte do ponteiro";
inline constexpr std::string_view kAjudaFormaDoPonteiro =
    "A forma do ponteiro: le32, le16, be32 ou be16 (padrão: le32)";
// A pointer's value is the base plus the position inside the file: with base 8000F800, a text at
// 1F00 has the pointer 80011700. Base 0 means that the value is simply the position in the file.
inline constexpr std::string_view kAjudaBaseDoPonteiro =
    "A base, em hexadecimal: o valor que apontaria para o primeiro byte do arquivo do espaço "
    "(padrão: 0)";
inline constexpr std::string_view kAjudaPonteirosRemover =
    "Remove os ponteiros de um espaço, ou só o de --posicao";
inline constexpr std::string_view kExemploPonteirosRemover =
    "Exemplo: remendo-cli ponteiros remover --offset 47064 --posicao 52000";
inline constexpr std::string_view kAjudaPosicaoRemovida = "Só o ponteiro desta posição bruta";
// A base may be negative, for values counted from a point after the start of the file: with -1A0,
// the byte at 200 in the file is pointed to by 60, all in hexadecimal.
inline constexpr std::string_view kBaseInvalida =
    "'%s' não é uma base válida (use dígitos hexadecimais, como 8000F800 ou -1A0)";
inline constexpr std::string_view kPonteiroForaDosDados =
    "A posição %d não fica na área de dados de um setor; ali não há ponteiro";
inline constexpr std::string_view kPonteiroForaDaImagem =
    "Um ponteiro em %d passaria do fim da imagem";
inline constexpr std::string_view kEspacoForaDosArquivos =
    "O espaço de Offset %d não fica em nenhum arquivo do disco; não há base que o aponte";
// Six values, with two ways of counting. Offset is the raw position in the image, sector headers
// included; deslocamento is the position inside the file. The two cannot be compared with each
// other, so the space is given in both.
inline constexpr std::string_view kPonteiroNaoAponta =
    "O valor em %d, lido como %s, aponta para o deslocamento %d de %s, não para o espaço de "
    "Offset %d (deslocamento %d); nada foi acrescentado";
inline constexpr std::string_view kPonteiroSemEspaco =
    "O catálogo não tem espaço de Offset %d; nada foi acrescentado";
// Form, position, base, bytes, and last the space's Offset. Position and Offset are both raw
// positions in the image, one of the pointer and the other of the text it leads to.
inline constexpr std::string_view kPonteiroAcrescentado =
    "Ponteiro %s em %d (base %s, bytes %s) do espaço de Offset %d acrescentado.";
inline constexpr std::string_view kPonteirosAusentes =
    "O catálogo não tem ponteiros do espaço de Offset %d; nada foi removido";
// For one pointer named by its position. kPonteirosAusentes is for a space without any, where
// there is no second number to give.
inline constexpr std::string_view kPonteiroAusente =
    "O catálogo não tem ponteiro do espaço de Offset %d em %d; nada foi removido";
inline constexpr std::string_view kPonteirosRemovidos =
    "%d ponteiro(s) do espaço de Offset %d removido(s).";

// The blocks of texts.
inline constexpr std::string_view kAjudaBlocos =
    "Os blocos: séries de espaços com ponteiros, escritas juntas, em que uma tradução pode "
    "crescer enquanto os textos do bloco, juntos, couberem: propor, criar, listar, remover, "
    "estender";
inline constexpr std::string_view kExemploBlocos =
    "Exemplo: remendo-cli blocos propor jogo.bin --gravar";
// Spaces that touch, each beginning where the one before it ends, form one stretch with no foreign
// bytes between them, so the texts can be moved about inside it. Pointers are needed because the
// game has to find a text after it moves.
inline constexpr std::string_view kAjudaBlocosPropor =
    "Propõe os blocos que o catálogo permite: cada série de dois ou mais espaços com ponteiros, "
    "um encostado no outro, fora dos blocos que já existem";
inline constexpr std::string_view kExemploBlocosPropor =
    "Exemplo: remendo-cli blocos propor jogo.bin";
inline constexpr std::string_view kAjudaGravarBlocos =
    "Grava os blocos propostos na tabela blocos do catálogo, numa só transação";
inline constexpr std::string_view kAjudaBlocosCriar =
    "Cria um bloco dos espaços de --de até --ate, que devem ter ponteiros e encostar um no outro";
inline constexpr std::string_view kExemploBlocosCriar =
    "Exemplo: remendo-cli blocos criar --de 47064 --ate 47200 --alinhamento 4";
inline constexpr std::string_view kAjudaBlocoDe = "O Offset do primeiro espaço do bloco";
inline constexpr std::string_view kAjudaBlocoAte = "O Offset do último espaço do bloco";
// The default is the largest of the three that all the original texts respect: with texts that
// begin at 8, 20 and 30 it is 2, because 30 is not a multiple of 4.
inline constexpr std::string_view kAjudaAlinhamento =
    "O alinhamento do início de cada texto: 1, 2 ou 4 (padrão: o maior que os textos originais "
    "têm)";
inline constexpr std::string_view kAjudaTerminador =
    "O byte em que o jogo para de ler um texto, em hexadecimal (padrão: 00)";
inline constexpr std::string_view kAjudaBlocosListar =
    "Lista os blocos: número, áreas (posição e bytes), alinhamento e terminador";
inline constexpr std::string_view kExemploBlocosListar = "Exemplo: remendo-cli blocos listar";
inline constexpr std::string_view kAjudaBlocosRemover =
    "Remove um bloco do catálogo (a imagem fica como está)";
inline constexpr std::string_view kExemploBlocosRemover = "Exemplo: remendo-cli blocos remover 2";
inline constexpr std::string_view kAjudaNumeroDoBloco = "O número do bloco";
// That bytes look unused does not prove that the game leaves them alone, so the responsibility is
// put on the user. Their present contents go to Orig so that they can be restored.
inline constexpr std::string_view kAjudaBlocosEstender =
    "Dá ao bloco mais uma área de bytes livres, pela qual você responde: no mesmo arquivo "
    "(--offset), ou em qualquer arquivo do disco carregado num endereço conhecido (--arquivo e "
    "--deslocamento); os seus bytes de agora vão para Orig";
// The second line begins with nine blanks, the width of "Exemplo: ", so that the two commands line
// up one under the other.
inline constexpr std::string_view kExemploBlocosEstender =
    "Exemplo: remendo-cli blocos estender jogo.bin 2 --offset 90000 --tamanho 512\n"
    "         remendo-cli blocos estender jogo.bin 2 --arquivo /DADOS/MENU.BIN --deslocamento "
    "0x1F00 --tamanho 256";
inline constexpr std::string_view kAjudaOffsetDaArea =
    "A posição bruta do primeiro byte da área, no arquivo do bloco";
inline constexpr std::string_view kAjudaArquivoDaArea =
    "O arquivo do disco que guarda a área (com --deslocamento)";
inline constexpr std::string_view kAjudaDeslocamentoDaArea = "O byte do arquivo onde a área começa";
inline constexpr std::string_view kAjudaBaseDaArea =
    "Onde o primeiro byte do arquivo é carregado na memória, em hexadecimal, quando nem o disco "
    "(o cabeçalho de um PS-X EXE) nem os ponteiros guardados o dizem";
// It starts with a blank and has its own stop, so it can be added after kBlocoEstendido, which is
// already a finished sentence.
inline constexpr std::string_view kAreaCarregadaEm = " Em %s, carregada no endereço %s.";
inline constexpr std::string_view kAjudaTamanhoDaArea = "Os bytes da área";
inline constexpr std::string_view kTerminadorInvalido =
    "'%s' não é um byte em hexadecimal (use dois dígitos, como 00 ou FF)";
inline constexpr std::string_view kBlocoSemEspaco =
    "O catálogo não tem espaço de Offset %d; nenhum bloco foi criado";
inline constexpr std::string_view kBlocoAoContrario =
    "--ate vem antes de --de; nenhum bloco foi criado";
inline constexpr std::string_view kBlocoEspacoSemPonteiro =
    "O espaço de Offset %d não tem ponteiro: o jogo não acharia o seu texto depois de movido; "
    "nenhum bloco foi criado";
// Bytes between two spaces belong to something unknown, and texts laid out across the block would
// overwrite them. The values are the space that falls short and the one it should have reached.
inline constexpr std::string_view kBlocoComLacuna =
    "O espaço de Offset %d não chega ao de Offset %d; nenhum bloco foi criado";
inline constexpr std::string_view kBlocoDesalinhado =
    "O espaço de Offset %d não começa num múltiplo de %d; nenhum bloco foi criado";
// The same bytes in two blocks would be laid out twice, and the second time would destroy the
// first.
inline constexpr std::string_view kBlocoSobreposto =
    "O bloco em %d tem bytes do bloco %d; nenhum bloco foi criado";
inline constexpr std::string_view kBlocoAusente = "O catálogo não tem o bloco %d; nada foi alterado";
inline constexpr std::string_view kAreaNoutroBloco =
    "A área em %d tem bytes do bloco %d; nada foi alterado";
inline constexpr std::string_view kAreaSobreEspaco =
    "A área em %d tem bytes do espaço de Offset %d; nada foi alterado";
inline constexpr std::string_view kAreaForaDoArquivo =
    "A área em %d não fica no arquivo %s, o do bloco (a de outro arquivo se dá com --arquivo e "
    "--deslocamento); nada foi alterado";
// Position, then alignment. The first text put into an area would start at its first byte, so that
// byte has to respect the alignment too.
inline constexpr std::string_view kAreaDesalinhada =
    "A área em %d não começa num múltiplo de %d, o alinhamento do bloco; nada foi alterado";
inline constexpr std::string_view kAreaInvalida = "A área em %d: %s; nada foi alterado";
inline constexpr std::string_view kArquivoDaAreaAusente =
    "O disco não tem o arquivo %s; nada foi alterado";
inline constexpr std::string_view kAreaEmForma2 =
    "O arquivo %s é de Form 2 (XA), que não guarda o código nem os textos do jogo; nada foi "
    "alterado";
// Size, start, file, file's length: 512 bytes from byte 7900 in a file of 8000 would go 412 past
// its end.
inline constexpr std::string_view kAreaAlemDoArquivo =
    "A área de %d bytes a partir do byte %d passa do fim do arquivo %s (%d bytes); nada foi "
    "alterado";
inline constexpr std::string_view kBaseDesconhecida =
    "Não se sabe onde o arquivo %s é carregado na memória (não é um PS-X EXE, e nenhum ponteiro "
    "guardado dá a sua base): diga-o com --base; nada foi alterado";
// The pointers kept in the catalogue disagree on where the file is loaded, and a wrong choice
// would send each moved text to a wrong address, so the user has to decide.
inline constexpr std::string_view kBasesDiferentes =
    "Os ponteiros guardados dão ao arquivo %s mais de uma base (%s): diga qual com --base; nada "
    "foi alterado";
inline constexpr std::string_view kBaseContrariada =
    "O arquivo %s é carregado com a base %s, não %s; nada foi alterado";
// Two files loaded over the same addresses cannot both be in memory there, so a text placed in
// this area could not be reached while the block's file is loaded.
inline constexpr std::string_view kAreaSobreOBloco =
    "Na memória, a área (em %s) cairia sobre o arquivo %s, o do bloco, carregado com a base %s; "
    "nada foi alterado";
inline constexpr std::string_view kBlocoProposto =
    "bloco: de %d até %d, %d texto(s), %d bytes, alinhamento %d, terminador %s";
inline constexpr std::string_view kBlocosPropostos = "%d bloco(s) proposto(s).";
// The numbers go in as one string. They are what blocos remover and blocos estender ask for, so
// the user needs to see them.
inline constexpr std::string_view kBlocosGravados =
    "%d bloco(s) proposto(s), gravado(s) em %s com os números %s.";
inline constexpr std::string_view kBlocoCriado =
    "Bloco %d criado: de %d até %d, %d bytes, alinhamento %d, terminador %s.";
inline constexpr std::string_view kBlocoRemovido = "Bloco %d removido.";
inline constexpr std::string_view kBlocoEstendido =
    "Bloco %d estendido com %d bytes em %d; agora tem %d bytes.";
inline constexpr std::string_view kOndeBloco = "Bloco %d";
// The excess, then the block's size: texts of 520 bytes in a block of 512 give 8 and 512.
inline constexpr std::string_view kBlocoExcede = "os seus textos passam %d byte(s) dos %d do bloco";
// Harmless while the text stays at its place; once it would move, the game would go on reading at
// the old address.
inline constexpr std::string_view kBlocoMoveSemPonteiro =
    "o texto do espaço de Offset %d mudaria de lugar, mas não tem ponteiro";
// The new address can be too large for the pointer's width: a 16-bit pointer stops at 65535, so a
// text 70000 bytes past the base is out of its reach.
inline constexpr std::string_view kPonteiroNaoCabe =
    "o ponteiro em %d não pode guardar o novo endereço do texto do espaço de Offset %d";
// Such a pointer gives a distance inside its own file, and no distance there leads to another
// file. The text has to stay in the areas of the file where it was.
inline constexpr std::string_view kPonteiroSemEndereco =
    "o ponteiro em %d conta a partir do seu arquivo, não guarda um endereço da memória, e não "
    "pode levar o texto do espaço de Offset %d a uma área de outro arquivo";
inline constexpr std::string_view kBlocoLivre = "bloco %d: %d bytes livres para todo o bloco";
inline constexpr std::string_view kBlocoPassa =
    "bloco %d: os textos passam %d byte(s) do espaço do bloco";
inline constexpr std::string_view kBlocoNaoCabe =
    "os textos do bloco %s passam %d byte(s) dos %d do bloco";
// A tail with its own semicolon, worded to follow kBlocoPassa: eles are the texts that message
// speaks of.
inline constexpr std::string_view kGravacaoRecusaOBloco =
    "; a gravação recusa o bloco enquanto eles não couberem";
// Both possible good values are ruled out: a pointer may lead to the original text or, after a
// write that moved it, to the new one. Anything else was changed from outside.
inline constexpr std::string_view kPonteiroApontaOutro =
    "o ponteiro em %d não aponta nem para o texto original nem para o texto gravado";

// Replaces each placeholder (%d, %s, %g) of `modelo` in turn by the next of `valores`.
std::string formata(std::string_view modelo, std::initializer_list<std::string> valores);
// `itens` as a list in words: "a", "a ou b", "a, b ou c".
std::string enumera(const std::vector<std::string>& itens);
// A count of bytes as a reader takes it in at a glance: "70.560".
std::string comMilhares(std::int64_t n);
// A count of bytes in words, one in the singular: "1 byte", "24 bytes"; with its article, "o
// 1", "os 24"; and both, "o 1 byte", "os 24 bytes".
std::string bytes(std::int64_t n);
// The singular is for 1 alone, so 0 gives os 0. Use it where the noun is already in the model or
// can be left out.
std::string os(std::int64_t n);
// Article and noun are chosen by the same test on n, so they agree: 0 gives os 0 bytes. It fits
// the models that say a mais que %s do espaço.
std::string osBytes(std::int64_t n);
// `texto` with its first letter a capital: a message worded to follow a place ("Offset 47064:
// o espaço ...") when it stands on its own line.
std::string comMaiuscula(std::string texto);

}  // namespace mensagens
