// How far a long work has gone, told to whoever shows it (the command line's progress line):
// `feitos` units done of `total`, in whatever unit the work counts (bytes, entries).
#pragma once

#include <cstdint>
#include <functional>

namespace funcoes {

using Progresso = std::function<void(std::int64_t feitos, std::int64_t total)>;

// Stage `etapa` (from 0) of a work done in `etapas` stages of about the same length, each of
// which counts on its own, told as one progress that only goes forward; nothing when there is
// no one to tell.
inline Progresso etapa(const Progresso& progresso, int etapa, int etapas) {
    if (!progresso) return {};
    return [progresso, etapa, etapas](std::int64_t feitos, std::int64_t total) {
        if (total > 0) progresso(etapa * total + feitos, etapas * total);
    };
}

}  // namespace funcoes
