# Installs the build into a fresh prefix and checks that the four programs with their man
# pages, the menu entry, the metainfo and the icons land where the desktop looks for them,
# and that the pages read in Czech.
include(${CMAKE_CURRENT_LIST_DIR}/manpagecheck.cmake)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
set(files share/applications/poklady.desktop share/metainfo/cz.poklady.Poklady.metainfo.xml
          share/icons/hicolor/scalable/apps/poklady.svg share/doc/poklady/copyright)
foreach(program poklady poklady-server poklady-ai poklady-match)
    list(APPEND files bin/${program} share/man/man1/${program}.1.gz)
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND files share/icons/hicolor/${size}x${size}/apps/poklady.png)
endforeach()
foreach(file ${files})
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
foreach(program poklady poklady-server poklady-ai poklady-match)
    check_man_page(${PREFIX}/share/man/man1/${program}.1.gz ${program})
endforeach()
execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/poklady.desktop
                RESULT_VARIABLE desktop)
execute_process(COMMAND appstreamcli validate --no-net
                        ${PREFIX}/share/metainfo/cz.poklady.Poklady.metainfo.xml
                RESULT_VARIABLE metainfo)
# The installed poklady-match finds the installed server beside it.
execute_process(COMMAND ${PREFIX}/bin/poklady-match --local --games 1 --json
                RESULT_VARIABLE match OUTPUT_QUIET)
file(REMOVE_RECURSE ${PREFIX})
if(NOT desktop EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejects the menu entry")
endif()
if(NOT metainfo EQUAL 0)
    message(FATAL_ERROR "appstreamcli rejects the metainfo")
endif()
if(NOT match EQUAL 0)
    message(FATAL_ERROR "the installed poklady-match does not play against the installed server")
endif()
