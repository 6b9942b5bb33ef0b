# cmake -DROOT=<tree> -P CheckLayers.cmake: fails when a source folder of the tree includes a
# header of a folder that it may not use. A folder uses only the folders listed before it, and
# in the platform the data layer uses no user interface: core < db < ui < print, and office
# beside db on core alone.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(platform_all platform/core platform/db platform/office platform/ui platform/print)
set(allowed_platform/core platform/core)
set(allowed_platform/db platform/core platform/db)
set(allowed_platform/office platform/core platform/office)
set(allowed_platform/ui platform/core platform/db platform/ui)
set(allowed_platform/print platform/core platform/db platform/ui platform/print)

# The folders above the platform, each after the ones it may use.
set(above library shell reports structure records queries import app)
set(below ${platform_all})
foreach(folder IN LISTS above)
  list(APPEND below ${folder})
  set(allowed_${folder} ${below})
endforeach()

set(failures "")
foreach(folder IN LISTS platform_all above)
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      # The folder a header belongs to: platform/<part> or the top folder.
      if(header MATCHES "^platform/([a-z]+)/")
        set(owner platform/${CMAKE_MATCH_1})
      elseif(header MATCHES "^([a-z]+)/")
        set(owner ${CMAKE_MATCH_1})
      else()
        continue()  # moc output and headers beside the file
      endif()
      if(NOT owner IN_LIST platform_all AND NOT owner IN_LIST above)
        continue()
      endif()
      if(NOT owner IN_LIST allowed_${folder})
        file(RELATIVE_PATH where ${ROOT} ${source})
        string(APPEND failures "  ${where} includes ${header} (${folder} may not use ${owner})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layers:\n${failures}")
endif()
message(STATUS "Every include follows the layers")
