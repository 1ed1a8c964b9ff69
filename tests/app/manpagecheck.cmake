# Reads a program's man page as a user would, with man in a UTF-8 locale, and fails when a
# letter came out as "??", when the usage line runs into the text after it, or when a section
# that every page carries is missing.
function(check_man_page page program)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat
                            man -l ${page}
                    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "man -l ${page} failed (${result}):\n${errors}")
    endif()
    if(text MATCHES "\\?\\?")
        message(FATAL_ERROR "the man page of ${program} has lost its Czech letters:\n${text}")
    endif()
    # The usage line is a paragraph of its own, and the description the next one.
    if(NOT text MATCHES "\n       Použití: +${program} [^\n]*\n\n       [^ [-]")
        message(FATAL_ERROR "the usage line of ${program} is no paragraph of its own before the description:\n${text}")
    endif()
    foreach(section NAME DESCRIPTION "EXIT STATUS" "SEE ALSO")
        if(NOT text MATCHES "\n${section}\n")
            message(FATAL_ERROR "the man page of ${program} lacks ${section}:\n${text}")
        endif()
    endforeach()
    if(program STREQUAL "poklady-match" AND NOT text MATCHES "\n +--delay MS\n")
        message(FATAL_ERROR "the man page of poklady-match lacks its options:\n${text}")
    endif()
    if(program STREQUAL "poklady" AND NOT text MATCHES "\nFILES\n +config\\.ini\n")
        message(FATAL_ERROR "the man page of poklady does not name config.ini:\n${text}")
    endif()
endfunction()
