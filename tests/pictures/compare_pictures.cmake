# Each picture the build made against the one the guide shows.
set(stale)
foreach(picture IN LISTS PICTURES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MADE}/${picture}.svg
                          ${GUIDE}/${picture}.svg RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${picture}.svg)
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "The screen no longer looks as docs/ shows it: ${stale}. Look at the new "
                      "pictures in ${MADE}/, then remake the guide's with\n"
                      "  cmake --build build --target remake_pictures\nand commit them.")
endif()
