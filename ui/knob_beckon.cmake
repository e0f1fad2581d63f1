# The ring that asks a new user to turn the brightness knob.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/knob_beckon.cpp)
