# Read by CPack before it makes each package: every member gets the release
# time, which CPack's Debian generator takes from SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ENTROPY_RELEASE_TIME}")
