# Run by CPack after each generator: normalize.py takes the user, the umask
# and the hour of the build out of the packages it made.
execute_process(COMMAND ${CPACK_ENTROPY_NORMALIZE} ${CPACK_PACKAGE_FILES} COMMAND_ERROR_IS_FATAL ANY)
