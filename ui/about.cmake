# The About window and its video. Qt Multimedia plays the video (through
# GStreamer); the widgets' video output comes from MultimediaWidgets.
find_package(Qt6 REQUIRED COMPONENTS Multimedia MultimediaWidgets)
target_sources(lv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_decoders.cpp)
target_link_libraries(lv_gui PUBLIC Qt6::Multimedia Qt6::MultimediaWidgets)
# Where this system keeps its GStreamer plugins (/usr/lib/<multiarch>/...).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/video_decoders.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS LV_MULTIARCH="${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
