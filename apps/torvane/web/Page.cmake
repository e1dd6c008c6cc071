# The browser page of torvane, included from apps/torvane/CMakeLists.txt in the web build. Everything a
# browser loads lands at the top of the build tree, which ./play --web serves:
#   index.html    the page (apps/torvane/web/index.html)
#   torvane.js    the program's loader with the page's scripts (apps/torvane/web/page.js, and save-mirror.js,
#                 the save's copy in IndexedDB) in front
#   torvane.wasm  the program
#   torvane.data  the content, preloaded into /content before main runs
set(page_dir "${CMAKE_BINARY_DIR}")
set(page_source "${CMAKE_CURRENT_SOURCE_DIR}/web")
set_target_properties(torvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page_dir}")

file(GLOB_RECURSE page_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
list(FILTER page_content EXCLUDE REGEX "/content/tools/|\\.py$|/__pycache__/|/fonts/DejaVuSans\\.ttf$")
target_link_options(torvane PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sMINIFY_HTML=0
  "-sEXPORTED_RUNTIME_METHODS=[ccall]"
  "SHELL:--pre-js ${page_source}/page.js"
  "SHELL:--pre-js ${page_source}/save-mirror.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  # The content's generators stay at home, and so does the regular font: the UI draws with the first font of
  # the window's list that loads (WindowGame.cpp), the bold one, which is packed.
  "SHELL:--exclude-file */tools"
  "SHELL:--exclude-file *.py"
  "SHELL:--exclude-file */__pycache__"
  "SHELL:--exclude-file */fonts/DejaVuSans.ttf")
set_property(TARGET torvane APPEND PROPERTY LINK_DEPENDS "${page_source}/page.js" "${page_source}/save-mirror.js"
  ${page_content})

add_custom_command(OUTPUT "${page_dir}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${page_source}/index.html" "${page_dir}/index.html"
  DEPENDS "${page_source}/index.html")
add_custom_target(torvane_page ALL DEPENDS "${page_dir}/index.html")
add_dependencies(torvane torvane_page)
