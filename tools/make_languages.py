#!/usr/bin/python3
"""Writes the language files that ship with Lumivexor into Files/Language:
Русский.lng, English.lng, Українська.lng and Беларуская.lng.

Run from the source tree: /usr/bin/python3 tools/make_languages.py

Each row of the tables below is one key with the program's built-in Russian
text and its English, Ukrainian and Belarusian texts. Русский.lng carries
the built-in texts (so that Russian can be chosen again in the language
menu), with names for the skins and for the two modes whose built-in names
are the same. The files are UTF-8 with the byte-order mark and CR LF line
ends: a comment header, then one "key = value" line per key, no groups.

Panel labels are drawn in one line at 12 pixels and cut off at the edge of
their rectangle (70 pixels for the round-button and knob captions, 100 for
the column beside the small buttons, 115..150 for the slider columns), so
they stay about as long as the Russian ones. Tooltips may be longer.
"""

import os
import re

LANGUAGES = [
    # file name, English name of the language
    ("Русский", "Russian"),
    ("English", "English"),
    ("Українська", "Ukrainian"),
    ("Беларуская", "Belarusian"),
]

# Pop-up menu: items, submenus and the names of the two shipped skins.
MENU = [
    ("mark_0", "Развернуть", "Restore", "Розгорнути", "Разгарнуць"),
    ("mark_1", "Свернуть", "Minimise", "Згорнути", "Згарнуць"),
    ("skinmark", "Обложка", "Skin", "Обкладинка", "Вокладка"),
    # the built-in panel (item 300)
    ("skinmark_0", "Встроенная", "Graphite (built-in)", "Графіт (вбудована)", "Графіт (убудаваная)"),
    ("skinmark_1", "1", "Cobalt", "Кобальт", "Кобальт"),
    ("skinmark_2", "2", "Silver", "Срібло", "Срэбра"),
    ("mark_7", "Язык", "Language", "Мова", "Мова"),
    ("mark_75", "Эффект", "Effect", "Ефект", "Эфект"),
    # also the panel caption over the mode buttons
    ("mark_57", "Режим", "Mode", "Режим", "Рэжым"),
    ("mark_10", "Справка", "Help", "Довідка", "Даведка"),
    ("mark_11", "О программе", "About", "Про програму", "Пра праграму"),
    ("mark_12", "Выход", "Exit", "Вихід", "Выхад"),
]

# Requester and message titles, the channel word and the device notices.
SINGLE = [
    ("mark_13", "Открыть файл", "Open file", "Відкрити файл", "Адкрыць файл"),
    ("mark_14", "Файлы эффектов (*.sdu)|*.sdu",
     "Effect files (*.sdu)|*.sdu", "Файли ефектів (*.sdu)|*.sdu", "Файлы эфектаў (*.sdu)|*.sdu"),
    ("mark_15", "Ошибка!", "Error!", "Помилка!", "Памылка!"),
    ("mark_16", "Файл (*.sdu) не прочитан",
     "Could not read the file (*.sdu)", "Не вдалося прочитати файл (*.sdu)",
     "Не ўдалося прачытаць файл (*.sdu)"),
    # channel slider tooltips: the channel number, a blank, this word
    ("mark_40", "канал", "channel", "канал", "канал"),
    ("mark_41", "Соединение", "Connection", "З’єднання", "Злучэнне"),
    ("mark_51", "Устройство не обнаружено", "No device found", "Пристрій не знайдено",
     "Прылада не знойдзена"),
    ("mark_52", "Подключено HID устройство", "HID device connected", "Підключено HID-пристрій",
     "Падлучана HID-прылада"),
]

