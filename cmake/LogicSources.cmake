# The logic: everything above the platform layer, from the bottom (core) to
# the top (control). It sees the machine only through src/platform/platform.h.
# Read by the main build and by the fuzz build, which is a project of its own.
get_filename_component(sontrix_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(GLOB SONTRIX_LOGIC_SOURCES CONFIGURE_DEPENDS
  ${sontrix_root}/src/core/*.cpp ${sontrix_root}/src/realtime/*.cpp ${sontrix_root}/src/sequencer/*.cpp
  ${sontrix_root}/src/settings/*.cpp ${sontrix_root}/src/editing/*.cpp ${sontrix_root}/src/files/*.cpp
  ${sontrix_root}/src/ui/*.cpp ${sontrix_root}/src/control/*.cpp)
