# A unit added to an existing build must reach moc too: moc's step only reruns for the files it
# saw last time, so when a target's list of sources changes, its step is made to run again.
function(qz_rerun_moc_on_new_sources target sources)
  list(JOIN sources "\n" listing)
  set(listing_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${listing_file})
    file(READ ${listing_file} previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE ${listing_file} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# qz_add_folder_library(<target> <deps...>): a static library from every source below the
# current folder, so that adding a unit needs no edit here.
function(qz_add_folder_library target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    # A folder whose units have not landed yet still gives a linkable library.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int ${target}_empty = 0; }\n")
    list(APPEND sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  qz_rerun_moc_on_new_sources(${target} "${sources}")
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()
