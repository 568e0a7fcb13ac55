# ravek-setup, the Windows program.
#
#   ravek_setup_program(<target> LAUNCHER <exe> CORE <exe> NOTICES <text> [DEPENDS <targets>...])
#       the installer carrying those three files as RCDATA 301, 302 and 303, with the
#       program icon, the fonts, a version block and a manifest that never asks for
#       elevation. The paths may be generator expressions. The shipped ravek-setup carries
#       the built launcher and application; tests build their own over stand-ins.
include(${CMAKE_CURRENT_LIST_DIR}/../app/res/resources.cmake)

function(ravek_setup_program name)
  cmake_parse_arguments(S "" "LAUNCHER;CORE;NOTICES" "DEPENDS" ${ARGN})
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_executable(${name} WIN32 ${here}/main_win32.cpp ${here}/install_ops_win32.cpp ${here}/picker_win32.cpp)
  target_link_libraries(${name} PRIVATE ravek_setup_screens ravek_ui_host shell32 ole32 uuid)
  ravek_warnings(${name})
  # Shipped without symbols: the uninstaller copy carries whatever the installer does.
  target_link_options(${name} PRIVATE -s)

  # The payload is copied to fixed names first: the resource compiler's dependencies must be
  # plain paths, and the copy step depends on the files (and targets) it copies.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-payload)
  set(copies "")
  foreach(part LAUNCHER CORE NOTICES)
    set(copy ${dir}/${part}.bin)
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${S_${part}} ${copy}
      DEPENDS ${S_${part}} ${S_DEPENDS}
      VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  ravek_add_app_resources(${name} VERSION_INFO "ravek setup"
    EXTRA_RC "1 24 \"${here}/ravek-setup.manifest\"
301 RCDATA \"${dir}/LAUNCHER.bin\"
302 RCDATA \"${dir}/CORE.bin\"
303 RCDATA \"${dir}/NOTICES.bin\"
"
    EXTRA_DEPENDS ${copies} ${here}/ravek-setup.manifest)
  # The copies as sources tie their commands to this target.
  target_sources(${name} PRIVATE ${copies})
endfunction()

if(WIN32)
  set(notices ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  ravek_third_party_notices(${notices})
  # NOTE: the launcher joins the build in its own folder; until it is there only the
  #       test installers (tests/setup) are built.
  if(TARGET ravek AND TARGET ravek-core)
    ravek_setup_program(ravek-setup LAUNCHER $<TARGET_FILE:ravek> CORE $<TARGET_FILE:ravek-core> NOTICES ${notices}
      DEPENDS ravek ravek-core)
  endif()
endif()
