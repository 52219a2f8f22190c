# Tests of the Windows programs: what they import, and one quiet Wine for
# the whole run.

add_test(NAME windows.imports
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_imports.py
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy>)
add_test(NAME windows.hardening
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/hardening/check_hardening.py pe
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy> $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>:--x86-64>)

# A prefix made once, quietly, and a persistent server, so that no test sees
# Wine's set-up notes and each start takes a fraction of a second.
cmake_path(GET WINE_PROGRAM PARENT_PATH wine_directory)
find_program(WINESERVER_PROGRAM wineserver HINTS ${wine_directory} REQUIRED)
find_program(WINEBOOT_PROGRAM wineboot HINTS ${wine_directory} REQUIRED)
add_test(NAME wine.start
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/start-wine.sh ${WINESERVER_PROGRAM} ${WINEBOOT_PROGRAM})
add_test(NAME wine.stop COMMAND ${WINESERVER_PROGRAM} -k)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

get_property(wine_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM wine_tests windows.imports windows.hardening)
set_tests_properties(${wine_tests} PROPERTIES
    ENVIRONMENT "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix")
list(REMOVE_ITEM wine_tests wine.start wine.stop)
set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine)
