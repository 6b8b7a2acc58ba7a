file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file bin/wyndrell share/wyndrell/wyndrell.msg share/wyndrell/wyndrell.res
             share/man/man1/wyndrell.1.gz share/wyndrell/samples/car.kb
             share/wyndrell/samples/car.kbs share/vim/vimfiles/syntax/kbs.vim
             share/vim/vimfiles/ftdetect/kbs.vim share/wyndrell/textmate/kbs.tmLanguage.json
             share/wyndrell/samples/car.answers
             share/wyndrell/samples/car.fct share/wyndrell/samples/animals.txt
             share/wyndrell/samples/README.md share/wyndrell/show include/wyndrell_guest.h
             share/wyndrell/guest/wyndrell_guest.py share/wyndrell/guest/examples/average.c
             lib/libwyndrell_guest.a share/doc/wyndrell/README.md share/doc/wyndrell/docs/README.md
             share/doc/wyndrell/docs/screen.md share/doc/wyndrell/docs/desk_menu.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A program with symbols names its symbol table among its sections.
file(STRINGS ${PREFIX}/bin/wyndrell symbols REGEX "^\\.symtab$")
if(symbols)
  message(FATAL_ERROR "the installed program is not stripped")
endif()

set(samples ${PREFIX}/share/wyndrell/samples)
execute_process(COMMAND ${PREFIX}/bin/wyndrell --batch ${samples}/car.kb
                        --answers ${samples}/car.answers --goals
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "car fault is flat battery")
  message(FATAL_ERROR "the installed program did not consult: ${status}\n${out}\n${err}")
endif()

# The manual page names every option and action the program's help lists.
execute_process(COMMAND ${PREFIX}/bin/wyndrell --help OUTPUT_VARIABLE help)
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man1/wyndrell.1.gz OUTPUT_VARIABLE manual)
string(REPLACE "\\-" "-" manual "${manual}")
string(REGEX MATCHALL "(^|[ \n])--?[A-Za-z][-a-z]*" options "${help}")
list(LENGTH options count)
if(count LESS 10)
  message(FATAL_ERROR "the help lists too few options to be read: ${options}")
endif()
foreach(option IN LISTS options)
  string(STRIP "${option}" option)
  if(NOT manual MATCHES "B ${option}[ \n]|BR? [^\n]*${option}|BI ${option}[ \n]")
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()

# Its examples work from another directory with the installed samples.
string(REGEX MATCH "\n\\.SH EXAMPLES\n.*\n\\.SH " examples "${manual}")
string(REGEX MATCHALL "\nwyndrell --batch [^\n]*" examples "${examples}")
if(NOT examples)
  message(FATAL_ERROR "the manual page has no examples to try")
endif()
file(MAKE_DIRECTORY ${PREFIX}/elsewhere)
foreach(example IN LISTS examples)
  string(STRIP "${example}" example)
  string(REPLACE "/usr/share/" "${PREFIX}/share/" line "${example}")
  string(REGEX REPLACE "^wyndrell " "${PREFIX}/bin/wyndrell " line "${line}")
  execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY ${PREFIX}/elsewhere
    INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the manual page's example failed (${status}): ${example}\n${err}")
  endif()
endforeach()

# It renders without a warning.
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${MAN} --warnings -l ${PREFIX}/share/man/man1/wyndrell.1.gz
    RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR warnings OR NOT page MATCHES "Accelerators")
    message(FATAL_ERROR "man wyndrell: ${status}\n${warnings}")
  endif()
endif()
