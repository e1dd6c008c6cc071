# Every header of src/ and apps/ compiles alone: torvane_headers compiles each one in a translation unit of its
# own, with the include paths and definitions of the library it belongs to, so a header that leans on what its
# includer happened to include first fails the build here, naming the header.
function(torvane_check_headers)
  # folder (relative to the source root) and the target whose usage requirements its headers see; later
  # entries win, so the more specific folders come last
  set(owners
    src/platform torvane_platform
    src/platform/render/gl torvane_render
    src/game Torvane.Runtime
    apps/cli torvane_cli
    apps/session torvane_session
    apps/sim torvane_sim_core
    apps/pose torvane_pose_core
    apps/torvane torvane_window_app)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/apps/*.h)
  set(checked "")
  foreach(header ${headers})
    set(owner "")
    set(pairs ${owners})
    while(pairs)
      list(POP_FRONT pairs folder target)
      if(header MATCHES "^${folder}/")
        set(owner ${target})
      endif()
    endwhile()
    if(NOT owner)
      message(FATAL_ERROR "torvane_check_headers: no library owns ${header}; add its folder to the list")
    endif()
    if(NOT TARGET ${owner})
      continue()  # a library this build leaves out (the window's, without GL)
    endif()
    string(MAKE_C_IDENTIFIER ${header} id)
    set(unit ${CMAKE_BINARY_DIR}/header-check/${id}.cpp)
    set(text "// Generated: ${header} compiles alone.\n#include \"${CMAKE_SOURCE_DIR}/${header}\"\n")
    if(EXISTS ${unit})
      file(READ ${unit} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${unit} "${text}")
    endif()
    list(APPEND units_${owner} ${unit})
    list(APPEND checked ${owner})
  endforeach()
  list(REMOVE_DUPLICATES checked)
  add_custom_target(torvane_headers ALL)
  foreach(owner ${checked})
    string(MAKE_C_IDENTIFIER ${owner} id)
    add_library(torvane_headers_${id} OBJECT ${units_${owner}})
    # What the owner's own sources see, its private include paths and libraries (Bullet for physics/detail) too.
    target_include_directories(torvane_headers_${id} PRIVATE $<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>)
    target_compile_definitions(torvane_headers_${id} PRIVATE $<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>)
    target_link_libraries(torvane_headers_${id} PRIVATE $<TARGET_PROPERTY:${owner},LINK_LIBRARIES> torvane_warnings)
    add_dependencies(torvane_headers torvane_headers_${id})
  endforeach()
endfunction()
