// A check of sectors' EDC and ECC written here from the format's definition alone, sharing no
// code with the program's own (disco/edc.h), so that a test can tell whether what the program
// wrote is right and not only whether it agrees with itself.
//
// Needs: raw 2,352-byte sectors. Guarantees: a Mode 1 sector or a Mode 2 Form 1 sector passes
// when its EDC and its P and Q parity are what they must be; a Mode 2 Form 2 sector when its
// EDC is, or is zero (none); any other sector is not looked at.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace teste {

// The numbers of the sectors of `bruto` whose EDC or ECC is wrong.
std::vector<std::size_t> setoresComCorrecaoErrada(std::string_view bruto);

}  // namespace teste
