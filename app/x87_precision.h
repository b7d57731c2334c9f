#pragma once

// On 32-bit x86 the runtime library is compiled for the x87 unit, which by
// default rounds each result to a 64-bit mantissa and then, when stored, to
// double: two roundings, so from_chars there misses the nearest double now
// and then. While an X87DoublePrecision lives, the x87 unit rounds straight
// to double precision. On every other processor it does nothing.

#if defined(__i386__) && defined(__GLIBC__)
#include <fpu_control.h>

namespace app {

class X87DoublePrecision {
 public:
  X87DoublePrecision() {
    _FPU_GETCW(saved_);
    fpu_control_t rounding_to_double =
        static_cast<fpu_control_t>((saved_ & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(rounding_to_double);
  }
  ~X87DoublePrecision() { _FPU_SETCW(saved_); }
  X87DoublePrecision(const X87DoublePrecision&) = delete;
  X87DoublePrecision& operator=(const X87DoublePrecision&) = delete;

 private:
  fpu_control_t saved_;
};

}  // namespace app

#else

namespace app {

class X87DoublePrecision {
 public:
  // User-provided, so that a guard nobody reads draws no unused-variable
  // warning.
  X87DoublePrecision() {}  // NOLINT(modernize-use-equals-default)
};

}  // namespace app

#endif
