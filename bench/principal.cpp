// The benchmarks of the core and the command line; the run fails when a target is missed.
#include "comparacao.h"

int main(int argc, char** argv) {
    return bancada::executaComMetas(argc, argv);
}
