# SPDX-License-Identifier: GPL-3.0-or-later
# The about window's part of murlind_ui; included from ui/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Svg)

target_sources(murlind_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about.h
  ${CMAKE_CURRENT_LIST_DIR}/about.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_bevel.h
  ${CMAKE_CURRENT_LIST_DIR}/about_bevel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_picture.h
  ${CMAKE_CURRENT_LIST_DIR}/about_picture.cpp
)
target_link_libraries(murlind_ui PRIVATE Qt6::Svg)
