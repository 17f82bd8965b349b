# What `make install` puts under PREFIX:
#   bin/                       the programs, and seeddesc-prepare, -compare,
#                              -evaluate, -devset, -demo and -workflow, links to
#                              share/seeddesc-tools/scripts/installed_command
#   share/seeddesc-tools/      the scripts, their Python package, the workflow
#                              and the examples, shaped as the repository; its
#                              build/NAME/NAME are links to bin/NAME, where the
#                              scripts and the workflow look for the programs
#   share/man/man1/            a page per program, made from its --help
set(SEEDDESC_PROGRAMS seeddesc seedmatch seedconvert seedsearch seedpockets)
set(SEEDDESC_SCRIPTS prepare compare evaluate devset)
set(SEEDDESC_COMMANDS ${SEEDDESC_SCRIPTS} demo workflow)
set(share share/seeddesc-tools)

install(TARGETS ${SEEDDESC_PROGRAMS} RUNTIME DESTINATION bin)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/installed_command ${PROJECT_SOURCE_DIR}/scripts/demo
        DESTINATION ${share}/scripts)
foreach(script ${SEEDDESC_SCRIPTS})
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/${script} DESTINATION ${share}/scripts)
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/python/seedtools)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/seedtools DESTINATION ${share}/python
          PATTERN __pycache__ EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/workflow DESTINATION ${share} PATTERN __pycache__ EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/fkbp_1d7h_dmso ${PROJECT_SOURCE_DIR}/examples/fkbp_1d7i_dss
                  ${PROJECT_SOURCE_DIR}/examples/devset
        DESTINATION ${share}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/VERSION DESTINATION ${share})

# Relative links, so that the installed tree can be moved as a whole.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(program ${SEEDDESC_PROGRAMS})
    file(MAKE_DIRECTORY \"\${root}/${share}/build/\${program}\")
    file(CREATE_LINK ../../../../bin/\${program} \"\${root}/${share}/build/\${program}/\${program}\" SYMBOLIC)
  endforeach()
  foreach(command ${SEEDDESC_COMMANDS})
    file(CREATE_LINK ../${share}/scripts/installed_command \"\${root}/bin/seeddesc-\${command}\" SYMBOLIC)
  endforeach()
")

# The manual pages: help2man reads each program's --help (Debian's help2man);
# without it none are made and the install says so.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(pages)
  # A page per command: the name it is run by, what it does, and the file
  # whose --help makes the page (a program's target or a script).
  foreach(entry
      "seeddesc|describe a protein pocket by seeds of shape and physico-chemical descriptors|$<TARGET_FILE:seeddesc>|seeddesc"
      "seedmatch|compare two seed descriptor files seed by seed|$<TARGET_FILE:seedmatch>|seedmatch"
      "seedconvert|write a labelled seed file in the numeric form|$<TARGET_FILE:seedconvert>|seedconvert"
      "seedsearch|rank a collection of pockets by their similarity to a query pocket|$<TARGET_FILE:seedsearch>|seedsearch"
      "seedpockets|find the pockets of a protein surface and describe them|$<TARGET_FILE:seedpockets>|seedpockets"
      "seeddesc-prepare|prepare the maps and molecules seeddesc reads from a PDB or mmCIF file|${PROJECT_SOURCE_DIR}/scripts/prepare|${PROJECT_SOURCE_DIR}/scripts/prepare"
      "seeddesc-compare|prepare, describe and compare two structures' pockets|${PROJECT_SOURCE_DIR}/scripts/compare|${PROJECT_SOURCE_DIR}/scripts/compare"
      "seeddesc-evaluate|measure how well seedsearch's scores tell pocket classes apart|${PROJECT_SOURCE_DIR}/scripts/evaluate|${PROJECT_SOURCE_DIR}/scripts/evaluate"
      "seeddesc-devset|prepare and describe the evaluation pockets|${PROJECT_SOURCE_DIR}/scripts/devset|${PROJECT_SOURCE_DIR}/scripts/devset")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 command)
    list(GET fields 1 what)
    list(GET fields 2 executable)
    list(GET fields 3 dependency)
    set(page ${PROJECT_BINARY_DIR}/man/${command}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${SEEDDESC_VERSION}
              --name=${what} --output=${page} ${executable}
      DEPENDS ${dependency}
      VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(man ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION share/man/man1)
else()
  install(CODE "message(STATUS \"help2man is not installed: no manual pages\")")
endif()
