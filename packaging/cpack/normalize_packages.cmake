# Run by CPack after each generator: normalize.py takes the user, the umask
# and the hour of the build out of the packages it made, which are then
# copied out of CPack's scratch folder into the packages folder.
execute_process(COMMAND ${CPACK_ENTROPY_NORMALIZE} ${CPACK_PACKAGE_FILES} COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${CPACK_PACKAGE_FILES} DESTINATION "${CPACK_ENTROPY_PACKAGES_DIRECTORY}")