# Tooltips of the buttons, knobs and sliders.
TOOLTIPS = [
    ("mark_17", "Выключение всех каналов",
     "Switch all channels off", "Вимкнення всіх каналів", "Выключэнне ўсіх каналаў"),
    ("mark_18", "Выход", "Exit", "Вихід", "Выхад"),
    ("mark_19", "Выбор режима отображения",
     "Choose the display mode", "Вибір режиму відображення", "Выбар рэжыму адлюстравання"),
    ("mark_20", "Панель дополнительных настроек",
     "Extra settings panel", "Панель додаткових налаштувань", "Панэль дадатковых налад"),
    ("mark_21", "Индикация уровня заряда батареи",
     "Battery charge level", "Індикація рівня заряду батареї", "Індыкацыя ўзроўню зараду батарэі"),
    ("mark_22", "Скорость эффектов", "Effect speed", "Швидкість ефектів", "Хуткасць эфектаў"),
    ("mark_23", "Общая яркость каналов",
     "Overall channel brightness", "Загальна яскравість каналів", "Агульная яркасць каналаў"),
    ("mark_24", "Свернуть в трей", "Minimise to tray", "Згорнути в трей", "Згарнуць у трэй"),
    ("mark_25", "Выбор канала связи",
     "Choose the connection", "Вибір каналу зв’язку", "Выбар канала сувязі"),
    ("mark_26", "Меню выбора эффектов",
     "Effect selection menu", "Меню вибору ефектів", "Меню выбару эфектаў"),
    # the recording page of the desktop's sound control
    ("mark_27", "Вызов Стерео Микшера",
     "Open the sound recording settings", "Відкрити налаштування запису звуку",
     "Адкрыць налады запісу гуку"),
    ("mark_28", "Включение/Отключение подсказок",
     "Tooltips on/off", "Увімкнення/вимкнення підказок", "Уключэнне/выключэнне падказак"),
    ("mark_29", "Автозапуск при старте WINDOWS",
     "Start with the desktop session", "Автозапуск під час входу в систему",
     "Аўтазапуск пры ўваходзе ў сістэму"),
    ("mark_30", "Скорость Автоматической Регулировки Уровня",
     "Automatic gain control speed", "Швидкість автоматичного регулювання підсилення",
     "Хуткасць аўтаматычнай рэгуліроўкі ўзмацнення"),
    ("mark_31", "Скорость спада яркости каналов",
     "Channel brightness fall speed", "Швидкість спаду яскравості каналів",
     "Хуткасць спаду яркасці каналаў"),
    ("mark_32", "Уровень компрессии яркости",
     "Brightness compression level", "Рівень компресії яскравості", "Узровень кампрэсіі яркасці"),
    ("mark_33", "Задержка включения эффектов",
     "Delay before effects start", "Затримка ввімкнення ефектів", "Затрымка ўключэння эфектаў"),
    ("mark_34", "Количество повторов эффекта",
     "Number of effect repeats", "Кількість повторів ефекту", "Колькасць паўтораў эфекту"),
    ("mark_35", "Уровень сигнала паузы",
     "Pause signal level", "Рівень сигналу паузи", "Узровень сігналу паўзы"),
    ("mark_36", "Задержка включения фоновой подсветки",
     "Delay before the background light comes on", "Затримка ввімкнення фонового підсвічування",
     "Затрымка ўключэння фонавага падсвятлення"),
    ("mark_37", "Скорость нарастания фоновой подсветки",
     "Background light rise speed", "Швидкість наростання фонового підсвічування",
     "Хуткасць нарастання фонавага падсвятлення"),
    ("mark_38", "Яркость фоновой подсветки",
     "Background light brightness", "Яскравість фонового підсвічування",
     "Яркасць фонавага падсвятлення"),
    ("mark_39", "Цвет фоновой подсветки",
     "Background light colour", "Колір фонового підсвічування", "Колер фонавага падсвятлення"),
    ("mark_46", "Все регуляторы каналов в 0",
     "All channel sliders to 0", "Усі регулятори каналів на 0", "Усе рэгулятары каналаў на 0"),
    ("mark_47", "Подключен пульт ДУ",
     "Remote control connected", "Підключено пульт ДК", "Падлучаны пульт ДК"),
    ("mark_3", "Яркость хвостика", "Tail brightness", "Яскравість хвостика", "Яркасць хвосціка"),
    ("mark_4", "Экспандирование", "Expansion", "Експандування", "Экспандаванне"),
    ("mark_5", "Скорость клавиш", "Key repeat speed", "Швидкість клавіш", "Хуткасць клавіш"),
    ("mark_6", "Уровень(версия < 4)",
     "Level (version < 4)", "Рівень (версія < 4)", "Узровень (версія < 4)"),
]

