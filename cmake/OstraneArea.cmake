# One area of the application: a static library plus the QML module Ostrane.<Uri>. The module's
# plugin is optional: a program or library that links the area registers its types as it loads
# (the app's library is loaded after the launcher's engine has listed the static plugins).
# Sources and QML files are picked up from the area's folder, so adding a file needs no edit here.
#   ostrane_add_area(NAME foundation URI Foundation LIBRARIES Qt6::Network ...)
# EXCLUDE names subfolders built into libraries of their own (not the area's).
# The targets Qt's QML tooling adds beside an area's library (the plugin, its import object, the
# compiled QML's loader, the resources) hold generated code only. It compiles without sanitizer
# instrumentation (under AddressSanitizer each of these small files cost a full compile of Qt's
# headers), and with no moc pass where there is nothing to moc (only the plugin class has a
# Q_OBJECT). Called at the end of the area's folder, after its last resource was added.
function(_ostrane_mark_generated_targets target)
    set(helpers ${target}plugin ${target}plugin_init ${target}_qmlcache)
    foreach(index RANGE 1 32)
        if(TARGET ${target}_resources_${index})
            list(APPEND helpers ${target}_resources_${index})
        endif()
    endforeach()
    foreach(helper IN LISTS helpers)
        if(NOT TARGET ${helper})
            continue()
        endif()
        if(NOT helper STREQUAL "${target}plugin")
            set_target_properties(${helper} PROPERTIES AUTOMOC OFF)
        endif()
        get_target_property(helper_sources ${helper} SOURCES)
        list(FILTER helper_sources INCLUDE REGEX "\\.cpp$")
        set_property(SOURCE ${helper_sources} APPEND PROPERTY COMPILE_OPTIONS ${OSTRANE_UNINSTRUMENTED_OPTIONS})
    endforeach()
endfunction()

function(ostrane_add_area)
    cmake_parse_arguments(ARG "" "NAME;URI" "LIBRARIES;EXCLUDE" ${ARGN})
    set(target ostrane_${ARG_NAME})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS
        RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS
        RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.svg ${CMAKE_CURRENT_SOURCE_DIR}/*.png
        ${CMAKE_CURRENT_SOURCE_DIR}/*.wav ${CMAKE_CURRENT_SOURCE_DIR}/*.ttf ${CMAKE_CURRENT_SOURCE_DIR}/*.otf)
    list(FILTER sources EXCLUDE REGEX "(^|/)main\\.cpp$")
    foreach(folder IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    # The module names the modules its types come from, so that the QML tools (qmllint) resolve
    # the C++ types of its properties and its base types.
    set(dependencies QtQml)
    foreach(library IN LISTS ARG_LIBRARIES)
        if(library STREQUAL "Qt6::Quick")
            list(APPEND dependencies QtQuick)
        elseif(library MATCHES "^ostrane_(.+)$")
            get_property(uri GLOBAL PROPERTY OSTRANE_AREA_URI_${CMAKE_MATCH_1})
            if(uri)
                list(APPEND dependencies ${uri})
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY OSTRANE_AREA_URI_${ARG_NAME} Ostrane.${ARG_URI})
    qt_add_library(${target} STATIC)
    # qmlcachegen behind the generated code's cache (OstraneGeneratedCache.cmake). Qt looks the
    # program up once and keeps what it found in the cache: keep it the helper.
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE ${OSTRANE_QMLCACHEGEN})
    set(${target}_QMLCACHEGEN ${OSTRANE_QMLCACHEGEN} CACHE INTERNAL "")
    qt_add_qml_module(${target}
        URI Ostrane.${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Ostrane/${ARG_URI}
        SOURCES ${sources}
        QML_FILES ${qml_files}
        RESOURCES ${resources}
        DEPENDENCIES ${dependencies})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    ostrane_batch_qml_cache(${target} ${qml_files})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ostrane_mark_generated_targets [[${target}]])")
    # The generated QML type registrations include each registered class's header by file name.
    set(header_dirs)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${source} DIRECTORY)
            list(APPEND header_dirs ${dir})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)
    target_include_directories(${target} PRIVATE ${header_dirs})
    target_link_libraries(${target} PUBLIC ostrane_compile_options Qt6::Core Qt6::Qml QCoro6::Core ${ARG_LIBRARIES})
    ostrane_batch_sources(${target} ${sources})
    # A file added to the folder changes the glob at configure time, but the moc step's stamp
    # does not notice new headers in an existing build: drop the stamp whenever the list changes.
    set(source_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${source_list})
        file(READ ${source_list} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${source_list} "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()
