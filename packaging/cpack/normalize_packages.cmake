# Run by CPack after each generator: takes the user, the umask and the hour
# of the build out of the packages it made.
execute_process(COMMAND "${CPACK_ENTROPY_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/normalize_packages.py"
                        "${CPACK_ENTROPY_RELEASE_TIME}" ${CPACK_PACKAGE_FILES}
                COMMAND_ERROR_IS_FATAL ANY)
