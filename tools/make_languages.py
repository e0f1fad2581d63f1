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
    # channel slider tooltips: the channel number, a blank, this word; a
    # word with "%1" takes the number there instead
    ("mark_40", "канал", "Channel %1", "Канал %1", "Канал %1"),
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


# The status notice when something lights besides the USB devices (the
# serial port, network outputs), the connection dialog's port list and the
# web page's box. A count of network outputs takes the form for 1 (also 21,
# 31 ...), for 2..4 (22..24 ...) or for the rest; English has two forms.
STATUS = [
    ("status_no_usb", "нет USB-светильника", "no USB light device", "немає USB-світильника",
     "няма USB-свяцільні"),
    ("status_net_one", "%1 сетевой выход передаёт", "%1 network output sending",
     "%1 мережевий вихід передає", "%1 сеткавы выхад перадае"),
    ("status_net_few", "%1 сетевых выхода передают", "%1 network outputs sending",
     "%1 мережеві виходи передають", "%1 сеткавыя выхады перадаюць"),
    ("status_net_many", "%1 сетевых выходов передают", "%1 network outputs sending",
     "%1 мережевих виходів передають", "%1 сеткавых выхадаў перадаюць"),
    ("port_none_found", "последовательный порт не найден", "no serial port found",
     "послідовний порт не знайдено", "паслядоўны порт не знойдзены"),
    ("port_type_tip", "Введите путь к последовательному порту, например /dev/rfcomm0",
     "Type the path of a serial port, such as /dev/rfcomm0",
     "Введіть шлях до послідовного порту, наприклад /dev/rfcomm0",
     "Увядзіце шлях да паслядоўнага порта, напрыклад /dev/rfcomm0"),
    ("web_page_off", "Выключить страницу", "Turn the page off", "Вимкнути сторінку", "Выключыць старонку"),
    ("web_page_stopped", "Страница управления выключена", "The control page is off",
     "Сторінку керування вимкнено", "Старонка кіравання выключана"),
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


# The words of the network lights' rows and editor ("%1" a number).
NETWORK_LAYOUT = [
    ("net_multicast", "многоадресно", "multicast", "багатоадресно", "шматадрасна"),
    ("net_px", "%1 пикс.", "%1 px", "%1 пікс.", "%1 пікс."),
    ("net_universe_n", "вселенная %1", "universe %1", "всесвіт %1", "сусвет %1"),
    ("net_from_slot", "с %1", "from %1", "з %1", "з %1"),
    ("net_ms", "%1 мс", "%1 ms", "%1 мс", "%1 мс"),
    ("net_need_address", "Введите адрес контроллера, например 192.168.1.50",
     "Enter the controller's address, for example 192.168.1.50",
     "Введіть адресу контролера, наприклад 192.168.1.50",
     "Увядзіце адрас кантролера, напрыклад 192.168.1.50"),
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
    ("net_now_at", "теперь по адресу %1", "now at %1", "тепер за адресою %1", "цяпер па адрасе %1"),
    ("net_overlap", "каналы %1 задаёт и %2: действуют значения строки, что ниже",
     "slots %1 are also set by %2: the values of the lower line go out",
     "канали %1 задає також %2: діють значення нижчого рядка",
     "каналы %1 задае і %2: дзейнічаюць значэнні ніжэйшага радка"),
    ("net_short_strip", "на %1 пикселях видно только %2 из 18 полос (нужно %3 пикселей): остальные каналы не показаны",
     "%1 pixels show only %2 of the 18 runs (%3 are needed): the other channels stay dark",
     "на %1 пікселях видно лише %2 з 18 смуг (потрібно %3 пікселів): решта каналів не показана",
     "на %1 пікселях відаць толькі %2 з 18 палос (трэба %3 пікселяў): астатнія каналы не паказаны"),
    ("net_universe_word", "вселенная", "universe", "всесвіт", "сусвет"),
]


# The control page's messages at start-up and when its password changes.
# "%1", "%2" stand for an address, a port or a list.
WEB_START = [
    ("web_error_syntax",
     "«%1» — не веб-адрес: укажите ПОРТ или АДРЕС:ПОРТ (например 8080 или 0.0.0.0:8080 для всех сетей)",
     "'%1' is no web address: give PORT or ADDRESS:PORT (for example 8080, or 0.0.0.0:8080 for every network)",
     "«%1» — не веб-адреса: вкажіть ПОРТ або АДРЕСА:ПОРТ (наприклад 8080 або 0.0.0.0:8080 для всіх мереж)",
     "«%1» — не вэб-адрас: пазначце ПОРТ або АДРАС:ПОРТ (напрыклад 8080 або 0.0.0.0:8080 для ўсіх сетак)"),
    ("web_error_password",
     "Веб-страница на %1 доступна с других компьютеров, и ей сначала нужен пароль: задайте его командой "
     "«lumivexor --web-password» (добавьте --user-dir для папки пользователя) и запустите снова. Без пароля она "
     "слушает только этот компьютер: --web %2",
     "The web page on %1 is reachable from other machines and needs a password first: set one with "
     "'lumivexor --web-password' (add --user-dir for the per-user folder), then start again. Without a password it "
     "only listens on this machine: --web %2",
     "Веб-сторінка на %1 доступна з інших комп’ютерів, і їй спершу потрібен пароль: задайте його командою "
     "«lumivexor --web-password» (додайте --user-dir для теки користувача) і запустіть знову. Без пароля вона "
     "слухає лише цей комп’ютер: --web %2",
     "Вэб-старонка на %1 даступная з іншых камп’ютараў, і ёй спачатку патрэбны пароль: задайце яго камандай "
     "«lumivexor --web-password» (дадайце --user-dir для папкі карыстальніка) і запусціце зноў. Без пароля яна "
     "слухае толькі гэты камп’ютар: --web %2"),
    ("web_error_in_use",
     "Веб-страница не запускается: порт %1 уже занят другой программой. Выберите другой порт, например --web %2",
     "The web page cannot start: port %1 is already in use by another program. Choose another port, for example "
     "--web %2",
     "Веб-сторінка не запускається: порт %1 уже зайнятий іншою програмою. Виберіть інший порт, наприклад --web %2",
     "Вэб-старонка не запускаецца: порт %1 ужо заняты іншай праграмай. Выберыце іншы порт, напрыклад --web %2"),
    ("web_error_access",
     "Веб-страница не запускается: порты ниже 1024, как %1, требуют прав администратора. Выберите порт 1024 или "
     "выше, например --web 8080",
     "The web page cannot start: ports below 1024, like %1, need administrator rights. Choose a port of 1024 or "
     "more, for example --web 8080",
     "Веб-сторінка не запускається: порти нижче 1024, як-от %1, потребують прав адміністратора. Виберіть порт 1024 "
     "або вище, наприклад --web 8080",
     "Вэб-старонка не запускаецца: парты ніжэй за 1024, як %1, патрабуюць правоў адміністратара. Выберыце порт "
     "1024 або вышэй, напрыклад --web 8080"),
    ("web_error_not_here",
     "Веб-страница не запускается: %1 — не адрес этого компьютера. Укажите один из его адресов, имя сетевого "
     "интерфейса или 0.0.0.0 для всех сетей",
     "The web page cannot start: %1 is not an address of this computer. Give one of its addresses, the name of a "
     "network interface, or 0.0.0.0 for every network",
     "Веб-сторінка не запускається: %1 — не адреса цього комп’ютера. Вкажіть одну з його адрес, назву мережевого "
     "інтерфейсу або 0.0.0.0 для всіх мереж",
     "Вэб-старонка не запускаецца: %1 — не адрас гэтага камп’ютара. Пазначце адзін з яго адрасоў, імя сеткавага "
     "інтэрфейсу або 0.0.0.0 для ўсіх сетак"),
    ("web_error_not_address",
     "Веб-страница не запускается: «%1» — не адрес и не сетевой интерфейс этого компьютера (его интерфейсы: %2). "
     "Укажите адрес, имя интерфейса или 0.0.0.0 для всех сетей",
     "The web page cannot start: '%1' is neither an address nor a network interface of this computer (its "
     "interfaces: %2). Give an address, an interface name, or 0.0.0.0 for every network",
     "Веб-сторінка не запускається: «%1» — не адреса й не мережевий інтерфейс цього комп’ютера (його інтерфейси: "
     "%2). Вкажіть адресу, назву інтерфейсу або 0.0.0.0 для всіх мереж",
     "Вэб-старонка не запускаецца: «%1» — не адрас і не сеткавы інтэрфейс гэтага камп’ютара (яго інтэрфейсы: %2). "
     "Пазначце адрас, імя інтэрфейсу або 0.0.0.0 для ўсіх сетак"),
    ("web_error_listen", "Веб-страница не может слушать %1: %2", "The web page cannot listen on %1: %2",
     "Веб-сторінка не може слухати %1: %2", "Вэб-старонка не можа слухаць %1: %2"),
    ("web_error_password_changed",
     "Пароль веб-страницы изменён: все браузеры, вошедшие со старым паролем, должны войти снова",
     "The web page's password has changed: every browser logged in with the old one has to log in again",
     "Пароль веб-сторінки змінено: усі браузери, що увійшли зі старим паролем, мають увійти знову",
     "Пароль вэб-старонкі зменены: усе браўзеры, што ўвайшлі са старым паролем, мусяць увайсці зноў"),
]


# MQTT (Home Assistant): the client's news and the device's entity names.
# "%1" is the broker (host:port) or a name, "%2" the reason.
MQTT = [
    ("mqtt_connected", "MQTT: подключено к брокеру %1", "MQTT: connected to the broker %1",
     "MQTT: під’єднано до брокера %1", "MQTT: падлучана да брокера %1"),
    ("mqtt_unreachable", "MQTT: брокер %1 недоступен: %2; новая попытка",
     "MQTT: cannot reach the broker %1: %2; trying again", "MQTT: брокер %1 недоступний: %2; нова спроба",
     "MQTT: брокер %1 недаступны: %2; новая спроба"),
    ("mqtt_refused",
     "MQTT: брокер %1 не принял вход: проверьте имя пользователя (--mqtt ИМЯ@ХОСТ) и пароль "
     "(lumivexor --mqtt-password)",
     "MQTT: the broker %1 refused the log-in: check the user name (--mqtt USER@HOST) and the password "
     "(lumivexor --mqtt-password)",
     "MQTT: брокер %1 не прийняв вхід: перевірте ім’я користувача (--mqtt ІМ’Я@ХОСТ) і пароль "
     "(lumivexor --mqtt-password)",
     "MQTT: брокер %1 не прыняў уваход: праверце імя карыстальніка (--mqtt ІМЯ@ХОСТ) і пароль "
     "(lumivexor --mqtt-password)"),
    ("mqtt_bad_setting", "MQTT: «Mqtt = %1» в settings.ini не называет брокер: укажите [ИМЯ@]ХОСТ[:ПОРТ]",
     "MQTT: \"Mqtt = %1\" in settings.ini names no broker: give [USER@]HOST[:PORT]",
     "MQTT: «Mqtt = %1» у settings.ini не називає брокера: вкажіть [ІМ’Я@]ХОСТ[:ПОРТ]",
     "MQTT: «Mqtt = %1» у settings.ini не называе брокера: укажыце [ІМЯ@]ХОСТ[:ПОРТ]"),
    ("mqtt_ignored", "MQTT: сообщение в %1 пропущено: %2", "MQTT: a message on %1 was ignored: %2",
     "MQTT: повідомлення в %1 пропущено: %2", "MQTT: паведамленне ў %1 прапушчана: %2"),
    ("mqtt_unknown_name", "нет режима или эффекта «%1»", "no mode or effect is called \"%1\"",
     "немає режиму або ефекту «%1»", "няма рэжыму ці эфекту «%1»"),
    ("mqtt_why_json", "это не объект JSON", "not a JSON object", "це не об’єкт JSON", "гэта не аб’ект JSON"),
    ("mqtt_why_state", "«state» — не «ON» и не «OFF»", "\"state\" is neither \"ON\" nor \"OFF\"",
     "«state» — не «ON» і не «OFF»", "«state» — не «ON» і не «OFF»"),
    ("mqtt_why_brightness", "«brightness» — не целое число от 0 до 255",
     "\"brightness\" is no whole number from 0 to 255", "«brightness» — не ціле число від 0 до 255",
     "«brightness» — не цэлы лік ад 0 да 255"),
    ("mqtt_why_effect", "«effect» — не название режима", "\"effect\" is no mode name", "«effect» — не назва режиму",
     "«effect» — не назва рэжыму"),
    ("mqtt_why_nothing", "нет ни «state», ни «brightness», ни «effect»",
     "neither \"state\", \"brightness\" nor \"effect\" given", "немає ні «state», ні «brightness», ні «effect»",
     "няма ні «state», ні «brightness», ні «effect»"),
    ("mqtt_why_number", "это не число", "not a number", "це не число", "гэта не лік"),
    ("mqtt_why_range", "вне диапазона (от %1 до %2)", "out of range (%1 to %2)", "поза діапазоном (від %1 до %2)",
     "па-за дыяпазонам (ад %1 да %2)"),
    ("mqtt_why_long", "длиннее %1 байт", "longer than %1 bytes", "довше за %1 байтів", "даўжэй за %1 байтаў"),
    ("mqtt_why_no_effect", "нет названия эффекта", "no effect name", "немає назви ефекту", "няма назвы эфекту"),
    ("mqtt_why_press", "кнопка принимает только PRESS", "a button takes PRESS", "кнопка приймає лише PRESS",
     "кнопка прымае толькі PRESS"),
    ("mqtt_why_topic", "это не тема этого устройства", "not a topic of this device", "це не тема цього пристрою",
     "гэта не тэма гэтай прылады"),
    ("mqtt_too_many", "MQTT: слишком много команд сразу; остальные пропущены",
     "MQTT: too many commands at once; the rest were ignored",
     "MQTT: забагато команд одразу; решту пропущено", "MQTT: занадта шмат каманд адразу; астатнія прапушчаны"),
    ("mqtt_light", "Светомузыка", "Lights", "Світломузика", "Светлавая музыка"),
    ("mqtt_effect", "Световой эффект", "Light effect", "Світловий ефект", "Светлавы эфект"),
    ("mqtt_state", "Состояние", "State", "Стан", "Стан"),
    ("mqtt_serial", "Отправка в последовательный порт", "Serial port sending", "Надсилання в послідовний порт",
     "Адпраўка ў паслядоўны порт"),
    ("mqtt_battery", "Запрос заряда батареи", "Battery request", "Запит заряду батареї", "Запыт зараду батарэі"),
    ("mqtt_next", "Следующий режим", "Next mode", "Наступний режим", "Наступны рэжым"),
    ("mqtt_output", "Светильник в сети %1", "Network light %1", "Світильник у мережі %1", "Свяцільня ў сетцы %1"),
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


# What the window says of the sound capture: what the lights follow, and
# what is wrong when nothing comes. "%1" is an output's or a source's name,
# or the reason the sound server gave.
SOUND_NOTICES = [
    ("snd_monitor", "Свет следует за тем, что играет %1", "The lights follow what %1 plays",
     "Світло слідує за тим, що грає %1", "Святло ідзе за тым, што грае %1"),
    ("snd_default", "Свет следует за источником записи по умолчанию: %1",
     "The lights follow the default recording source, %1",
     "Світло слідує за джерелом запису за замовчуванням: %1", "Святло ідзе за крыніцай запісу па змаўчанні: %1"),
    ("snd_named", "Свет следует за источником %1", "The lights follow the source %1",
     "Світло слідує за джерелом %1", "Святло ідзе за крыніцай %1"),
    ("snd_no_output",
     "У звукового сервера нет выхода по умолчанию, слушать нечего (на PipeWire: запущен ли WirePlumber?); "
     "новая попытка каждые 2 с",
     "The sound server has no default output to listen to (on PipeWire: is WirePlumber running?); "
     "trying again every 2 s",
     "Звуковий сервер не має виходу за замовчуванням, слухати нічого (на PipeWire: чи запущено WirePlumber?); "
     "нова спроба кожні 2 с",
     "У гукавога сервера няма выхаду па змаўчанні, слухаць няма чаго (на PipeWire: ці запушчаны WirePlumber?); "
     "новая спроба кожныя 2 с"),
    ("snd_no_default",
     "У звукового сервера нет источника записи по умолчанию: выберите источник в меню, пункт «Источник звука»; "
     "новая попытка каждые 2 с",
     "The sound server has no default recording source: choose one in the menu, under \"Sound source\"; "
     "trying again every 2 s",
     "Звуковий сервер не має джерела запису за замовчуванням: виберіть джерело в меню, пункт «Джерело звуку»; "
     "нова спроба кожні 2 с",
     "У гукавога сервера няма крыніцы запісу па змаўчанні: выберыце крыніцу ў меню, пункт «Крыніца гуку»; "
     "новая спроба кожныя 2 с"),
    ("snd_no_such",
     "Источника звука «%1» нет: выберите другой в меню, пункт «Источник звука»; новая попытка каждые 2 с",
     "There is no sound source '%1': choose another in the menu, under \"Sound source\"; trying again every 2 s",
     "Джерела звуку «%1» немає: виберіть інше в меню, пункт «Джерело звуку»; нова спроба кожні 2 с",
     "Крыніцы гуку «%1» няма: выберыце іншую ў меню, пункт «Крыніца гуку»; новая спроба кожныя 2 с"),
    ("snd_never_starts", "Звуковой сервер работает, но не запускает запись: запущен ли WirePlumber? Свет ждёт",
     "The sound server runs but never starts the recording: is WirePlumber running? The lights wait for it",
     "Звуковий сервер працює, але не запускає запис: чи запущено WirePlumber? Світло чекає",
     "Гукавы сервер працуе, але не запускае запіс: ці запушчаны WirePlumber? Святло чакае"),
    ("snd_cannot_reach",
     "Звуковой сервер недоступен (%1): запущен ли PulseAudio или PipeWire для этого пользователя? "
     "Новая попытка каждые 2 с",
     "Cannot reach the sound server (%1): is PulseAudio or PipeWire running for this user? Trying again every 2 s",
     "Звуковий сервер недоступний (%1): чи запущено PulseAudio або PipeWire для цього користувача? "
     "Нова спроба кожні 2 с",
     "Гукавы сервер недаступны (%1): ці запушчаны PulseAudio або PipeWire для гэтага карыстальніка? "
     "Новая спроба кожныя 2 с"),
    ("snd_no_answer", "Звуковой сервер не отвечает: пока он молчит, свет ведёт себя как в тишине",
     "The sound server does not answer: the lights behave as in silence until it does",
     "Звуковий сервер не відповідає: доки він мовчить, світло поводиться як у тиші",
     "Гукавы сервер не адказвае: пакуль ён маўчыць, святло паводзіць сябе як у цішыні"),
    ("snd_gone", "Источник звука «%1» пропал; свет ждёт его возвращения",
     "The sound source '%1' went away; the lights wait for it to come back",
     "Джерело звуку «%1» зникло; світло чекає на його повернення",
     "Крыніца гуку «%1» знікла; святло чакае яе вяртання"),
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
    "mark_40": "Канал %1",
    "mark_6": "Уровень (версия < 4)",
    "mark_45": "Уровень (версия < 4)",
    "mark_63": "Пауза до эффектов",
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
        ("Status, port list, web page box", rows(STATUS)),
        ("The control page in the browser", rows(WEB)),
        ("The control page: start-up and password messages", rows(WEB_START)),
        ("Network lights", rows(NETWORK)),
        ("Network lights: rows and editor", rows(NETWORK_LAYOUT)),
        ("Network lights: their states", rows(NET_STATES)),
        ("MQTT (Home Assistant)", rows(MQTT)),
        ("Sound source", rows(SOUND_SOURCE)),
        ("Sound capture notices", rows(SOUND_NOTICES)),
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
