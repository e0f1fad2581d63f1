#!/usr/bin/python3
"""Writes Files/effect.sdu, the light effects that ship with Lumivexor.

Run from the source tree: /usr/bin/python3 tools/make_effects.py

The device has 18 channels in three groups of six colours: red, orange,
yellow, green, blue, magenta. Every effect is written as one language line
and one name line per language, then its body: directive lines and level
lines of 18 three-digit fields (000..254) separated by one blank.

The first effect is only played when picked by hand; the automatic cycle
runs over the effects after it; the last entry is the random-order switch
and is never played itself.
"""

import math
import os
import random

CHANNELS = 18
GROUPS = 3
COLOURS = 6          # red, orange, yellow, green, blue, magenta
FULL = 254
TRAIL = [254, 120, 50, 15]
LANGUAGES = ["English", "Русский", "Українська", "Беларуская"]


def clamp(v):
    return max(0, min(FULL, int(round(v))))


def level(values):
    assert len(values) == CHANNELS
    return " ".join("%03d" % clamp(v) for v in values)


def channel(group, colour):
    return group * COLOURS + colour


def frame(fn):
    """A level line from fn(group, colour)."""
    return level([fn(c // COLOURS, c % COLOURS) for c in range(CHANNELS)])


def steady():
    body = ["speed=1", "color=1"]
    body += [level([200] * CHANNELS), level([170] * CHANNELS)]
    return body


def running(reverse=False):
    order = list(range(CHANNELS))
    if reverse:
        order.reverse()
    body = ["speed=12", "color=2" if not reverse else "color=3"]
    for c in order:
        v = [0] * CHANNELS
        v[c] = FULL
        body.append(level(v))
    return body


def chaser(reverse=False):
    # A bright head with a fading tail sweeps over all 18 channels.
    body = ["speed=14"]
    for step in range(CHANNELS):
        v = [0] * CHANNELS
        for i, b in enumerate(TRAIL):
            pos = step - i
            c = pos % CHANNELS
            v[CHANNELS - 1 - c if reverse else c] = max(v[CHANNELS - 1 - c if reverse else c], b)
        body.append(level(v))
        body.append("color- from 01 to 08" if reverse else "color+ from 01 to 08")
    return body


def ping_pong():
    body = ["speed=15", "color=4"]
    path = list(range(CHANNELS)) + list(range(CHANNELS - 2, 0, -1))
    for c in path:
        v = [0] * CHANNELS
        v[c] = FULL
        if c > 0:
            v[c - 1] = 40
        if c < CHANNELS - 1:
            v[c + 1] = 40
        body.append(level(v))
    return body


def colour_wave():
    # Brightness runs round the six colours of every group like a wave.
    body = ["speed=14", "color=5"]
    steps = 12
    for t in range(steps):
        body.append(frame(lambda g, p: 127 + 127 * math.sin(2 * math.pi * (p / COLOURS - t / steps + g / GROUPS))))
        body.append("color+ from 05 to 16")
    return body


def breathing():
    body = ["speed=16", "color=6"]
    steps = 24
    for t in range(steps):
        b = FULL * (0.5 - 0.5 * math.cos(2 * math.pi * t / steps)) ** 1.6
        body.append(level([b] * CHANNELS))
    return body


def breathing_colours():
    # One colour of all three groups breathes at a time, red to magenta.
    body = ["speed=16"]
    steps = 10
    for colour in range(COLOURS):
        body.append("color=%d" % (colour + 1))
        for t in range(1, steps):
            b = FULL * math.sin(math.pi * t / steps) ** 2
            body.append(frame(lambda g, p, colour=colour, b=b: b if p == colour else 0))
    return body


def strobe():
    # Short flashes; a pass counts twice, so the strobe never outstays.
    body = ["speed=16", "color=63"]
    for _ in range(8):
        body.append(level([FULL] * CHANNELS))
        body.append(level([0] * CHANNELS))
    body.append("end of circle")
    return body


def fire(rng):
    # Red, orange and yellow flicker at random; green, blue, magenta stay dark.
    body = ["speed=15"]
    for _ in range(24):
        heat = rng.uniform(0.55, 1.0)
        body.append(frame(lambda g, p: (heat * [254, 200, 110][p] * rng.uniform(0.6, 1.0)) if p < 3 else 0))
        body.append("random color from 20 to 30")
    return body


def rainbow():
    # The six colours lit as a soft band that rolls round and round.
    body = ["speed=13"]
    for shift in range(COLOURS):
        body.append(frame(lambda g, p, s=shift: [254, 110, 25, 0, 25, 110][(p - s) % COLOURS]))
        body.append("color+ from 01 to 06")
    return body


def twinkle(rng):
    body = ["speed=14"]
    lit = [0.0] * CHANNELS
    for _ in range(30):
        lit = [v * 0.45 for v in lit]
        for c in rng.sample(range(CHANNELS), 2):
            lit[c] = FULL
        body.append(level(lit))
        body.append("random color from 01 to 40")
    return body


def fill_and_empty():
    body = ["speed=14", "color=8"]
    for n in range(1, CHANNELS + 1):
        body.append(level([FULL] * n + [0] * (CHANNELS - n)))
    for n in range(CHANNELS - 1, -1, -1):
        body.append(level([FULL] * n + [0] * (CHANNELS - n)))
    return body


def from_centre():
    body = ["speed=14", "color=9"]
    half = CHANNELS // 2
    for r in list(range(half)) + list(range(half - 2, -1, -1)):
        v = [0] * CHANNELS
        for c in range(CHANNELS):
            d = min(abs(c - (half - 1)), abs(c - half))
            if d == r:
                v[c] = FULL
            elif d == r - 1:
                v[c] = 60
        body.append(level(v))
    return body


def groups():
    # The three groups light one after another, left to right and back.
    body = ["speed=12", "color=10"]
    for g in [0, 1, 2, 1]:
        body.append(frame(lambda gg, p, g=g: FULL if gg == g else 30))
    return body


def colour_steps():
    body = ["speed=12"]
    for colour in range(COLOURS):
        body.append("color+ from 11 to 16")
        body.append(frame(lambda g, p, colour=colour: FULL if p == colour else 0))
    return body


def police():
    red = frame(lambda g, p: FULL if p == 0 else 0)
    blue = frame(lambda g, p: FULL if p == 4 else 0)
    dark = level([0] * CHANNELS)
    body = ["speed=16", "color=20"]
    for flash in (red, blue):
        body += [flash, dark, flash, dark, flash, dark, dark]
    return body


def sunrise():
    # Dark to warm red, orange, yellow and on to daylight; counts as two passes.
    body = ["speed=11", "color=21"]
    weights = [1.0, 0.8, 0.6, 0.3, 0.15, 0.2]   # how late each colour comes up
    steps = 16
    for t in range(1, steps + 1):
        x = t / steps
        body.append(frame(lambda g, p, x=x: FULL * max(0.0, min(1.0, (x - (1 - weights[p]) * 0.8) / 0.4))))
    body.append("end of circle")
    for t in range(steps - 1, -1, -2):
        x = t / steps
        body.append(frame(lambda g, p, x=x: FULL * max(0.0, min(1.0, (x - (1 - weights[p]) * 0.8) / 0.4))))
    return body


def sea_wave():
    # Green and blue swell along the strip like a slow sea.
    body = ["speed=13", "color=22"]
    steps = 18
    for t in range(steps):
        def value(g, p, t=t):
            c = channel(g, p)
            swell = 0.5 + 0.5 * math.sin(2 * math.pi * (c / CHANNELS - t / steps))
            return {3: 180, 4: 254, 5: 60}.get(p, 0) * swell
        body.append(frame(value))
    return body


def random_order():
    return [level([0] * CHANNELS)]


def effects():
    rng = random.Random(18)
    # (names in English, Russian, Ukrainian, Belarusian), body
    return [
        (("Steady light", "Ровный свет", "Рівне світло", "Роўнае святло"), steady()),
        (("Running 1LED", "Бегущий огонёк", "Біжучий вогник", "Бягучы агеньчык"), running()),
        (("Running back", "Бегущий огонёк назад", "Біжучий вогник назад", "Бягучы агеньчык назад"),
         running(reverse=True)),
        (("Chaser right", "Догонялки вправо", "Наздоганялки праворуч", "Даганялкі ўправа"), chaser()),
        (("Chaser left", "Догонялки влево", "Наздоганялки ліворуч", "Даганялкі ўлева"),
         chaser(reverse=True)),
        (("Ping-pong", "Пинг-понг", "Пінг-понг", "Пінг-понг"), ping_pong()),
        (("Colour wave", "Цветная волна", "Кольорова хвиля", "Каляровая хваля"), colour_wave()),
        (("Breathing", "Дыхание", "Дихання", "Дыханне"), breathing()),
        (("Breathing colours", "Дыхание цветов", "Дихання кольорів", "Дыханне колераў"),
         breathing_colours()),
        (("Strobe", "Стробоскоп", "Стробоскоп", "Страбаскоп"), strobe()),
        (("Fire", "Огонь", "Вогонь", "Агонь"), fire(rng)),
        (("Rainbow", "Радуга", "Веселка", "Вясёлка"), rainbow()),
        (("Twinkle", "Мерцание", "Мерехтіння", "Мігценне"), twinkle(rng)),
        (("Fill and empty", "Наполнение", "Наповнення", "Напаўненне"), fill_and_empty()),
        (("From the centre", "Из центра", "Від центру", "З цэнтра"), from_centre()),
        (("Groups", "Группы", "Групи", "Групы"), groups()),
        (("Colour steps", "Цветные шаги", "Кольорові кроки", "Каляровыя крокі"), colour_steps()),
        (("Police lights", "Мигалка", "Мигалка", "Мігалка"), police()),
        (("Sunrise", "Рассвет", "Світанок", "Світанак"), sunrise()),
        (("Sea wave", "Морская волна", "Морська хвиля", "Марская хваля"), sea_wave()),
        (("Random order", "Случайный порядок", "Випадковий порядок", "Выпадковы парадак"), random_order()),
    ]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    lines = []
    seen = {language: set() for language in LANGUAGES}
    for names, body in effects():
        for language, name in zip(LANGUAGES, names):
            assert name not in seen[language], name
            seen[language].add(name)
            lines += [language, name]
        lines += body
    out = os.path.join(root, "Files", "effect.sdu")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


if __name__ == "__main__":
    main()
