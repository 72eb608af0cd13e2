# Screenshots and golden pictures are PNG files.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(zorvcore PUBLIC PkgConfig::PNG)
