# mq4duo_pictures(OUT_VAR SOURCE_DIR)
# Draws every SVG of SOURCE_DIR into ${CMAKE_CURRENT_BINARY_DIR}/pictures/
# as an 8-bit RGBA PNG of the same stem, at the SVG's own width and height:
# the sizes are part of the drawing, so a wrong one shows in the picture test
# instead of being scaled away here. OUT_VAR gets the list of files.
function(mq4duo_pictures out_var source_dir)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  file(GLOB svgs CONFIGURE_DEPENDS ${source_dir}/*.svg)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(outputs)
  foreach(svg IN LISTS svgs)
    get_filename_component(stem ${svg} NAME_WE)
    set(png ${dir}/${stem}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing picture ${stem}.png" VERBATIM)
    list(APPEND outputs ${png})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
