# Screenshots and golden pictures are PNG files. libpng is opened when the first one is written
# or read (src/platform/gdi/png_library.cpp forwards the calls): only its header is used here.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_include_directories(zorvcore PUBLIC ${PNG_INCLUDE_DIRS})
zorv_soname_of(ZORV_PNG_SONAME PNG)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/gdi/png_library.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZORV_PNG_SONAME=\"${ZORV_PNG_SONAME}\"")
