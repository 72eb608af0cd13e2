# Printing: the PDF printer writes its documents through cairo's PDF surface; the CUPS printer
# hands the finished PDF to a CUPS queue through libcups. Both live in a module of their own
# (libzorvprint.so beside the executables), loaded with the first document, so that a run that
# prints nothing loads neither library nor what they pull in (the X libraries among them).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
add_library(zorvprint MODULE ${CMAKE_SOURCE_DIR}/src/platform/gdi/print_backend/print_backend_module.cpp)
set_target_properties(zorvprint PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zorvprint PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zorvprint PRIVATE PkgConfig::CAIRO)
if(NOT ZORV_SANITIZE)
  target_link_options(zorvprint PRIVATE -Wl,--no-undefined)
endif()
install(TARGETS zorvprint LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
find_path(CUPS_INCLUDE_DIR cups/cups.h)
find_library(CUPS_LIBRARY cups)
if(CUPS_INCLUDE_DIR AND CUPS_LIBRARY)
  target_include_directories(zorvprint PRIVATE ${CUPS_INCLUDE_DIR})
  target_link_libraries(zorvprint PRIVATE ${CUPS_LIBRARY})
  target_compile_definitions(zorvprint PRIVATE ZORV_HAVE_CUPS=1)
else()
  message(FATAL_ERROR "libcups is missing: run scripts/setup.sh (libcups2-dev)")
endif()
