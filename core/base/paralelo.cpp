#include "base/paralelo.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace paralelo {

std::size_t nucleos() {
    cpu_set_t permitidos;
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&permitidos)));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace paralelo
