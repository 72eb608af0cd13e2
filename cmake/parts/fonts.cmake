# The stock fonts are bitmap fonts, found through fontconfig and read through FreeType.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(zorvcore PUBLIC PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
