# Sources are collected per folder so that features can be added without
# touching the build files. CONFIGURE_DEPENDS re-globs on every build.
function(veltrano_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles the target's sources in batches (a unity build): the sources of one feature
# (features/<name>/...) or of one folder elsewhere, `VELTRANO_UNITY_BATCH` at a time in path order.
# A name at namespace scope (also in an anonymous namespace) must therefore be unique within its
# feature or folder; a file added elsewhere never changes a batch.
function(veltrano_unity_batches target root)
  get_target_property(sources ${target} SOURCES)
  set(groups)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${root} ${f})
    if(rel MATCHES "^features/([^/]+)/")
      set(key "features_${CMAKE_MATCH_1}")
    else()
      get_filename_component(dir ${rel} DIRECTORY)
      string(REPLACE "/" "_" key "${dir}")
    endif()
    list(APPEND members_${key} ${f})
    list(APPEND groups ${key})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(g IN LISTS groups)
    list(SORT members_${g})
    set(i 0)
    foreach(f IN LISTS members_${g})
      math(EXPR chunk "${i} / ${VELTRANO_UNITY_BATCH}")
      set_property(SOURCE ${f} PROPERTY UNITY_GROUP "${g}_${chunk}")
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch's later sources count as included, and GCC then warns about members whose types
  # come from an anonymous namespace, which is fine within one program.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
