# The tuner and equaliser panels against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tuner_equaliser_test.cpp)
