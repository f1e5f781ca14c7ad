# Installs the package's changelog (share/doc/intro/changelog.gz, Debian's format) for the
# version being installed, dated with SOURCE_DATE_EPOCH: run at install time, so the date is the
# packaged commit's (dist/source_date_epoch.cmake).
#   install(CODE) sets INTRO_VERSION, INTRO_MAINTAINER, SOURCE_DIR, DOCDIR and GZIP_PROGRAM.
include("${SOURCE_DIR}/dist/source_date_epoch.cmake")
intro_source_date_epoch(epoch "${SOURCE_DIR}")
if(epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")  # string(TIMESTAMP) honours it
endif()
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(dir "$ENV{DESTDIR}${DOCDIR}")
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/changelog"
     "intro (${INTRO_VERSION}) unstable; urgency=medium\n\n"
     "  * Packaged from the intro sources (README.md says what this version does).\n\n"
     " -- ${INTRO_MAINTAINER}  ${date}\n")
execute_process(COMMAND "${GZIP_PROGRAM}" -9nf "${dir}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${dir}/changelog")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${DOCDIR}/changelog.gz")
message(STATUS "Installing: ${dir}/changelog.gz")
