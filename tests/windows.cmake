# The Windows programs' tests: one quiet Wine for the whole run, which every
# test added with entropy_add_test uses, and the checks of the program file
# itself (its imports, its hardening, its version resource).

# Wine's settings, defined once in windows/wine.env, with this tree's prefix.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine.env ENTROPY_WINE_ENVIRONMENT REGEX "^[A-Z]")
list(APPEND ENTROPY_WINE_ENVIRONMENT WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix)

# A prefix made once, quietly, and a persistent server, so that no test sees
# Wine's set-up notes and each start takes a fraction of a second.
cmake_path(GET WINE_PROGRAM PARENT_PATH wine_directory)
find_program(WINESERVER_PROGRAM wineserver HINTS ${wine_directory} REQUIRED)
find_program(WINEBOOT_PROGRAM wineboot HINTS ${wine_directory} REQUIRED)
add_test(NAME wine.start
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/start-wine.sh ${WINESERVER_PROGRAM} ${WINEBOOT_PROGRAM})
add_test(NAME wine.stop COMMAND ${WINESERVER_PROGRAM} -k)
set_tests_properties(wine.start wine.stop PROPERTIES ENVIRONMENT "${ENTROPY_WINE_ENVIRONMENT}")
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

add_test(NAME windows.imports
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_imports.py
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy>)
add_test(NAME windows.hardening
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/hardening/check_hardening.py pe
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy> $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>:--x86-64>)
add_test(NAME windows.version
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_version.py
            $<TARGET_FILE:entropy> ${PROJECT_VERSION} "${ENTROPY_FILE_DESCRIPTION}")
