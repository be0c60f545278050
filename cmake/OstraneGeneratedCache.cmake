# Qt's code generators (moc, qmlcachegen, rcc) run behind tools/generated-cache, which keeps their
# outputs in a cache every checkout on the machine shares and makes rcc write the same bytes in
# every checkout (see its source), so that a fresh clone in another folder (CI) neither runs them
# again nor misses the compiler cache on their output. Qt's own build rules (AUTOMOC, AUTORCC, the
# QML module's resources) run the programs its imported targets name: those name the helper, under
# the generator's name, in ${PROJECT_BINARY_DIR}/generators; qmlcachegen is set per area
# (OstraneArea.cmake) through OSTRANE_QMLCACHEGEN. Included after Qt was found.
set(_generators ${PROJECT_BINARY_DIR}/generators)
set(_helper ${_generators}/ostrane-generated-cache)
set(_helper_sources ${PROJECT_SOURCE_DIR}/tools/generated-cache/GeneratedCache.cpp
    ${PROJECT_SOURCE_DIR}/tools/generated-cache/ContentHash.cpp)
# Compiled while configuring, since the first build step already runs moc; again only when its
# sources or the compiler changed.
set(_helper_stamp "${CMAKE_CXX_COMPILER}")
foreach(source IN LISTS _helper_sources ITEMS ${PROJECT_SOURCE_DIR}/tools/generated-cache/ContentHash.h)
    file(SHA256 ${source} hash)
    string(APPEND _helper_stamp " ${hash}")
endforeach()
if(EXISTS ${_helper} AND EXISTS ${_generators}/helper.stamp)
    file(READ ${_generators}/helper.stamp _built_stamp)
endif()
if(NOT EXISTS ${_helper} OR NOT _built_stamp STREQUAL _helper_stamp)
    try_compile(_helper_built ${_generators}/build
        SOURCES ${_helper_sources}
        COMPILE_DEFINITIONS -O2
        CXX_STANDARD 20
        CXX_STANDARD_REQUIRED ON
        LINK_LIBRARIES sodium
        OUTPUT_VARIABLE _helper_output
        COPY_FILE ${_helper})
    if(NOT _helper_built)
        message(FATAL_ERROR "tools/generated-cache does not compile:\n${_helper_output}")
    endif()
    file(WRITE ${_generators}/helper.stamp "${_helper_stamp}")
endif()

get_target_property(_qmlcachegen Qt6::qmlcachegen LOCATION)
get_target_property(_moc Qt6::moc LOCATION)
get_target_property(_rcc Qt6::rcc LOCATION)
file(CONFIGURE OUTPUT ${_generators}/generators.conf CONTENT "root=${PROJECT_SOURCE_DIR}
build=${PROJECT_BINARY_DIR}
moc=${_moc}
rcc=${_rcc}
qmlcachegen=${_qmlcachegen}
")
foreach(tool moc rcc qmlcachegen)
    file(CREATE_LINK ostrane-generated-cache ${_generators}/${tool} SYMBOLIC)
endforeach()
foreach(tool moc rcc)
    get_target_property(configurations Qt6::${tool} IMPORTED_CONFIGURATIONS)
    set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION ${_generators}/${tool})
    foreach(configuration IN LISTS configurations)
        set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION_${configuration} ${_generators}/${tool})
    endforeach()
endforeach()
set(OSTRANE_QMLCACHEGEN ${_generators}/qmlcachegen)
