# Warnings apply to our own targets only; third-party headers come in as system includes.
function(longshot_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    # GCC 12 reports overlapping copies inside std::string at -O2 and above that cannot
    # happen (a known false positive of its restrict analysis).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    # The web build's library has coroutines only under std::experimental (engine/time/Coroutine.h).
    $<$<BOOL:${EMSCRIPTEN}>:-Wno-deprecated-experimental-coroutine>)
  if(LONGSHOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
