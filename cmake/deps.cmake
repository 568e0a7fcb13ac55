# Third-party code is never committed: scripts/setup installs Debian packages and builds what
# must be cross-built into ${RAVEK_DEPS}. This file only finds the results.
#
#   ${RAVEK_DEPS}/mingw/{include,lib}   GoogleTest and libsodium, static, for x86_64-w64-mingw32
#   ${RAVEK_DEPS}/imgui                 Dear ImGui sources (core, Win32 and DX11 backends)
#   ${RAVEK_DEPS}/fonts                 the four TTF fonts the programs embed

set(RAVEK_IMGUI_DIR "${RAVEK_DEPS}/imgui" CACHE PATH "Dear ImGui sources")
set(RAVEK_FONTS_DIR "${RAVEK_DEPS}/fonts" CACHE PATH "TTF fonts")

if(WIN32)
  set(_mingw "${RAVEK_DEPS}/mingw")
  if(NOT EXISTS "${_mingw}/lib/libgtest.a")
    message(FATAL_ERROR "GoogleTest for mingw is missing in ${_mingw}: run scripts/setup")
  endif()
  add_library(ravek_gtest STATIC IMPORTED)
  set_target_properties(ravek_gtest PROPERTIES IMPORTED_LOCATION "${_mingw}/lib/libgtest.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_mingw}/include")
  add_library(ravek_gtest_main STATIC IMPORTED)
  set_target_properties(ravek_gtest_main PROPERTIES IMPORTED_LOCATION "${_mingw}/lib/libgtest_main.a"
    INTERFACE_LINK_LIBRARIES ravek_gtest)
  add_library(ravek_sodium STATIC IMPORTED)
  set_target_properties(ravek_sodium PROPERTIES IMPORTED_LOCATION "${_mingw}/lib/libsodium.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_mingw}/include" INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
else()
  find_package(GTest REQUIRED)
  add_library(ravek_gtest INTERFACE IMPORTED)
  target_link_libraries(ravek_gtest INTERFACE GTest::gtest GTest::gmock)
  add_library(ravek_gtest_main INTERFACE IMPORTED)
  target_link_libraries(ravek_gtest_main INTERFACE GTest::gtest_main ravek_gtest)
  find_package(benchmark QUIET)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(ravek_sodium INTERFACE IMPORTED)
  target_link_libraries(ravek_sodium INTERFACE PkgConfig::SODIUM)
endif()
