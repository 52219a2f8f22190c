# The packages, built by CPack as a test fixture, unpacked and exercised as
# a user would; and the manual page's source, checked by groff and mandoc.

add_test(NAME package.build
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP package)

set(check_package ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_package.py)
# lintian's findings fail the .deb's check where the project's own checks
# run; a user's build shows them.
if(ENTROPY_PROJECT_CHECKS)
    list(APPEND check_package --findings-fail)
endif()
set(packages ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
    entropy_add_test(package.zip COMMAND ${check_package} zip ${packages} ${CMAKE_CROSSCOMPILING_EMULATOR}
        PROPERTIES FIXTURES_REQUIRED package)
else()
    entropy_add_test(package.deb COMMAND ${check_package} deb ${packages} ${CMAKE_CROSSCOMPILING_EMULATOR}
        PROPERTIES FIXTURES_REQUIRED package)
    # The .tar.gz's static program runs with no C library: under QEMU with
    # no target root, or here in a root that holds the program alone.
    set(emulator_alone "")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set(emulator_alone ${QEMU_PROGRAM})
    endif()
    entropy_add_test(package.tgz COMMAND ${check_package} tgz ${packages} ${emulator_alone}
        PROPERTIES FIXTURES_REQUIRED package)

    # The .tar.gz's NOTICES names the commit, and its route relinks the
    # program with another C library, followed as written.
    if(NOT CMAKE_CROSSCOMPILING)
        entropy_add_test(package.relink SLOW
            COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_relink.py ${packages}
                    ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER}
            PROPERTIES FIXTURES_REQUIRED package PASS_REGULAR_EXPRESSION "relinked as NOTICES says: ok")
    endif()

    set(manual_page ${PROJECT_BINARY_DIR}/packaging/entropy.1)
    add_test(NAME doc.manual_page
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_manual_page.py ${manual_page})
    set_tests_properties(doc.manual_page PROPERTIES PASS_REGULAR_EXPRESSION "manual page: clean")
endif()
