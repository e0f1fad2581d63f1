# The pop-up menu and its commands.
target_sources(lv_gui PRIVATE popup_menu.cpp menu_commands.cpp source_menu.cpp)
