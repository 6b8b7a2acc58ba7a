# The guide as a book: every page of docs/ is in the table of contents of
# docs/README.md, and every link between the pages (and to the README, the
# samples, the pictures) leads to a file that is there.
file(GLOB pages RELATIVE ${SOURCE}/docs ${SOURCE}/docs/*.md)
# Brackets group the items of a CMake list, so a link's "](" is marked
# otherwise before the texts are cut into lists.
function(read_marked path out)
  file(READ ${path} text)
  string(REPLACE "](" "@LINK@(" text "${text}")
  string(REPLACE "[" "" text "${text}")
  string(REPLACE "]" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_marked(${SOURCE}/docs/README.md contents)
foreach(page IN LISTS pages)
  if(NOT page STREQUAL "README.md" AND NOT contents MATCHES "@LINK@\\(${page}[)#]")
    message(SEND_ERROR "docs/README.md does not list docs/${page}")
  endif()
endforeach()

file(GLOB documents ${SOURCE}/README.md ${SOURCE}/docs/*.md ${SOURCE}/samples/README.md)
foreach(document IN LISTS documents)
  read_marked(${document} text)
  get_filename_component(dir ${document} DIRECTORY)
  string(REGEX MATCHALL "@LINK@\\([^)#: ]+[)#]" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^@LINK@\\(([^)#]+).$" "\\1" target "${link}")
    if(NOT EXISTS ${dir}/${target})
      file(RELATIVE_PATH name ${SOURCE} ${document})
      message(SEND_ERROR "${name} links to ${target}, which is not there")
    endif()
  endforeach()
endforeach()
