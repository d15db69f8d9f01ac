# The about window's part of murlind_ui; included from ui/CMakeLists.txt.
target_sources(murlind_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about.h
  ${CMAKE_CURRENT_LIST_DIR}/about.cpp
)