# Labels drawn on the panel; the width of each rectangle in pixels.
LABELS = [
    # One case for every caption: a capital first letter only. The power
    # button saves and exits, so its caption says what a press does.
    ("mark_53", "ПАУЗА", 70, "Pause", "Пауза", "Паўза"),
    ("mark_54", "ВКЛ", 70, "Power off", "Вимкнути", "Выкл."),
    ("mark_55", "СКОРОСТЬ", 80, "Speed", "Швидкість", "Хуткасць"),
    ("mark_56", "ЯРКОСТЬ", 70, "Brightness", "Яскравість", "Яркасць"),
    ("mark_58", "Установки", 70, "Settings", "Параметри", "Налады"),
    ("mark_59", "Батарея", 70, "Battery", "Батарея", "Батарэя"),
    ("mark_60", "Скорость АРУ", 120, "AGC speed", "Швидкість АРП", "Хуткасць АРУ"),
    ("mark_61", "Скорость спада", 120, "Fall speed", "Швидкість спаду", "Хуткасць спаду"),
    ("mark_62", "Компрессия", 120, "Compression", "Компресія", "Кампрэсія"),
    ("mark_63", "Пауза до БО", 120, "Effect delay", "Пауза до ефектів", "Паўза да эфектаў"),
    ("mark_64", "Повторы", 115, "Repeats", "Повтори", "Паўторы"),
    ("mark_65", "Порт", 100, "Port", "Порт", "Порт"),
    ("mark_66", "Эффект", 70, "Effect", "Ефект", "Эфект"),
    ("mark_67", "Микшер", 100, "Mixer", "Мікшер", "Мікшар"),
    ("mark_68", "Подсказки", 100, "Tooltips", "Підказки", "Падказкі"),
    ("mark_69", "Автостарт", 100, "Autostart", "Автостарт", "Аўтастарт"),
    ("mark_70", "Порог паузы", 150, "Pause threshold", "Поріг паузи", "Парог паўзы"),
    ("mark_71", "Задержка фона", 150, "Background delay", "Затримка фону", "Затрымка фону"),
    ("mark_72", "Нарастание фона", 150, "Background rise", "Наростання фону", "Нарастанне фону"),
    ("mark_73", "Яркость фона", 150, "Background brightness", "Яскравість фону", "Яркасць фону"),
    ("mark_74", "Цвет фона", 150, "Background colour", "Колір фону", "Колер фону"),
    ("mark_42", "Яркость хвостика", 120, "Tail brightness", "Яскравість хвостика", "Яркасць хвосціка"),
    ("mark_43", "Экспандирование", 120, "Expansion", "Експандування", "Экспандаванне"),
    ("mark_44", "Скорость клавиш", 120, "Key repeat speed", "Швидкість клавіш", "Хуткасць клавіш"),
    ("mark_45", "Уровень(версия < 4)", 120, "Level (version < 4)", "Рівень (версія < 4)",
     "Узровень (версія < 4)"),
]

