# Read by CPack before it makes each package: the tools it runs take the
# release time from SOURCE_DATE_EPOCH, among them the strip of a Windows
# program, which would otherwise write the hour of the build into its PE
# header. normalize.py does the rest.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ENTROPY_RELEASE_TIME}")
