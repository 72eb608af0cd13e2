# The drawing benchmark (bench/drawing.sh): the rasterizer alone, and its peer on cairo's image
# surface when cairo is installed. Built only when asked for.
add_executable(raster_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/drawing/raster_bench.cpp)
target_include_directories(raster_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench/drawing)
target_link_libraries(raster_bench PRIVATE zorvcore)
pkg_check_modules(CAIRO_PEER IMPORTED_TARGET cairo)
if(CAIRO_PEER_FOUND)
  add_executable(cairo_peer EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/drawing/cairo_peer.c)
  target_link_libraries(cairo_peer PRIVATE PkgConfig::CAIRO_PEER m)
endif()
