# runeforge-web-VERSION.tar.gz: the page's folder (index.html, index.js,
# index.wasm, the service worker sw.js, the manifest and its icons) with LICENSE and a README.txt on hosting it, under one top
# folder of the same name, for any static web server.  Written into the web
# build folder.
function(rf_web_archive page_target folder)
  set(_name runeforge-web-${PROJECT_VERSION})
  set(_stage ${CMAKE_BINARY_DIR}/archive)
  set(_top ${_stage}/${_name})
  set(_tarball ${CMAKE_BINARY_DIR}/${_name}.tar.gz)
  set(_readme ${PROJECT_SOURCE_DIR}/packaging/WEB-README.txt)
  configure_file(${_readme} ${_stage}/README.txt @ONLY)
  add_custom_command(OUTPUT ${_tarball}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_top}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_top}
    COMMAND ${CMAKE_COMMAND} -E copy ${folder}/index.html ${folder}/index.js ${folder}/index.wasm
            ${folder}/sw.js ${folder}/manifest.webmanifest ${folder}/icon-192.png ${folder}/icon-512.png
            ${PROJECT_SOURCE_DIR}/LICENSE ${_stage}/README.txt ${_top}
    COMMAND sh -c "tar --sort=name --owner=0 --group=0 --numeric-owner -C \"$1\" -cf - \"$2\" | gzip -9n > \"$3\""
            sh ${_stage} ${_name} ${_tarball}
    DEPENDS ${page_target} ${PROJECT_SOURCE_DIR}/LICENSE ${_stage}/README.txt VERBATIM)
  add_custom_target(web_archive ALL DEPENDS ${_tarball})
endfunction()
