# The browser page of torvane, included from apps/torvane/CMakeLists.txt in the web build. emscripten links
# torvane.js (the program's loader with the page's scripts in front: web/page.js, and web/save-mirror.js, the
# save's copy in IndexedDB) and torvane.wasm at the top of the build tree; tools/web/pack.mjs then makes
# build/web/site, the folder a host serves (./play --web serves it): index.html, the worker, the manifest and
# icons, the program and the content packed for the page, each file with brotli and gzip copies.
set(page_source "${CMAKE_CURRENT_SOURCE_DIR}/web")
set(page_site "${CMAKE_BINARY_DIR}/site")
set_target_properties(torvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(torvane PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[ccall]"
  "SHELL:--pre-js ${page_source}/page.js"
  "SHELL:--pre-js ${page_source}/save-mirror.js")
set_property(TARGET torvane APPEND PROPERTY LINK_DEPENDS "${page_source}/page.js" "${page_source}/save-mirror.js")

# The check a late file goes through when it arrives in the page, run on node over every late file at build time.
add_executable(torvane-mediacheck tools/MediaCheck.cpp)
target_link_libraries(torvane-mediacheck PRIVATE torvane_platform torvane_warnings)
target_link_options(torvane-mediacheck PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

file(GLOB_RECURSE page_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
list(FILTER page_content EXCLUDE REGEX "/content/tools/|\\.py$|/__pycache__/")
file(GLOB page_files CONFIGURE_DEPENDS "${page_source}/*" "${page_source}/icons/*")
add_custom_command(OUTPUT "${page_site}/served.json"
  COMMAND ${TORVANE_NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs --build ${CMAKE_BINARY_DIR}
          --content ${CMAKE_SOURCE_DIR}/content --page ${page_source} --out ${page_site}
          --check ${TORVANE_NODE} --no-experimental-fetch $<TARGET_FILE:torvane-mediacheck>
  DEPENDS torvane torvane-mediacheck ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs ${page_files} ${page_content}
  COMMENT "Packing the page into ${page_site}"
  VERBATIM)
add_custom_target(torvane_page ALL DEPENDS "${page_site}/served.json")
