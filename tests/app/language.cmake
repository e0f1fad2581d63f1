# Language files as the program reads them.
lv_add_test(language_test SOURCES test_language.cpp LIBS lv_app)
