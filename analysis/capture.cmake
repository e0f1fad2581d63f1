# Audio capture and its back ends. The platform's sound server is chosen
# here: PulseAudio (and PipeWire's PulseAudio server) where libpulse is
# found, otherwise none (the system then runs without sound input).
target_sources(lv_analysis PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stdin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_none.cpp
)
target_link_libraries(lv_analysis PUBLIC PkgConfig::SNDFILE)
if(TARGET PkgConfig::PULSE)
  target_sources(lv_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_pulse.cpp)
  target_link_libraries(lv_analysis PUBLIC PkgConfig::PULSE)
else()
  target_sources(lv_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_platform_none.cpp)
endif()
