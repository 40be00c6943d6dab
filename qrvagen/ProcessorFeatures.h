// What the processor offers the writers' and readers' vector paths, asked at each use: the
// answer is the runtime's, read from data it set up at load, and no first use has to make it.
// A native test build answers "no" on purpose, to run the plain paths on any processor:
// VLR_NO_AVX2 for a processor without AVX2, VLR_NO_SSSE3 for one without SSSE3 (and so without
// AVX2 either).
#pragma once

#if defined(__x86_64__) || defined(__i386__)

inline bool Processor_HasSsse3() {
#ifdef VLR_NO_SSSE3
    return false;
#else
    return __builtin_cpu_supports("ssse3");
#endif
}

// AVX2 with POPCNT, which every processor with AVX2 has.
inline bool Processor_HasAvx2() {
#if defined(VLR_NO_AVX2) || defined(VLR_NO_SSSE3)
    return false;
#else
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
}

#endif
