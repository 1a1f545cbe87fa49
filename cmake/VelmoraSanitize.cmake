# VELMORA_SANITIZE: every library, test and fuzz target built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang only; Qt itself stays uninstrumented).
# VELMORA_FUZZ: the targets under tests/fuzz become libFuzzer programs instead of replay
# tests; everything else gets the coverage hooks libFuzzer steers by.
option(VELMORA_SANITIZE "Build with -fsanitize=address,undefined (clang)" OFF)
option(VELMORA_FUZZ "Build the fuzz targets as libFuzzer programs (clang, implies VELMORA_SANITIZE)" OFF)

if(VELMORA_FUZZ)
    set(VELMORA_SANITIZE ON)
endif()

if(VELMORA_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_SANITIZE needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(velmora_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
    add_compile_options(${velmora_san_flags})
    add_link_options(${velmora_san_flags})
endif()

if(VELMORA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
