# Read by CPack before it makes each package: the tools it runs take the
# release time from SOURCE_DATE_EPOCH, among them the strip of a Windows
# program, which would otherwise write the hour of the build into its PE
# header. normalize.py does the rest.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ENTROPY_RELEASE_TIME}")

# The .deb depends on the C library from the newest GLIBC_ symbol version
# that the program refers to: what dpkg-shlibdeps finds for the native
# program, worked out the same way for a cross-built one, whose
# architecture's libc6 is not installed here.
if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND "${CPACK_ENTROPY_READELF}" -W --version-info "${CPACK_ENTROPY_PROGRAM}"
                    OUTPUT_VARIABLE version_needs COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)*" glibc_versions "${version_needs}")
    set(newest 0)
    foreach(version IN LISTS glibc_versions)
        string(REPLACE "GLIBC_" "" version "${version}")
        if(version VERSION_GREATER newest)
            set(newest ${version})
        endif()
    endforeach()
    if(newest VERSION_EQUAL 0)
        message(FATAL_ERROR "${CPACK_ENTROPY_PROGRAM} names no C library version")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()

# Linux: the .deb holds the dynamic program, which takes the system's C
# library and its updates; the .tar.gz the static one, which runs on any
# system of its processor; each with the notices of what it links in.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_ENTROPY_BINARY_DIR};entropy;program;/"
                                     "${CPACK_ENTROPY_BINARY_DIR};entropy;documents;/"
                                     "${CPACK_ENTROPY_BINARY_DIR};entropy;dynamic_notices;/")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_ENTROPY_BINARY_DIR};entropy;static_program;/"
                                     "${CPACK_ENTROPY_BINARY_DIR};entropy;documents;/"
                                     "${CPACK_ENTROPY_BINARY_DIR};entropy;static_notices;/")
endif()
