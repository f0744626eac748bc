# Writes the page's service worker: run by the web build once the page folder is complete,
#   cmake -DPAGE_DIR=<build>/page -DTEMPLATE=engine/web/page/sw.js -DVERSION=0.1 -P WebOffline.cmake
# The worker's version is the game's version and a hash of every file it keeps, so any
# change to the page, the code or the data is a new version the browser fetches.

set(files index.html vantorel.js vantorel.wasm vantorel.data manifest.webmanifest LICENSE.DejaVu.txt)
file(GLOB icons RELATIVE ${PAGE_DIR} ${PAGE_DIR}/icons/*.png)
list(SORT icons)
list(APPEND files ${icons})

set(all "")
set(list "")
foreach(f IN LISTS files)
  if(NOT EXISTS ${PAGE_DIR}/${f})
    message(FATAL_ERROR "WebOffline: the page has no ${f}")
  endif()
  file(SHA256 ${PAGE_DIR}/${f} h)
  string(APPEND all "${f}:${h}\n")
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "'${f}'")
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 12 digest)

set(VANTOREL_SW_VERSION "${VERSION}-${digest}")
set(VANTOREL_SW_FILES "${list}")
configure_file(${TEMPLATE} ${PAGE_DIR}/sw.js @ONLY)
