# The printed digits depend on every intermediate result being rounded to
# IEEE double: no fused multiply-add, and no x87 extended precision on 32-bit
# x86 (the code refuses to compile where FLT_EVAL_METHOD is not 0).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffp-contract=off>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-msse2> $<$<COMPILE_LANGUAGE:CXX>:-mfpmath=sse>)
endif()
