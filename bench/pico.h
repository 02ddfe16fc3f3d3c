// Running a program as the benchmarks do: in a folder, its output thrown away, with its peak
// resident memory measured through the launcher (lancador.cpp), so that the figure is the
// program's own and not the benchmark process's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bancada {

struct Execucao {
    bool sucesso;   // it ended with status 0
    double picoMB;  // the program's peak resident memory
};

// Runs `programa` with `argumentos` in `pasta`; a program that could not be started is a run
// that failed.
Execucao executaMedindo(const std::filesystem::path& pasta, const std::string& programa,
                        const std::vector<std::string>& argumentos);

// The launcher's own probe: a run that takes `megabytes` of memory and ends.
std::vector<std::string> argumentosDaSonda(int megabytes);
const char* lancador();

}  // namespace bancada
