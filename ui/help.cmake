# The help command and the help key.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/help.cpp)
