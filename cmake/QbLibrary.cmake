# qb_library(NAME DIR...): a static library of every .cpp in the folders
# (main.cpp excluded), or an interface library while they hold none yet.
function(qb_library name)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  set_property(GLOBAL PROPERTY ${name}_SCOPE ${scope})
endfunction()

# qb_link(NAME LIBS...): links a qb_library with the right scope.
function(qb_link name)
  get_property(scope GLOBAL PROPERTY ${name}_SCOPE)
  target_link_libraries(${name} ${scope} ${ARGN})
endfunction()
