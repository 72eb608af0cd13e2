# Printing: the PDF printer writes its documents through cairo's PDF surface; the CUPS printer
# hands the finished PDF to a CUPS queue through libcups.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(zorvcore PUBLIC PkgConfig::CAIRO)
find_path(CUPS_INCLUDE_DIR cups/cups.h)
find_library(CUPS_LIBRARY cups)
if(CUPS_INCLUDE_DIR AND CUPS_LIBRARY)
  target_include_directories(zorvcore PRIVATE ${CUPS_INCLUDE_DIR})
  target_link_libraries(zorvcore PUBLIC ${CUPS_LIBRARY})
  target_compile_definitions(zorvcore PRIVATE ZORV_HAVE_CUPS=1)
else()
  message(FATAL_ERROR "libcups is missing: run scripts/setup.sh (libcups2-dev)")
endif()
