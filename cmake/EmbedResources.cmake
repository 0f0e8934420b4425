# mq4duo_embed_array(OUT_VAR HEADER QUALIFIED_NAME FILE [DEPENDS ...])
# Generates a source that defines one read-only array with FILE's bytes.
function(mq4duo_embed_array out_var header name file)
  string(MAKE_C_IDENTIFIER "${name}" stem)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${stem}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND embed_resources array ${out} ${header} ${name} ${file}
    DEPENDS embed_resources ${file} ${ARGN}
    COMMENT "Embedding ${file}" VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# mq4duo_embed_registry(OUT_VAR FUNCTION MANIFEST)
# MANIFEST lines: TYPE KEY PATH (relative to the manifest, or to the build
# folder of the calling directory when PATH starts with "@build@/", for files
# the build generates; KEY "#N" = id N).
# Generates FUNCTION(), which enters every listed file into the resource registry.
function(mq4duo_embed_registry out_var function manifest)
  get_filename_component(base ${manifest} DIRECTORY)
  file(STRINGS ${manifest} lines REGEX "^[^#]")
  set(args)
  set(files)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 3)
      message(FATAL_ERROR "${manifest}: bad line '${line}'")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 key)
    list(GET fields 2 path)
    if(path MATCHES "^@build@/(.*)$")
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${CMAKE_MATCH_1})
    else()
      set(file ${base}/${path})
    endif()
    list(APPEND args ${type} ${key} ${file})
    list(APPEND files ${file})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${function}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND embed_resources registry ${out} ${function} ${args}
    DEPENDS embed_resources ${files} ${manifest}
    COMMENT "Embedding resources of ${manifest}" VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
