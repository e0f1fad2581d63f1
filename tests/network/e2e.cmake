# The headless engine with network outputs (PulseAudio, a pty for the
# serial frames, UDP receivers on loopback). It counts on no olad running,
# so it never runs beside the OLA tests.
add_executable(network_engine_test engine_network_test.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp)
target_link_libraries(network_engine_test PRIVATE lv_network lv_testmedia Threads::Threads util
  GTest::gtest GTest::gtest_main)
target_include_directories(network_engine_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(network_engine_test PRIVATE
  LV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LV_BINARY_DIR="${PROJECT_BINARY_DIR}")
lv_warnings(network_engine_test)
gtest_discover_tests(network_engine_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "e2e" RESOURCE_LOCK olad)
add_dependencies(network_engine_test lumivexor)
