# SPDX-License-Identifier: GPL-3.0-or-later
# murlind-cli.exe: the console, the data folder and the language of Windows,
# with the Russian catalogue, the icon and the version in its resources.
target_sources(murlind_cli PRIVATE
  console_win32.cpp
  console_win32.h
  data_folder_win32.cpp
  localization_win32.cpp
)
target_link_libraries(murlind_cli PRIVATE shell32 ole32)

set(MURLIND_CLI_CATALOGUE ${built_locales}/ru/LC_MESSAGES/murlind-cli.mo)
# The program's icon, which the window side renders.
set(MURLIND_ICON_LINE "")
set(rc_depends ${MURLIND_CLI_CATALOGUE})
if(MURLIND_BUILD_UI)
  set(MURLIND_ICON_LINE "1 ICON \"${PROJECT_BINARY_DIR}/ui/murlind.ico\"")
  list(APPEND rc_depends ${PROJECT_BINARY_DIR}/ui/murlind.ico)
  add_dependencies(murlind-cli murlind_icon)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/murlind-cli.rc.in ${CMAKE_CURRENT_BINARY_DIR}/murlind-cli.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/murlind-cli.rc PROPERTIES OBJECT_DEPENDS "${rc_depends}")
target_sources(murlind-cli PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/murlind-cli.rc)
