// The demo workspace: a small synthetic game image and a catalogue that matches it, made the
// same on every run, for trying the program out and for tests.
#pragma once

#include <filesystem>
#include <string>

namespace demo {

inline constexpr const char* kImagem = "demo.bin";

// Writes demo.bin and traduz.dat into `pasta` (made if missing). Both files are destinations
// of arquivo::Destino's rule (an existing one only when `sobrescreve`, never the catalogue in
// use `catalogoEmUso` nor an image): a refusal of either comes before anything is written.
void cria(const std::filesystem::path& pasta, bool sobrescreve = false,
          const std::string& catalogoEmUso = {});

}  // namespace demo
