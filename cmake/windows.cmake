# SPDX-License-Identifier: GPL-3.0-or-later
# Settings of the Windows build (mingw-w64): wide Win32 calls, 64-bit file
# offsets, and programs that need no DLL beside them.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _FILE_OFFSET_BITS=64 _WIN32_WINNT=0x0A00)
# Without -static, the C++ runtime and libgcc_s_seh-1.dll would be imported.
add_link_options(-static -static-libgcc -static-libstdc++)
