# Run at build time (cmake -P) for one engine module: refuses an include of another engine
# module's header unless the module declares that module among its DEPENDS (in
# engine/CMakeLists.txt), an include of a library's headers unless it declares that library,
# and any include of the game or the app (the engine never names a game class).
# Arguments (comma-separated lists):
#   TARGET    the module's target, for the message (e.g. engine_time)
#   OWN       the module's folder under engine/ (e.g. "time")
#   ALLOWED   the engine folders the module declares (e.g. "log")
#   LIBRARIES the libraries it declares, by the names below: bullet, recast, sdl, gl
#   FILES     the headers and sources to check
#   STAMP     the file touched when every file passes
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" libraries "${LIBRARIES}")
string(REPLACE "," ";" files "${FILES}")
# Each library the engine wraps, by the headers only its module may include.
set(library_bullet "bt[A-Z][^>]*|LinearMath/[^>]*|BulletCollision/[^>]*|BulletDynamics/[^>]*|Bullet[A-Za-z]*/[^>]*|btBulletDynamicsCommon.h")
set(library_recast "Detour[^>]*|Recast[^>]*|recastnavigation/[^>]*")
set(library_sdl "SDL[^>]*")
set(library_gl "GL/[^>]*|GLES[0-9]*/[^>]*|epoxy/[^>]*")
set(errors "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"engine/([A-Za-z0-9_]+)/[^\"]*\"")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder STREQUAL OWN AND NOT folder IN_LIST allowed)
        string(APPEND errors "  ${file}: ${line}\n    ${TARGET} does not declare engine_${folder}\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"(game|app)/[^\"]*\"")
      string(APPEND errors "  ${file}: ${line}\n    the engine never includes the ${CMAKE_MATCH_1}\n")
    else()
      foreach(library bullet recast sdl gl)
        if(NOT library IN_LIST libraries AND line MATCHES "#[ \t]*include[ \t]*<(${library_${library}})>")
          string(APPEND errors "  ${file}: ${line}\n    ${TARGET} does not declare the ${library} library\n")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR
    "Include crosses the engine's layering:\n${errors}"
    "Include only the modules the module declares, or, if the design lets ${TARGET} build on that "
    "module, add it to the module's DEPENDS in engine/CMakeLists.txt (never one above it).")
endif()
file(TOUCH "${STAMP}")
