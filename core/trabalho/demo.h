// The demo workspace: a small synthetic game image and a catalogue that matches it, made the
// same on every run, for trying the program out and for tests.
#pragma once

#include <filesystem>

namespace demo {

inline constexpr const char* kImagem = "demo.bin";

// Writes demo.bin and traduz.dat into `pasta` (made if missing). Refuses, before writing
// anything, when either file already exists.
void cria(const std::filesystem::path& pasta);

}  // namespace demo
