# mq4duo_icons(OUT_VAR SVG ID)
# Draws the hicolor PNG sizes of the icon from its one SVG source into
# ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/<N>x<N>/apps/ID.png; OUT_VAR gets
# the list of files. The window icon is the 32 px one of these.
set(MQ4DUO_ICON_SIZES 16 24 32 48 64 128 256)

function(mq4duo_icons out_var svg id)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(outputs)
  foreach(size IN LISTS MQ4DUO_ICON_SIZES)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(png ${dir}/${id}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio --format=png
              --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing the ${size} px icon" VERBATIM)
    list(APPEND outputs ${png})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
