# The About window and its video, on Qt's offscreen platform. The playing
# cases need the GStreamer plugins that scripts/deps installs.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_about_test
  SOURCES gui_main.cpp about_test.cpp about_decoders_test.cpp
  LIBS lv_gui Qt6::Test)
# The video on every opening, on an X server too: there, play() asked while
# the media still loaded was lost (the offscreen platform hardly shows it).
add_test(NAME About.TheVideoPlaysOnEveryOpeningOnX
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/on_xvfb.sh $<TARGET_FILE:ui_about_test>
          --gtest_filter=About.TheVideoPlaysOnEveryOpening)
