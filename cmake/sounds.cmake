# SPDX-License-Identifier: GPL-3.0-or-later
# vellatro_sounds_beside(TARGET SOUND...): keeps a copy of each sound beside TARGET's executable in the
# build tree, because the game plays its sounds from the folder that holds it.
function(vellatro_sounds_beside target)
  set(copies)
  foreach(sound IN LISTS ARGN)
    get_filename_component(name ${sound} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sound} ${CMAKE_BINARY_DIR}/${name}
      DEPENDS ${sound}
      COMMENT "Copying ${name} beside ${target}")
    list(APPEND copies ${CMAKE_BINARY_DIR}/${name})
  endforeach()
  add_custom_target(${target}_sounds ALL DEPENDS ${copies})
  add_dependencies(${target} ${target}_sounds)
endfunction()
