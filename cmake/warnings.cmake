# Warnings are kept high on our own targets only; third-party sources get the compiler's defaults.
# Our own code builds without a single warning: a new one fails the build where it is written
# (RAVEK_WERROR=OFF only to try a compiler the tree has not met yet).
option(RAVEK_WERROR "Treat warnings in the project's own code as errors" ON)

function(ravek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # NOTE: GCC 12 reports impossible overlaps inside libstdc++'s string concatenation.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(RAVEK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
