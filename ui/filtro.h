// The key filter of the translation edit field: it holds typing back at the last bytes of a
// slot, so that typing alone cannot run past the slot's end.
#pragma once

#include <functional>

namespace filtro {

inline constexpr char kRetrocesso = 8;
inline constexpr char kApagar = 127;
inline constexpr char kEnter = 13;

// Decides what becomes of the typed character `tecla` with `orcamento` bytes left: the
// character to insert, or 0 to refuse it. `tipo` gives the entry's Tipo as a number; it is
// asked only at a budget of 1, and may fail like every read of the entry.
char txteditKeyPress(char tecla, int orcamento, const std::function<double()>& tipo);

}  // namespace filtro