# The control page in the browser (web/) and the window's menu entry that
# shows its address. "%s" stands for a number or an address.
WEB = [
    ("web_title", "Lumivexor", "Lumivexor", "Lumivexor", "Lumivexor"),
    ("web_live", "Свет", "Lights", "Світло", "Святло"),
    ("web_music", "Музыка", "Music", "Музика", "Музыка"),
    ("web_background", "Фоновая подсветка", "Background light", "Фонове підсвічування", "Фонавая падсветка"),
    ("web_effects", "Эффекты", "Effects", "Ефекти", "Эфекты"),
    ("web_no_input", "Нет звука на входе", "No sound input", "Немає звуку на вході", "Няма гуку на ўваходзе"),
    ("web_brightness", "Яркость", "Brightness", "Яскравість", "Яркасць"),
    ("web_speed", "Скорость эффектов", "Effect speed", "Швидкість ефектів", "Хуткасць эфектаў"),
    ("web_all_off", "Выключить все каналы", "All channels off", "Вимкнути всі канали", "Выключыць усе каналы"),
    ("web_battery", "Батарея", "Battery", "Батарея", "Батарэя"),
    ("web_mode", "Режим", "Mode", "Режим", "Рэжым"),
    ("web_previous", "Назад", "Previous", "Назад", "Назад"),
    ("web_next", "Вперёд", "Next", "Уперед", "Наперад"),
    ("web_effect", "Эффект", "Effect", "Ефект", "Эфект"),
    ("web_parameters", "Установки", "Settings", "Параметри", "Налады"),
    ("web_channels", "Каналы", "Channels", "Канали", "Каналы"),
    ("web_reset", "Все регуляторы каналов в 0", "All channel sliders to 0", "Усі регулятори каналів у 0",
     "Усе рэгулятары каналаў у 0"),
    ("web_connection", "Соединение", "Connection", "З’єднання", "Злучэнне"),
    ("web_source", "Источник звука", "Sound source", "Джерело звуку", "Крыніца гуку"),
    ("web_default_source", "Источник по умолчанию", "Default source", "Типове джерело", "Крыніца па змаўчанні"),
    ("web_serial", "Последовательный порт", "Serial port", "Послідовний порт", "Паслядоўны порт"),
    ("web_send_frames", "Передавать кадры", "Send frames", "Передавати кадри", "Перадаваць кадры"),
    ("web_apply", "Применить", "Apply", "Застосувати", "Ужыць"),
    ("web_open", "открыт", "open", "відкрито", "адкрыты"),
    ("web_closed", "не открыт", "not open", "не відкрито", "не адкрыты"),
    ("web_usb", "USB-устройства света", "USB light devices", "USB-пристрої світла", "USB-прылады святла"),
    ("web_slot", "Гнездо", "Slot", "Гніздо", "Гняздо"),
    ("web_none", "нет", "none", "немає", "няма"),
    ("web_language", "Язык", "Language", "Мова", "Мова"),
    ("web_status", "Состояние", "Status", "Стан", "Стан"),
    ("web_capture", "Звук на входе", "Sound input", "Звук на вході", "Гук на ўваходзе"),
    ("web_capturing", "слушаю", "listening", "слухаю", "слухаю"),
    ("web_messages", "Сообщения", "Messages", "Повідомлення", "Паведамленні"),
    ("web_password", "Пароль", "Password", "Пароль", "Пароль"),
    ("web_log_in", "Войти", "Log in", "Увійти", "Увайсці"),
    ("web_wrong", "Неверный пароль", "Wrong password", "Неправильний пароль", "Няправільны пароль"),
    ("web_wait", "Слишком много попыток: подождите %s с", "Too many tries: wait %s s and try again",
     "Забагато спроб: зачекайте %s с", "Занадта шмат спробаў: пачакайце %s с"),
    ("web_lost", "Связь потеряна: пробую снова", "Connection lost: trying again",
     "Зв’язок втрачено: пробую знову", "Сувязь страчана: спрабую зноў"),
    ("web_remote", "Пульт ДУ", "Remote control", "Пульт ДК", "Пульт ДК"),
    ("web_outputs", "Светильники в сети", "Network lights", "Світильники в мережі", "Свяцільні ў сетцы"),
    ("web_menu", "Веб-страница…", "Web page…", "Веб-сторінка…", "Вэб-старонка…"),
    ("web_menu_on", "Страница управления открыта по адресу %s", "The control page is on at %s",
     "Сторінка керування працює за адресою %s", "Старонка кіравання працуе па адрасе %s"),
    ("web_menu_phone", "С телефона в той же сети: %s", "From a phone on the same network: %s",
     "З телефона в тій самій мережі: %s", "З тэлефона ў той жа сетцы: %s"),
    ("web_menu_local",
     "Её видит только этот компьютер. Для телефона задайте пароль (lumivexor --web-password) и адрес "
     "Web = 0.0.0.0:8080 в settings.ini.",
     "Only this computer reaches it. For a phone, set a password (lumivexor --web-password) and "
     "Web = 0.0.0.0:8080 in settings.ini.",
     "Її бачить лише цей комп’ютер. Для телефона задайте пароль (lumivexor --web-password) і адресу "
     "Web = 0.0.0.0:8080 у settings.ini.",
     "Яе бачыць толькі гэты камп’ютар. Для тэлефона задайце пароль (lumivexor --web-password) і адрас "
     "Web = 0.0.0.0:8080 у settings.ini."),
]

