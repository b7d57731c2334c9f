# Debian's hardening, in one place for every Linux program that ships: the
# .deb's (debian/rules includes this file, and dh hands the flags to CMake)
# and the static programs of the tarballs (cmake/hardening.cmake asks for
# them with print-hardening-flags below). DEB_HOST_ARCH is the program's
# Debian architecture. (The Windows programs' hardening is
# cmake/hardening-windows.cmake's.)
export DEB_BUILD_MAINT_OPTIONS = hardening=+all

# Stack clash protection and branch protection are part of hardening=+all
# from dpkg 1.22 on; Debian 12's dpkg does not add them yet, so they are
# appended here: stack clash protection on every architecture (GCC 12 takes
# it on all four), branch protection where the processor has it (CET's
# -fcf-protection on x86, BTI and pointer authentication on arm64; 32-bit
# ARMv7 has none).
#
# Debian's static C library (libc.a and its start files) carries no CET or
# BTI property notes, and the linker marks a program with a property only if
# every object in it has the note: the static programs have the checks in
# their own code (endbr64/endbr32, bti and pac instructions) but carry no
# note, so no kernel enforces them. The .deb's program gets its notes
# dropped the same way by Debian 12's start files.
stack_clash = -fstack-clash-protection
branch_protection_amd64 = -fcf-protection
branch_protection_i386 = -fcf-protection
branch_protection_arm64 = -mbranch-protection=standard
export DEB_CFLAGS_MAINT_APPEND = $(stack_clash) $(branch_protection_$(DEB_HOST_ARCH))
export DEB_CXXFLAGS_MAINT_APPEND = $(DEB_CFLAGS_MAINT_APPEND)

ifneq (,$(filter print-hardening-flags,$(MAKECMDGOALS)))
# The hardening alone, one line each for CPPFLAGS, CXXFLAGS and LDFLAGS:
# without the package's -g -O2 and its mapping of the build's path, which a
# CMake preset and ./make-release choose themselves.
print-hardening-flags: export DEB_BUILD_MAINT_OPTIONS = hardening=+all reproducible=-fixfilepath,-fixdebugpath
print-hardening-flags: export DEB_CXXFLAGS_MAINT_STRIP = -g -O2
print-hardening-flags:
	@dpkg-buildflags --get CPPFLAGS
	@dpkg-buildflags --get CXXFLAGS
	@dpkg-buildflags --get LDFLAGS
.PHONY: print-hardening-flags
endif
