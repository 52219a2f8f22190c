# The Windows programs' tests: the checks of the program file itself (its
# imports, its hardening, its version resource), which need no Wine; and,
# where Wine is installed, one quiet Wine for the whole run, which every test
# added with entropy_add_test uses (windows/wine.py).

add_test(NAME windows.imports
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_imports.py
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy>)
add_test(NAME windows.hardening
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/hardening/check_hardening.py pe
            ${CMAKE_OBJDUMP} $<TARGET_FILE:entropy> ${ENTROPY_WINDOWS_MAJOR}.${ENTROPY_WINDOWS_MINOR}
            $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>:--x86-64>)
add_test(NAME windows.version
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_version.py
            $<TARGET_FILE:entropy> ${PROJECT_VERSION} "${ENTROPY_FILE_DESCRIPTION}")

if(NOT ENTROPY_RUNS_PROGRAMS)
    return()
endif()
set(wine_helper ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine.py)
set(wine_prefix ${PROJECT_BINARY_DIR}/wine-prefix)
execute_process(COMMAND ${wine_helper} environment ${wine_prefix}
                OUTPUT_VARIABLE ENTROPY_WINE_ENVIRONMENT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" ENTROPY_WINE_ENVIRONMENT "${ENTROPY_WINE_ENVIRONMENT}")
add_test(NAME wine.start COMMAND ${wine_helper} start ${wine_prefix} ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine.stop COMMAND ${wine_helper} stop ${wine_prefix} ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
