# Library files that compile alone, outside the unity batches (KESTRANE_UNITY_LIBRARIES): their
# file-local names (anonymous namespaces, statics) or the types of their members would collide
# with another file of their batch. Paths are relative to the source folder. A new file that
# collides joins this list (or renames its file-local names).
set(KESTRANE_UNITY_SKIP
  ai/ai_chat.cpp
  platform/common_dialogs.cpp
  presentation/settlement_ground.cpp
  presentation/relief_map.cpp
  engine/save/saving.cpp
  ai/settle_forces.cpp
  ai/sea_transport.cpp
  ai/feelings.cpp
  platform/sdl2/sdl2_audio.cpp
  ai/army_moves.cpp
  ai/attack_forces.cpp
  ai/economy_ministers.cpp
  ai/material_jobs.cpp
  ai/special_forces.cpp
  ai/task_forces.cpp
  ai/tech_jobs.cpp
  ai/unit_jobs.cpp
  ai/war_ministers.cpp
  ai/world_analysis.cpp
  commands/command_table.cpp
  commands/launch_file.cpp
  commands/player_commands.cpp
  engine/economy/logistics.cpp
  engine/economy/materials.cpp
  engine/economy/production.cpp
  engine/economy/production_queue.cpp
  engine/game/scenario_status.cpp
  engine/game/startup_entry.cpp
  engine/military/battle_simulation.cpp
  engine/military/reachability.cpp
  engine/military/units.cpp
  gamelib/movie/movie_player.cpp
  gamelib/sound/wave_reader.cpp
  gamelib/text/text_boxes.cpp
  gamelib/ui/smenu_drawing.cpp
  platform/net/socket_raw.cpp
  platform/null/null_backend.cpp
  platform/profile_strings.cpp
  platform/sdl2/sdl2_backend.cpp
  platform/sync.cpp
  platform/wave_out.cpp
  presentation/dialog_drawing.cpp
  presentation/headfilm/head_film.cpp
  presentation/main_panel.cpp
  presentation/play_window.cpp
  presentation/satellite_map.cpp
  presentation/settlement_vehicles.cpp
  presentation/settlement_view.cpp
  presentation/videos.cpp
  tools/recipe_pictures.cpp
  tools/sprite_paint_static.cpp
  tools/sprite_scripts.cpp
)
# The screens each keep their menu's helpers (Menu, Send, kOutOfSight, ...) under the same
# file-local names, so none of them joins a batch.
file(GLOB screen_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/screens/*.cpp)
list(APPEND KESTRANE_UNITY_SKIP ${screen_files})
foreach(file IN LISTS KESTRANE_UNITY_SKIP)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
