# Run at build time (cmake -P) for one library target of the game: refuses an include of a game
# header from a subsystem the target does not link, and any include of the libraries only the
# engine may see. Arguments (comma-separated lists):
#   TARGET   the target checked, for the message
#   OWN      the game folders that belong to the target (e.g. "core")
#   ALLOWED  the game folders the target links directly
#   FOREIGN  files in the target's own folders that belong to another target (e.g. "core/X.h")
#   FILES    the headers and sources to check
#   STAMP    the file touched when every file passes
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" own "${OWN}")
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" foreign "${FOREIGN}")
string(REPLACE "," ";" files "${FILES}")
set(errors "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"game/(([A-Za-z0-9_]+)/[^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      set(folder "${CMAKE_MATCH_2}")
      if(header IN_LIST foreign AND NOT folder IN_LIST allowed)
        string(APPEND errors "  ${file}: ${line}\n    game/${header} is not part of ${TARGET}\n")
      elseif(NOT folder IN_LIST own AND NOT folder IN_LIST allowed)
        string(APPEND errors "  ${file}: ${line}\n    ${TARGET} does not link game_${folder}\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(SDL[^>]*|GL/[^>]*|epoxy/[^>]*|bt[A-Z][^>]*|LinearMath/[^>]*|BulletCollision/[^>]*|BulletDynamics/[^>]*|Bullet[A-Za-z]*/[^>]*|btBulletDynamicsCommon.h|Detour[^>]*|Recast[^>]*|recastnavigation/[^>]*)>")
      string(APPEND errors "  ${file}: ${line}\n    the game sees only engine/ types, never SDL, GL, Bullet or Detour\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR
    "Include crosses the game's layering:\n${errors}"
    "Call the engine instead, or, if the design lets ${TARGET} call that subsystem, add it to "
    "the target's DEPENDS in game/CMakeLists.txt.")
endif()
file(TOUCH "${STAMP}")
