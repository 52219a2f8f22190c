# Finds the notices of what a package's program links in: for each library
# that the compiler links into it, the Debian package that holds it
# (dpkg-query), that package's copyright file, copied and named after its
# doc folder (gcc-12-base.copyright, libc6-dev.copyright), and its source
# package. Each package's NOTICES, which packaging/CMakeLists.txt writes,
# names them.

# Sets `out` to the Debian package that holds `library`, as the compiler
# names it (libstdc++.a, libc.a); configuring stops where none does.
function(entropy_library_package out library)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(REAL_PATH "${path}" path)
    execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX REPLACE "[:,].*" "" package "${owner}")
    if(NOT status EQUAL 0 OR NOT EXISTS /usr/share/doc/${package}/copyright)
        message(FATAL_ERROR "No Debian package's copyright file found for ${path}, which the program links in: "
                            "its notice must go into the packages (configure with -DENTROPY_PACKAGING=OFF "
                            "to build without them)")
    endif()
    set(${out} ${package} PARENT_SCOPE)
endfunction()

# Sets `out` to the copyright files, copied into `folder`, of the packages
# that hold the libraries that follow.
function(entropy_library_notices out folder)
    set(notices "")
    foreach(library IN LISTS ARGN)
        entropy_library_package(package ${library})
        file(REAL_PATH /usr/share/doc/${package} documents)
        cmake_path(GET documents FILENAME name)
        configure_file(/usr/share/doc/${package}/copyright ${folder}/${name}.copyright COPYONLY)
        list(APPEND notices ${folder}/${name}.copyright)
    endforeach()
    list(REMOVE_DUPLICATES notices)
    set(${out} ${notices} PARENT_SCOPE)
endfunction()

# Sets `out` to the Debian source package, as NAME=VERSION, of the package
# that holds `library`.
function(entropy_library_source out library)
    entropy_library_package(package ${library})
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package}=\${source:Version}" ${package}
                    OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${source} PARENT_SCOPE)
endfunction()
