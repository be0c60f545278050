# Strict build settings shared by every target of the project.
add_library(ostrane_compile_options INTERFACE)
target_compile_options(ostrane_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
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
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # A target marked OSTRANE_TEST_CODE (the test runners) compiles without AddressSanitizer's
    # instrumentation but links its runtime: see tests/CMakeLists.txt.
    target_compile_options(ostrane_compile_options INTERFACE
        $<IF:$<BOOL:$<TARGET_PROPERTY:OSTRANE_TEST_CODE>>,-fsanitize=undefined,-fsanitize=address$<COMMA>undefined>
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ostrane_compile_options INTERFACE ${_san})
endif()
