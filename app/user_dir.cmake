# The per-user folder: both programs (the window and the headless engine)
# can start in it, and the password commands that may write there. The headless engine's notices, its settings watch.
target_sources(lv_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/user_dir.cpp ${CMAKE_CURRENT_LIST_DIR}/password_command.cpp)
target_sources(lumivexor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/headless_notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_settings_watch.cpp)
