# The libraries of the desktop build, from the distribution's packages (scripts/install-deps.sh).
# Each becomes one target the engine links by the same name in both builds (the web build's
# targets are made in cmake/WebDependencies.cmake):
#   glm::glm, nlohmann_json::nlohmann_json   header-only
#   longshot_stb        stb's image reader and writer and its font rasteriser
#   longshot_gl         the OpenGL entry points (libepoxy)
#   longshot_sdl2, longshot_sdl2_mixer
#   bullet_system, recast_system
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
add_library(longshot_stb INTERFACE)
target_link_libraries(longshot_stb INTERFACE PkgConfig::STB)
add_library(longshot_gl INTERFACE)
target_link_libraries(longshot_gl INTERFACE PkgConfig::EPOXY)
add_library(longshot_sdl2 INTERFACE)
target_link_libraries(longshot_sdl2 INTERFACE PkgConfig::SDL2)
add_library(longshot_sdl2_mixer INTERFACE)
target_link_libraries(longshot_sdl2_mixer INTERFACE PkgConfig::SDL2_MIXER)

# Bullet: the distribution's single precision build.
find_package(Bullet MODULE REQUIRED)
add_library(bullet_system INTERFACE)
target_include_directories(bullet_system SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bullet_system INTERFACE ${BULLET_LIBRARIES})

# Recast (mesh building) and Detour (queries and crowds).
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(recast_system INTERFACE)
target_include_directories(recast_system SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_system INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
