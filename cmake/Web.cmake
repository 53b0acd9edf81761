# The browser build (the web preset, Debian's emscripten). Its libraries come from scripts/deps-web.sh,
# which prints the folder they are installed in: SEATMATES_WEB_DEPS (a cache variable, or from the
# environment when the build folder is first configured).
if(NOT SEATMATES_WEB_DEPS AND DEFINED ENV{SEATMATES_WEB_DEPS})
  set(SEATMATES_WEB_DEPS "$ENV{SEATMATES_WEB_DEPS}" CACHE PATH "The browser build's libraries (scripts/deps-web.sh)" FORCE)
endif()
if(NOT SEATMATES_WEB_DEPS OR NOT EXISTS "${SEATMATES_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser build needs its libraries: run scripts/deps-web.sh and pass the folder it "
                      "prints as SEATMATES_WEB_DEPS (./play.sh --web does both)")
endif()
# New library builds (a new version, so a new folder): what an earlier configure found goes.
if(NOT "${SEATMATES_WEB_DEPS_FOUND_IN}" STREQUAL "${SEATMATES_WEB_DEPS}")
  foreach(v SDL2_DIR SDL2_image_DIR SDL2_ttf_DIR SDL2_mixer_DIR freetype_DIR harfbuzz_DIR nlohmann_json_DIR
            CLI11_DIR FREETYPE_INCLUDE_DIR_freetype2 FREETYPE_INCLUDE_DIR_ft2build FREETYPE_LIBRARY_RELEASE
            FREETYPE_LIBRARY_DEBUG SQLite3_INCLUDE_DIR SQLite3_LIBRARY harfbuzz_LIBRARY harfbuzz_INCLUDE_PATH)
    unset(${v} CACHE)
  endforeach()
  set(SEATMATES_WEB_DEPS_FOUND_IN "${SEATMATES_WEB_DEPS}" CACHE INTERNAL "the libraries the cache found")
endif()
# Before emscripten's own folder, which holds a config of its SDL2 port (a download).
list(PREPEND CMAKE_FIND_ROOT_PATH "${SEATMATES_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${SEATMATES_WEB_DEPS}")

# No threads: the page must run from any static host, without the headers shared memory needs. What the
# desktop does on its worker threads runs between frames (engine/core/BackgroundWork.hpp).
add_compile_definitions(SEATMATES_NO_THREADS)
# The level and store code reports broken files through exceptions it catches.
add_compile_options(-fexceptions)
# Its standard library (libc++ 13) has the coroutine types under std::experimental (engine/core/Routine.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A routine awaiting another hands over to it by a tail call: WebAssembly's tail calls (every current
# browser: Chromium 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
add_link_options(-fexceptions)
# emscripten's optimiser finds Debian's JavaScript parser there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The static libraries under the names the desktop build links against.
macro(seatmates_web_targets)
  foreach(pair "SDL2::SDL2;SDL2::SDL2-static" "SDL2_image::SDL2_image;SDL2_image::SDL2_image-static"
               "SDL2_ttf::SDL2_ttf;SDL2_ttf::SDL2_ttf-static" "SDL2_mixer::SDL2_mixer;SDL2_mixer::SDL2_mixer-static")
    list(GET pair 0 name)
    list(GET pair 1 static)
    if(NOT TARGET ${name} AND TARGET ${static})
      add_library(${name} INTERFACE IMPORTED)
      set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${static})
    endif()
  endforeach()
endmacro()

# build/web/: the page, the program, and content/ with the font packed beside it.
function(seatmates_web_page)
  set(out ${CMAKE_BINARY_DIR})
  set(page ${SEATMATES_SOURCE_DIR}/app/web)
  set(font /usr/share/fonts/truetype/dejavu)
  file(WRITE ${out}/library-functions.rsp "\"-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\"\n")
  add_executable(seatmates WebMain.cpp)
  target_link_libraries(seatmates PRIVATE seat_app seat_warnings)
  set_target_properties(seatmates PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out} SUFFIX ".js")
  target_link_options(seatmates PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    # The page's Content-Security-Policy allows no eval.
    -sDYNAMIC_EXECUTION=0
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    # SDL's Web Audio code calls library functions of emscripten (in a file: their names start with $).
    "@${out}/library-functions.rsp"
    "-sEXPORTED_FUNCTIONS=['_main','_seatmates_run','_seatmates_autoplay','_seatmates_frame_cost','_seatmates_page_hidden']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','IDBFS','addRunDependency','removeRunDependency']"
    "--preload-file=${SEATMATES_SOURCE_DIR}/content@/content"
    "--preload-file=${font}/DejaVuSans.ttf@${font}/DejaVuSans.ttf"
    "--preload-file=${font}/DejaVuSans-Bold.ttf@${font}/DejaVuSans-Bold.ttf")
  # The packed content changes without a source file changing: the program links again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${SEATMATES_SOURCE_DIR}/content/*)
  set_property(TARGET seatmates APPEND PROPERTY LINK_DEPENDS ${content})

  set(pageFiles index.html page.js page.css manifest.webmanifest icon.svg icon-192.png icon-512.png)
  set(copied)
  foreach(f ${pageFiles})
    add_custom_command(OUTPUT ${out}/${f} COMMAND ${CMAKE_COMMAND} -E copy ${page}/${f} ${out}/${f}
                       DEPENDS ${page}/${f} VERBATIM)
    list(APPEND copied ${out}/${f})
  endforeach()
  # The service worker names this build (a hash of its files), so a new build replaces the cached one.
  string(REPLACE ";" "," pageList "${pageFiles}")
  add_custom_command(OUTPUT ${out}/sw.js
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DTEMPLATE=${page}/sw.js -DFILES=${pageList}
            -P ${SEATMATES_SOURCE_DIR}/cmake/WebServiceWorker.cmake
    DEPENDS seatmates ${copied} ${page}/sw.js ${SEATMATES_SOURCE_DIR}/cmake/WebServiceWorker.cmake VERBATIM)
  add_custom_target(seatmates_page ALL DEPENDS ${copied} ${out}/sw.js)
endfunction()
