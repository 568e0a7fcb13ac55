# Warnings are kept high on our own targets only; third-party sources get the compiler's defaults.
function(ravek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # NOTE: GCC 12 reports impossible overlaps inside libstdc++'s string concatenation.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
