#pragma once

// On 32-bit x86 the runtime library is compiled for the x87 unit, which by
// default rounds each result to a 64-bit mantissa and then, when stored, to
// double: two roundings, so from_chars there misses the nearest double now
// and then. While an X87DoublePrecision lives, the x87 unit rounds straight
// to double precision. On every other processor it does nothing.
//
// glibc and mingw-w64's runtime both leave the unit at its 64-bit default,
// and both libraries' from_chars compute on it; glibc sets the unit through
// <fpu_control.h>, Windows through the C runtime's control word.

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

#elif defined(__i386__) && defined(_WIN32)
#include <float.h>

namespace app {

class X87DoublePrecision {
 public:
  X87DoublePrecision() : saved_(_control87(0, 0)) {
    _control87(_PC_53, _MCW_PC);
  }
  ~X87DoublePrecision() { _control87(saved_, _MCW_PC); }
  X87DoublePrecision(const X87DoublePrecision&) = delete;
  X87DoublePrecision& operator=(const X87DoublePrecision&) = delete;

 private:
  unsigned int saved_;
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
