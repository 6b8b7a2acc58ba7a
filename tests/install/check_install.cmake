file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file bin/wyndrell share/wyndrell/wyndrell.msg share/wyndrell/wyndrell.res
             share/man/man1/wyndrell.1 share/wyndrell/samples/car.kb
             share/wyndrell/samples/car.kbs share/vim/vimfiles/syntax/kbs.vim
             share/vim/vimfiles/ftdetect/kbs.vim share/wyndrell/textmate/kbs.tmLanguage.json
             share/wyndrell/samples/car.answers
             share/wyndrell/samples/car.fct share/wyndrell/samples/animals.txt
             share/wyndrell/samples/README.md share/wyndrell/show include/wyndrell_guest.h
             share/wyndrell/guest/wyndrell_guest.py share/wyndrell/guest/examples/average.c)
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
