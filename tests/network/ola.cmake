# OLA as the independent receiver (Debian ola and libola-dev). Each case
# starts its own olad on the fixed ports 9010, 5568 and 6454: they never run
# at the same time.
if(LV_HAVE_OLA)
  add_executable(network_ola_test ola_receiver_test.cpp ola_daemon.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp)
  target_link_libraries(network_ola_test PRIVATE lv_network lv_testmedia PkgConfig::OLA util GTest::gtest GTest::gtest_main)
  target_include_directories(network_ola_test PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(network_ola_test PRIVATE LV_BINARY_DIR="${PROJECT_BINARY_DIR}"
    LV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LV_OLA_MODULE="$<TARGET_FILE:lumivexor-ola>")
  lv_warnings(network_ola_test)
  add_dependencies(network_ola_test lumivexor)
  gtest_discover_tests(network_ola_test DISCOVERY_TIMEOUT 60 TEST_FILTER "OlaReceiver.*"
    PROPERTIES LABELS threads RESOURCE_LOCK olad)
  # The whole engine against olad: an end-to-end case, not for the thread checker.
  gtest_discover_tests(network_ola_test DISCOVERY_TIMEOUT 60 TEST_FILTER "EngineWithOla.*"
    PROPERTIES LABELS e2e RESOURCE_LOCK olad)
else()
  message(STATUS "libola not found: the tests against OLA are left out")
endif()
