#pragma once

#include <cstdint>

namespace tests {

// FNV-1a (64 bits) of every stress text, its float's bits and its printed
// value, as conversion_same_bits computes it. Recorded from a native build
// on x86-64 glibc where every one of those floats agreed with strtod
// narrowed to float. After a deliberate change to the cases or to the
// digest, regenerate it with
//   cmake --workflow --preset native
//   build/native/tests/conversion_same_bits --check-strtod
// and, once that reports no text that differs from strtod, copy the digest
// it prints here.
inline constexpr std::uint64_t kConversionDigest = 0x7300A73796C8FD87U;

}  // namespace tests