# Display mode names: menu items and the notice on a mode change. The words
# translate; the digits and the arrows stay as they are. The built-in names
# of modes 10 and 11 are both "><" by mistake: 10 is "<>" and 11 "><", as 8
# and 9 are.
MODES = [
    ("Обычный режим >", "Normal mode >", "Звичайний режим >", "Звычайны рэжым >"),
    ("Обычный режим <", "Normal mode <", "Звичайний режим <", "Звычайны рэжым <"),
    ("Цветовой режим >", "Colour mode >", "Кольоровий режим >", "Каляровы рэжым >"),
    ("Цветовой режим <", "Colour mode <", "Кольоровий режим <", "Каляровы рэжым <"),
    ("Стерео >=>", "Stereo >=>", "Стерео >=>", "Стэрэа >=>"),
    ("Стерео <=<", "Stereo <=<", "Стерео <=<", "Стэрэа <=<"),
    ("Стерео <=>", "Stereo <=>", "Стерео <=>", "Стэрэа <=>"),
    ("Стерео >=<", "Stereo >=<", "Стерео >=<", "Стэрэа >=<"),
    ("Стерео-Уровень1 <>", "Stereo level 1 <>", "Стерео-рівень 1 <>", "Стэрэа-ўзровень 1 <>"),
    ("Стерео-Уровень1 ><", "Stereo level 1 ><", "Стерео-рівень 1 ><", "Стэрэа-ўзровень 1 ><"),
    ("Стерео-Уровень2 <>", "Stereo level 2 <>", "Стерео-рівень 2 <>", "Стэрэа-ўзровень 2 <>"),
    ("Стерео-Уровень2 ><", "Stereo level 2 ><", "Стерео-рівень 2 ><", "Стэрэа-ўзровень 2 ><"),
    ("Моно-Уровень1 >", "Mono level 1 >", "Моно-рівень 1 >", "Мона-ўзровень 1 >"),
    ("Моно-Уровень1 <", "Mono level 1 <", "Моно-рівень 1 <", "Мона-ўзровень 1 <"),
    ("Моно-Уровень2 >", "Mono level 2 >", "Моно-рівень 2 >", "Мона-ўзровень 2 >"),
    ("Моно-Уровень2 <", "Mono level 2 <", "Моно-рівень 2 <", "Мона-ўзровень 2 <"),
    ("Трио >=>=>", "Trio >=>=>", "Тріо >=>=>", "Трыа >=>=>"),
    ("Трио >=>=<", "Trio >=>=<", "Тріо >=>=<", "Трыа >=>=<"),
    ("Трио >=<=>", "Trio >=<=>", "Тріо >=<=>", "Трыа >=<=>"),
    ("Трио >=<=<", "Trio >=<=<", "Тріо >=<=<", "Трыа >=<=<"),
    ("Трио <=<=<", "Trio <=<=<", "Тріо <=<=<", "Трыа <=<=<"),
    ("Трио <=<=>", "Trio <=<=>", "Тріо <=<=>", "Трыа <=<=>"),
    ("Трио <=>=<", "Trio <=>=<", "Тріо <=>=<", "Трыа <=>=<"),
    ("Трио <=>=>", "Trio <=>=>", "Тріо <=>=>", "Трыа <=>=>"),
    (r"Трио </\>", r"Trio </\>", r"Тріо </\>", r"Трыа </\>"),
    (r"Трио >/\<", r"Trio >/\<", r"Тріо >/\<", r"Трыа >/\<"),
    (r"Трио <=/\=>", r"Trio <=/\=>", r"Тріо <=/\=>", r"Трыа <=/\=>"),
    (r"Трио >=/\=<", r"Trio >=/\=<", r"Тріо >=/\=<", r"Трыа >=/\=<"),
    ("Трио-уровень >", "Trio level >", "Тріо-рівень >", "Трыа-ўзровень >"),
    ("Трио-уровень <", "Trio level <", "Тріо-рівень <", "Трыа-ўзровень <"),
]


