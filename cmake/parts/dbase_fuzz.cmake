# The fuzz targets of the table engine (standalone until fuzz/CMakeLists.txt exists).
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt)
  include(${CMAKE_SOURCE_DIR}/fuzz/dbase.cmake)
endif()
