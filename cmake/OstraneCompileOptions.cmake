# Strict build settings shared by every target of the project.
add_library(ostrane_compile_options INTERFACE)
# GCC alone can warn of a local shadowing a local without also warning of every member and
# global a local shares a name with.
set(_shadow)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(_shadow -Wshadow=local)
endif()
target_compile_options(ostrane_compile_options INTERFACE
    -Wall -Wextra -Wpedantic ${_shadow} -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(OSTRANE_WERROR)
    target_compile_options(ostrane_compile_options INTERFACE -Werror)
endif()
target_compile_definitions(ostrane_compile_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS QT_NO_FOREACH
    QT_NO_CAST_FROM_BYTEARRAY)
if(OSTRANE_SANITIZE)
    # Line tables are all the sanitizers need for symbolised stacks, at a fraction of full debug
    # information's compile and link time.
    string(REPLACE "-g" "-g1" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
    # clang's line tables leave out what the one-definition check (tests/odr) reads: the file
    # that declares each function and its linkage name. Its profiling variant writes both, for
    # a few per cent more debug information.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        string(APPEND CMAKE_CXX_FLAGS_DEBUG " -fdebug-info-for-profiling")
    endif()
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # A target marked OSTRANE_TEST_CODE (the test runners) compiles without AddressSanitizer's
    # instrumentation but links its runtime: see tests/CMakeLists.txt.
    # The null and alignment checks instrument every pointer use and cost about a third of each
    # file's compile time. AddressSanitizer already stops at a null access with its stack, and
    # x86-64 reads misaligned data correctly; the other undefined-behaviour checks stay.
    # clang alone checks the type of every call through a function pointer, which Qt's
    # meta-calls make through pointers of a generic type.
    set(_unchecked null,alignment)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        string(APPEND _unchecked ",function")
        list(APPEND _san -fno-sanitize=function)
    endif()
    target_compile_options(ostrane_compile_options INTERFACE
        $<IF:$<BOOL:$<TARGET_PROPERTY:OSTRANE_TEST_CODE>>,-fsanitize=undefined,-fsanitize=address$<COMMA>undefined>
        -fno-sanitize=${_unchecked} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ostrane_compile_options INTERFACE ${_san})
    # For one generated source (a source's options follow its target's): see OstraneArea.cmake.
    set(OSTRANE_UNINSTRUMENTED_OPTIONS -fno-sanitize=all)
endif()