# The window's own texts beyond the classic keys: the serial port in the
# notice and the dialog, the first-start hint, control values, the About
# title, help and effect-file messages. "%1", "%2", "%3" stand for a port
# name, a number, a file or a folder. The first column is the program's
# built-in text; where Русский.lng says it more clearly, RUSSIAN_FILE has it.
WINDOW = [
    ("note_brightness", "Поверните ручку ЯРКОСТЬ по часовой стрелке, чтобы свет стал ярче",
     "Turn the “Brightness” knob clockwise for more light",
     "Поверніть ручку «Яскравість» за годинниковою стрілкою, щоб світло стало яскравішим",
     "Павярніце ручку «Яркасць» па гадзіннікавай стрэлцы, каб святло стала ярчэйшым"),
    ("port_sending", "Порт %1 открыт: кадры отправляются", "Serial port %1 open: sending frames",
     "Порт %1 відкрито: кадри надсилаються", "Порт %1 адкрыты: кадры адпраўляюцца"),
    ("port_back", "Порт %1 снова на месте: кадры отправляются", "Serial port %1 is back: sending frames",
     "Порт %1 знову на місці: кадри надсилаються", "Порт %1 зноў на месцы: кадры адпраўляюцца"),
    ("port_cannot_open", "Порт %1 не открывается: %2", "Cannot open serial port %1: %2",
     "Порт %1 не відкривається: %2", "Порт %1 не адкрываецца: %2"),
    ("port_gone", "Порт %1 пропал; новая попытка каждые 2 с",
     "Serial port %1 went away; trying again every 2 s",
     "Порт %1 зник; нова спроба кожні 2 с", "Порт %1 знік; новая спроба кожныя 2 с"),
    ("port_off", "Отправка кадров выключена", "Sending frames is switched off",
     "Надсилання кадрів вимкнено", "Адпраўка кадраў выключана"),
    ("reason_access", "нет доступа (группа dialout)", "no permission (group dialout)",
     "немає доступу (група dialout)", "няма доступу (група dialout)"),
    ("reason_absent", "нет такого устройства", "no such device", "немає такого пристрою",
     "няма такой прылады"),
    ("reason_busy", "занят другой программой", "in use by another program",
     "зайнятий іншою програмою", "заняты іншай праграмай"),
    ("reason_not_serial", "это не последовательный порт", "not a serial port",
     "це не послідовний порт", "гэта не паслядоўны порт"),
    ("reason_bad_name", "это не имя порта", "not a port name", "це не ім’я порту", "гэта не імя порта"),
    ("dialog_serial", "-= COM/Bluetooth =-", "Serial port", "Послідовний порт", "Паслядоўны порт"),
    ("dialog_usb", "-= USB =-", "USB light devices", "USB-світильники", "USB-свяцільні"),
    ("dialog_send", "RS232 enabled", "Send frames", "Надсилати кадри", "Адпраўляць кадры"),
    ("dialog_old", "-= (ver.<4) =-", "Before v4", "До версії 4", "Да версіі 4"),
    ("dialog_old_tip", "USB-устройства до версии 4: платы вкл/выкл",
     "Older USB devices (before version 4): on/off boards",
     "Старі USB-пристрої (до версії 4): плати ввімк/вимк",
     "Старыя USB-прылады (да версіі 4): платы ўкл/выкл"),
    ("dialog_dip", "DIP(V)/SMD( )", "DIP LEDs", "DIP-діоди", "DIP-дыёды"),
    ("dialog_dip_tip", "Отмечено: платы со светодиодами DIP; не отмечено: SMD",
     "On/off boards with DIP LEDs when ticked, with SMD LEDs when clear",
     "Позначено: плати зі світлодіодами DIP; не позначено: SMD",
     "Адзначана: платы са святлодыёдамі DIP; не адзначана: SMD"),
    ("dialog_ok", "Ok", "OK", "OK", "OK"),
    ("value_brightness", "Яркость %1 %", "Brightness %1 %", "Яскравість %1 %", "Яркасць %1 %"),
    ("value_speed", "Скорость эффектов %1", "Effect speed %1", "Швидкість ефектів %1",
     "Хуткасць эфектаў %1"),
    ("value_channel", "Канал %1 %2 дБ", "Channel %1 %2 dB", "Канал %1 %2 дБ", "Канал %1 %2 дБ"),
    ("value_ms", "%1 мс", "%1 ms", "%1 мс", "%1 мс"),
    ("about_title", "О программе Lumivexor", "About Lumivexor", "Про програму Lumivexor",
     "Пра праграму Lumivexor"),
    ("help_not_opened", "Справка не открылась: нет программы для %1",
     "The help did not open: nothing here opens %1",
     "Довідка не відкрилася: немає програми для %1",
     "Даведка не адкрылася: няма праграмы для %1"),
    ("help_missing", "Файлы справки не найдены", "No help files found", "Файли довідки не знайдено",
     "Файлы даведкі не знойдзены"),
    ("file_replace", "В папке %2 уже есть другой файл %1. Заменить его?",
     "The folder %2 already holds a different file %1. Replace it?",
     "У теці %2 вже є інший файл %1. Замінити його?",
     "У папцы %2 ужо ёсць іншы файл %1. Замяніць яго?"),
    ("file_not_copied", "Файл %1 не скопирован в %2: %3", "Could not copy %1 into %2: %3",
     "Файл %1 не скопійовано до %2: %3", "Файл %1 не скапіяваны ў %2: %3"),
]


