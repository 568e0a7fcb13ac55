# ravek-core, the Windows program, on top of the portable core.
include(${CMAKE_CURRENT_SOURCE_DIR}/res/resources.cmake)

# The Discord application whose presence ravek shows (its "logo" image asset is registered
# there). Empty: no presence client runs.
set(RAVEK_DISCORD_CLIENT_ID "" CACHE STRING "Discord application id for the presence")

# ravek_core_program(<target> <service library>): the program over one build of the service
# client. The shipped ravek-core carries ravek_service; process tests build their own copy
# over a test-key client (tests/app/CMakeLists.txt).
function(ravek_core_program name service)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_executable(${name} WIN32 ${here}/main_win32.cpp)
  target_link_libraries(${name} PRIVATE ravek_app_screens ravek_app_core ravek_ui_host ${service})
  target_compile_definitions(${name} PRIVATE RAVEK_DISCORD_CLIENT_ID="${RAVEK_DISCORD_CLIENT_ID}")
  ravek_warnings(${name})
  if(COMMAND ravek_add_app_resources)
    ravek_add_app_resources(${name} SOUNDS)
  endif()
endfunction()

if(WIN32)
  ravek_core_program(ravek-core ravek_service)
endif()
