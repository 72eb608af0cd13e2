# Host shared libraries are called through libffi.
pkg_check_modules(FFI REQUIRED IMPORTED_TARGET libffi)
target_link_libraries(zorvcore PUBLIC PkgConfig::FFI)
