# SPDX-License-Identifier: GPL-3.0-or-later
# The window program for Windows: no console, the icon and version in its
# resources, Qt's Russian texts and the pictures (PNGs rendered from the SVGs
# by the host tool in packaging/windows/svg-render) built in.
set(MURLIND_SVG_RENDER "" CACHE FILEPATH
  "The host's murlind-svg-render (packaging/windows/svg-render), which turns the SVG pictures into PNGs")
if(NOT EXISTS "${MURLIND_SVG_RENDER}")
  message(FATAL_ERROR "The Windows build needs MURLIND_SVG_RENDER: build packaging/windows/svg-render for the host first")
endif()
set(MURLIND_QT_RUSSIAN "/usr/share/qt6/translations/qtbase_ru.qm" CACHE FILEPATH
  "Qt's Russian translation (Debian's qt6-translations-l10n), built into the program")

target_sources(murlind_ui PRIVATE windows_start.cpp windows_start.h)
target_link_libraries(murlind_ui PUBLIC shell32 ole32)

# Each picture keeps its name (":/save.svg"), as a PNG at its own size and
# at twice and three times that (QIcon finds "save@2x.svg" by itself).
set(pictures murlind save clear erase about ok door emblem)
set(picture_files)
foreach(picture IN LISTS pictures)
  foreach(scale 1 2 3)
    if(scale EQUAL 1)
      set(alias ${picture}.svg)
    else()
      set(alias ${picture}@${scale}x.svg)
    endif()
    set(png ${CMAKE_CURRENT_BINARY_DIR}/pictures/${picture}@${scale}x.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/pictures
      COMMAND ${MURLIND_SVG_RENDER} ${PROJECT_SOURCE_DIR}/resources/${picture}.svg ${png} ${scale}
      DEPENDS ${PROJECT_SOURCE_DIR}/resources/${picture}.svg
      VERBATIM)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    list(APPEND picture_files ${png})
  endforeach()
endforeach()
qt_add_resources(murlind_ui pictures PREFIX "/" FILES ${picture_files})

set_source_files_properties(${MURLIND_QT_RUSSIAN} PROPERTIES QT_RESOURCE_ALIAS qtbase_ru.qm)
qt_add_resources(murlind_ui translations PREFIX "/translations" FILES ${MURLIND_QT_RUSSIAN})

set(icon ${CMAKE_CURRENT_BINARY_DIR}/murlind.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND ${MURLIND_SVG_RENDER} ${PROJECT_SOURCE_DIR}/resources/murlind.svg ${icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/murlind.svg
  VERBATIM)
add_custom_target(murlind_icon DEPENDS ${icon})
set(MURLIND_ICON_FILE ${icon})
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/murlind.rc.in ${CMAKE_CURRENT_BINARY_DIR}/murlind.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/murlind.rc PROPERTIES OBJECT_DEPENDS ${icon})
add_dependencies(murlind murlind_icon)
target_sources(murlind PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/murlind.rc)
set_target_properties(murlind PROPERTIES WIN32_EXECUTABLE ON)
