# Run by CPack on the staged files before it archives them: the release time
# on every file and folder, and the same permissions whatever the umask, so
# that the archives hold nothing of the machine or the hour of the build.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}")
        file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                         WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
execute_process(COMMAND touch -h -d "@${CPACK_ENTROPY_RELEASE_TIME}" ${staged} "${CPACK_TEMPORARY_DIRECTORY}"
                COMMAND_ERROR_IS_FATAL ANY)
