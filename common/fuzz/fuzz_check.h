#pragma once

#include <cstdio>
#include <cstdlib>

namespace kavri::fuzz {

// A broken property is a finding like a crash: libFuzzer keeps the input that broke it.
inline void require(bool holds, const char *target, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

} // namespace kavri::fuzz