# The "Network lights…" dialog (menu entry 601) and its editor.
NETWORK = [
    ("net_menu", "Светильники в сети…", "Network lights…", "Світильники в мережі…", "Свяцільні ў сетцы…"),
    ("net_title", "Светильники в сети", "Network lights", "Світильники в мережі", "Свяцільні ў сетцы"),
    ("net_edit_title", "Светильник в сети", "Network light", "Світильник у мережі", "Свяцільня ў сетцы"),
    ("net_kind", "Вид", "Kind", "Вид", "Від"),
    ("net_host", "Адрес", "Address", "Адреса", "Адрас"),
    ("net_size", "Вселенная / пиксели", "Universe / pixels", "Всесвіт / пікселі", "Сусвет / пікселі"),
    ("net_mode", "Раскладка", "Layout", "Розкладка", "Раскладка"),
    ("net_universe", "Вселенная", "Universe", "Всесвіт", "Сусвет"),
    ("net_start", "Первый канал DMX", "First DMX slot", "Перший канал DMX", "Першы канал DMX"),
    ("net_count", "Пикселей", "Pixels", "Пікселів", "Пікселяў"),
    ("net_delay", "Задержка", "Delay", "Затримка", "Затрымка"),
    ("net_on", "включён", "on", "увімкнено", "уключаны"),
    ("net_on_short", "Вкл.", "On", "Увімк.", "Укл."),
    ("net_state", "Состояние", "State", "Стан", "Стан"),
    ("net_pixels", "пиксели", "pixels", "пікселі", "пікселі"),
    ("net_dimmers", "диммеры", "dimmers", "дімери", "дзімеры"),
    ("net_mirror", "от середины к краям", "from the middle to both ends", "від середини до країв",
     "ад сярэдзіны да краёў"),
    ("net_add", "Добавить…", "Add…", "Додати…", "Дадаць…"),
    ("net_change", "Изменить…", "Edit…", "Змінити…", "Змяніць…"),
    ("net_remove", "Удалить", "Remove", "Видалити", "Выдаліць"),
    ("net_identify", "Показать по очереди", "Identify", "Показати по черзі", "Паказаць па чарзе"),
    ("net_identify_tip", "Зажигает каждую полосу или каждый прибор по очереди на секунду",
     "Lights each run or fixture in turn for a second", "Запалює кожну смугу або кожен прилад по черзі на секунду",
     "Запальвае кожную паласу ці кожны прыбор па чарзе на секунду"),
]


# The network outputs' states, said in the notice line, on stderr, in the
# "Network lights…" dialog and on the page. "%1" is a host name or the
# reason the system gave.
NET_STATES = [
    ("net_sending", "отправка", "sending", "надсилання", "адпраўка"),
    ("net_sending_again", "снова отправка", "sending again", "знову надсилання", "зноў адпраўка"),
    ("net_off", "выключен", "off", "вимкнено", "выключаны"),
    ("net_cannot_resolve", "не найдено имя «%1»", "cannot resolve '%1'", "не знайдено ім’я «%1»",
     "не знойдзена імя «%1»"),
    ("net_unreachable", "недоступен", "unreachable", "недоступний", "недаступны"),
    ("net_olad_not_running", "olad не запущен", "olad not running", "olad не запущено", "olad не запушчаны"),
    ("net_retry", "%1; новая попытка каждые 2 с", "%1; trying again every 2 s", "%1; нова спроба кожні 2 с",
     "%1; новая спроба кожныя 2 с"),
    ("net_check_name", "%1; проверьте имя или укажите адрес; новая попытка каждые 2 с",
     "%1; check the name, or give the address; trying again every 2 s",
     "%1; перевірте ім’я або вкажіть адресу; нова спроба кожні 2 с",
     "%1; праверце імя або ўкажыце адрас; новая спроба кожныя 2 с"),
    ("net_still_trying", "%1; попытки продолжаются", "%1; still trying", "%1; спроби тривають",
     "%1; спробы працягваюцца"),
    ("net_not_understood", "не понято: %1", "not understood: %1", "не зрозуміло: %1", "не зразумела: %1"),
    ("net_line_skipped", "%1 в settings.ini пропущен: %2", "%1 in settings.ini is skipped: %2",
     "%1 у settings.ini пропущено: %2", "%1 у settings.ini прапушчаны: %2"),
    ("net_ola_start", "запустите его командой «sudo systemctl start olad» (или запустите «olad» от своего имени)",
     "start it with 'sudo systemctl start olad' (or run 'olad' as yourself)",
     "запустіть його командою «sudo systemctl start olad» (або запустіть «olad» від свого імені)",
     "запусціце яго камандай «sudo systemctl start olad» (або запусціце «olad» ад свайго імя)"),
]


