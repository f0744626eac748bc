# The browser build (the web preset, Emscripten): the page in <build>/page (index.html,
# vantorel.js, vantorel.wasm and vantorel.data with the assets), and the same game
# compiled for Node (vantorel_node.js), which runs the scenario scripts under ctest.

set(WEB_PAGE_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/page)
set(WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

# The renderer, the UI pass and the sound device are the desktop's; the window is the page's.
file(GLOB WEB_WINDOW_SOURCES CONFIGURE_DEPENDS engine/render/gl/*.cpp engine/audio/openal/*.cpp
     engine/web/*.cpp)
list(FILTER WEB_WINDOW_SOURCES EXCLUDE REGEX "/engine/render/gl/Window\\.cpp$")
set(WEB_THIRD_PARTY engine/render/gl/third_party/imgui_impl_opengl3.cpp engine/web/StbImage.c)
set_source_files_properties(${WEB_THIRD_PARTY} PROPERTIES COMPILE_OPTIONS -w)
add_library(vantorel_window STATIC ${WEB_WINDOW_SOURCES} ${WEB_THIRD_PARTY})
target_link_libraries(vantorel_window PUBLIC vantorel_engine ${WEB_PREFIX}/lib/libimgui.a)
# stb's headers come from Debian's libstb-dev, ImGui's from its source package.
target_include_directories(vantorel_window SYSTEM PRIVATE ${WEB_PREFIX}/include/imgui /usr/include/stb)
target_compile_definitions(vantorel_window PUBLIC VANTOREL_HAS_WINDOW=1 PRIVATE IMGUI_IMPL_OPENGL_ES3=1)

set(WEB_OPT $<$<CONFIG:Release>:-O3> $<$<CONFIG:RelWithDebInfo>:-O2>)

add_executable(vantorel app/main.cpp app/WebLoop.cpp)
target_link_libraries(vantorel PRIVATE vantorel_game vantorel_window)
set_target_properties(vantorel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_PAGE_DIR})
file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/audio/*
     ${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/*.ttf)
set_property(TARGET vantorel APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_SOURCE}/save.js ${WEB_PAGE_SOURCE}/flights.js
             ${WEB_ASSETS})
target_link_options(vantorel PRIVATE ${WEB_OPT}
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=2MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--pre-js ${WEB_PAGE_SOURCE}/save.js" "SHELL:--pre-js ${WEB_PAGE_SOURCE}/flights.js"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/audio@/assets/audio"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts@/assets/fonts"
  "SHELL:--exclude-file *LICENSE*")
# The page itself, its manifest and icons, the licences of what it ships, and last the
# service worker that keeps them all for offline play (its version hashes every file).
file(GLOB WEB_ICONS CONFIGURE_DEPENDS ${WEB_PAGE_SOURCE}/icons/*.png)
add_custom_command(OUTPUT ${WEB_PAGE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_SOURCE}/index.html ${WEB_PAGE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_SOURCE}/manifest.webmanifest
          ${WEB_PAGE_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_PAGE_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_ICONS} ${WEB_PAGE_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/LICENSE.DejaVu
          ${WEB_PAGE_DIR}/LICENSE.DejaVu.txt
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${WEB_PAGE_DIR} -DTEMPLATE=${WEB_PAGE_SOURCE}/sw.js
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WebOffline.cmake
  DEPENDS vantorel ${WEB_PAGE_SOURCE}/index.html ${WEB_PAGE_SOURCE}/manifest.webmanifest ${WEB_ICONS}
          ${WEB_PAGE_SOURCE}/sw.js ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WebOffline.cmake
  COMMENT "The page, its manifest and its service worker"
  VERBATIM)
add_custom_target(vantorel_page ALL DEPENDS ${WEB_PAGE_DIR}/sw.js)

# Node 18 and later have fetch(), which this Emscripten would use on a file path: the
# module is compiled at once instead.
add_executable(vantorel_node app/main.cpp)
target_link_libraries(vantorel_node PRIVATE vantorel_game)
target_link_options(vantorel_node PRIVATE ${WEB_OPT} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=2MB)
