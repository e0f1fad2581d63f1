# The headless program's command line, messages, settings watch and the
# per-user folder, end to end; the message texts and the folder's making
# as functions.
lv_add_test(cli_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_support.cpp
  LIBS lv_testmedia Threads::Threads util
  LABELS e2e)
add_dependencies(cli_e2e_test lumivexor)

lv_add_test(cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp ${PROJECT_SOURCE_DIR}/app/headless_notices.cpp
  LIBS lv_engine)
add_dependencies(cli_e2e_test lumivexor-window)
