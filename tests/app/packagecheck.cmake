# Makes the Debian package into a folder of its own and checks its files, its dependencies
# and that each program runs from it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages ${WORK_DIR}/poklady_*.deb)
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made no single poklady_*.deb:\n${output}")
endif()

execute_process(COMMAND dpkg-deb -f ${packages} Depends OUTPUT_VARIABLE depends)
foreach(package libcurl4 fonts-wine libqt6core6 libqt6gui6 libqt6widgets6 libstdc\\+\\+6)
    if(NOT depends MATCHES "(^|, )${package}( |,|\n|$)")
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb -c ${packages} OUTPUT_VARIABLE contents)
set(files share/applications/poklady.desktop share/metainfo/cz.poklady.Poklady.metainfo.xml
          share/icons/hicolor/scalable/apps/poklady.svg
          share/icons/hicolor/256x256/apps/poklady.png share/icons/hicolor/16x16/apps/poklady.png)
foreach(program poklady poklady-server poklady-ai poklady-match)
    list(APPEND files bin/${program} share/man/man1/${program}.1)
endforeach()
foreach(file ${files})
    string(FIND "${contents}" " ./usr/${file}\n" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "not in the package: /usr/${file}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb -x ${packages} ${WORK_DIR}/root RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed")
endif()
foreach(program poklady poklady-server poklady-ai poklady-match)
    execute_process(COMMAND ${WORK_DIR}/root/usr/bin/${program} --version
                    RESULT_VARIABLE result OUTPUT_VARIABLE version)
    if(NOT result EQUAL 0 OR NOT version MATCHES "^${program} ${VERSION}\n")
        message(FATAL_ERROR "${program} --version from the package gave ${result}: ${version}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
