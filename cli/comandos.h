// The command groups of remendo-cli; each registers its commands into the program.
#pragma once

#include "comum.h"

namespace cli {

void registraTextos(Programa& programa);      // listar, gravar, restaurar, verificar
void registraTraducoes(Programa& programa);   // exportar, importar
void registraCatalogos(Programa& programa);   // novo, demo
void registraSetores(Programa& programa);     // edc
void registraDisco(Programa& programa);       // arquivos
void registraArquivo(Programa& programa);     // arquivo extrair, substituir
void registraEspacos(Programa& programa);     // acrescentar, remover
void registraDescoberta(Programa& programa);  // descobrir
void registraRemendos(Programa& programa);    // remendo criar, aplicar, desfazer, info
void registraAcentos(Programa& programa);    // acentos listar, definir, remover, importar, exportar
void registraCodigos(Programa& programa);    // codigos listar, definir, remover, importar, exportar
void registraRelatorio(Programa& programa);  // relatorio
void registraPonteiros(Programa& programa);  // ponteiros procurar, listar, acrescentar, remover
void registraBlocos(Programa& programa);     // blocos propor, criar, listar, remover, estender

}  // namespace cli
