# Compile results are shared through ccache by every checkout on the machine: paths are hashed
# relative to the checkout's root and the build folder is left out of the hash, so a fresh clone
# in another folder (CI) reuses what the developer's own build compiled. Precompiled headers
# and the generated QML code need the sloppiness below to be cacheable at all. In depend mode a
# miss runs the compiler once and takes the included files from its dependency output, instead
# of running the preprocessor first to hash its output. Qt's test library defines the test's
# build and source folders as absolute paths on every test file's command line, which would
# make every test batch a miss in another checkout; they are left out of the hash. A shared
# result keeps the paths of the checkout that compiled it first (those two, and __FILE__), so
# the tests never look a file up by them (QFINDTESTDATA): they name the checkout's files through
# the environment CTest gives them (tests/support/BuildPaths.h). The settings reach ccache through
# env(1), which costs a fraction of starting a CMake process per compile.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env REQUIRED)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${ENV_PROGRAM}
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_MAXSIZE=24G
        CCACHE_DEPEND=1
        "CCACHE_IGNOREOPTIONS=-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
        ${CCACHE_PROGRAM})
endif()

# mold links the test runners in a fraction of ld's time.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()
