# An Emscripten ES module the page imports: <target>.mjs and .wasm written to
# OUTPUT_DIR with the hand-written TYPES declaration beside them. Browsers and
# workers only: the page's bundler finds the .wasm through locateFile; Node
# callers pass wasmBinary.
#   vireo_wasm_module(target EXPORT_NAME name OUTPUT_DIR dir TYPES file.d.mts
#                     [POST_JS file.js] [LINK_OPTIONS ...])
function(vireo_wasm_module target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME;OUTPUT_DIR;TYPES;POST_JS" "LINK_OPTIONS" ${ARGN})
  set(depends "${ARG_TYPES}")
  set(post_js "")
  if(ARG_POST_JS)
    list(APPEND depends "${ARG_POST_JS}")
    set(post_js "--post-js=${ARG_POST_JS}")
  endif()
  set_target_properties(${target} PROPERTIES
    SUFFIX ".mjs"
    RUNTIME_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}"
    LINK_DEPENDS "${depends}")
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1
    -sEXPORT_ES6=1
    -sEXPORT_NAME=${ARG_EXPORT_NAME}
    -sENVIRONMENT=web,worker
    -sFILESYSTEM=0
    -sALLOW_MEMORY_GROWTH=1
    ${ARG_LINK_OPTIONS}
    ${post_js})
  get_filename_component(types_name "${ARG_TYPES}" NAME)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${ARG_TYPES}" "${ARG_OUTPUT_DIR}/${types_name}")
endfunction()
