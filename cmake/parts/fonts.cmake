# The stock fonts are bitmap fonts, found through fontconfig and read through FreeType. Both are
# opened when the first font is made (src/platform/gdi/font_libraries.cpp forwards the calls):
# only their headers are used here, and the sonames to open.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_include_directories(zorvcore PUBLIC ${FREETYPE_INCLUDE_DIRS} ${FONTCONFIG_INCLUDE_DIRS})

# The soname a library is opened by, read from the library the linker would have taken.
function(zorv_soname_of out prefix)
  set(name "")
  foreach(lib ${${prefix}_LINK_LIBRARIES})
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${lib} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^\n ]+)")
      set(name ${CMAKE_MATCH_1})
      break()
    endif()
  endforeach()
  if(NOT name)
    message(FATAL_ERROR "the soname of ${prefix} cannot be read")
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

zorv_soname_of(ZORV_FREETYPE_SONAME FREETYPE)
zorv_soname_of(ZORV_FONTCONFIG_SONAME FONTCONFIG)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/gdi/font_libraries.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZORV_FREETYPE_SONAME=\"${ZORV_FREETYPE_SONAME}\";ZORV_FONTCONFIG_SONAME=\"${ZORV_FONTCONFIG_SONAME}\"")
target_link_libraries(zorvcore PUBLIC ${CMAKE_DL_LIBS})
