if(LONGSHOT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments everything for libFuzzer's coverage; only the fuzz targets
# themselves link libFuzzer's main (tests/fuzz/CMakeLists.txt).
if(LONGSHOT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LONGSHOT_FUZZ needs Clang (scripts/fuzz.sh sets it up)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
