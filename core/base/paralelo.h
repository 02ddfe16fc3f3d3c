// How much whole-image work may run at once.
#pragma once

#include <cstddef>

namespace paralelo {

// One thread per core that this process may run on (its CPU affinity, as taskset or a
// container sets it), at least one.
std::size_t nucleos();

}  // namespace paralelo
