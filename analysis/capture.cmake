# Audio capture and its back ends. The platform's sound server is chosen
# here: PulseAudio (and PipeWire's PulseAudio server) where libpulse is
# found, otherwise none (the system then runs without sound input).
# libsamplerate converts audio files at other sample rates to ours.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET GLOBAL samplerate)
target_sources(lv_analysis PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stdin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_none.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_notices.cpp
)
target_link_libraries(lv_analysis PUBLIC PkgConfig::SNDFILE PRIVATE PkgConfig::SAMPLERATE)
if(TARGET PkgConfig::PULSE)
  target_sources(lv_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pulse_util.cpp ${CMAKE_CURRENT_LIST_DIR}/source_watch_pulse.cpp)
  target_link_libraries(lv_analysis PUBLIC PkgConfig::PULSE)
else()
  target_sources(lv_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_platform_none.cpp
    ${CMAKE_CURRENT_LIST_DIR}/source_watch_none.cpp)
endif()
