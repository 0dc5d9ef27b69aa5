# Installs the build into a scratch prefix and checks that a desktop finds the program there:
# the binary and its updater run, the launcher names it and its icon, and the icon is where the
# theme looks.
# cmake -DBUILD_DIR=... -DPREFIX=... -P checkinstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(binary "${PREFIX}/bin/reklamasjon")
set(updater "${PREFIX}/bin/oppdater")
set(launcher "${PREFIX}/share/applications/reklamasjon.desktop")
set(icon "${PREFIX}/share/icons/hicolor/scalable/apps/reklamasjon.svg")
foreach(f "${binary}" "${updater}" "${launcher}" "${icon}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND "${binary}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^reklamasjon [0-9]")
  message(FATAL_ERROR "installed program does not run: ${rc} ${out}")
endif()

# The update launcher starts the updater found beside the program.
execute_process(COMMAND "${updater}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^oppdater [0-9]")
  message(FATAL_ERROR "installed updater does not run: ${rc} ${out}")
endif()

file(STRINGS "${launcher}" lines)
foreach(want "[Desktop Entry]" "Type=Application" "Name=Reklamasjon" "Exec=reklamasjon"
             "Icon=reklamasjon")
  list(FIND lines "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "launcher lacks '${want}'")
  endif()
endforeach()

file(READ "${icon}" svg)
if(NOT svg MATCHES "<svg[^>]*xmlns=\"http://www.w3.org/2000/svg\"")
  message(FATAL_ERROR "icon is not an SVG image")
endif()