# The window's "Sound source" submenu and the mixer key's word when there is
# no mixer. "%1" is the name of an output (a sound card, a headset).
SOUND_SOURCE = [
    ("src_menu", "Источник звука", "Sound source", "Джерело звуку", "Крыніца гуку"),
    ("src_computer", "Что играет компьютер", "What the computer plays", "Що грає комп’ютер",
     "Што грае камп’ютар"),
    ("src_output", "Что играет %1", "What %1 plays", "Що грає %1", "Што грае %1"),
    ("src_default", "Источник записи по умолчанию (микрофон)", "Default recording source (microphone)",
     "Джерело запису за замовчуванням (мікрофон)", "Крыніца запісу па змаўчанні (мікрафон)"),
    ("src_no_server", "Звуковой сервер не найден", "No sound server found", "Звуковий сервер не знайдено",
     "Гукавы сервер не знойдзены"),
    ("src_no_mixer", "pavucontrol не установлен: источник звука выбирается в меню, пункт «Источник звука»",
     "pavucontrol is not installed: choose what the lights follow in the menu, under \"Sound source\"",
     "pavucontrol не встановлено: джерело звуку вибирається в меню, пункт «Джерело звуку»",
     "pavucontrol не ўсталяваны: крыніца гуку выбіраецца ў меню, пункт «Крыніца гуку»"),
]


def symbols(text):
    """The digits and signs of a name: what is left without letters, blanks and hyphens."""
    return re.sub(r"[^\W\d_]|[\s-]", "", text)


# Where the Russian file says more than the built-in text.
RUSSIAN_FILE = {
    "skinmark_0": "Графит (встроенная)",
    "skinmark_1": "Кобальт",
    "skinmark_2": "Серебро",
    "mark_29": "Автозапуск при входе в систему",
    "note_brightness": "Поверните ручку «Яркость» по часовой стрелке, чтобы свет стал ярче",
    "dialog_serial": "Последовательный порт",
    "dialog_usb": "USB-светильники",
    "dialog_send": "Отправлять кадры",
    "dialog_old": "До версии 4",
    "dialog_dip": "DIP-диоды",
    "dialog_ok": "OK",
    "mark_53": "Пауза",
    "mark_54": "Выкл.",
    "mark_55": "Скорость",
    "mark_56": "Яркость",
}


def sections():
    """(comment, [(key, text per language)]) in file order."""
    def rows(table):
        return [(row[0], (RUSSIAN_FILE.get(row[0], row[1]),) + tuple(row[-3:])) for row in table]

    # The first column of a mode row is the Russian name (modes 10 and 11
    # told apart, which the built-in names are not).
    modes = [("modemark_%d" % m, tuple(row)) for m, row in enumerate(MODES)]
    return [
        ("Menu", rows(MENU)),
        ("Display modes: menu items and notices", modes),
        ("Requester, message and dialog titles; notices", rows(SINGLE)),
        ("Tooltips", rows(TOOLTIPS)),
        ("Panel labels", rows(LABELS)),
        ("The window's notices, the connection dialog, values, About, help", rows(WINDOW)),
        ("The control page in the browser", rows(WEB)),
        ("Network lights", rows(NETWORK)),
        ("Network lights: their states", rows(NET_STATES)),
        ("Sound source", rows(SOUND_SOURCE)),
    ]


def check():
    keys = [key for _, rows in sections() for key, _ in rows]
    assert len(keys) == len(set(k.lower() for k in keys)), "a key twice"
    for m, row in enumerate(MODES):
        for text in row[1:]:
            assert symbols(text) == symbols(row[0]), (m, text)
    for i in range(len(LANGUAGES)):
        names = [row[i] for row in MODES]
        assert len(names) == len(set(names)), "two modes share a name"
    for _, rows in sections():
        for key, texts in rows:
            for text in texts:
                assert text and text == text.strip() and "\n" not in text and "\r" not in text, key


def header(file_name, english_name):
    return [
        "; Lumivexor language file: %s (%s)" % (english_name, file_name),
        "; This file belongs to Lumivexor, the colour-music light controller.",
        "; It is written by tools/make_languages.py: change the texts there and run it again.",
        "; UTF-8 with byte-order mark; one \"key = value\" line per text.",
    ]


def main():
    check()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "Files", "Language")
    os.makedirs(folder, exist_ok=True)
    for i, (file_name, english_name) in enumerate(LANGUAGES):
        lines = header(file_name, english_name)
        for title, rows in sections():
            lines += ["", "; " + title]
            lines += ["%s = %s" % (key, texts[i]) for key, texts in rows]
        with open(os.path.join(folder, file_name + ".lng"), "w", encoding="utf-8-sig", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))


if __name__ == "__main__":
    main()
