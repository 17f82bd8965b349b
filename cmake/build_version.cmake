# The project's version (the VERSION file) and the commit the build is
# configured from, for the programs' --version. A tree that differs from its
# commit says so, since the hash alone would then name other sources.
file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION SEEDDESC_VERSION LIMIT_COUNT 1)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/VERSION)
set(SEEDDESC_COMMIT "unknown")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND commit)
    set(SEEDDESC_COMMIT ${commit})
    execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND SEEDDESC_COMMIT "-dirty")
    endif()
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/common/build_version.h.in ${PROJECT_BINARY_DIR}/generated/build_version.h @ONLY)
